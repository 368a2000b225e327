#include "app/modules/home/home_page.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/services/delivery_events_service.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/store/sync_repository.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/order_types.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/delivery/delivery_navigation.h"
#include "app/modules/delivery/delivery_screens.h"
#include "app/modules/home/home_badge_service.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/home/tavro_sidebar.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The order-type code of the start screen to the body that shows it. Tickets (6) have no
// body, so they fall back to the first one.
std::optional<int> bodyForStartTab(int tab)
{
    switch (tab) {
    case 5:
        return HomePage::kTablesBody;
    case 4:
        return HomePage::kCardsBody;
    case 6:
        return 3;
    case 2:
        return HomePage::kFastCashBody;
    case 7:
        return HomePage::kDeliveryBody;
    default:
        return std::nullopt;
    }
}

// The count a sidebar entry shows, following one badge service. The entry's notifier
// holds a whole number, so "no count yet" reads as 0; the entry shows no badge for
// either.
class BadgeAdapter : public SidebarBadge
{
public:
    BadgeAdapter(HomeBadgeService *service, QObject *parent)
        : SidebarBadge(service ? service->count().value_or(0) : 0, parent)
        , m_service(service)
    {
        if (m_service)
            m_subscription = QObject::connect(m_service, &HomeBadgeService::changed, this,
                                              [this] { setValue(m_service->count().value_or(0)); });
    }

    void dispose()
    {
        QObject::disconnect(m_subscription);
        m_service = nullptr;
        QObject::disconnect(this, &ValueNotifierBase::changed, nullptr, nullptr);
    }

private:
    HomeBadgeService *m_service;
    QMetaObject::Connection m_subscription;
};

QCoro::Task<void> dropRoute(QCoro::Task<std::optional<std::any>> route)
{
    co_await std::move(route);
}

// The column of the top bar and the body: opaque, in the scaffold's colour, so that a move
// of it is a copy of what is on screen rather than a repaint of everything in it.
class ShellColumn : public QWidget
{
public:
    explicit ShellColumn(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), TavroThemeContext::of(this).theme().scaffoldBackground);
    }
};

// The shell's row: the sidebar, then the column. While the sidebar moves between its two
// widths the column keeps the width it has beside the sidebar's narrower end and slides
// along the sidebar's edge, the window cutting off what lies past its own: nothing in the
// column is laid out again per frame of the move, and each frame only copies it over and
// paints the strip that comes into view. The column takes its settled width once, when
// the move ends (or at its start, when the sidebar narrows).
class ShellRow : public QLayout
{
public:
    ShellRow(QWidget *parent, TavroSidebar *sidebar, QWidget *column)
        : QLayout(parent)
        , m_sidebar(sidebar)
        , m_sidebarItem(new QWidgetItem(sidebar))
        , m_columnItem(new QWidgetItem(column))
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
        addChildWidget(sidebar);
        addChildWidget(column);
    }
    ~ShellRow() override
    {
        delete m_sidebarItem;
        delete m_columnItem;
    }

    void addItem(QLayoutItem *item) override { delete item; }
    int count() const override { return 2; }
    QLayoutItem *itemAt(int index) const override
    {
        return index == 0 ? m_sidebarItem : index == 1 ? m_columnItem : nullptr;
    }
    QLayoutItem *takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    QSize sizeHint() const override { return row(m_sidebarItem->sizeHint(), m_columnItem->sizeHint()); }
    QSize minimumSize() const override { return row(m_sidebarItem->minimumSize(), m_columnItem->minimumSize()); }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const int shown = m_sidebarItem->sizeHint().width();
        m_sidebarItem->setGeometry(QRect(rect.x(), rect.y(), shown, rect.height()));
        const int beside = m_sidebar->isResizing() ? m_sidebar->narrowestWidth() : shown;
        m_columnItem->setGeometry(QRect(rect.x() + shown, rect.y(), std::max(0, rect.width() - beside), rect.height()));
    }

private:
    static QSize row(const QSize &a, const QSize &b)
    {
        return QSize(a.width() + b.width(), std::max(a.height(), b.height()));
    }

    TavroSidebar *m_sidebar;
    QWidgetItem *m_sidebarItem;
    QWidgetItem *m_columnItem;
};

} // namespace

HomePage::HomePage(QWidget *parent)
    : HomePage(Options{}, parent)
{
}

