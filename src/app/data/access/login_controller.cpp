/*
 * Signs an operator in and loads what the station needs before the home page opens. doLogin()
 * passes a shared Core to run(), which guards against a second attempt, calls attempt() and, on
 * failure, signs out and stores a text for the screen. attempt() goes in order through sign-in,
 * company, rights, accounts, stored values and configuration, comparing the session epoch between
 * waits. The Core, not the controller, carries the state, so an attempt can outlive its screen.
 */
#include "app/data/access/login_controller.h"

#include "app/core/access/error_map.h"
#include "app/core/access/handle_request_response.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/http_failure.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/access/login_repository.h"

#include <QPointer>

#include <limits>

namespace vorda {

using records::Json;

namespace {

LoginController::ReportConfigLoader &installedReportLoader()
{
    static LoginController::ReportConfigLoader loader;
    return loader;
}

LoginController::CompanyChooser &installedCompanyChooser()
{
    static LoginController::CompanyChooser chooser;
    return chooser;
}

// The program's default printer name, kept when the station has none.
QCoro::Task<void> storeDefaultPrinterWhenMissing()
{
    // Only a null stored value is replaced; anything else, even an empty text, is kept.
    const Json stored = co_await Memory1::read(Keys::defaultPrinter);
    if (stored.is_null())
        co_await Memory1::write(Keys::defaultPrinter, Json("Padrao Ledrano"));
}

// The stored start tab: an order-type code, so a whole number that fits an int.
std::optional<int> startTabOf(const Json &value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    const std::optional<qint64> number = records::wholeNumber(value);
    // The range is tested before the cast, which could otherwise change the value: 3000000000 is
    // above the int maximum of 2147483647 and gives none.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

// The name of a company the operator may not use, in its failure text.
QString companyName(const Empresa &company)
{
    // The trade name comes first, then the registered name, and an empty one counts as missing.
    // The last resort is a word that still fits the sentence in settleCompany().
    if (company.nomeFantasia && !company.nomeFantasia->isEmpty())
        return *company.nomeFantasia;
    if (company.razaoSocial && !company.razaoSocial->isEmpty())
        return *company.razaoSocial;
    return QStringLiteral("escolhida");
}

} // namespace

// State shared by the controller and its running attempts. Each coroutine holds a shared_ptr to
// it, so it lives until the last of them ends, while the QPointers turn null when the controller
// and its children are destroyed.
struct LoginController::Core {
    QPointer<LoginController> owner;
    QPointer<TextController> identification;
    QPointer<ValueNotifier<bool>> isLoading;
    std::optional<QString> errorMessage;
    bool disposed = false;
    CompanyChooser chooseCompany;
    HomeOpener openHome;

    void setLoading(bool value)
    {
        // Both tests are needed: disposed is set before the deferred deletion, while the notifier
        // still exists, and the pointer is null once it is gone.
        if (!disposed && isLoading)
            isLoading->setValue(value);
    }
    void setErrorMessage(std::optional<QString> message)
    {
        // The text is stored even after disposal; only the signal needs a living owner.
        errorMessage = std::move(message);
        if (!disposed && owner)
            Q_EMIT owner->changed();
    }

