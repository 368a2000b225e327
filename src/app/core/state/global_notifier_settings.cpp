// The operations of the global notifier that read the station's settings.
#include "app/core/state/global_notifier.h"

#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"

namespace vorda {

namespace {

// A setting's whole number from its text form ("12" and 12 both give 12); absent when
// absent or no whole number (so "12.5", "abc" and 12.0 give none).
std::optional<int> wholeNumberSetting(const records::Json &value)
{
    // Text and integers both go through one text parse, so one range check covers both: a stored
    // 3000000000 doesn't fit an int and gives none, where a direct conversion would have narrowed
    // it.
    QString text;
    if (value.is_string())
        text = records::toQString(value.get<std::string>());
    else if (value.is_number_integer())
        text = records::toQString(value.dump());
    else
        return std::nullopt;
    bool ok = false;
    // toInt reports failure through ok for empty text too; " 7 " is trimmed first and gives 7.
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

// Total length, prefix and product code length are required; the other settings fall back to
// defaults. The member is assigned only after all eight reads, so while the task is suspended
// other code still finds the earlier configuration, not a half-filled one.
QCoro::Task<void> GlobalNotifier::initializeBalancaEtiqueta()
{
    const records::Json tamanhoTotal = co_await Memory1::read(Keys::balancaEtiquetaTamanhoTotal);
    const records::Json prefixo = co_await Memory1::read(Keys::balancaEtiquetaPrefixo);
    const records::Json tipoCaptura = co_await Memory1::read(Keys::balancaEtiquetaTipoCaptura);
    const records::Json inicioCodigo = co_await Memory1::read(Keys::balancaEtiquetaInicioCodigo);
    const records::Json inicioIdentificacao =
        co_await Memory1::read(Keys::balancaEtiquetaInicioIdentificacao);
    const records::Json tamanhoIdentificacao =
        co_await Memory1::read(Keys::balancaEtiquetaTamanhoIdentificacao);
    const records::Json tamanhoCodigoProduto =
        co_await Memory1::read(Keys::balancaEtiquetaTamanhoCodigoProduto);
    const records::Json casasDecimais = co_await Memory1::read(Keys::balancaEtiquetaCasasDecimais);

    const std::optional<int> total = wholeNumberSetting(tamanhoTotal);
    const std::optional<int> prefix = wholeNumberSetting(prefixo);
    const std::optional<int> productCodeLength = wholeNumberSetting(tamanhoCodigoProduto);
    // The test is for presence, not value, so a prefix of 0 counts as set. Resetting drops the
    // configuration of an earlier run, which would otherwise stay in force after a setting was
    // removed.
    if (!total || !prefix || !productCodeLength) {
        m_balancaEtiquetaConfig.reset();
        debugLog(QString(), QStringLiteral("balanca etiqueta configs not found"));
        co_return;
    }

    // The text form of the stored value, as any value is written out.
    QString captureText;
    if (tipoCaptura.is_string())
        captureText = records::toQString(tipoCaptura.get<std::string>());
    else if (!tipoCaptura.is_null())
        captureText = records::toQString(tipoCaptura.dump());

    BalancaEtiquetaConfig config;
    config.tamanhoTotal = *total;
    config.prefixo = *prefix;
    // Case is ignored but spaces are not: "PESO" gives peso, while " peso", an absent setting and
    // any other text give valor.
    config.tipoCaptura = captureText.toLower() == QLatin1String("peso") ? BalancaTipoCaptura::peso
                                                                        : BalancaTipoCaptura::valor;
    // The default stands in for a value that doesn't parse as well as for an absent one; a stored
    // 0 is kept.
    config.inicioCodigo = wholeNumberSetting(inicioCodigo).value_or(2);
    config.inicioIdentificacao = wholeNumberSetting(inicioIdentificacao).value_or(8);
    config.tamanhoIdentificacao = wholeNumberSetting(tamanhoIdentificacao).value_or(4);
    config.tamanhoCodigoProduto = *productCodeLength;
    config.casasDecimais = wholeNumberSetting(casasDecimais).value_or(2);
    m_balancaEtiquetaConfig = config;

    debugLog(QString(), QStringLiteral("balanca etiqueta initialized: tamanho=%1 prefixo=%2 tipo=%3")
                            .arg(config.tamanhoTotal)
                            .arg(config.prefixo)
                            .arg(enumText(config.tipoCaptura)));
}

QCoro::Task<void> GlobalNotifier::initializeDisplayPreferences()
{
    const records::Json stored = co_await Memory1::read(Keys::exibirProdutosEsgotados);
    // Only a stored boolean true turns this on; the text "true", the number 1 and an absent
    // setting give false. The type test must come first, because get<bool> throws on another type.
    m_showSoldOutProducts.setValue(stored.is_boolean() && stored.get<bool>());
}

} // namespace vorda
