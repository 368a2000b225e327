/*
 * Holds which product of the grid is selected and turns key presses into moves or an add. Arrow
 * keys go through handleSelection, which uses the column count written by the grid's last layout,
 * and end in setSelectedIndex, whose signal tells the listeners. onSelect ends a selection by
 * clearing it, moving the focus and passing the product on.
 */
#include "app/modules/invoice/components/product_selection_notifier.h"

#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/digits.h"
#include "app/core/values/decimal_reader.h"
#include "app/data/images/image_repository.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_repository.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/shared/widgets/focus_node_binding.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/drag_scroll_behavior.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vorda {

void ProductSelectionNotifier::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT changed();
}

ProductSelectionNotifier::KeyResult ProductSelectionNotifier::handleSelection(const QKeyEvent &event, int productCount)
{
    if (productCount < 1)
        return KeyResult::ignored;
    const int columns = std::max(m_columnCount, 1);
    // With 4 columns and 10 products, Right from 3 stays, since (3 + 1) % 4 is 0; Down from 5 goes
    // to 9, but Down from 7 stays, since 11 is past the end. With nothing selected, Right goes to
    // 1 and Left leaves the selection empty.
    const int from = std::max(m_selectedIndex, 0);
    std::optional<int> target;
    switch (event.key()) {
    case Qt::Key_Right:
        if ((from + 1) % columns != 0 && from + 1 < productCount)
            target = from + 1;
        break;
    case Qt::Key_Left:
        if (from % columns != 0)
            target = from - 1;
        break;
    case Qt::Key_Down:
        if (from + columns < productCount)
            target = from + columns;
        break;
    case Qt::Key_Up:
        if (from - columns >= 0)
            target = from - columns;
        break;
    default:
        return KeyResult::ignored;
    }
    if (target)
        setSelectedIndex(*target);
    // An arrow that cannot move still counts as handled, so the caller can tell it from a key that
    // means nothing here.
    return KeyResult::handled;
}

std::optional<Produto> ProductSelectionNotifier::onSelect(const std::vector<Produto> &products,
                                                          const std::function<void(AddProductRequest)> &addProduct)
{
    if (m_selectedIndex < 0 || m_selectedIndex >= int(products.size()))
        return std::nullopt;
    // Copied before the selection is cleared, because clearing it loses the index and runs the
    // listeners at once.
    Produto product = products[size_t(m_selectedIndex)];
    setSelectedIndex(-1);
    InvoiceController::searchFocusNode().requestFocus();
    AddProductRequest request{.product = product};
    if (addProduct)
        addProduct(std::move(request));
    else
        ProductPickActions::flows().onAddProduct(std::move(request));
    return product;
}

ProductSelectionNotifier &productSelectionNotifier()
{
    // Never destroyed: the grid may still listen while the process ends.
    static auto *instance = new ProductSelectionNotifier;
    return *instance;
}

} // namespace vorda
