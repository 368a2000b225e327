#include "app/modules/invoice/components/products_section.h"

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

namespace {

const QString kTag = QStringLiteral("ProductsSection");
const QColor kErrorRed = AppPalette::danger();

ThemedText *mutedText(const QString &text, QWidget *parent)
{
    return new ThemedText(text, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, parent);
}

} // namespace

// ---- selection

void ProductSelectionNotifier::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT changed();
}

ProductSelectionNotifier::KeyResult ProductSelectionNotifier::handleSelection(const QKeyEvent &event, int productCount)
{
    if (productCount < 1)
        return KeyResult::ignored;
    const int columns = std::max(m_columnCount, 1);
    const int from = std::max(m_selectedIndex, 0);
    std::optional<int> target;
    switch (event.key()) {
    case Qt::Key_Right:
        if ((from + 1) % columns != 0 && from + 1 < productCount)
            target = from + 1;
        break;
    case Qt::Key_Left:
        if (from % columns != 0)
            target = from - 1;
        break;
    case Qt::Key_Down:
        if (from + columns < productCount)
            target = from + columns;
        break;
    case Qt::Key_Up:
        if (from - columns >= 0)
            target = from - columns;
        break;
    default:
        return KeyResult::ignored;
    }
    if (target)
        setSelectedIndex(*target);
    return KeyResult::handled;
}

std::optional<Produto> ProductSelectionNotifier::onSelect(const std::vector<Produto> &products,
                                                          const std::function<void(AddProductRequest)> &addProduct)
{
    if (m_selectedIndex < 0 || m_selectedIndex >= int(products.size()))
        return std::nullopt;
    Produto product = products[size_t(m_selectedIndex)];
    setSelectedIndex(-1);
    InvoiceController::searchFocusNode().requestFocus();
    AddProductRequest request{.product = product};
    if (addProduct)
        addProduct(std::move(request));
    else
        ProductPickActions::flows().onAddProduct(std::move(request));
    return product;
}

ProductSelectionNotifier &productSelectionNotifier()
{
    // Never destroyed: the grid may still listen while the process ends.
    static auto *instance = new ProductSelectionNotifier;
    return *instance;
}

// ---- group chips

