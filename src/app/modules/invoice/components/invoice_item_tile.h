#pragma once

#include "app/data/checkout/table_checkout.h"
#include "app/data/invoice/invoice_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace vorda {

class AppIconSquareButton;
class StatusBadge;
class ThemedText;

// The payment state of a part of a split bill: "Pago" with a check once billed, else
// "Em pagamento".
StatusBadge *partialPartBadge(const TableCheckout &part, QWidget *parent = nullptr);

// One item already sent to the sale, in the side panel's first tab: sequence, name,
// quantity, prices, promotion, additionals and observation, with the item's details and,
// on a busy table, its cancellation.
class InvoiceItemTile : public QWidget {
    Q_OBJECT
public:
    // busy: the table's status is busy. part: the live part of the split bill that holds
    // the item, if any.
    InvoiceItemTile(InvoiceItemRecord item, bool busy, std::optional<TableCheckout> part,
                    QWidget *parent = nullptr);

    // The item and its additionals.
    const InvoiceItemRecord &item() const { return m_item; }
    const std::optional<TableCheckout> &part() const { return m_part; }
    bool isCancelled() const;
    // The item is in a live part: it is being paid and cannot be cancelled.
    bool inPart() const;
    bool canCancel() const;

    // The quantity with at most max(decimals, 4) decimals, trailing zeros dropped down to
    // `decimals` ("2", "0.5", "1.250").
    static QString _displayInvoiceQuantity(double quantity, int decimals);
    // A decimal as a plain number with at least one decimal ("2.0", "0.5", "2.25").
    static QString plainDecimal(double value);
    // The height a tile of the item is expected to take at a width, told from what it
    // shows without laying any text out: lists place the tiles they have not built yet.
    static int estimatedHeight(const InvoiceItemRecord &item, int width);

    // Cancels the item after the operator's right or a supervisor's authorisation and a
    // confirmation; the sent items are read again whatever the outcome.
    QCoro::Task<void> _onRemoveItem();
    // Opens "Dados do item" with who inserted and who cancelled the item.
    QCoro::Task<void> onProductDetails();

    // What the tile shows, for the screens' tests.
    ThemedText *title() const { return m_title; }
    ThemedText *quantityChip() const { return m_quantity; }
    ThemedText *unitPrice() const { return m_unitPrice; }
    ThemedText *total() const { return m_total; }
    // Null when the line is not shown.
    ThemedText *promotionLine() const { return m_promotion; }
    ThemedText *manualPriceLine() const { return m_manualPrice; }
    ThemedText *observationLine() const { return m_observation; }
    StatusBadge *badge() const { return m_badge; }
    AppIconSquareButton *detailsButton() const { return m_details; }
    AppIconSquareButton *removeButton() const { return m_remove; }
    // "<quantity>× ", name and value of each additional row.
    QStringList additionalRows() const;

private:
    QWidget *buildAdditionals();

    InvoiceItemRecord m_item;
    bool m_busy;
    std::optional<TableCheckout> m_part;

    ThemedText *m_title = nullptr;
    ThemedText *m_quantity = nullptr;
    ThemedText *m_unitPrice = nullptr;
    ThemedText *m_total = nullptr;
    ThemedText *m_promotion = nullptr;
    ThemedText *m_manualPrice = nullptr;
    ThemedText *m_observation = nullptr;
    StatusBadge *m_badge = nullptr;
    AppIconSquareButton *m_details = nullptr;
    AppIconSquareButton *m_remove = nullptr;
    QList<QStringList> m_additionalRows;
};

} // namespace vorda
