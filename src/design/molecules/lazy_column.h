#pragma once

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace vorda {

// A vertically scrolling column of tiles of different heights that holds only the tiles in
// view, and half a view around them: a tile is built as it comes near the view, measured
// for the column's width, and let go once it is far out of it. A tile never built takes the
// height its caller estimates; a tile measured once keeps its height after it is let go, so
// the column only moves where it learnt something new, and never under the operator's eyes
// (a tile above the view that turns out taller pushes the view down with it).
class LazyColumn : public QScrollArea
{
    Q_OBJECT

public:
    struct Options
    {
        int itemCount = 0;
        std::function<QWidget *(int index)> itemBuilder;
        // The height a tile is expected to take at a width, before it is built. Cheap: it is
        // asked for every tile whenever the width changes.
        std::function<int(int index, int width)> estimatedHeight;
        QMargins insets;
        // Between two tiles.
        int spacing = 0;
    };

    explicit LazyColumn(Options options, QWidget *parent = nullptr);

    // A widget above the tiles, always there (it scrolls with them); owned by the column.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }

    int itemCount() const { return m_options.itemCount; }
    // The tile of an index while it is built.
    QWidget *tile(int index) const { return m_tiles.value(index); }
    QList<int> builtIndices() const;
    // Where a tile lies in the column's content (its estimate when it was never built).
    QRect tileRect(int index) const;
    // Scrolls the least that brings a tile into view, building it.
    void ensureTileVisible(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void placeTiles();
    void buildNearView();
    int measure(QWidget *tile) const;
    int tileWidth() const;
    int headerHeight() const;
    // The first index whose tile reaches below y (content coordinates).
    int indexAt(int y) const;

    Options m_options;
    QWidget *m_canvas;
    QPointer<QWidget> m_header;
    QHash<int, QPointer<QWidget>> m_tiles;
    // Per tile: its height, and whether that height was measured.
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    // The top of each tile in content coordinates, and the content's height at the end.
    std::vector<int> m_tops;
    int m_width = -1;
    bool m_building = false;
};

} // namespace vorda
