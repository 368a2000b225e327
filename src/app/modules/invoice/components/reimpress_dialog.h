#pragma once

#include "app/core/navigation/escapable_content.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/invoice_item_quantity_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace vorda {

class AppActionButton;
class AppAsyncBuilderBase;

// The body of "Reimprimir produção": the sale's items that are not cancelled, read once,
// each with its quantity chooser, and the buttons "Cancelar" and "Reimprimir". Closes its
// dialog with the choice (every listed item in list order, 0 for those left at 0), or
// with nothing on Esc or "Cancelar".
class ReimpressDialogContent : public EscapableContent {
    Q_OBJECT
public:
    explicit ReimpressDialogContent(TableModel table, QWidget *parent = nullptr);
    ~ReimpressDialogContent() override;

    // The reading of the items and what it shows.
    AppAsyncBuilderBase *itemsView() const;
    // Null until the items are shown.
    InvoiceItemQuantityList *list() const;
    AppActionButton *cancelButton() const;
    AppActionButton *confirmButton() const;
    const ItemQuantities &quantities() const { return m_quantities; }

    // Closes with the choice when at least one quantity is above 0; otherwise shows
    // "Escolha pelo menos um item" and stays open.
    void confirm();
    void cancel();

private:
    QWidget *buildItems(const std::vector<InvoiceItemRecord> &items);

    TableModel m_table;
    AppAsyncBuilderBase *m_builder = nullptr;
    std::vector<InvoiceItemRecord> m_items;
    ItemQuantities m_quantities;
    QPointer<InvoiceItemQuantityList> m_list;
    QPointer<AppActionButton> m_cancel;
    QPointer<AppActionButton> m_confirm;
};

// Opens "Reimprimir produção" for the table; the choice, or none when it was left.
QCoro::Task<std::optional<ReprintChoice>> showReimpressDialog(TableModel table);

// Asks which items of the table's sale to print again for production and posts the
// choice; "Reimpressão enviada" on success, a failure shown under "Não foi possível
// reimprimir". Nothing without a table.
QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table);

} // namespace vorda