    static QCoro::Task<void> run(std::shared_ptr<Core> core, QString identification);
    // The epoch is an out value behind a shared pointer, because run() needs it just when this
    // task has thrown and has no result to give.
    static QCoro::Task<void> attempt(std::shared_ptr<Core> core, QString identification,
                                     std::shared_ptr<std::optional<qint64>> epoch);
    static QCoro::Task<Empresa> settleCompany(std::shared_ptr<Core> core, std::vector<Empresa> companies,
                                              std::optional<Empresa> preselected, qint64 epoch);
    static QCoro::Task<void> saveUserInfos(Pessoa person, std::optional<PessoaContaCorrentePar> account);
};

LoginController::LoginController(QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<Core>())
{
    m_core->owner = this;
    // Both objects are children of the controller and are deleted with it; the Core only watches
    // them.
    m_core->identification = new TextController(this);
    m_core->isLoading = new ValueNotifier<bool>(false, this);
    // Copied at construction, so a default chooser installed later reaches only controllers
    // created after it.
    m_core->chooseCompany = installedCompanyChooser();
    m_core->openHome = [] { KNavigator<>().removeAllAndPush(Kpages::home); };
}

LoginController::~LoginController()
{
    // A running attempt goes on without the screen.
    m_core->disposed = true;
}

TextController &LoginController::identificationController()
{
    return *m_core->identification;
}

ValueNotifier<bool> &LoginController::isLoading()
{
    return *m_core->isLoading;
}

const std::optional<QString> &LoginController::errorMessage() const
{
    return m_core->errorMessage;
}

bool LoginController::isDisposed() const
{
    return m_core->disposed;
}

void LoginController::setCompanyChooser(CompanyChooser chooser)
{
    m_core->chooseCompany = std::move(chooser);
}

void LoginController::setHomeOpener(HomeOpener opener)
{
    m_core->openHome = std::move(opener);
}

void LoginController::setReportConfigLoader(ReportConfigLoader loader)
{
    installedReportLoader() = std::move(loader);
}

void LoginController::setDefaultCompanyChooser(CompanyChooser chooser)
{
    installedCompanyChooser() = std::move(chooser);
}

void LoginController::dispose()
{
    // Set at once, while the deletion waits for the event loop, so an attempt that resumes in
    // between already leaves the screen alone.
    m_core->disposed = true;
    deleteLater();
}

QCoro::Task<void> LoginController::doLogin(QString identification)
{
    return Core::run(m_core, std::move(identification));
}

QString LoginController::failureText(std::exception_ptr failure)
{
    try {
        // Throwing the stored exception again lets the catch clauses below sort it by type.
        std::rethrow_exception(failure);
    } catch (const TextFailure &text) {
        QString message = text.text();
        // The prefixes are marks for the code, not for the operator: "ignore-Seleção da empresa
        // cancelada." is shown as "Seleção da empresa cancelada." A text without either prefix is
        // passed on unchanged.
        if (message.startsWith(QLatin1String("show-")))
            message.remove(0, 5);
        else if (message.startsWith(QLatin1String("ignore-")))
            message.remove(0, 7);
        return message;
    } catch (const ErrorMap &map) {
        return map.messageText();
    } catch (const records::RecordTypeError &error) {
        // A reply the station cannot read: the operator gets the general text, the
        // developer the member that was wrong.
        debugLog(QStringLiteral("doLogin"), QStringLiteral("unreadable reply: ") + QString::fromUtf8(error.what()));
        return QStringLiteral("Resposta de autenticação inválida.");
    } catch (const HttpFailure &) {
        // The client provider's failures come raw: show them as the access layer would.
        try {
            // Expected to throw again in another form. An ErrorMap gives its message; any other
            // outcome falls through to the description of the original failure.
            rethrowAsAccessFailure(failure);
        } catch (const ErrorMap &map) {
            return map.messageText();
        } catch (...) {
        }
        return describeException(failure);
    } catch (...) {
        return describeException(failure);
    }
}

QCoro::Task<void> LoginController::Core::run(std::shared_ptr<Core> core, QString identification)
{
    // A second request during a running attempt is dropped without a message, since two sign-ins
    // would clear each other's session.
    if (core->isLoading && core->isLoading->value())
        co_return;
    // The emptiness test looks at the field's text, not at the argument, so a caller must have
    // filled the field as well.
    if (!core->identification || core->identification->text().isEmpty()) {
        core->setErrorMessage(QStringLiteral("Preencha o campo"));
        co_return;
    }
    core->setErrorMessage(std::nullopt);
    core->setLoading(true);

    const auto epoch = std::make_shared<std::optional<qint64>>();
    // The exception is carried out of the handler because C++ allows no co_await inside a catch
    // block, and signing out has to be awaited.
    std::exception_ptr failure;
    try {
        co_await attempt(core, std::move(identification), epoch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        core->setLoading(false);
        co_return;
    }

    // Failures of the clean-up are held back too, so the loading state is reset before they go on
    // to the caller.
    std::exception_ptr handlingFailure;
    try {
        // Sign out what this attempt signed in, unless the session moved on meanwhile.
        if (*epoch && VordaSession::epoch() == **epoch)
            co_await VordaSession::clear();
        core->setErrorMessage(LoginController::failureText(failure));
    } catch (...) {
        handlingFailure = std::current_exception();
    }
    core->setLoading(false);
    if (handlingFailure)
        std::rethrow_exception(handlingFailure);
}

QCoro::Task<void> LoginController::Core::attempt(std::shared_ptr<Core> core, QString identification,
                                                 std::shared_ptr<std::optional<qint64>> epoch)
{
    GlobalNotifier &state = globalNotifier();
    // Copied before the sign-in starts, so clearing the session cannot take away the company
    // chosen beforehand.
    const std::optional<Empresa> preselected = state.selectedCompany();

    // The sign-in clears the session before its first wait: the epoch read right after
    // the call already counts that clearing.
    QCoro::Task<Pessoa> signingIn = VordaSession::signIn(std::move(identification));
    *epoch = VordaSession::epoch();
    // If the sign-in throws, run() still has the epoch noted above to decide whether to sign out.
    // On success it is read again, and all later checks compare with that value.
    const Pessoa person = co_await std::move(signingIn);
    *epoch = VordaSession::epoch();
    const qint64 current = **epoch;
    // Throws when the session is no longer the one signed in here. It follows waits and comes
    // before results go into the global state, so a late reply does not overwrite a newer
    // operator's data.
    const auto check = [current] { VordaSession::requireCurrent(current); };

    std::vector<Empresa> companies = co_await LoginRepository::getCompanies();
    check();
    // Stops before a company is selected; run() then signs the operator out again.
    if (companies.empty())
        throw TextFailure(QStringLiteral("show-Usuário sem empresa liberada para acesso."));
    Empresa company = co_await settleCompany(core, std::move(companies), preselected, current);
    state.selectCompany(company);

    std::vector<GrupoUsuarioPermissao> permissions = co_await LoginRepository::getEmployeePermissions(person);
    check();
    state.updateUserPermissions(std::move(permissions));

    std::vector<PessoaContaCorrentePar> accounts =
        co_await LoginRepository::getUserAccount(person.id.value_or(0));
    check();
    std::optional<PessoaContaCorrentePar> defaultAccount;
    if (!accounts.empty()) {
        // The first account stands in until one flagged padrao turns up, and the first flagged one
        // wins: flags false, true, true pick the second account, and no flag at all picks the
        // first.
        defaultAccount = accounts.front();
        for (const PessoaContaCorrentePar &pair : accounts) {
            if (pair.first.padrao.value_or(false)) {
                defaultAccount = pair;
                break;
            }
        }
        Q_EMIT state.changed();
        state.updateUserAccounts(std::move(accounts));
    }

    // Comes after the company is selected, because saveUserInfos() stores the session's company
    // id.
    co_await saveUserInfos(person, defaultAccount);
    check();

    co_await state.initializeKeyboardKeys();
    co_await state.initializeDisplayPreferences();
    check();

    // An installed loader takes the place of the default printer step; the two do not both run.
    if (const ReportConfigLoader loader = installedReportLoader())
        co_await loader();
    else
        co_await storeDefaultPrinterWhenMissing();

    Json configuration = co_await LoginRepository::getConfigurations();
    check();
    co_await LoginRepository::syncConfigurations(std::move(configuration));
    check();
    // Read after the configuration has been synchronised. The second key is consulted only when
    // the first holds null; a value of the wrong type in the first is not replaced by the second
    // and gives no start tab.
    Json startTab = co_await Memory1::read(Keys::tipoControlePedido);
    if (startTab.is_null())
        startTab = co_await Memory1::read(Keys::tipoControlePedidoPadrao);
    state.updateDefaultStartTab(startTabOf(startTab));

    co_await Memory1::remove(Keys::currentFastCashId);
    check();

    if (core->identification)
        core->identification->clear();
    // Without a screen the sign-in still completes and the session stays, but no page is opened.
    if (!core->disposed && core->openHome)
        core->openHome();
}

QCoro::Task<Empresa> LoginController::Core::settleCompany(std::shared_ptr<Core> core,
                                                          std::vector<Empresa> companies,
                                                          std::optional<Empresa> preselected,
                                                          qint64 epoch)
{
    if (preselected) {
        for (const Empresa &company : companies) {
            // The id must be present, since two missing ids would compare equal. The entry from
            // the fresh list is returned, not the preselected copy.
            if (company.id && company.id == preselected->id)
                co_return Empresa(company);
        }
        throw TextFailure(QStringLiteral("show-A empresa %1 não está liberada para este operador. "
                                         "Escolha outra empresa.")
                              .arg(companyName(*preselected)));
    }
    // A single company is taken without asking.
    if (companies.size() == 1)
        co_return Empresa(companies.front());

    std::optional<Empresa> chosen;
    // With no chooser set, chosen stays empty and the attempt ends like a cancelled choice.
    if (core->chooseCompany)
        chosen = co_await core->chooseCompany(std::move(companies));
    // Checked before the choice is looked at, so a session that changed while the chooser was open
    // is reported as that and not as a cancellation.
    VordaSession::requireCurrent(epoch);
    if (!chosen)
        throw TextFailure(QStringLiteral("ignore-Seleção da empresa cancelada."));
    co_return std::move(*chosen);
}

QCoro::Task<void> LoginController::Core::saveUserInfos(Pessoa person,
                                                       std::optional<PessoaContaCorrentePar> account)
{
    // A default Json is null, so a person without an id or name overwrites the previous operator's
    // stored value with null instead of leaving it there.
    Json id;
    if (person.id)
        id = *person.id;
    Json name;
    if (person.razaoSocial)
        name = records::toStdString(*person.razaoSocial);
    co_await Memory1::write(Keys::employeeId, id);
    co_await Memory1::write(Keys::employeeName, name);
    co_await Memory1::write(Keys::companyId, Json(VordaSession::requireCompanyId()));
    if (account) {
        Json accountId;
        if (account->first.contaCorrenteId)
            accountId = *account->first.contaCorrenteId;
        co_await Memory1::write(Keys::employeeIdAccountId, accountId);
    }
}

} // namespace vorda
