#pragma once

#include "app/data/tables/table_model.h"

#include <QPointer>
#include <QWidget>

namespace vorda {

class AppIconSquareButton;
class AppSearchField;
class AppTintedButton;
class StatusBadge;
class ThemedText;

// The sale screen's header bar: back button (pushed pages only), title and subtitle, the
// sale's state, the search field with the quantity multiplier, and the screen's buttons.
class InvoiceHeader : public QWidget {
    Q_OBJECT
public:
    InvoiceHeader(TableModel table, bool embedded, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    void setTable(TableModel table);

    // The sale's order type, else the table's, else a table (5).
    int typeId() const;
    bool isCounter() const { return typeId() == 2; }
    QString title() const;
    QString subtitle() const;

    AppSearchField *searchField() const { return m_search; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    TableModel m_table;
    bool m_embedded;
    QPointer<AppSearchField> m_search;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
};

} // namespace vorda
