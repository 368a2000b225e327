#pragma once

#include "app/core/streams/k_debouncer.h"
#include "app/data/images/image_source.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/product_item_tile.h"
#include "records/produto.h"
#include "records/produto_grupo.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QHBoxLayout;
class QStackedLayout;
class QVariantAnimation;

namespace vorda {

class AppFilterChip;
class ThemedText;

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

// The row of product-group chips: "Todos" and one chip per group, scrolling sideways (by
// the wheel and by dragging), with a trailing element at its right end. The chips follow
// the product filter.
class GroupsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    GroupsSection(std::optional<std::vector<ProdutoGrupo>> groups, QWidget *trailing, QWidget *parent = nullptr);

    void setGroups(std::optional<std::vector<ProdutoGrupo>> groups);
    QList<AppFilterChip *> chips() const { return m_chips; }
    QScrollArea *strip() const { return m_strip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void refreshSelection();
    void select(std::optional<qint64> id);

    std::vector<ProdutoGrupo> m_groups;
    QScrollArea *m_strip = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
    QList<AppFilterChip *> m_chips;
    QList<int> m_chipGroups;
};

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

// The right-hand area of the sale screen: product groups, the product grid and what
// typing in the search field does to them. The screen hands it the current table
// whenever the sale changes.
class ProductsSection : public QWidget {
    Q_OBJECT
public:
    enum class BodyState { loading, list, empty, error };

    explicit ProductsSection(TableModel table, QWidget *parent = nullptr);
    ProductsSection(TableModel table, ProductPickActions actions, QWidget *parent = nullptr);
    ~ProductsSection() override;

    const TableModel &table() const { return m_table; }
    void setTable(TableModel table);
    // The sale accepts changes: its table is open or busy.
    bool canEdit() const;

    BodyState bodyState() const;
    const std::optional<std::vector<Produto>> &products() const { return m_products; }
    // "1 produto", "12 produtos"; empty while no list is on show.
    QString countText() const;
    GroupsSection *groupsSection() const { return m_groups; }
    ProductGrid *grid() const { return m_grid; }
    QWidget *bodyView() const;
    QWidget *hintLine() const { return m_hint; }
    const KDebouncer &searchDebouncer() const { return m_debouncer; }

    // Shows the cached list of the filter at once, then the fetched one, unless a newer
    // load started meanwhile; a failure is kept only while nothing is on show.
    QCoro::Task<void> _loadProducts();

private:
    void _onFilterChanged();
    void _onSearch();
    void _ensureSelectedVisible();
    void startLoad();
    void showBody();
    QWidget *buildErrorView();
    QWidget *buildHintLine();

    TableModel m_table;
    ProductPickActions m_actions;
    std::optional<std::vector<Produto>> m_products;
    std::optional<QString> m_error;
    int m_generation = 0;
    std::optional<ImageSource> m_imageSource;
    KDebouncer m_debouncer;

    GroupsSection *m_groups = nullptr;
    ThemedText *m_count = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_errorView = nullptr;
    ProductGrid *m_grid = nullptr;
    QWidget *m_hint = nullptr;
};

} // namespace vorda
