#pragma once

#include <QHash>
#include <QMarginsF>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace vorda {

// Readies a scroll area that lays its canvas out itself and shows what lies behind it, as
// on a page: in a dialog or panel it does not paint the window's colour behind its tiles.
void prepareSeeThroughScroll(QScrollArea *area, QWidget *canvas);

// Columns for a width: as many tiles of the minimum width as fit with a spacing between
// each two, kept between minColumns and maxColumns. A width not above 0 gives minColumns.
int gridColumnsFor(int maxColumns, double width, double minTileWidth, double spacing,
                   int minColumns = 1);

// A vertically scrolling grid whose column count follows the width it is given; tiles are
// built when they come into view.
class ResponsiveGrid : public QScrollArea
{
    Q_OBJECT

public:
    using ItemBuilder = std::function<QWidget *(int index)>;

    struct Options
    {
        int itemCount = 0;
        ItemBuilder itemBuilder;
        double minTileWidth = 196;
        // Required without childAspectRatio.
        std::optional<double> tileHeight;
        // Width over height of a tile; wins over tileHeight.
        std::optional<double> childAspectRatio;
        int minColumns = 1;
        int maxColumns = 1;
        double crossAxisSpacing = 0;
        double mainAxisSpacing = 0;
        QMarginsF insets;
        // The identity of the item at an index; with it, setItems keeps the tiles of the
        // items a new list still holds.
        std::function<QString(int index)> itemKey;
    };

    struct Metrics
    {
        int columns = 1;
        double tileWidth = 0;
        double ratio = 1;
        double tileHeight = 0;
    };
    // The layout for a width offered by the parent.
    static Metrics metricsFor(double offeredWidth, const Options &options);

    explicit ResponsiveGrid(Options options, QWidget *parent = nullptr);

    void setItemCount(int count);
    // Takes a new list of items (the builder and keys now answer for it). A built tile
    // whose key the new list still holds stays the same widget: it moves to its item's
    // place and `update` brings it up to date. The other tiles go; the rest are built as
    // they come into view. Without itemKey it is setItemCount.
    void setItems(int count, const std::function<void(QWidget *tile, int index)> &update);
    const Metrics &metrics() const { return m_metrics; }
    // The tile of an index when it is built.
    QWidget *tile(int index) const { return m_tiles.value(index); }
    QList<int> builtIndices() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void buildVisible();
    QRect tileRect(int index) const;

    Options m_options;
    Metrics m_metrics;
    QWidget *m_canvas;
    QHash<int, QPointer<QWidget>> m_tiles;
    // The key of each built tile, when the items have keys.
    QHash<int, QString> m_keys;
};

} // namespace vorda
