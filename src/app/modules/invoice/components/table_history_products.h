#pragma once

#include "app/data/checkout/table_checkout.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/tables/table_model.h"
#include "design/molecules/lazy_column.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vorda {

template <typename T>
class AppAsyncBuilder;
class InvoiceItemTile;
class ThemedText;

// The items already sent to the sale, the first tab of the side panel (and the sales
// history's view of a closed sale): the promotion savings, then one tile per item with
// the part of the split bill that holds it. Reads the sale again on every notification of
// the side panel's item-list notifier and when given another table. Tiles are built only
// while they are in view, so a sale of thousands of items opens as fast as a small one.
class TableHistoryProducts : public QWidget {
    Q_OBJECT
public:
    explicit TableHistoryProducts(TableModel table, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    // Reads again unless the sale's id, the status, the sale's net value and the number are
    // all unchanged.
    void setTable(TableModel table);

    // Starts a new read of the items and parts, replacing the one running.
    void _load();

    // What is on show, for the screens' tests.
    AppAsyncBuilder<std::vector<InvoiceItemRecord>> *builder() const { return m_builder; }
    // The tiles built now, in list order: those in view and half a view around it.
    QList<InvoiceItemTile *> tiles() const;
    // The list of items while it is on show (null while loading, empty or failed).
    LazyColumn *column() const;
    // Null when there are no savings.
    ThemedText *savingsLine() const;
    // The part each item id is in, from the latest read.
    const QHash<qint64, TableCheckout> &parts() const { return m_parts; }
    // Whether the latest read knew the parts (their request did not fail).
    bool partsKnown() const { return m_partsKnown; }
    // Reads started so far.
    int loads() const { return m_generation; }

private:
    static QCoro::Task<std::vector<InvoiceItemRecord>> _loadItemsAndParts(QPointer<TableHistoryProducts> self,
                                                                          TableModel table, int generation);
    QWidget *buildList(const std::vector<InvoiceItemRecord> &items);

    TableModel m_table;
    AppAsyncBuilder<std::vector<InvoiceItemRecord>> *m_builder = nullptr;
    QPointer<LazyColumn> m_list;
    QPointer<ThemedText> m_savings;
    QHash<qint64, TableCheckout> m_parts;
    bool m_partsKnown = true;
    int m_generation = 0;
};

} // namespace vorda