HomePage::HomePage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_deliveryBadge(new SidebarBadge(0, this))
    , m_notificationsBadge(new SidebarBadge(0, this))
    , m_switchDebouncer(int(m_options.switchDelay.count()))
    , m_sidebar(new TavroSidebar(this))
    , m_column(new ShellColumn(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_banner(new DeliveryPassiveBanner(m_column))
    , m_bodyArea(new QWidget(m_column))
    , m_bodyLayout(new QVBoxLayout(m_bodyArea))
{
    setObjectName(QStringLiteral("HomePage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    followThemeChanges(this);
    // The frame takes the focus when the route opens, so no sidebar control shows a focus
    // ring it was never tabbed to; the bodies take it from here.
    setFocusPolicy(Qt::StrongFocus);

    m_deliveryBadge->setObjectName(QStringLiteral("deliveryBadge"));
    m_notificationsBadge->setObjectName(QStringLiteral("notificationsBadge"));

    new ShellRow(this, m_sidebar, m_column);
    // While the sidebar widens, the column slides out of its way before the sidebar takes
    // the room: the column's picture is then copied along rather than repainted, as the
    // part of the window it is copied from is not yet waiting for the sidebar's repaint.
    connect(m_sidebar, &TavroSidebar::widthChanging, this, [this](int width) {
        if (m_sidebar->isResizing() && width > m_sidebar->width() && m_column->x() < width)
            m_column->move(width, m_column->y());
    });

    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_columnLayout->addWidget(m_banner);
    m_columnLayout->addWidget(m_bodyArea, 1);
    m_bodyLayout->setContentsMargins(16, 8, 16, 16);

    m_sidebar->setOnSelect([this](int id) { launchTask(selectBody(id), QStringLiteral("HomePage")); });
    m_sidebar->setOnToggle([this] { launchTask(toggleSidebar(), QStringLiteral("HomePage")); });
    m_sidebar->setOnSettings([] { homeScaffoldKey().openEndDrawer(); });
    m_sidebar->setOnExit([this] { launchTask(logout(), QStringLiteral("HomePage")); });

    homeScaffoldKey().attach(this, [] { return new ConfigurationsDrawer; });

    // The bodies of the modules enabled now; the delivery pages always, shown while the
    // delivery service says so.
    if (hasTables())
        m_bodies.emplace_back(kTablesBody, [stream = m_options.stream] {
            TablesPage::Options options;
            options.stream = stream;
            return new TablesPage(options);
        });
    if (hasCards())
        m_bodies.emplace_back(kCardsBody, [stream = m_options.stream] {
            CardPage::Options options;
            options.stream = stream;
            return new CardPage(options);
        });
    if (hasFastCash())
        m_bodies.emplace_back(kFastCashBody, [] {
            // The counter sale: a counter with no sale yet; the screen finds the one in
            // progress, if any.
            return new InvoicePage(TableModel(std::nullopt, TableStatus::open, 0, kOrderTypeFastCash, 0.0), false);
        });
    m_bodies.emplace_back(kDeliveryBody, [] { return new DeliveryPage; });
    m_bodies.emplace_back(kNotificationsBody, [] { return new NotificationsPage; });

    // The counts of the table and card entries, for the modules enabled now.
    const HomeBadgeService::Options badgeOptions{m_options.stream, m_options.badgePeriod};
    if (hasTables()) {
        m_tablesBadgeService = createTablesBadgeService(this, badgeOptions);
        m_tablesBadge = new BadgeAdapter(m_tablesBadgeService, this);
        m_tablesBadge->setObjectName(QStringLiteral("tablesBadge"));
    }
    if (hasCards()) {
        m_cardsBadgeService = createCardsBadgeService(this, badgeOptions);
        m_cardsBadge = new BadgeAdapter(m_cardsBadgeService, this);
        m_cardsBadge->setObjectName(QStringLiteral("cardsBadge"));
    }

    chooseStartBody();
    launchTask(loadPreferences(), QStringLiteral("HomePage"));
    connect(&deliveryEventsService(), &DeliveryEventsService::changed, this, &HomePage::updateDeliveryBadges);
    // No pair was seen yet, so this lays the frame out.
    updateDeliveryBadges();
}

HomePage::~HomePage()
{
    disconnect(&deliveryEventsService(), nullptr, this, nullptr);
    homeScaffoldKey().detach(this);
    // The adapters let go of their services before the services stop.
    for (SidebarBadge *badge : {m_tablesBadge, m_cardsBadge}) {
        if (badge)
            static_cast<BadgeAdapter *>(badge)->dispose();
    }
    for (HomeBadgeService *service : {m_tablesBadgeService, m_cardsBadgeService}) {
        if (service)
            service->dispose();
    }
}

bool HomePage::hasTables()
{
    return globalNotifier().enabledModules().contains(Modules::table);
}

bool HomePage::hasCards()
{
    return globalNotifier().enabledModules().contains(Modules::card);
}

bool HomePage::hasFastCash()
{
    return globalNotifier().enabledModules().contains(Modules::fastCash);
}

std::vector<int> HomePage::bodies() const
{
    const DeliveryEventsService &delivery = deliveryEventsService();
    std::vector<int> ids;
    for (const auto &[id, builder] : m_bodies) {
        if (id == kDeliveryBody && !delivery.visible())
            continue;
        if (id == kNotificationsBody && !delivery.notificationsVisible())
            continue;
        ids.push_back(id);
    }
    return ids;
}

bool HomePage::hasBody(int id) const
{
    const std::vector<int> ids = bodies();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<SidebarItem> HomePage::menuItems() const
{
    std::vector<SidebarItem> items;
    if (hasTables())
        items.push_back(SidebarItem{kTablesBody, AppIcon{QStringLiteral("table_restaurant")}, QStringLiteral("Mesas"),
                                    AppPalette::primaryLight(), m_tablesBadge});
    if (hasCards())
        items.push_back(SidebarItem{kCardsBody, AppIcon{QStringLiteral("receipt_long")}, QStringLiteral("Comandas"),
                                    AppPalette::cyan(), m_cardsBadge});
    if (hasFastCash())
        items.push_back(SidebarItem{kFastCashBody, AppIcon{QStringLiteral("storefront")}, QStringLiteral("Balcão"),
                                    AppPalette::warning()});
    for (SidebarItem &item : DeliveryNavigation::items(deliveryEventsService(), m_notificationsBadge, m_deliveryBadge))
        items.push_back(std::move(item));
    return items;
}

SidebarItem HomePage::currentItem() const
{
    const std::vector<SidebarItem> items = menuItems();
    for (const SidebarItem &item : items) {
        if (item.id == m_currentBody)
            return item;
    }
    if (!items.empty())
        return items.front();
    return SidebarItem{kNoBody, AppIcon{QStringLiteral("home")}, QStringLiteral("Início"), AppPalette::primaryLight()};
}

std::optional<QString> HomePage::companyName()
{
    const std::optional<Empresa> &company = globalNotifier().selectedCompany();
    if (!company)
        return std::nullopt;
    // An empty trade name is no name: the legal name stands in.
    if (company->nomeFantasia && !company->nomeFantasia->isEmpty())
        return company->nomeFantasia;
    return company->razaoSocial;
}

void HomePage::chooseStartBody()
{
    const std::optional<int> last = globalNotifier().lastHomeBody();
    if (last && hasBody(*last)) {
        m_currentBody = *last;
        return;
    }
    const std::optional<int> start = bodyForStartTab(globalNotifier().defaultStartTab());
    if (start && hasBody(*start)) {
        m_currentBody = *start;
        return;
    }
    const std::vector<int> ids = bodies();
    m_currentBody = ids.empty() ? kNoBody : ids.front();
}

QCoro::Task<void> HomePage::loadPreferences()
{
    QPointer<HomePage> self(this);
    const records::Json expanded = co_await Memory1::read(Keys::sidebarExpanded);
    const records::Json name = co_await Memory1::read(Keys::employeeName);
    if (!self)
        co_return;
    m_expanded = expanded.is_boolean() ? expanded.get<bool>() : true;
    if (name.is_null())
        m_userName.reset();
    else if (name.is_string())
        m_userName = QString::fromStdString(name.get<std::string>());
    else
        m_userName = QString::fromStdString(name.dump());
    rebuild();
}

void HomePage::updateDeliveryBadges()
{
    const DeliveryEventsService &delivery = deliveryEventsService();
    m_deliveryBadge->setValue(delivery.pendingOrdersCount());
    m_notificationsBadge->setValue(delivery.unreadCount());
    const std::pair<bool, bool> pair{delivery.visible(), delivery.notificationsVisible()};
    if (m_lastDeliveryVisibility == pair)
        return;
    m_lastDeliveryVisibility = pair;
    // The body on show may have gone with the delivery entries; the fallback is not a
    // choice of the operator, so the last body chosen stays as it was.
    if (!hasBody(m_currentBody)) {
        const std::vector<int> ids = bodies();
        m_currentBody = ids.empty() ? kNoBody : ids.front();
    }
    rebuild();
}

QCoro::Task<void> HomePage::selectBody(int id)
{
    if (id == m_currentBody || !hasBody(id))
        co_return;
    QPointer<HomePage> self(this);
    const bool mayGoOn = co_await confirmDiscardLocalProducts();
    if (!self || !mayGoOn)
        co_return;
    // A later tap within the wait replaces this switch; the debouncer dies with the page.
    m_switchDebouncer.run([this, id] {
        if (!hasBody(id))
            return;
        m_currentBody = id;
        globalNotifier().setLastHomeBody(id);
        rebuild();
    });
}

QCoro::Task<bool> HomePage::confirmDiscardLocalProducts()
{
    const std::size_t pending = localProducts().items().size();
    if (pending == 0)
        co_return true;
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::warning(),
        .icon = AppIcon{QStringLiteral("delete_sweep")},
        .maxWidth = 520,
        .message = QStringLiteral("Existem %1 item(ns) não confirmados. Deseja descartá-los?").arg(pending),
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
        // A third of the window: a third left free on either side.
        .widthRatio = 2.0 / 3.0,
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Descartar itens"), std::move(options));
    if (!confirmed || !*confirmed)
        co_return false;
    localProducts().clearProductList();
    co_return true;
}

QCoro::Task<void> HomePage::toggleSidebar()
{
    m_expanded = !m_expanded;
    rebuild();
    co_await Memory1::write(Keys::sidebarExpanded, records::Json(m_expanded));
}

QCoro::Task<void> HomePage::logout()
{
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::danger(),
        .confirmColor = AppPalette::danger(),
        .confirmText = QStringLiteral("Sair"),
        .icon = AppIcon{QStringLiteral("logout")},
        .maxWidth = 480,
        .message = QStringLiteral("Deseja sair e voltar para a tela de identificação?"),
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
        .widthRatio = 2.0 / 3.0,
    };
    const std::optional<bool> leave =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Trocar usuário"), std::move(options));
    if (!leave || !*leave)
        co_return;
    QPointer<HomePage> self(this);
    if (!self)
        co_return;
    const bool discard = co_await confirmDiscardLocalProducts();
    if (!discard)
        co_return;
    // From here on the page may go at any wait: nothing below touches it.
    co_await VordaSession::clear();
    globalNotifier().updateCompletedSync();
    // The session is gone already: a box that cannot be emptied must not keep the station
    // on a home screen nobody is signed in to.
    std::optional<QString> boxFailure;
    try {
        co_await SyncRepository::boxByType<ProdutoGrupo>().clear();
    } catch (const std::exception &failure) {
        boxFailure = QString::fromUtf8(failure.what());
    }
    if (boxFailure)
        debugLog(QStringLiteral("HomePage"), QStringLiteral("product groups box not emptied: ") + *boxFailure);
    launchTask(dropRoute(KNavigator<>().removeAllAndPush(Kpages::login)), QStringLiteral("HomePage"));
}

QWidget *HomePage::buildTrailing() const
{
    auto *trailing = new QWidget;
    auto *layout = new QHBoxLayout(trailing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_currentBody == kDeliveryBody || m_currentBody == kNotificationsBody) {
        layout->addWidget(new DeliveryTopBarStatus(trailing));
        layout->addSpacing(8);
    }
    layout->addWidget(new VordaNotificationsButton(trailing));
    return trailing;
}

void HomePage::rebuild()
{
    ++m_rebuilds;
    const SidebarItem current = currentItem();
    m_sidebar->setState(TavroSidebar::State{
        .items = menuItems(),
        .selectedId = m_currentBody,
        .expanded = m_expanded,
        .userName = m_userName,
        .companyName = companyName(),
    });

    // The counter sale has a header of its own; the other bodies get the bar.
    const bool wantsTopBar = m_currentBody != kFastCashBody;
    const std::tuple<int, QString, QString> topBarFor{m_currentBody, current.label, current.icon.name};
    if (!wantsTopBar || m_topBarFor != topBarFor) {
        delete m_topBar.data();
        m_topBarFor.reset();
    }
    if (wantsTopBar && !m_topBar) {
        const bool showRefresh = m_currentBody != kDeliveryBody && m_currentBody != kNotificationsBody;
        m_topBar = new HomeTopBar(current.icon, current.label, showRefresh, buildTrailing(),
                                  HomeTopBar::Options{m_options.stream, m_options.clock}, m_column);
        m_columnLayout->insertWidget(0, m_topBar);
        m_topBarFor = topBarFor;
    }

    // The body is keyed by its id: another body is built afresh, its predecessor's state
    // thrown away.
    if (m_shownBody != m_currentBody) {
        delete m_body.data();
        m_shownBody = m_currentBody;
        for (const auto &[id, builder] : m_bodies) {
            if (id == m_currentBody && hasBody(id)) {
                m_body = builder();
                m_body->setParent(m_bodyArea);
                m_bodyLayout->addWidget(m_body);
                break;
            }
        }
    } else if (m_body && !hasBody(m_currentBody)) {
        delete m_body.data();
    }
}

void HomePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TavroThemeContext::of(this).theme().scaffoldBackground);
}

} // namespace vorda
