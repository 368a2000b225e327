/*
 * Changes who a sale is for. The table's status picks the road: while it is open the choice is
 * cached in generalInvoiceNotifier() for the sale to come, while it is busy the choice goes to the
 * back office first and then to the shared state, and other statuses are refused with a notice.
 * Both roads split again between a registered person, picked in a search dialog, and a typed one,
 * whose data arrives as Json and must hold a name.
 */
#include "app/modules/invoice/invoice_actions.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/data/checkout/paid_notifier.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/modules/fiscal/customer_selection_dialog.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"

namespace vorda {

namespace {

using records::Json;

constexpr double kSearchWidthRatio = 1.0 / 3.0;

std::optional<QString> textAt(const Json &map, const char *key)
{
    // A missing key and a value that is not text both give none, so {"phone": 11} reads as no
    // phone instead of throwing.
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string())
        return std::nullopt;
    return records::toQString(found->get<std::string>());
}

// The typed name, or none when it is absent or blank.
std::optional<QString> typedName(const Json &map)
{
    std::optional<QString> name = textAt(map, "name");
    // Trimming serves the test alone: a name of blanks is refused, while " Ana " is returned with
    // its blanks.
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

QCoro::Task<void> askForName()
{
    co_await kDefaultSnackBar(NoticeKind::failure, QStringLiteral("Informe um nome"));
}

QCoro::Task<void> showEditingBlocked()
{
    SnackBarOptions options;
    options.message = QStringLiteral("Este orçamento não está em andamento.");
    co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Edição bloqueada"), options);
}

// The customer typed for a sale that does not exist yet, as the person the next sale
// opens with. Only the name is upper-cased.
Pessoa typedCustomer(const QString &name, const Json &map)
{
    Pessoa fields;
    fields.telefone = textAt(map, "phone");
    fields.logradouro = textAt(map, "logradouro");
    fields.numero = textAt(map, "numero");
    fields.bairro = textAt(map, "bairro");
    fields.uf = textAt(map, "uf");
    // A city object wins. The plain cidadeId is tried when the object is absent or brings no id,
    // and it must be an integer, so "12" as text is passed over.
    const auto city = map.find("cidade");
    if (city != map.end() && city->is_object())
        fields.cidadeId = Cidade::fromJson(*city).id;
    if (!fields.cidadeId) {
        const auto cityId = map.find("cidadeId");
        if (cityId != map.end() && cityId->is_number_integer())
            fields.cidadeId = cityId->get<qint64>();
    }
    return Pessoa::create(name.toUpper(), fields);
}

QCoro::Task<void> cacheCustomer(TableModel table)
{
    GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    // An unset flag counts as a registered customer. Leaving either dialog without a result keeps
    // the customer cached before.
    if (!state.cachedNoRegistredCustomer().value_or(false)) {
        std::optional<Pessoa> person = co_await customerSelectionDialog(kSearchWidthRatio);
        if (person)
            state.updateCachedCustomer(std::move(person));
        co_return;
    }
    const std::optional<Json> typed = co_await InvoiceController::_customerInfoDialog(table.invoice());
    if (!typed)
        co_return;
    const std::optional<QString> name = typedName(*typed);
    if (!name) {
        co_await askForName();
        co_return;
    }
    state.updateCachedCustomer(typedCustomer(*name, *typed));
}

QCoro::Task<void> sendRegisteredCustomer(TableModel table, Pessoa person)
{
    // The table may lack its sale, which is then looked up; an id is required because the update
    // is addressed by it.
    std::optional<Orcamento> sale = table.invoice();
    if (!sale)
        sale = co_await InvoiceRepository::getInvoiceByTable(table);
    if (!sale || !sale->id)
        throw TextFailure(QStringLiteral("snack-Orçamento não encontrado"));
    // The back office goes first: if it throws, the shared state keeps the old customer. A sale
    // found just now is put into that state before the customer is updated there.
    co_await InvoiceRepository::updateCustomer(person, *sale->id);
    if (!table.invoice())
        generalInvoiceNotifier().updateTable(table.copyWith(sale));
    co_await generalInvoiceNotifier().updateTableCustomer(person);
    paidNotifier().notify();
}

QCoro::Task<void> changeRegisteredCustomer(TableModel table)
{
    const std::optional<Pessoa> chosen = co_await customerSelectionDialog(kSearchWidthRatio);
    if (!chosen)
        co_return;
    const Pessoa person = *chosen;
    // The search dialog has closed by now, so the loading step covers just the sending.
    co_await loadingWrapper([table, person] { return sendRegisteredCustomer(table, person); });
}

QCoro::Task<void> sendTypedCustomer(TableModel table, Json data, QString name, std::optional<QString> phone)
{
    // The second call moves data away, so the request that still reads it has to come first.
    co_await InvoiceRepository::updateCustomerName(data, table.invoice());
    co_await generalInvoiceNotifier().updateTableCustomerName(std::move(name), std::move(phone), std::move(data));
    paidNotifier().notify();
}

QCoro::Task<void> changeTypedCustomer(TableModel table)
{
    const std::optional<Json> typed = co_await InvoiceController::_customerInfoDialog(table.invoice());
    if (!typed)
        co_return;
    const std::optional<QString> name = typedName(*typed);
    if (!name) {
        co_await askForName();
        co_return;
    }
    const Json data = *typed;
    const std::optional<QString> phone = textAt(data, "phone");
    const QString upperName = name->toUpper();
    // Upper case is for the shared state, while data is passed on as typed. An absent phone stays
    // absent.
    const std::optional<QString> upperPhone = phone ? std::optional<QString>(phone->toUpper()) : std::nullopt;
    co_await loadingWrapper(
        [table, data, upperName, upperPhone] { return sendTypedCustomer(table, data, upperName, upperPhone); });
}

} // namespace

QCoro::Task<std::optional<Json>> InvoiceController::_customerInfoDialog(std::optional<Orcamento> sale)
{
    ConfirmationDialogOptions<Json> options;
    options.subtitle = QStringLiteral("Cliente sem cadastro");
    options.icon = AppIcon{QStringLiteral("person_pin")};
    // With both standard actions off, the answer has to come from the content widget.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.widthRatio = 0.5;
    options.maxWidth = 760;
    options.contentWidget = [sale]() -> QWidget * { return new CustomerSelectDialog(sale); };
    co_return co_await kShowConfirmationDialogWithReturn<Json>(QStringLiteral("Dados do cliente"), std::move(options));
}

QCoro::Task<void> InvoiceController::onSelectCustomer(TableModel table)
{
    switch (table.status()) {
    case TableStatus::open:
        co_await cacheCustomer(std::move(table));
        break;
    case TableStatus::busy:
        // A busy table without a loaded sale takes the registered road, where
        // sendRegisteredCustomer can look the sale up. An unset clienteSemCadastro counts as
        // registered too.
        if (!table.invoice() || !table.invoice()->clienteSemCadastro.value_or(false))
            co_await changeRegisteredCustomer(std::move(table));
        else
            co_await changeTypedCustomer(std::move(table));
        break;
    default:
        co_await showEditingBlocked();
        break;
    }
}

} // namespace vorda
