#pragma once

#include "app/core/session/run_context.h"
#include "app/core/utils/flow_guard.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/tables/table_model.h"
#include "records/orcamento.h"
#include "records/produto.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vorda {

// What the operator starts from the sale screen: its hot keys, its header and side-panel
// buttons and the opening action call these. Each flow lives in its own file under
// flows/. The shared controls (search field, multiplier, focus targets) come from
// InvoiceControls, so screen code names both through InvoiceController.
//
// Every flow completes without failing to its caller: failures are shown to the operator
// inside the flow. Arguments are taken by value because the flows outlive the key press
// or click that started them. A `context` is the widget of the screen that started the
// flow; a flow that waits holds it in a QPointer and checks it after every wait.
class InvoiceController : public InvoiceControls {
public:
    // Starts a flow of the sale screen from a key, a button, a tile or the opening action:
    // while one runs, a second start (a double press, a held key's repeats, a double
    // click) does nothing. False when it was refused.
    static bool startFlow(FlowGuard::Flow flow);
    // The guard startFlow takes. Each sale screen starts with a guard of its own, so a flow
    // left running by a screen that has gone never blocks the next one.
    static const FlowGuard &flowGuard();
    static void renewFlowGuard();

    // Sends the pending items to the sale (opening the sale when there is none) and
    // confirms their production; with closeOnDone the table's screen closes afterwards
    // (the counter screen stays).
    static QCoro::Task<void> onConfirmProducts(TableModel table, bool closeOnDone = true);
    // Asks, then discards every pending item.
    static QCoro::Task<void> onClearProducts();

    // Closes the table and hands its sale to checkout; with ignoreConfirmation it receives
    // at once, without the question and without printing the closing.
    static QCoro::Task<void> finishConfirmation(TableModel table, bool ignoreConfirmation = false);
    // Asks, checks the supervisor's right and cancels the whole sale.
    static QCoro::Task<void> cancelInvoiceFlow(QWidget *context, TableModel table);
    // Asks, checks the right and reopens a sale in closing or closed.
    static QCoro::Task<void> onReopen(TableModel table);
    // Leaves the sale screen (asking first when items are pending).
    static QCoro::Task<void> onExit(QWidget *context);

    // The error guard of the screen's guarded actions: awaits the action and shows its
    // failure in "Operação não concluída"; "ignore-" texts stay silent. Never fails.
    static QCoro::Task<void> _guardedAction(std::function<QCoro::Task<void>()> action);
    // Closing and receiving once "FATVENDA" is granted: checks the sale's value again, asks
    // and requests the closing of a busy table, then hands the table to checkout. `run` is
    // the authorised run; its writes carry it.
    static QCoro::Task<void> _finishAuthorized(TableModel table, bool ignoreConfirmation, RunContext run);
    // Requests the closing and makes the closed table the current one; a refusal that the
    // sale read again shows took effect all the same counts as closed. None after a failure
    // (already shown).
    static QCoro::Task<std::optional<TableModel>> _closeTable(TableModel table, RunContext run);
    // Checks, asks under "LIBEXCORCAMENTO" and deletes the sale; true when it was cancelled.
    // Fails with the reason a sale cannot be cancelled.
    static QCoro::Task<bool> onCancel(TableModel table);

    // Moves sent items of a busy table to another table.
    static QCoro::Task<void> onItemTransfer(TableModel table);

    // Lists the parked counter sales and resumes the one chosen on the counter screen.
    static QCoro::Task<void> onOpenInvoices(QWidget *context, std::optional<TableModel> table);
    // Parks the counter sale in progress and starts a fresh counter screen.
    static QCoro::Task<void> onOpenWaitInvoice();

    // Opens the print options of the sale (reports, fiscal note, production reprint,
    // thermal order); the sale argument stands in when the table has none.
    static QCoro::Task<void> onReport(QWidget *context, std::optional<TableModel> table,
                                      std::optional<Orcamento> sale = std::nullopt);
    // Prints the order on the thermal printer at once.
    static QCoro::Task<void> onDefaultReport(std::optional<TableModel> table,
                                             std::optional<Orcamento> sale = std::nullopt);

    // Chooses or edits the sale's customer (or the one cached for a sale not opened yet).
    static QCoro::Task<void> onSelectCustomer(TableModel table);
    // The dialog "Dados do cliente" of an unregistered customer, prefilled from the sale;
    // its result map, or none when it was closed without confirming.
    static QCoro::Task<std::optional<records::Json>> _customerInfoDialog(std::optional<Orcamento> sale);
};

// What a product pick carries: a tapped or selected product, or a typed code (the search
// field's digits: the integer as productId when it fits, the text as the scanned barcode).
struct AddProductRequest {
    std::optional<Produto> product;
    std::optional<qint64> productId;
    std::optional<QString> codigoBarraScaneado;
};

// Puts a product on the pending list: looks the code up, asks for quantity, weight,
// price or additionals where the product needs them, and prices it.
QCoro::Task<void> onAddProduct(AddProductRequest request);
// Asks, then takes the product's last pending item off the list.
QCoro::Task<void> onRemoveProduct(Produto product);

} // namespace vorda
