#pragma once

#include "app/core/streams/k_debouncer.h"
#include "app/modules/home/home_top_bar.h"
#include "app/modules/home/sidebar_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace vorda {

class HomeBadgeService;
class TavroSidebar;

// The home shell, page of the route "/home/": the sidebar with one entry per module, and
// beside it the top bar, the delivery banner and the body of the chosen module. Exactly
// one body shows at a time; the settings drawer opens from the right edge; sign-out
// starts here.
class HomePage : public QWidget
{
    Q_OBJECT

public:
    // Body ids, as the sidebar entries and the stored last body name them.
    static constexpr int kNoBody = 0;
    static constexpr int kTablesBody = 1;
    static constexpr int kCardsBody = 2;
    static constexpr int kFastCashBody = 4;
    static constexpr int kDeliveryBody = 7;
    static constexpr int kNotificationsBody = 8;

    struct Options
    {
        // The refresh tick the top bar counts down; the app's when absent.
        UpdateStream *stream = nullptr;
        WallClock clock{};
        std::chrono::milliseconds switchDelay{150};
        // The period of the "Mesas" and "Comandas" counts besides the refresh tick.
        std::chrono::milliseconds badgePeriod{std::chrono::seconds(90)};
    };

    explicit HomePage(QWidget *parent = nullptr);
    explicit HomePage(Options options, QWidget *parent = nullptr);
    ~HomePage() override;

    // The modules enabled in the global state, read afresh at each use.
    static bool hasTables();
    static bool hasCards();
    static bool hasFastCash();

    // The bodies built at start, without the delivery ones while the delivery service
    // hides them; in the shell's order.
    std::vector<int> bodies() const;
    bool hasBody(int id) const;
    std::vector<SidebarItem> menuItems() const;
    // The entry of the body on show; the first entry when none matches; "Início" when
    // there is no entry at all.
    SidebarItem currentItem() const;
    static std::optional<QString> companyName();

    int currentBody() const { return m_currentBody; }
    bool isSidebarExpanded() const { return m_expanded; }
    std::optional<QString> userName() const { return m_userName; }
    // Times the frame was laid out anew (tests count them).
    int rebuildCount() const { return m_rebuilds; }

    SidebarBadge &deliveryBadge() { return *m_deliveryBadge; }
    SidebarBadge &notificationsBadge() { return *m_notificationsBadge; }
    // The counts of open tables and cards, made at start for the modules then enabled;
    // null for a module that was not.
    SidebarBadge *tablesBadge() const { return m_tablesBadge; }
    SidebarBadge *cardsBadge() const { return m_cardsBadge; }
    HomeBadgeService *tablesBadgeService() const { return m_tablesBadgeService; }
    HomeBadgeService *cardsBadgeService() const { return m_cardsBadgeService; }

    TavroSidebar *sidebar() const { return m_sidebar; }
    // Null on the counter body, which has a header of its own.
    HomeTopBar *topBar() const { return m_topBar; }
    QWidget *banner() const { return m_banner; }
    // The screen of the body on show; null when there is none.
    QWidget *bodyWidget() const { return m_body; }

    // A sidebar entry was tapped: after the discard question and the switch wait, shows
    // that body and remembers it as the last one chosen.
    QCoro::Task<void> selectBody(int id);
    // Answers true when there are no pending items or the operator agreed to drop them.
    QCoro::Task<bool> confirmDiscardLocalProducts();
    QCoro::Task<void> toggleSidebar();
    // "Sair": asks, ends the session and goes back to the identification screen.
    QCoro::Task<void> logout();
    QCoro::Task<void> loadPreferences();
    // Copies the delivery counts and, when the visibility changed, lays out again.
    void updateDeliveryBadges();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    using BodyBuilder = std::function<QWidget *()>;

    void chooseStartBody();
    void rebuild();
    QWidget *buildTrailing() const;

    Options m_options;
    int m_currentBody = kNoBody;
    bool m_expanded = true;
    std::optional<QString> m_userName;
    SidebarBadge *m_deliveryBadge;
    SidebarBadge *m_notificationsBadge;
    HomeBadgeService *m_tablesBadgeService = nullptr;
    HomeBadgeService *m_cardsBadgeService = nullptr;
    SidebarBadge *m_tablesBadge = nullptr;
    SidebarBadge *m_cardsBadge = nullptr;
    KDebouncer m_switchDebouncer;
    // Built once at start from the modules then enabled.
    std::vector<std::pair<int, BodyBuilder>> m_bodies;
    std::optional<std::pair<bool, bool>> m_lastDeliveryVisibility;
    int m_rebuilds = 0;

    TavroSidebar *m_sidebar;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QPointer<HomeTopBar> m_topBar;
    QWidget *m_banner;
    QWidget *m_bodyArea;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    int m_shownBody = -1;
    // What the top bar on show was built for: body, title, icon.
    std::optional<std::tuple<int, QString, QString>> m_topBarFor;
};

} // namespace vorda
