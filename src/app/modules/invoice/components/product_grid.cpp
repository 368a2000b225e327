/*
 * Shows products as a scrolling grid that keeps tile widgets only for the rows crossing the
 * viewport. setProducts gives each product a key, relayout works out columns, tile width and
 * canvas height, and buildVisible creates or deletes tiles to match the scroll position; resizing
 * and scrolling lead back to it. The highlighted index lives in the shared
 * productSelectionNotifier, which needs the column count relayout reports, and key presses are
 * passed on to it. Once focused, the grid asks for the focus back whenever it leaves, until Esc
 * releases it.
 */
#include "app/modules/invoice/components/product_grid.h"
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

ProductGrid::ProductGrid(ProductPickActions actions, QWidget *parent)
    : QScrollArea(parent)
    , m_actions(std::move(actions))
    , m_canvas(new QWidget)
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("productGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // relayout sizes the canvas itself, to the height of all rows and not just the built ones, so
    // the scroll bar covers the full list.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    // Reached by the keyboard only through its focus node (the sale screen's arrow-down).
    setFocusPolicy(Qt::NoFocus);
    bindFocusNode(this, &InvoiceController::productsFocusNode());

    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step moves the real scroll bar, which leads to scrollContentsBy, so tiles are
    // built along the way during an animated scroll.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    // Listens to the whole application, because the grid's own focus events would not tell when
    // the focus moves to or from a widget inside it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

void ProductGrid::setProducts(std::vector<Produto> products)
{
    m_products = std::move(products);
    m_keys.clear();
    m_keys.reserve(m_products.size());
    // Keys must be unique even when a product is listed twice, so repeats get a suffix: ids 5, 5,
    // 7 give "5", "5#1", "7". A product without an id counts as id 0.
    QHash<qint64, int> copies;
    for (const Produto &product : m_products) {
        const qint64 id = product.id.value_or(0);
        const int copy = copies[id]++;
        m_keys.push_back(copy == 0 ? QString::number(id)
                                   : QString::number(id) + QLatin1Char('#') + QString::number(copy));
    }
    // Tiles of products still on show stay, with the product's new values.
    QHash<QString, int> indexOf;
    for (size_t i = 0; i < m_keys.size(); ++i)
        indexOf.insert(m_keys[i], int(i));
    // erase returns the next entry, so the iterator advances by hand only for tiles that are kept.
    // A pointer already null is dropped too; deleting null does nothing.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const auto found = indexOf.constFind(it.key());
        if (!it.value() || found == indexOf.constEnd()) {
            delete it.value().data();
            it = m_tiles.erase(it);
            continue;
        }
        it.value()->setProduct(m_products[size_t(*found)]);
        ++it;
    }
    // relayout gives the highlight only to the tiles it creates. Kept tiles may now stand at
    // another index, so the selection has to be refreshed afterwards.
    relayout();
    refreshSelection();
}

void ProductGrid::setEditable(bool editable)
{
    // Stored as well as applied: tiles built later by scrolling take the value from here.
    m_editable = editable;
    for (const auto &tile : std::as_const(m_tiles)) {
        if (tile)
            tile->setEditable(editable);
    }
}

void ProductGrid::setImageSource(std::optional<ImageSource> source)
{
    // Tiles created before a source was known have no address, so the built ones are updated now;
    // later ones ask imageAddressFor when they are created.
    m_imageSource = std::move(source);
    for (const auto &tile : std::as_const(m_tiles)) {
        if (tile)
            tile->setImageAddress(imageAddressFor(tile->product()));
    }
}

std::optional<QString> ProductGrid::imageAddressFor(const Produto &product) const
{
    if (!m_imageSource)
        return std::nullopt;
    return m_imageSource->productUrl(product.imagemGuid);
}

ProductItemTile *ProductGrid::tileFor(qint64 productId) const
{
    // Finds the first copy of a product only, as repeats carry a suffix in their key. Null when
    // that tile is scrolled out of view.
    return m_tiles.value(QString::number(productId));
}

