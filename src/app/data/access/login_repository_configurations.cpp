// The back office's configuration of the selected company, read and copied at sign-in.

#include "app/data/access/login_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/data/images/image_source.h"
#include "app/data/products/product_pricing.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace vorda {

using records::Json;

namespace {

// The member's value as sent; null when absent.
Json member(const Json &configuration, const char *key)
{
    // An absent member and one sent as null look the same to the callers.
    const auto it = configuration.find(key);
    return it == configuration.end() ? Json() : *it;
}

// The value found is shown as JSON, so a text keeps its quotes: "S" sent for a flag ends the
// message with veio "S", and null reads as "nada". The three arguments go in with one arg() call,
// so a percent sign inside the value is not taken for a placeholder.
QString typeText(const char *member, const char *expected, const Json &found)
{
    return QStringLiteral("Configuração inválida: \"%1\" deveria ser %2, veio %3")
        .arg(QLatin1String(member), QLatin1String(expected),
             records::toQString(found.is_null() ? std::string("nada") : found.dump()));
}

// A module switch: it must be a flag here, absent included.
bool requiredFlag(const Json &configuration, const char *key)
{
    // An absent member arrives as null, which is not a boolean, and so throws as well.
    const Json value = member(configuration, key);
    if (!value.is_boolean())
        throw ConfigurationTypeError(typeText(key, "verdadeiro ou falso", value).toStdString());
    return value.get<bool>();
}

// None for no company or a company without an id; neither equals a real id in the check after the
// request.
std::optional<qint64> companyIdOf(const std::optional<Empresa> &company)
{
    return company ? company->id : std::nullopt;
}

} // namespace

int LoginRepository::decimalsFromText(const Json &value, const char *memberName)
{
    // With a text, " 3 " gives 3, while "7", "-1" and "2,5" give 2. The number 3 sent without
    // quotes throws, and so does an absent member.
    if (!value.is_string())
        throw ConfigurationTypeError(typeText(memberName, "um texto", value).toStdString());
    bool ok = false;
    const int decimals = records::toQString(value.get<std::string>()).trimmed().toInt(&ok);
    // Outside 0..6 the money and quantity texts would break: such a number is no use.
    if (!ok || decimals < 0 || decimals > kMaxDecimals)
        return 2;
    return decimals;
}

// The same test the image source and server setup use, so the three never disagree.
bool LoginRepository::isLocalImageRoute(const QString &route)
{
    return ImageSource::isLocalPath(route);
}

QCoro::Task<Json> LoginRepository::getConfigurations()
{
    // The id is taken before the request and compared again after it, because the selected company
    // can change while the coroutine is suspended. Without the second check, one company's
    // configuration could be copied under another.
    const qint64 companyId = VordaSession::requireCompanyId();
    const std::vector<Json> configurations = co_await EndPoint(QStringLiteral("/sistema/configuracao")).get<Json>();
    if (companyIdOf(globalNotifier().selectedCompany()) != companyId)
        throw TextFailure(QStringLiteral("show-A empresa mudou. Entre novamente."));
    // The reply may list several companies. Elements that are not objects are skipped, and the
    // first with the selected id wins.
    for (const Json &configuration : configurations) {
        if (!configuration.is_object())
            continue;
        const Json id = member(configuration, "empresaId");
        // Compared as JSON numbers, so 12 and 12.0 both match company 12, while the text "12" does
        // not.
        if (id.is_number() && id == Json(companyId))
            co_return Json(configuration);
    }
    throw TextFailure(QStringLiteral("show-Configuração da empresa selecionada não encontrada."));
}

