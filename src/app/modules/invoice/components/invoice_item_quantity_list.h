#pragma once

#include "app/data/invoice/invoice_repository.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace vorda {

class AppCard;
class AppIconSquareButton;
class AppTextfieldAtom;
class AppTintedButton;
class TextController;
class ThemedText;

namespace quantity_list_detail {
class SequenceBadge;
}

// A chosen quantity per list index; an index without an entry counts as 0.
using ItemQuantities = std::map<int, double>;

// The sent items of a sale with a quantity chooser per item: the production reprint and
// the item transfer choose with it how much of each item they act on.
//
// The caller keeps the chosen quantities. The list reads them through `quantities` and
// never writes them: each change is reported through `onChanged` (index, quantity), the
// caller updates what `quantities` reads, and the list then redraws from it, so the
// buttons always follow the caller's numbers.
class InvoiceItemQuantityList : public QWidget {
    Q_OBJECT
public:
    using QuantityReader = std::function<double(int index)>;
    using OnChanged = std::function<void(int index, double quantity)>;

    InvoiceItemQuantityList(std::vector<InvoiceItemRecord> items, QuantityReader quantities, OnChanged onChanged,
                            QColor color, QWidget *parent = nullptr);
    ~InvoiceItemQuantityList() override;

    const std::vector<InvoiceItemRecord> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // The most that can be chosen of a record: its item's quantity, 1 when absent.
    static double available(const InvoiceItemRecord &record);
    // A quantity as the list writes it: rounded, without decimals.
    static QString format(double quantity);

    // Sets the quantity of the row (clamped to 0..available), writes it into the row's
    // field with the caret at the end, reports it and redraws.
    void set(int index, double value);
    // Redraws every row from the caller's quantities.
    void refresh();

    // The parts of a row, for the screens' tests.
    AppCard *cardOf(int index) const;
    AppIconSquareButton *minusOf(int index) const;
    AppIconSquareButton *plusOf(int index) const;
    AppTintedButton *allOf(int index) const;
    AppTextfieldAtom *fieldOf(int index) const;
    QString badgeTextOf(int index) const;
    QString titleOf(int index) const;
    QString detailOf(int index) const;
    // Whether "Tudo" is drawn active.
    bool allActive(int index) const;

private:
    struct Row {
        AppCard *card = nullptr;
        quantity_list_detail::SequenceBadge *badge = nullptr;
        ThemedText *title = nullptr;
        ThemedText *detail = nullptr;
        AppIconSquareButton *minus = nullptr;
        TextController *text = nullptr;
        AppTextfieldAtom *field = nullptr;
        AppIconSquareButton *plus = nullptr;
        AppTintedButton *all = nullptr;
        bool allDrawnActive = false;
    };

    QWidget *buildRow(int index, Row &row);
    void typed(int index, const QString &text);
    void report(int index, double quantity);
    double chosen(int index) const;
    const Row *rowAt(int index) const;

    std::vector<InvoiceItemRecord> m_items;
    QuantityReader m_quantities;
    OnChanged m_onChanged;
    QColor m_color;
    std::vector<Row> m_rows;
    QScrollArea *m_scroll = nullptr;
};

} // namespace vorda
