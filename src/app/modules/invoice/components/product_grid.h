#pragma once

#include "app/data/images/image_source.h"
#include "app/modules/invoice/components/product_item_tile.h"
#include "records/produto.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <vector>

class QKeyEvent;
class QVariantAnimation;

namespace vorda {

// The grid of product tiles: columns by the width, tiles keyed by product id and built as
// they come into view. It is the focus target of the product keys: arrows move the
// selection, Enter adds the selected product, Esc hands the focus back to the search field.
class ProductGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 8;
    static constexpr int kMinTileWidth = 168;
    static constexpr int kSpacing = 10;
    static constexpr int kTileHeight = 176;
    static constexpr int kBottomInset = 8;
    static constexpr int kScrollMs = 150;

    explicit ProductGrid(ProductPickActions actions, QWidget *parent = nullptr);

    void setProducts(std::vector<Produto> products);
    const std::vector<Produto> &products() const { return m_products; }
    void setEditable(bool editable);
    void setImageSource(std::optional<ImageSource> source);

    int columns() const { return m_columns; }
    // The tile of the product when it is built (in view).
    ProductItemTile *tileFor(qint64 productId) const;
    QList<ProductItemTile *> builtTiles() const;
    // Scrolls the selected tile's row into view.
    void ensureSelectedVisible();
    QVariantAnimation *scrollAnimation() const { return m_scroll; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What the grid takes as its own keys: key-downs of the arrows, Enter and Esc.
    static bool isGridKey(const QKeyEvent &event);
    void relayout();
    void buildVisible();
    void refreshSelection();
    void onFocusChanged(QWidget *now);
    bool canTakeFocusBack() const;
    QRect tileRect(int index) const;
    std::optional<QString> imageAddressFor(const Produto &product) const;

    ProductPickActions m_actions;
    std::vector<Produto> m_products;
    // The tiles' keys, one per product: its id, with later copies of an id told apart.
    std::vector<QString> m_keys;
    bool m_editable = false;
    std::optional<ImageSource> m_imageSource;
    int m_columns = 1;
    double m_tileWidth = 0;
    QWidget *m_canvas;
    QHash<QString, QPointer<ProductItemTile>> m_tiles;
    QVariantAnimation *m_scroll;
    bool m_focusWithin = false;
};

} // namespace vorda
