#pragma once

#include "app/data/invoice/invoice_repository.h"
#include "app/modules/invoice/components/invoice_item_quantity_list.h"
#include "design/theme/app_fonts.h"

#include <QColor>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QWidget;

namespace vorda {

class AppActionButton;

// What the bodies that choose quantities of a sale's items share (the production reprint
// and the item transfer): the list that keeps its choice in the body's quantities, the
// choice read back, and the row of "Cancelar" and the body's main action.

// The quantity of the item at `index`: its entry, 0 when it has none.
double chosenQuantity(const ItemQuantities &quantities, int index);

// Every item in list order with its chosen quantity (0 for those left).
std::vector<std::pair<InvoiceItemRecord, double>> chosenLines(const std::vector<InvoiceItemRecord> &items,
                                                              const ItemQuantities &quantities);

// Whether at least one of the lines has a quantity above 0.
bool anyChosen(const std::vector<std::pair<InvoiceItemRecord, double>> &lines);

// A quantity list over `items` in the accent colour that reads and writes `quantities`,
// which must outlive it (a member of the body that owns the list).
InvoiceItemQuantityList *quantityList(const std::vector<InvoiceItemRecord> &items, ItemQuantities &quantities,
                                      const QColor &accent, QWidget *parent);

// The row under a chooser: "Cancelar" (outlined, shortcut "ESC") at one part of the width
// and the main action in the accent colour at two, both 52 high.
struct ChooserButtons {
    QHBoxLayout *row = nullptr;
    AppActionButton *cancel = nullptr;
    AppActionButton *confirm = nullptr;
};

// The main action: its button's object name, label, icon and what it does.
struct ChooserAction {
    QString objectName;
    QString label;
    AppIcon icon;
    std::function<void()> onPressed;
};

ChooserButtons chooserButtons(QWidget *parent, const QString &cancelName, std::function<void()> onCancel,
                              ChooserAction confirm, const QColor &accent);

} // namespace vorda
