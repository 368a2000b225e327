#pragma once

#include "app/modules/invoice/components/local_product_item_tile.h"

#include <QWidget>

#include <vector>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace vorda {

class EmptyStateView;

// The pending items of the sale: an empty state, or a note on prices over one tile per
// item, rebuilt whenever the list changes. It scrolls with localProductsScrollController().
class TableLocalProducts : public QWidget {
    Q_OBJECT
public:
    explicit TableLocalProducts(QWidget *parent = nullptr);

    const std::vector<LocalProductItemTile *> &tiles() const { return m_tiles; }
    // Shown only while there are no items; the list is shown otherwise.
    EmptyStateView *emptyState() const { return m_empty; }
    QWidget *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // How the list moves to its end when an item is added: 300 ms, easing out.
    static constexpr int kScrollToEndMs = 300;
    QVariantAnimation *scrollAnimation() const { return m_scrollAnimation; }

    // Compact tiles for a short panel; the tiles are built again when it changes.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

private:
    void rebuild();
    void scrollToEnd();

    EmptyStateView *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<LocalProductItemTile *> m_tiles;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QVBoxLayout *m_noteBox = nullptr;
    bool m_compact = false;
};

} // namespace vorda
