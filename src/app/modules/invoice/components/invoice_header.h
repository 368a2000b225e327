#pragma once

#include "app/data/tables/table_model.h"

#include "design/molecules/app_search_field.h"
#include "records/pessoa.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace vorda {

class AppIconSquareButton;
class KeyBadge;
class AppTintedButton;
class StatusBadge;
class ThemedText;

// The quantity multiplier at the end of the search field: the keycap "ENTER" while the
// next product goes in once, else "× " and the multiplier (a comma for decimals).
class MultiplierTag : public QWidget {
    Q_OBJECT
public:
    explicit MultiplierTag(QWidget *parent = nullptr);
    // What the tag shows now.
    QString text() const;
    static QString textFor(double multiplier);

private:
    void follow();

    KeyBadge *m_keycap;
    StatusBadge *m_badge;
};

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
    bool isCounter() const { return m_table.isCounter(); }
    QString title() const;
    QString subtitle() const;
    // " · aberta às HH:MM" from the sale's issue time, when it has one.
    QString openedAt() const;
    // The seller as last read, once the read has given a person.
    const std::optional<Pessoa> &seller() const { return m_operator; }
    // Reads of the seller made so far (one per change of seller).
    int sellerReads() const { return m_operatorReads; }

    AppSearchField *searchField() const { return m_search; }
    MultiplierTag *multiplierTag() const { return m_multiplier; }

    // The bar's buttons that give way to the search field when the bar is short of room.
    QList<AppTintedButton *> yieldingButtons() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void readSeller();
    // Collapses the yielding buttons (icon and key label) when the search field would
    // otherwise be narrower than its hint.
    void fitButtons();

    TableModel m_table;
    bool m_embedded;
    // The seller id of the last read; a new read starts only when the sale's seller differs.
    std::optional<qint64> m_operatorId;
    std::optional<Pessoa> m_operator;
    int m_operatorReads = 0;
    bool m_operatorKnown = false;
    QPointer<AppSearchField> m_search;
    MultiplierTag *m_multiplier = nullptr;
    ThemedText *m_subtitle = nullptr;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
};

} // namespace vorda
