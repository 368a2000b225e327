/*
 * Keeps a chooser's state as a map from item position to quantity and builds the widgets around
 * it. The list reads and writes the caller's map while the user chooses; afterwards chosenLines
 * joins that map with the items and anyChosen tells whether the result holds anything. No state is
 * kept here, so the caller owns both the items and the map.
 */
#include "app/modules/invoice/components/quantity_chooser_parts.h"

#include "design/atoms/app_buttons.h"

#include <QHBoxLayout>

namespace vorda {

double chosenQuantity(const ItemQuantities &quantities, int index)
{
    const auto found = quantities.find(index);
    return found == quantities.end() ? 0.0 : found->second;
}

std::vector<std::pair<InvoiceItemRecord, double>> chosenLines(const std::vector<InvoiceItemRecord> &items,
                                                              const ItemQuantities &quantities)
{
    // The position ties a quantity to its item: three items with the map {1: 2.0} give 0, 2.0, 0.
    // The items must be in the order the list showed.
    std::vector<std::pair<InvoiceItemRecord, double>> lines;
    lines.reserve(items.size());
    for (int index = 0; index < int(items.size()); ++index)
        lines.emplace_back(items[std::size_t(index)], chosenQuantity(quantities, index));
    return lines;
}

bool anyChosen(const std::vector<std::pair<InvoiceItemRecord, double>> &lines)
{
    for (const auto &line : lines) {
        if (line.second > 0)
            return true;
    }
    return false;
}

InvoiceItemQuantityList *quantityList(const std::vector<InvoiceItemRecord> &items, ItemQuantities &quantities,
                                      const QColor &accent, QWidget *parent)
{
    // Both lambdas run long after this call, so they hold the map's address; a copy would keep the
    // choices from chosenLines.
    ItemQuantities *kept = &quantities;
    return new InvoiceItemQuantityList(
        items, [kept](int index) { return chosenQuantity(*kept, index); },
        [kept](int index, double quantity) { (*kept)[index] = quantity; }, accent, parent);
}

ChooserButtons chooserButtons(QWidget *parent, const QString &cancelName, std::function<void()> onCancel,
                              ChooserAction confirm, const QColor &accent)
{
    ChooserButtons buttons;
    // The row has no parent yet; the layout it is added to takes ownership.
    buttons.row = new QHBoxLayout;
    buttons.row->setSpacing(12);
    buttons.cancel = new AppActionButton(QStringLiteral("Cancelar"), parent);
    buttons.cancel->setObjectName(cancelName);
    buttons.cancel->setIcon(AppIcon{QStringLiteral("close")});
    buttons.cancel->setShortcut(QStringLiteral("ESC"));
    buttons.cancel->setOutlined(true);
    buttons.cancel->setButtonHeight(52);
    buttons.cancel->setExpand(true);
    buttons.cancel->setOnPressed(std::move(onCancel));
    buttons.confirm = new AppActionButton(confirm.label, parent);
    buttons.confirm->setObjectName(confirm.objectName);
    buttons.confirm->setIcon(confirm.icon);
    buttons.confirm->setColor(accent);
    buttons.confirm->setButtonHeight(52);
    buttons.confirm->setExpand(true);
    buttons.confirm->setOnPressed(std::move(confirm.onPressed));
    buttons.row->addWidget(buttons.cancel, 1);
    buttons.row->addWidget(buttons.confirm, 2);
    return buttons;
}

} // namespace vorda
