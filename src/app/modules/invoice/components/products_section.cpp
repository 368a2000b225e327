/*
 * Shows the product list for the current group and search, and keeps it up to date. Typed text
 * passes through _onSearch and a debouncer into the product notifier, whose change signal clears
 * the selection and starts a load. A load first shows the cached list, if there is one, then
 * replaces it with the fetched one; a generation number lets only the latest load write its
 * result. m_products and m_error together decide which page of the stacked body is visible, and
 * showBody must run after either changes.
 */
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
    // The style is passed as a function so that it is worked out from the theme context the widget
    // supplies, not fixed when the text is created.
    return new ThemedText(text, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, parent);
}

} // namespace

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
    // The guarded pointer is a parameter, not a capture: a coroutine keeps its parameters in its
    // own frame, while captures would die with this temporary lambda at the first suspension. The
    // pointer is checked after the wait because the section may be gone by then.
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
    // The load runs up to its first wait inside this call and already calls showBody, so the
    // count, the grid and all the body pages must exist before it.
    startLoad();
    launchTask([](QPointer<ProductsSection> self) -> QCoro::Task<void> {
        std::optional<ImageSource> source = co_await ImageRepository::source();
        if (!self)
            co_return;
        self->m_imageSource = source;
        self->m_grid->setImageSource(std::move(source));
    }(self), kTag);

    // Typing reaches the list in two steps: _onSearch updates the product notifier, and the
    // notifier's own signal starts the load. A group change that goes through the notifier takes
    // the second step alone.
    connect(&InvoiceController::searchController(), &TextController::changed, this, &ProductsSection::_onSearch);
    connect(&productNotifier(), &ProductListNotifier::changed, this, &ProductsSection::_onFilterChanged);
    connect(&productSelectionNotifier(), &ProductSelectionNotifier::changed, this,
            &ProductsSection::_ensureSelectedVisible);
}

ProductsSection::~ProductsSection()
{
    // QObject would drop these connections too, but only after this class's members are destroyed.
    // Cutting them first keeps a late signal from reaching a half-destroyed section.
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
    // The error is set only when there is no list, and each load clears it at the start. With
    // neither a list nor an error, a load is still under way.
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
    // If a search for "a" is load 1 and one for "ab" is load 2, a late answer to load 1 finds
    // m_generation at 2 and is dropped, whether it succeeded or failed.
    const int generation = ++m_generation;
    // The filter is read once, before the wait, so the cached list and the fetched one answer the
    // same question even if the notifier changes meanwhile.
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
    // The pointer is tested first, since m_generation can be read only while the section exists.
    if (!self || m_generation != generation)
        co_return;
    if (fetched) {
        // The selection made on the list on show holds for the fresh one only when the
        // same product is still at its index.
        const int selected = productSelectionNotifier().selectedIndex();
        if (selected >= 0) {
            // Gives the id at the selected index, or none when the list is missing, is too short
            // or holds a product without an id there.
            const auto at = [selected](const std::optional<std::vector<Produto>> &list) -> std::optional<qint64> {
                if (!list || selected >= int(list->size()))
                    return std::nullopt;
                return (*list)[std::size_t(selected)].id;
            };
            const std::optional<qint64> before = at(m_products);
            // Without the first test, two missing ids would compare equal and keep the selection.
            // If index 3 was selected and the fresh list has 2 products, the fresh side has no id
            // and the selection is cleared.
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
        // The grid is emptied although another page covers it, so it does not hold on to products
        // of the previous list.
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
    // Cleared before loading because startLoad may show a cached list at once, where the old index
    // would point at a different product.
    productSelectionNotifier().setSelectedIndex(-1);
    startLoad();
}

void ProductsSection::_onSearch()
{
    const QString text = InvoiceController::searchController().text();
    if (text.endsWith(QLatin1Char('*'))) {
        // Typing "3*" reads 3, stores it as the multiplier and empties the field, ready for the
        // product itself.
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
        // Compared when the delay ends, not when the key was typed: if the notifier already has
        // this text, no update is sent and the list is not loaded again.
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
        // A retry reads group and search from the notifier again, so it repeats the filter in
        // force now, not the one that failed.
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
    // Adds one key badge with its meaning to the row. It captures the local pointers by reference,
    // which holds because it is called only within this method.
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
    // The stretch takes up the free width, keeping the key hints at the left and pushing the touch
    // hint to the right edge.
    row->addStretch(1);
    auto *touch = mutedText(QStringLiteral("Toque no card para adicionar · toque e segure para remover"), line);
    touch->setMaxLines(1);
    touch->setAlignment(Qt::AlignRight);
    row->addWidget(touch);
    return line;
}

} // namespace vorda