QList<ProductItemTile *> ProductGrid::builtTiles() const
{
    QList<ProductItemTile *> tiles;
    // Goes through the keys because the hash has no order of its own; the result follows the
    // display order.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (ProductItemTile *tile = m_tiles.value(m_keys[i]))
            tiles << tile;
    }
    return tiles;
}

QRect ProductGrid::tileRect(int index) const
{
    // With 4 columns, index 6 is row 1, column 2. The tile width may be fractional, so the
    // rectangle is widened to whole pixels at the end.
    const int row = index / m_columns;
    const int column = index % m_columns;
    const double x = column * (m_tileWidth + kSpacing);
    const int y = row * (kTileHeight + kSpacing);
    return QRectF(x, y, m_tileWidth, kTileHeight).toAlignedRect();
}

void ProductGrid::relayout()
{
    // The columns follow the width the grid is given; the tiles share what the viewport
    // leaves beside the scroll bar.
    m_columns = gridColumnsFor(kMaxColumns, width(), kMinTileWidth, kSpacing);
    productSelectionNotifier().setColumnCount(m_columns);
    const int count = int(m_products.size());
    // Rounds up: 9 products in 4 columns give (9 + 3) / 4 = 3 rows, the last one partly filled.
    const int rows = count > 0 ? (count + m_columns - 1) / m_columns : 0;
    const int height = rows > 0 ? rows * kTileHeight + (rows - 1) * kSpacing + kBottomInset : 0;
    // Worked out from the grid's own height, since the viewport still reflects the previous
    // content at this point and its width may not yet allow for the bar.
    const bool barShown = height > this->height();
    const int inner = width() - (barShown ? verticalScrollBar()->sizeHint().width() : 0);
    m_tileWidth = std::max(0.0, double(inner - kSpacing * (m_columns - 1)) / m_columns);
    // Resizing the canvas can move the scroll bar and so call buildVisible at once; columns and
    // tile width must be set before this. The canvas never gets shorter than the viewport.
    m_canvas->resize(std::max(inner, 0), std::max(height, viewport()->height()));
    // buildVisible positions only the tiles it creates, so those already built are moved here
    // first, or it would leave them at their old places.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (ProductItemTile *tile = m_tiles.value(m_keys[i]))
            tile->setGeometry(tileRect(int(i)));
    }
    buildVisible();
}

void ProductGrid::buildVisible()
{
    // With no width to share there is nothing to place yet; a later resize comes back here.
    if (m_tileWidth <= 0)
        return;
    // The visible part in canvas coordinates: the scroll value is the canvas y at the viewport's
    // top.
    const QRect near(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    const int selected = productSelectionNotifier().selectedIndex();
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const QRect r = tileRect(int(i));
        QPointer<ProductItemTile> tile = m_tiles.value(m_keys[i]);
        if (r.intersects(near)) {
            if (!tile) {
                tile = new ProductItemTile(m_editable, m_products[i], int(i) == selected,
                                           imageAddressFor(m_products[i]), m_actions, m_canvas);
                tile->setGeometry(r);
                tile->show();
                m_tiles.insert(m_keys[i], tile);
            }
        } else if (tile) {
            // A tile holds no state the grid depends on. Scrolling back builds a new one from the
            // stored product, editable flag, image source and selected index.
            delete tile.data();
            m_tiles.remove(m_keys[i]);
        }
    }
}

void ProductGrid::refreshSelection()
{
    const int selected = productSelectionNotifier().selectedIndex();
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (ProductItemTile *tile = m_tiles.value(m_keys[i]))
            tile->setSelected(int(i) == selected);
    }
}

