/*
 * Lays out tiles in columns whose number follows the available width, and creates tile widgets as
 * they scroll into view. Resizing and changes of the item list go through relayout, which settles
 * m_metrics, sizes the canvas, moves the built tiles and ends in buildVisible; scrolling goes
 * straight to buildVisible. m_tiles and m_keys are indexed by item position and have to change
 * together. The canvas owns the tiles, and the QPointers notice when one is destroyed elsewhere.
 */
#include "design/molecules/responsive_grid.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vorda {

int gridColumnsFor(int maxColumns, double width, double minTileWidth, double spacing, int minColumns)
{
    // Written as a negation so that a NaN width also ends here.
    if (!(width > 0))
        return minColumns;
    const double step = minTileWidth + spacing;
    // A step of nothing fits any number of tiles.
    if (!(step > 0))
        return maxColumns;
    // The last tile needs no spacing after it, hence the added spacing. Width 800, tiles of at
    // least 196 and spacing 12 give floor(812 / 208) = 3.
    const double fit = std::floor((width + spacing) / step);
    // Compared as doubles first, because converting a huge fit to int would overflow. The clamp
    // below needs minColumns not above maxColumns.
    const int n = fit >= maxColumns ? maxColumns : int(fit);
    return std::clamp(n, minColumns, maxColumns);
}

ResponsiveGrid::Metrics ResponsiveGrid::metricsFor(double offeredWidth, const Options &o)
{
    Metrics m;
    const double w = offeredWidth - o.insets.left() - o.insets.right();
    m.columns = gridColumnsFor(o.maxColumns, w, o.minTileWidth, o.crossAxisSpacing, o.minColumns);
    // The columns share the width left after the gaps: 800 wide with 3 columns and spacing 12
    // gives (800 - 24) / 3, about 258.7 each.
    m.tileWidth = (w - o.crossAxisSpacing * (m.columns - 1)) / m.columns;
    if (o.childAspectRatio)
        m.ratio = *o.childAspectRatio;
    else if (m.tileWidth > 0 && o.tileHeight && *o.tileHeight > 0)
        m.ratio = m.tileWidth / *o.tileHeight;
    else
        m.ratio = 1;
    m.tileHeight = m.ratio > 0 ? std::max(0.0, m.tileWidth) / m.ratio : 0;
    return m;
}

void prepareSeeThroughScroll(QScrollArea *area, QWidget *canvas)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas gets its size from its owner, so the scroll area must not stretch it to the
    // viewport.
    area->setWidgetResizable(false);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(canvas);
    // setWidget turns the filling on again.
    canvas->setAutoFillBackground(false);
}

ResponsiveGrid::ResponsiveGrid(Options options, QWidget *parent)
    : QScrollArea(parent)
    , m_options(std::move(options))
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("responsiveGrid"));
    prepareSeeThroughScroll(this, m_canvas);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ResponsiveGrid::setItemCount(int count)
{
    // Every built tile is dropped, even one whose item stays, because without keys nothing tells
    // which item it showed.
    m_options.itemCount = count;
    for (auto &tile : m_tiles)
        delete tile.data();
    m_tiles.clear();
    m_keys.clear();
    relayout();
}

void ResponsiveGrid::setItems(int count, const std::function<void(QWidget *tile, int index)> &update)
{
    if (!m_options.itemKey) {
        setItemCount(count);
        return;
    }
    // Built tiles are gathered by key first, since their old indices mean nothing in the new list.
    QHash<QString, QPointer<QWidget>> built;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        if (it.value())
            built.insert(m_keys.value(it.key()), it.value());
    }
    m_tiles.clear();
    m_keys.clear();
    m_options.itemCount = count;
    for (int i = 0; i < count && !built.isEmpty(); ++i) {
        const QString key = m_options.itemKey(i);
        // take hands a tile out once, so if the new list repeats a key, the first index gets the
        // widget and the later one is built anew.
        const QPointer<QWidget> tile = built.take(key);
        if (!tile)
            continue;
        m_tiles.insert(i, tile);
        m_keys.insert(i, key);
        if (update)
            update(tile, i);
    }
    for (const QPointer<QWidget> &gone : std::as_const(built))
        delete gone.data();
    relayout();
}

