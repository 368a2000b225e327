#pragma once

#include "app/core/navigation/escapable_content.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/invoice_item_quantity_list.h"
#include "design/atoms/app_control.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorda {

class AppActionButton;
class ThemedText;

// What the transfer dialog closes with: the destination and every listed item in list
// order with the quantity to move (0 for those left).
struct ItemTransferChoice {
    TableModel destination;
    std::vector<std::pair<InvoiceItemRecord, double>> lines;
};

namespace item_transfer_detail {

// One end of the transfer: its label in capitals over a table tile or the empty
// destination box. With an action the whole slot is tappable (hand pointer); what it shows
// takes no pointer input of its own.
class TransferSlot : public AppControl {
    Q_OBJECT
public:
    TransferSlot(const QString &label, QWidget *parent = nullptr);

    QString label() const;
    // Shows the widget under the label in place of what was there.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    ThemedText *m_label = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace item_transfer_detail

// Picks the table that receives the items; none when the picker was left.
using DestinationPicker = std::function<QCoro::Task<std::optional<TableModel>>()>;

// "Mesa de destino": the table map in selection mode in a dialog; the table tapped or
// typed there, or none.
QCoro::Task<std::optional<TableModel>> pickDestinationTable();

// The body of "Transferir itens": the origin and destination slots, the items with their
// quantity choosers and the buttons "Cancelar" and "Transferir". Esc or "Cancelar"
// closes its dialog with nothing; "Transferir" closes it with the choice once a
// destination that is not in closing and at least one quantity are chosen.
class ItemTransferDialogContent : public EscapableContent {
    Q_OBJECT
public:
    ItemTransferDialogContent(TableModel table, std::vector<InvoiceItemRecord> items,
                              DestinationPicker picker = pickDestinationTable, QWidget *parent = nullptr);
    ~ItemTransferDialogContent() override;

    const TableModel &table() const { return m_table; }
    const std::vector<InvoiceItemRecord> &items() const { return m_items; }
    const std::optional<TableModel> &destination() const { return m_destination; }
    const ItemQuantities &quantities() const { return m_quantities; }

    item_transfer_detail::TransferSlot *originSlot() const { return m_origin; }
    item_transfer_detail::TransferSlot *destinationSlot() const { return m_destinationSlot; }
    InvoiceItemQuantityList *list() const { return m_list; }
    AppActionButton *cancelButton() const { return m_cancel; }
    AppActionButton *confirmButton() const { return m_confirm; }

    // Opens the picker and takes the table chosen there as the destination; the origin
    // itself is refused with a notice and the earlier destination stays.
    QCoro::Task<void> pickDestination();
    void confirm();
    void cancel();

private:
    void showDestination();
    void notice(const QString &text);

    TableModel m_table;
    std::vector<InvoiceItemRecord> m_items;
    DestinationPicker m_picker;
    std::optional<TableModel> m_destination;
    ItemQuantities m_quantities;
    item_transfer_detail::TransferSlot *m_origin = nullptr;
    item_transfer_detail::TransferSlot *m_destinationSlot = nullptr;
    InvoiceItemQuantityList *m_list = nullptr;
    AppActionButton *m_cancel = nullptr;
    AppActionButton *m_confirm = nullptr;
};

// Opens "Transferir itens" for the table's items; the choice, or none when it was left.
QCoro::Task<std::optional<ItemTransferChoice>> showItemTransferDialog(TableModel table,
                                                                      std::vector<InvoiceItemRecord> items);

// The items to send: a copy of every item with a quantity above 0, in list order, whose
// quantidadeSecundaria carries the quantity to move.
std::vector<OrcamentoItem> transferredItems(const ItemTransferChoice &choice);

} // namespace vorda
