#pragma once

#include "app/modules/invoice/components/product_item_tile.h"
#include "records/produto.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace vorda {

// The keyboard selection of the product grid. The grid and the sale screen's arrow-down
// key drive it; the grid redraws its tiles and scrolls the selected one into view on every
// change.
class ProductSelectionNotifier : public QObject {
    Q_OBJECT
public:
    enum class KeyResult { handled, ignored };

    using QObject::QObject;

    // The index of the selected product in the list on show; -1 for none.
    int selectedIndex() const { return m_selectedIndex; }
    // Notifies only when the index changes.
    void setSelectedIndex(int index);
    // The grid's columns at its last layout; written without notifying.
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int columns) { m_columnCount = columns; }
    // Esc in the grid sets it; from then on the grid lets the focus go. Never cleared.
    bool escapeReleased() const { return m_escapeReleased; }
    void setEscapeReleased() { m_escapeReleased = true; }
    void notify() { Q_EMIT changed(); }

    // Moves the selection by an arrow key within the grid of `productCount` products,
    // never wrapping to another row or leaving the grid; moves are reckoned from the first
    // tile when nothing is selected. Any other key is ignored, and so is every key when
    // there are no products.
    KeyResult handleSelection(const QKeyEvent &event, int productCount);
    // Adds the selected product (whatever the sale's status): clears the selection, gives
    // the focus to the search field and hands the product to `addProduct` (the add flow when
    // empty). Returns the product, or none when nothing in the list is selected.
    std::optional<Produto> onSelect(const std::vector<Produto> &products,
                                    const std::function<void(AddProductRequest)> &addProduct = {});

Q_SIGNALS:
    void changed();

private:
    int m_selectedIndex = -1;
    int m_columnCount = 1;
    bool m_escapeReleased = false;
};

// The one selection of the product grid, made on first use and never replaced.
ProductSelectionNotifier &productSelectionNotifier();

} // namespace vorda