QList<int> ResponsiveGrid::builtIndices() const
{
    QList<int> indices;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        if (it.value())
            indices << it.key();
    }
    // QHash has no order of its own.
    std::sort(indices.begin(), indices.end());
    return indices;
}

QRect ResponsiveGrid::tileRect(int index) const
{
    // With 3 columns, index 7 falls in row 2, column 1. The column count must be at least 1 here.
    const int row = index / m_metrics.columns;
    const int column = index % m_metrics.columns;
    const double x = m_options.insets.left() + column * (m_metrics.tileWidth + m_options.crossAxisSpacing);
    const double y = m_options.insets.top() + row * (m_metrics.tileHeight + m_options.mainAxisSpacing);
    return QRectF(x, y, m_metrics.tileWidth, m_metrics.tileHeight).toAlignedRect();
}

void ResponsiveGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void ResponsiveGrid::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

void ResponsiveGrid::relayout()
{
    // The tiles share the width the viewport offers: when the content is taller than the
    // area, the vertical scroll bar takes its part of the width and the columns are sized
    // without it (fewer columns only make the content taller, so the bar stays).
    auto contentHeight = [this](const Metrics &m) {
        // Rounds up to whole rows: 7 items in 3 columns give (7 + 2) / 3 = 3.
        const int rows = m_options.itemCount > 0 ? (m_options.itemCount + m.columns - 1) / m.columns : 0;
        return m_options.insets.top() + m_options.insets.bottom() + rows * m.tileHeight
            + std::max(0, rows - 1) * m_options.mainAxisSpacing;
    };
    const QMargins frame = contentsMargins();
    // Measured on the widget and not the viewport, so a scroll bar already showing does not
    // influence the decision.
    const int inner = width() - frame.left() - frame.right();
    const int innerHeight = height() - frame.top() - frame.bottom();
    int offered = inner;
    m_metrics = metricsFor(offered, m_options);
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    const bool barShown = policy == Qt::ScrollBarAlwaysOn
        || (policy == Qt::ScrollBarAsNeeded && std::ceil(contentHeight(m_metrics)) > innerHeight);
    if (barShown) {
        offered = inner - verticalScrollBar()->sizeHint().width();
        m_metrics = metricsFor(offered, m_options);
    }
    const double height = contentHeight(m_metrics);
    // Not shrunk to its content: the grid fills its area.
    m_canvas->resize(offered, std::max(int(std::ceil(height)), innerHeight));
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        if (it.value())
            it.value()->setGeometry(tileRect(it.key()));
    }
    buildVisible();
}

void ResponsiveGrid::buildVisible()
{
    // Without a height no tile can be in view; this is also the state before the first layout.
    if (!m_options.itemBuilder || m_metrics.tileHeight <= 0)
        return;
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, viewport()->width(), viewport()->height());
    for (int i = 0; i < m_options.itemCount; ++i) {
        const QRect r = tileRect(i);
        const bool inView = r.intersects(visible);
        // This creates an empty entry when the index has none; the removal further down clears it
        // again if no tile came of it.
        QPointer<QWidget> &tile = m_tiles[i];
        if (inView && !tile) {
            tile = m_options.itemBuilder(i);
            if (tile && m_options.itemKey)
                m_keys.insert(i, m_options.itemKey(i));
            if (tile) {
                // setParent hides a widget, so show has to come after it.
                tile->setParent(m_canvas);
                tile->setGeometry(r);
                tile->show();
            }
        } else if (!inView && tile) {
            delete tile.data();
        }
        if (!tile) {
            m_tiles.remove(i);
            m_keys.remove(i);
        }
        if (r.top() > visible.bottom())
            break;
    }
}

} // namespace vorda
