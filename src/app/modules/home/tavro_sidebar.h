#pragma once

#include "app/modules/home/sidebar_item.h"
#include "design/atoms/app_control.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

namespace vorda {

class ThemedText;
class TavroVordaLogo;

// The red count pill of a sidebar entry: the count below 100, else "99+". With the sidebar
// collapsed it sits on the tile's corner, ringed in the surface colour.
class SidebarCountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarCountBadge(QWidget *parent = nullptr);

    void setCount(std::optional<int> count);
    void setExpanded(bool expanded);
    // Nothing to show for no count, 0 or a negative count.
    static bool shows(std::optional<int> count) { return count && *count > 0; }
    static QString text(int count);
    QString text() const { return shows(m_count) ? text(*m_count) : QString(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_count;
    bool m_expanded = true;
};

// One entry of the sidebar (also the footer's settings and exit entries). Expanded it is a
// row of icon, label and badge; collapsed a column of icon and small label with the badge on
// the corner and the label as a tooltip after a hover of tooltipDelay().
class SidebarMenuItem : public AppControl
{
    Q_OBJECT

public:
    SidebarMenuItem(const AppIcon &icon, const QString &label, QWidget *parent = nullptr);

    static constexpr int kFormChangeMs = 200;
    static constexpr int kTooltipDelayMs = 600;
    // The hover wait before the tooltip; tests shorten it.
    static void setTooltipDelay(int ms);
    static int tooltipDelay();

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    AppIcon icon() const { return m_icon; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setBadge(SidebarBadge *badge);
    SidebarCountBadge *countBadge() const { return m_badge; }

    // The tooltip this entry shows after the hover wait; empty when expanded.
    QString hoverTooltip() const { return m_expanded ? QString() : m_label; }
    bool isTooltipPending() const;

    // Where the icon and the label are drawn in the settled form.
    QRectF iconRect() const;
    QRectF labelRect() const;
    QColor iconColor() const;
    QColor labelColor() const;
    QColor backgroundColor() const;

    qreal targetHeight() const { return m_expanded ? 48 : 64; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QPainterPath inkShape() const override;

private:
    void placeBadge();
    void readBadge();
    qreal sideInset() const;

    AppIcon m_icon;
    QString m_label;
    bool m_selected = false;
    bool m_expanded = true;
    QPointer<SidebarBadge> m_source;
    QMetaObject::Connection m_sourceConnection;
    SidebarCountBadge *m_badge;
    QVariantAnimation *m_form;
    qreal m_height = 48;
    QTimer *m_tooltipTimer;
};

// The square collapse/expand button of the sidebar's header.
class SidebarToggleButton : public AppControl
{
    Q_OBJECT

public:
    explicit SidebarToggleButton(QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    AppIcon chevron() const;
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_expanded = true;
};

// The sidebar's top: logo, product name and company, and the toggle.
class SidebarHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarHeader(QWidget *parent = nullptr);

    void setState(bool expanded, const std::optional<QString> &companyName);
    void setOnToggle(Action action);

    QString productName() const;
    // The company line as shown; empty when there is none.
    QString companyLine() const;
    SidebarToggleButton *toggleButton() const { return m_toggle; }
    TavroVordaLogo *logo() const { return m_logo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    bool m_expanded = true;
    Action m_onToggle;
    TavroVordaLogo *m_logo;
    ThemedText *m_product;
    ThemedText *m_company;
    SidebarToggleButton *m_toggle;
    QVBoxLayout *m_layout;
};

// The sidebar's bottom: the operator's row, then the settings and exit entries.
class SidebarFooter : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarFooter(QWidget *parent = nullptr);

    void setState(bool expanded, const std::optional<QString> &userName,
                  const std::optional<QString> &companyName);
    void setOnSettings(Action action);
    void setOnExit(Action action);

    // At most two letters of the name: the first letters of its first and last words,
    // upper-cased; "•" for no name or a blank one.
    static QString initials(const std::optional<QString> &name);

    SidebarMenuItem *settingsItem() const { return m_settings; }
    SidebarMenuItem *exitItem() const { return m_exit; }
    // The user row; hidden when collapsed or without a name.
    QWidget *userRow() const { return m_userRow; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_userRow;
    QWidget *m_avatar;
    ThemedText *m_userName;
    ThemedText *m_userCompany;
    SidebarMenuItem *m_settings;
    SidebarMenuItem *m_exit;
};

// The home screen's collapsible sidebar: 252 wide expanded, 72 collapsed, moving between
// the two over 300 ms. It keeps no data of its own: the shell gives it its entries and
// state and hears its taps.
class TavroSidebar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal shownWidth READ shownWidth WRITE setShownWidth)

public:
    static constexpr int kExpandedWidth = 252;
    static constexpr int kCollapsedWidth = 72;
    static constexpr int kWidthChangeMs = 300;

    explicit TavroSidebar(QWidget *parent = nullptr);

    struct State
    {
        std::vector<SidebarItem> items;
        int selectedId = 0;
        bool expanded = true;
        std::optional<QString> userName;
        std::optional<QString> companyName;
    };
    void setState(State state);

    void setOnSelect(std::function<void(int)> action) { m_onSelect = std::move(action); }
    void setOnToggle(Action action);
    void setOnSettings(Action action);
    void setOnExit(Action action);

    bool isExpanded() const { return m_expanded; }
    int targetWidth() const { return m_expanded ? kExpandedWidth : kCollapsedWidth; }
    qreal shownWidth() const { return m_shownWidth; }
    void setShownWidth(qreal width);
    // Whether the width is moving between the two forms.
    bool isResizing() const;
    // The narrowest the sidebar is until its width settles: the narrower end of a move
    // under way, else its width.
    int narrowestWidth() const;

Q_SIGNALS:
    // A move between the two forms ended (or was stopped) at the width now shown.
    void widthSettled();
    // The width is about to change to `width`, before the sidebar takes it.
    void widthChanging(int width);

public:

    SidebarHeader *header() const { return m_header; }
    SidebarFooter *footer() const { return m_footer; }
    // The module entries, in order.
    QList<SidebarMenuItem *> menuItems() const;
    SidebarMenuItem *menuItem(int id) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildItems(const std::vector<SidebarItem> &items);

    bool m_expanded = true;
    bool m_built = false;
    qreal m_shownWidth = kExpandedWidth;
    std::function<void(int)> m_onSelect;
    SidebarHeader *m_header;
    SidebarFooter *m_footer;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    std::vector<std::pair<int, SidebarMenuItem *>> m_items;
    std::vector<SidebarItem> m_itemData;
    QVariantAnimation *m_widthAnimation;
};

} // namespace vorda
