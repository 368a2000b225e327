/*
 * Wraps items into rows, with one routine, arrange, for both measuring and placing. heightForWidth
 * runs it without moving anything and setGeometry runs it with placing on, so the height promised
 * for a width matches the rows laid out in it. The layout owns its items until takeAt hands one
 * over.
 */
#include "design/molecules/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace vorda {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , m_across(horizontalSpacing)
    , m_between(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout doesn't delete the items of a subclass, so it is done here. Deleting a widget's item
    // leaves the widget itself alone.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's walks over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

QSize FlowLayout::sizeHint() const
{
    // Asks no width of its own: it takes the width it is given and wraps in it.
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its row.
    const QMargins m = contentsMargins();
    // Width and height grow separately: items of 80 x 20 and 30 x 40 give 80 x 40.
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first test keeps an item wider than the row at its start instead of wrapping for
        // ever-empty space; the + 1 is there because QRect::right() is x + width - 1. In a width
        // of 100 with gaps of 8 and 6, three items of 40 x 20 start at 0, 48 and, as 96 + 40
        // passes 100, at 0 again with y 26: 46 high in all.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_between;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_across;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

} // namespace vorda