void ProductGrid::ensureSelectedVisible()
{
    // Done before the early return, so the highlight is right even when nothing needs scrolling or
    // the grid is hidden.
    refreshSelection();
    const ProductSelectionNotifier &selection = productSelectionNotifier();
    const int index = selection.selectedIndex();
    // An index below 0 means no selection, and the column count is a divisor below.
    if (index < 0 || selection.columnCount() <= 0 || !isVisible())
        return;
    const int top = (index / selection.columnCount()) * (kTileHeight + kSpacing);
    QScrollBar *bar = verticalScrollBar();
    const int visibleTop = bar->value();
    const int visibleHeight = viewport()->height();
    // Scrolls by the least amount: a tile above the view is aligned to its top, one below to its
    // bottom. In a view 500 high at scroll 0, a tile from 450 to 650 gives 650 - 500 = 150.
    int target = 0;
    if (top < visibleTop)
        target = top;
    else if (top + kTileHeight > visibleTop + visibleHeight)
        target = top + kTileHeight - visibleHeight;
    else
        return;
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // Restarts from where the bar stands now, so quick key presses carry on smoothly from an
    // unfinished scroll.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

bool ProductGrid::isGridKey(const QKeyEvent &event)
{
    // The keypad modifier is let through because the numeric keypad's Enter and arrows carry it.
    // With Shift, Ctrl or Alt held, the key is not the grid's.
    if (event.isAutoRepeat() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool ProductGrid::event(QEvent *event)
{
    // Claims its keys before the screen's hot keys see them (Enter, Esc and arrow-down are
    // also hot keys of the sale screen).
    if (event->type() == QEvent::ShortcutOverride && isGridKey(*static_cast<QKeyEvent *>(event))) {
        // Accepting a ShortcutOverride makes Qt skip its shortcuts and deliver the key as an
        // ordinary press, which then arrives in keyPressEvent.
        event->accept();
        return true;
    }
    return QScrollArea::event(event);
}

void ProductGrid::keyPressEvent(QKeyEvent *event)
{
    // Repeats, and keys that are not the grid's, go on to the screen around it.
    if (!isGridKey(*event)) {
        event->ignore();
        return;
    }
    ProductSelectionNotifier &selection = productSelectionNotifier();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Must come before the focus request: onFocusChanged reads this flag when the focus
        // leaves, and would otherwise bring it straight back to the grid.
        selection.setEscapeReleased();
        selection.setSelectedIndex(-1);
        InvoiceController::searchFocusNode().requestFocus();
        // Comes last, so that listeners see the cleared selection and the released state together.
        selection.notify();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selection.onSelect(m_products, m_actions.onAddProduct);
        event->accept();
        return;
    default:
        // What the notifier does not handle is ignored here, so the key travels on to the parent
        // widgets.
        if (selection.handleSelection(*event, int(m_products.size())) == ProductSelectionNotifier::KeyResult::handled)
            event->accept();
        else
            event->ignore();
        return;
    }
}

void ProductGrid::resizeEvent(QResizeEvent *event)
{
    // The base class first adjusts the viewport and scroll bar that relayout reads.
    QScrollArea::resizeEvent(event);
    relayout();
}

void ProductGrid::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

bool ProductGrid::canTakeFocusBack() const
{
    if (!isVisible() || !isEnabled() || productSelectionNotifier().escapeReleased())
        return false;
    // Never from a dialog or drawer over the screen: the focus belongs to what is on top.
    if (homeScaffoldKey().isEndDrawerOpen())
        return false;
    // A grid that is not inside a route has nothing stacked above it to respect, so it may take
    // the focus.
    const Route *route = Route::of(this);
    return !route || route->isCurrent();
}

void ProductGrid::onFocusChanged(QWidget *now)
{
    // Focus on a tile's inner widget counts as inside. A null widget, when nothing in the
    // application has the focus, counts as outside.
    const bool within = now && (now == this || isAncestorOf(now));
    // Moves between widgets on the same side change nothing; only entering or leaving goes
    // further.
    if (within == m_focusWithin)
        return;
    m_focusWithin = within;
    if (within || productSelectionNotifier().escapeReleased())
        return;
    // Once it has had the focus, the grid keeps it until the first Esc: it asks for it
    // again after the focus left (Enter, an added product, a click elsewhere). Asked on the
    // next turn of the loop, as the focus is still moving now.
    QPointer<ProductGrid> self(this);
    // Everything is checked again when the timer fires: by then the focus may have come back, or a
    // dialog or drawer may have opened.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_focusWithin && self->canTakeFocusBack())
            InvoiceController::productsFocusNode().requestFocus();
    });
}

} // namespace vorda
