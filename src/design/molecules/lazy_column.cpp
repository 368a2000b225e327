#include "design/molecules/lazy_column.h"

#include "design/molecules/responsive_grid.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace vorda {

LazyColumn::LazyColumn(Options options, QWidget *parent)
    : QScrollArea(parent)
    , m_options(std::move(options))
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("lazyColumn"));
    prepareSeeThroughScroll(this, m_canvas);
    m_options.itemCount = std::max(0, m_options.itemCount);
    m_heights.assign(std::size_t(m_options.itemCount), 0);
    m_measured.assign(std::size_t(m_options.itemCount), false);
    relayout();
}

void LazyColumn::setHeader(QWidget *header)
{
    if (m_header == header)
        return;
    if (m_header) {
        m_header->removeEventFilter(this);
        delete m_header.data();
    }
    m_header = header;
    if (header) {
        header->setParent(m_canvas);
        header->installEventFilter(this);
        header->show();
    }
    placeTiles();
    buildNearView();
}

QList<int> LazyColumn::builtIndices() const
{
    QList<int> indices;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        if (it.value())
            indices << it.key();
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

int LazyColumn::tileWidth() const
{
    return std::max(0, viewport()->width() - m_options.insets.left() - m_options.insets.right());
}

int LazyColumn::headerHeight() const
{
    if (!m_header)
        return 0;
    const int width = viewport()->width();
    return m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
}

int LazyColumn::measure(QWidget *tile) const
{
    const int width = tileWidth();
    return std::max(0, tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height());
}

QRect LazyColumn::tileRect(int index) const
{
    if (index < 0 || index >= int(m_heights.size()) || index >= int(m_tops.size()))
        return {};
    return QRect(m_options.insets.left(), m_tops[std::size_t(index)], tileWidth(), m_heights[std::size_t(index)]);
}

int LazyColumn::indexAt(int y) const
{
    // The tops grow with the index: the first tile whose bottom lies below y.
    const int count = int(m_heights.size());
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_tops[std::size_t(middle)] + m_heights[std::size_t(middle)] <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void LazyColumn::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void LazyColumn::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildNearView();
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A tile or the header whose content changed its height takes its new room.
    if (event->type() == QEvent::LayoutRequest && watched != m_canvas) {
        if (watched == m_header) {
            placeTiles();
        } else {
            for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
                if (it.value() != watched)
                    continue;
                const int height = measure(it.value());
                if (height != m_heights[std::size_t(it.key())]) {
                    m_heights[std::size_t(it.key())] = height;
                    placeTiles();
                }
                break;
            }
        }
        buildNearView();
    }
    return QScrollArea::eventFilter(watched, event);
}

void LazyColumn::relayout()
{
    const int width = tileWidth();
    if (width != m_width) {
        m_width = width;
        // What was measured at another width is only an estimate now; the tiles on show
        // are measured again.
        for (int i = 0; i < int(m_heights.size()); ++i) {
            const QPointer<QWidget> tile = m_tiles.value(i);
            if (tile) {
                m_heights[std::size_t(i)] = measure(tile);
                m_measured[std::size_t(i)] = true;
            } else {
                m_heights[std::size_t(i)] = m_options.estimatedHeight ? std::max(0, m_options.estimatedHeight(i, width)) : 0;
                m_measured[std::size_t(i)] = false;
            }
        }
    }
    placeTiles();
    buildNearView();
}

void LazyColumn::placeTiles()
{
    const int count = int(m_heights.size());
    m_tops.resize(std::size_t(count));
    const int header = headerHeight();
    if (m_header)
        m_header->setGeometry(0, 0, viewport()->width(), header);
    int y = header + m_options.insets.top();
    for (int i = 0; i < count; ++i) {
        m_tops[std::size_t(i)] = y;
        y += m_heights[std::size_t(i)] + (i + 1 < count ? m_options.spacing : 0);
    }
    y += m_options.insets.bottom();
    // Not shrunk to its content: the column fills its area.
    m_canvas->resize(viewport()->width(), std::max(y, viewport()->height()));
    const int width = tileWidth();
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        if (it.value())
            it.value()->setGeometry(m_options.insets.left(), m_tops[std::size_t(it.key())], width,
                                    m_heights[std::size_t(it.key())]);
    }
}

void LazyColumn::buildNearView()
{
    if (m_building || !m_options.itemBuilder || m_heights.empty())
        return;
    m_building = true;
    // Measuring a tile may move the ones after it, so the view is looked at again until
    // nothing new was learnt (a few passes at most: each pass builds what it sees).
    for (int pass = 0; pass < 8; ++pass) {
        const int top = verticalScrollBar()->value();
        const int view = std::max(viewport()->height(), 1);
        // Half a view around it, so a scroll finds the next tiles ready; a view not laid
        // out yet still gets its first tiles.
        const int margin = std::max(view / 2, 200);
        const int from = top - margin;
        const int to = top + view + margin;
        const int count = int(m_heights.size());
        const int first = indexAt(from);
        int last = first - 1;
        int shift = 0;
        bool changed = false;
        for (int i = first; i < count && m_tops[std::size_t(i)] < to; ++i) {
            last = i;
            QPointer<QWidget> &tile = m_tiles[i];
            if (tile)
                continue;
            tile = m_options.itemBuilder(i);
            if (!tile) {
                m_tiles.remove(i);
                continue;
            }
            tile->setParent(m_canvas);
            tile->installEventFilter(this);
            const int height = measure(tile);
            const int before = m_heights[std::size_t(i)];
            if (height != before) {
                // A tile above the view that grows pushes the view with it.
                if (m_tops[std::size_t(i)] + before <= top)
                    shift += height - before;
                m_heights[std::size_t(i)] = height;
                changed = true;
            }
            m_measured[std::size_t(i)] = true;
            tile->setGeometry(m_options.insets.left(), m_tops[std::size_t(i)], tileWidth(), height);
            tile->show();
        }
        // Tiles well out of the view are let go; their heights stay.
        const int keepFrom = indexAt(from - margin);
        const int keepTo = std::max(last, indexAt(to + margin));
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (!it.value() || it.key() < keepFrom || it.key() > keepTo) {
                delete it.value().data();
                it = m_tiles.erase(it);
            } else {
                ++it;
            }
        }
        if (!changed)
            break;
        placeTiles();
        if (shift != 0)
            verticalScrollBar()->setValue(top + shift);
    }
    m_building = false;
}

void LazyColumn::ensureTileVisible(int index)
{
    if (index < 0 || index >= int(m_heights.size()))
        return;
    // The tiles built on the way are measured and may move the one sought: looked at again
    // until it stays where it was brought.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect rect = tileRect(index);
        QScrollBar *bar = verticalScrollBar();
        const int view = viewport()->height();
        if (rect.top() < bar->value())
            bar->setValue(rect.top());
        else if (rect.bottom() + 1 > bar->value() + view)
            bar->setValue(std::min(rect.top(), rect.bottom() + 1 - view));
        buildNearView();
        if (tileRect(index) == rect)
            break;
    }
}

} // namespace vorda