QCoro::Task<void> LoginRepository::syncConfigurations(Json configuration)
{
    if (!configuration.is_object())
        throw ConfigurationTypeError(typeText("configuração", "um objeto", configuration).toStdString());
    GlobalNotifier &state = globalNotifier();

    // Runs before the checks below, so pricing has already received this configuration when one of
    // them throws.
    ProductPricing::configure(configuration, state.selectedCompany());

    // Absent, null and false all lead to the "ignore-" failure; a value of another type is a type
    // error. Both stop before any setting is written.
    const Json orderControl = member(configuration, "habilitarControlePedido");
    if (!orderControl.is_null() && !orderControl.is_boolean())
        throw ConfigurationTypeError(
            typeText("habilitarControlePedido", "verdadeiro ou falso", orderControl).toStdString());
    if (!orderControl.is_boolean() || !orderControl.get<bool>())
        throw TextFailure(QStringLiteral("ignore-Controle de Pedidos não habilitado"));

    // Without a customer object both customer keys are written as null, so the previous company's
    // customer is not simply left in place. The values are passed on as sent, with no type check
    // at this point.
    const Json customer = member(configuration, "clientePadrao");
    const std::array<std::pair<Keys, Json>, 10> settings{{
        {Keys::clientePadraoId, customer.is_object() ? member(customer, "id") : Json()},
        {Keys::clientePadraoRazaoSocial, customer.is_object() ? member(customer, "razaoSocial") : Json()},
        {Keys::habilitarControlePedido, orderControl},
        {Keys::vendaHabilitarMesa, member(configuration, "vendaHabilitarMesa")},
        {Keys::vendaHabilitarComanda, member(configuration, "vendaHabilitarComanda")},
        {Keys::vendaHabilitarFicha, member(configuration, "vendaHabilitarFicha")},
        {Keys::impressoraMargemDireita, member(configuration, "mobileMargemDireita")},
        {Keys::impressoraMargemEsquerda, member(configuration, "mobileMargemEsquerda")},
        {Keys::habilitarEmissaoNFCe, member(configuration, "habilitarEmissaoNFCe")},
        {Keys::exigirEmissaoNFCe, member(configuration, "exigirEmissaoNFCe")},
    }};
    for (const auto &[key, value] : settings)
        co_await Memory1::write(key, value);

    // The list is built locally and set in one step, so a switch of the wrong type leaves the
    // enabled modules as they were, although the settings above are already written. Table true,
    // card false and ticket true give fastCash, table, ticket.
    QList<Modules> modules;
    // The check above let only true through, so fastCash is always the first module.
    if (requiredFlag(configuration, "habilitarControlePedido"))
        modules.append(Modules::fastCash);
    if (requiredFlag(configuration, "vendaHabilitarMesa"))
        modules.append(Modules::table);
    if (requiredFlag(configuration, "vendaHabilitarComanda"))
        modules.append(Modules::card);
    if (requiredFlag(configuration, "vendaHabilitarFicha"))
        modules.append(Modules::ticket);
    state.setEnabledModules(std::move(modules));

    const Json valueDecimals = member(configuration, "casasDecimaisValor");
    const Json amountDecimals = member(configuration, "casasDecimaisQuantidade");
    const Json searchWait = member(configuration, "tempoEsperaPesquisaProduto");
    // These three are stored as sent and checked only afterwards, so a type error below comes
    // after the raw values were written.
    co_await Memory1::write(Keys::casasDecimaisValor, valueDecimals);
    co_await Memory1::write(Keys::casasDecimaisQuantidade, amountDecimals);
    co_await Memory1::write(Keys::tempoEsperaPesquisaProduto, searchWait);

    // Null gives a wait of 500 in the state only; the store was handed the null. The integer 300
    // is used as it is, while 300.0 or "300" throws.
    if (searchWait.is_null())
        state.setTempoEsperaPesquisaProduto(500);
    else if (searchWait.is_number_integer())
        state.setTempoEsperaPesquisaProduto(searchWait.get<int>());
    else
        throw ConfigurationTypeError(
            typeText("tempoEsperaPesquisaProduto", "um número inteiro", searchWait).toStdString());

    // Unlike the search wait, an absent decimals member has no default and throws. The value
    // decimals are already set when the quantity decimals are checked.
    state.setCasasDecimaisValor(decimalsFromText(valueDecimals, "casasDecimaisValor"));
    state.setCasasDecimaisQuantidade(decimalsFromText(amountDecimals, "casasDecimaisQuantidade"));

    co_await Memory1::write(Keys::tipoControlePedidoPadrao, member(configuration, "tipoControlePedido"));
    co_await Memory1::write(Keys::pedidoTaxaServico, member(configuration, "pedidoTaxaServico"));

    // The image route comes from the stored settings, not from this configuration; anything but a
    // text counts as not local.
    const Json route = co_await Memory1::read(Keys::imageRoute);
    state.updateIsLocalImages(route.is_string()
                              && isLocalImageRoute(records::toQString(route.get<std::string>())));

    // Pairs each setting with the configuration member it is read from, since the two names
    // differ.
    const std::array<std::pair<Keys, const char *>, 8> scale{{
        {Keys::balancaEtiquetaTamanhoTotal, "balancaTamanhoGeral"},
        {Keys::balancaEtiquetaPrefixo, "balancaPrefixo"},
        {Keys::balancaEtiquetaTipoCaptura, "balancaTipoCaptura"},
        {Keys::balancaEtiquetaInicioCodigo, "balancaInicioCodigo"},
        {Keys::balancaEtiquetaInicioIdentificacao, "balancaInicioIdentificacaoPesoValor"},
        {Keys::balancaEtiquetaTamanhoIdentificacao, "balancaTamanhoIdentificacao"},
        {Keys::balancaEtiquetaTamanhoCodigoProduto, "balancaTamanhoCodigoProduto"},
        {Keys::balancaEtiquetaCasasDecimais, "balancaCasasDecimaisPesoValor"},
    }};
    for (const auto &[key, name] : scale)
        co_await Memory1::write(key, member(configuration, name));
    // Awaited after the loop, so all eight label settings are written before the label setup
    // starts.
    co_await state.initializeBalancaEtiqueta();
}

} // namespace vorda