GroupsSection::GroupsSection(std::optional<std::vector<ProdutoGrupo>> groups, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_groups(groups.value_or(std::vector<ProdutoGrupo>{}))
{
    setObjectName(QStringLiteral("groupsSection"));
    setFixedHeight(kHeight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("groupStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(false);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_strip->setWidget(m_row);
    m_strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_strip->viewport()->installEventFilter(this);
    DragScrollBehavior::install(m_strip);
    outer->addWidget(m_strip, 1);
    if (trailing) {
        trailing->setParent(this);
        outer->addWidget(trailing, 0, Qt::AlignVCenter);
    }

    rebuild();
    connect(&productNotifier(), &ProductListNotifier::changed, this, &GroupsSection::refreshSelection);
}

void GroupsSection::setGroups(std::optional<std::vector<ProdutoGrupo>> groups)
{
    m_groups = groups.value_or(std::vector<ProdutoGrupo>{});
    rebuild();
}

void GroupsSection::rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    m_chipGroups.clear();
    QPointer<GroupsSection> self(this);
    const auto add = [&](const QString &label, std::optional<qint64> id) {
        auto *chip = new AppFilterChip(label, m_row);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setOnPressed([self, id] {
            if (self)
                self->select(id);
        });
        m_rowLayout->addWidget(chip);
        chip->show();
        m_chips << chip;
        m_chipGroups << (id ? int(*id) : -1);
        return chip;
    };
    AppFilterChip *all = add(QStringLiteral("Todos"), std::nullopt);
    all->setIcon(AppIcon{QStringLiteral("grid_view")});
    // "Todos" always shows all groups, also when it is already selected.
    all->setOnPressed([] { productNotifier().updateGroup(-1); });
    for (const ProdutoGrupo &group : m_groups) {
        const QString label = group.descricao ? group.descricao->trimmed() : QStringLiteral("N/A");
        add(label, group.id);
    }
    m_row->adjustSize();
    refreshSelection();
}

void GroupsSection::refreshSelection()
{
    const int selected = productNotifier().groupId();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(m_chipGroups[i] == selected);
}

void GroupsSection::select(std::optional<qint64> id)
{
    const int group = id ? int(*id) : -1;
    productNotifier().updateGroup(productNotifier().groupId() == group ? -1 : group);
}

bool GroupsSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y();
        if (delta != 0) {
            // The wheel's vertical turn moves the row sideways, at once.
            QScrollBar *bar = m_strip->horizontalScrollBar();
            bar->setValue(std::clamp(bar->value() - delta, bar->minimum(), bar->maximum()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- grid

ProductGrid::ProductGrid(ProductPickActions actions, QWidget *parent)
    : QScrollArea(parent)
    , m_actions(std::move(actions))
    , m_canvas(new QWidget)
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("productGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    // Reached by the keyboard only through its focus node (the sale screen's arrow-down).
    setFocusPolicy(Qt::NoFocus);
    bindFocusNode(this, &InvoiceController::productsFocusNode());

    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

void ProductGrid::setProducts(std::vector<Produto> products)
{
    m_products = std::move(products);
    m_keys.clear();
    m_keys.reserve(m_products.size());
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
    relayout();
    refreshSelection();
}

void ProductGrid::setEditable(bool editable)
{
    m_editable = editable;
    for (const auto &tile : std::as_const(m_tiles)) {
        if (tile)
            tile->setEditable(editable);
    }
}

void ProductGrid::setImageSource(std::optional<ImageSource> source)
{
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
    return m_tiles.value(QString::number(productId));
}

QList<ProductItemTile *> ProductGrid::builtTiles() const
{
    QList<ProductItemTile *> tiles;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (ProductItemTile *tile = m_tiles.value(m_keys[i]))
            tiles << tile;
    }
    return tiles;
}

QRect ProductGrid::tileRect(int index) const
{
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
    const int rows = count > 0 ? (count + m_columns - 1) / m_columns : 0;
    const int height = rows > 0 ? rows * kTileHeight + (rows - 1) * kSpacing + kBottomInset : 0;
    const bool barShown = height > this->height();
    const int inner = width() - (barShown ? verticalScrollBar()->sizeHint().width() : 0);
    m_tileWidth = std::max(0.0, double(inner - kSpacing * (m_columns - 1)) / m_columns);
    m_canvas->resize(std::max(inner, 0), std::max(height, viewport()->height()));
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (ProductItemTile *tile = m_tiles.value(m_keys[i]))
            tile->setGeometry(tileRect(int(i)));
    }
    buildVisible();
}

void ProductGrid::buildVisible()
{
    if (m_tileWidth <= 0)
        return;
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
    refreshSelection();
    const ProductSelectionNotifier &selection = productSelectionNotifier();
    const int index = selection.selectedIndex();
    if (index < 0 || selection.columnCount() <= 0 || !isVisible())
        return;
    const int top = (index / selection.columnCount()) * (kTileHeight + kSpacing);
    QScrollBar *bar = verticalScrollBar();
    const int visibleTop = bar->value();
    const int visibleHeight = viewport()->height();
    int target = 0;
    if (top < visibleTop)
        target = top;
    else if (top + kTileHeight > visibleTop + visibleHeight)
        target = top + kTileHeight - visibleHeight;
    else
        return;
    target = std::clamp(target, bar->minimum(), bar->maximum());
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

bool ProductGrid::isGridKey(const QKeyEvent &event)
{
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
        selection.setEscapeReleased();
        selection.setSelectedIndex(-1);
        InvoiceController::searchFocusNode().requestFocus();
        selection.notify();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selection.onSelect(m_products, m_actions.onAddProduct);
        event->accept();
        return;
    default:
        if (selection.handleSelection(*event, int(m_products.size())) == ProductSelectionNotifier::KeyResult::handled)
            event->accept();
        else
            event->ignore();
        return;
    }
}

void ProductGrid::resizeEvent(QResizeEvent *event)
{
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
    const Route *route = Route::of(this);
    return !route || route->isCurrent();
}

void ProductGrid::onFocusChanged(QWidget *now)
{
    const bool within = now && (now == this || isAncestorOf(now));
    if (within == m_focusWithin)
        return;
    m_focusWithin = within;
    if (within || productSelectionNotifier().escapeReleased())
        return;
    // Once it has had the focus, the grid keeps it until the first Esc: it asks for it
    // again after the focus left (Enter, an added product, a click elsewhere). Asked on the
    // next turn of the loop, as the focus is still moving now.
    QPointer<ProductGrid> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_focusWithin && self->canTakeFocusBack())
            InvoiceController::productsFocusNode().requestFocus();
    });
}

// ---- section

ProductsSection::ProductsSection(TableModel table, QWidget *parent)
    : ProductsSection(std::move(table), ProductPickActions::flows(), parent)
{
}

ProductsSection::ProductsSection(TableModel table, ProductPickActions actions, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("ProductsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Narrower than its hint line when the screen is: the grid goes down to one column.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    m_count = mutedText(QString(), nullptr);
    m_count->setObjectName(QStringLiteral("productCount"));
    m_count->setMaxLines(1);
    m_groups = new GroupsSection(std::nullopt, m_count, this);
    column->addWidget(m_groups);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_loadingView = new LoadingView(QStringLiteral("Carregando produtos…"), false, body);
    m_body->addWidget(m_loadingView);
    EmptyStateView::Options empty;
    empty.message = QStringLiteral("Ajuste a busca ou escolha outro grupo.");
    m_emptyView = new EmptyStateView(AppIcon{QStringLiteral("search_off")}, QStringLiteral("Nenhum produto encontrado"),
                                     empty, body);
    m_emptyView->setObjectName(QStringLiteral("productsEmpty"));
    m_body->addWidget(m_emptyView);
    m_grid = new ProductGrid(m_actions, body);
    m_grid->setEditable(canEdit());
    m_body->addWidget(m_grid);
    m_errorView = buildErrorView();
    m_body->addWidget(m_errorView);
    column->addWidget(body, 1);

    m_hint = buildHintLine();
    column->addWidget(m_hint);

    QPointer<ProductsSection> self(this);
    launchTask([](QPointer<ProductsSection> self) -> QCoro::Task<void> {
        std::vector<ProdutoGrupo> groups;
        try {
            groups = co_await ProductRepository::getGroups();
        } catch (...) {
            // Without groups the row keeps "Todos" alone, and says nothing.
            co_return;
        }
        if (self)
            self->m_groups->setGroups(std::move(groups));
    }(self), kTag);
    startLoad();
    launchTask([](QPointer<ProductsSection> self) -> QCoro::Task<void> {
        std::optional<ImageSource> source = co_await ImageRepository::source();
        if (!self)
            co_return;
        self->m_imageSource = source;
        self->m_grid->setImageSource(std::move(source));
    }(self), kTag);

    connect(&InvoiceController::searchController(), &TextController::changed, this, &ProductsSection::_onSearch);
    connect(&productNotifier(), &ProductListNotifier::changed, this, &ProductsSection::_onFilterChanged);
    connect(&productSelectionNotifier(), &ProductSelectionNotifier::changed, this,
            &ProductsSection::_ensureSelectedVisible);
}

ProductsSection::~ProductsSection()
{
    disconnect(&InvoiceController::searchController(), nullptr, this, nullptr);
    disconnect(&productNotifier(), nullptr, this, nullptr);
    disconnect(&productSelectionNotifier(), nullptr, this, nullptr);
}

void ProductsSection::setTable(TableModel table)
{
    m_table = std::move(table);
    m_grid->setEditable(canEdit());
}

bool ProductsSection::canEdit() const
{
    return m_table.status() == TableStatus::open || m_table.status() == TableStatus::busy;
}

ProductsSection::BodyState ProductsSection::bodyState() const
{
    if (m_error)
        return BodyState::error;
    if (!m_products)
        return BodyState::loading;
    if (m_products->empty())
        return BodyState::empty;
    return BodyState::list;
}

QString ProductsSection::countText() const
{
    if (!m_products)
        return QString();
    const qsizetype n = qsizetype(m_products->size());
    return QString::number(n) + (n == 1 ? QStringLiteral(" produto") : QStringLiteral(" produtos"));
}

QWidget *ProductsSection::bodyView() const
{
    return m_body->currentWidget();
}

void ProductsSection::startLoad()
{
    launchTask(_loadProducts(), kTag);
}

QCoro::Task<void> ProductsSection::_loadProducts()
{
    QPointer<ProductsSection> self(this);
    const int generation = ++m_generation;
    const int groupId = productNotifier().groupId();
    const std::optional<QString> search = productNotifier().search();
    m_products = ProductRepository::cachedProductList(groupId, search);
    m_error.reset();
    showBody();

    std::optional<std::vector<Produto>> fetched;
    QString failure;
    try {
        fetched = co_await ProductRepository::getProductList(groupId, search);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("falha desconhecida");
    }
    if (!self || m_generation != generation)
        co_return;
    if (fetched) {
        // The selection made on the list on show holds for the fresh one only when the
        // same product is still at its index.
        const int selected = productSelectionNotifier().selectedIndex();
        if (selected >= 0) {
            const auto at = [selected](const std::optional<std::vector<Produto>> &list) -> std::optional<qint64> {
                if (!list || selected >= int(list->size()))
                    return std::nullopt;
                return (*list)[std::size_t(selected)].id;
            };
            const std::optional<qint64> before = at(m_products);
            if (!before || before != at(fetched))
                productSelectionNotifier().setSelectedIndex(-1);
        }
        m_products = std::move(fetched);
    } else if (!m_products) {
        // A list on show stays, without an error; the error is kept only over nothing.
        m_error = failure;
    }
    showBody();
}

void ProductsSection::showBody()
{
    m_count->setText(countText());
    m_count->setVisible(m_products.has_value());
    switch (bodyState()) {
    case BodyState::error:
        m_body->setCurrentWidget(m_errorView);
        break;
    case BodyState::loading:
        m_body->setCurrentWidget(m_loadingView);
        break;
    case BodyState::empty:
        m_grid->setProducts({});
        m_body->setCurrentWidget(m_emptyView);
        break;
    case BodyState::list:
        m_grid->setProducts(*m_products);
        m_body->setCurrentWidget(m_grid);
        break;
    }
}

void ProductsSection::_onFilterChanged()
{
    productSelectionNotifier().setSelectedIndex(-1);
    startLoad();
}

void ProductsSection::_onSearch()
{
    const QString text = InvoiceController::searchController().text();
    if (text.endsWith(QLatin1Char('*'))) {
        const std::optional<double> multiplier = DecimalReader::read(QString(text).remove(QLatin1Char('*')));
        // A multiplier that is not a finite number above 0 only empties the field.
        if (multiplier && *multiplier > 0)
            InvoiceController::multiplierNotifier().setValue(*multiplier);
        InvoiceController::searchController().clear();
        return;
    }
    // Digits are a product code or barcode, which the screen takes on Enter: they never
    // filter the grid.
    if (isAllDigits(text))
        return;
    QPointer<ProductsSection> self(this);
    m_debouncer.run([self, text] {
        if (self && productNotifier().search() != text)
            productNotifier().updateSearch(text);
    });
}

void ProductsSection::_ensureSelectedVisible()
{
    m_grid->ensureSelectedVisible();
}

QWidget *ProductsSection::buildErrorView()
{
    auto *retry = new AppActionButton(QStringLiteral("Tentar novamente"));
    retry->setObjectName(QStringLiteral("productsRetry"));
    retry->setIcon(AppIcon{QStringLiteral("refresh")});
    retry->setColor(kErrorRed);
    QPointer<ProductsSection> self(this);
    retry->setOnPressed([self] {
        if (self)
            self->startLoad();
    });
    EmptyStateView::Options options;
    options.message = QStringLiteral("Verifique a conexão com o servidor.");
    options.action = retry;
    options.iconSize = 48;
    options.color = kErrorRed;
    auto *view = new EmptyStateView(AppIcon{QStringLiteral("cloud_off")},
                                    QStringLiteral("Não foi possível carregar os produtos"), options);
    view->setObjectName(QStringLiteral("productsError"));
    return view;
}

QWidget *ProductsSection::buildHintLine()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("productsHint"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(6);
    const auto hint = [&](const QString &key, const QString &meaning) {
        auto *badge = new KeyBadge(key, line);
        badge->setFontSize(10.5);
        row->addWidget(badge);
        auto *text = mutedText(meaning, line);
        text->setMaxLines(1);
        row->addWidget(text);
        row->addSpacing(10);
    };
    hint(QStringLiteral("↑ ↓ ← →"), QStringLiteral("navegar"));
    hint(QStringLiteral("ENTER"), QStringLiteral("adicionar"));
    hint(QStringLiteral("3 *"), QStringLiteral("multiplica a quantidade"));
    row->addStretch(1);
    auto *touch = mutedText(QStringLiteral("Toque no card para adicionar · toque e segure para remover"), line);
    touch->setMaxLines(1);
    touch->setAlignment(Qt::AlignRight);
    row->addWidget(touch);
    return line;
}

} // namespace vorda
