#pragma once

#include <QEasingCurve>
#include <QScrollArea>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace vorda {

class NavigatorState;
class OverlayWithWidget;

namespace overlay_detail {

// The floating panel of an OverlayWithWidget, a child of the navigator's overlay layer:
// a rounded box that grows out of its anchor's edge and scrolls its content.
class AnchoredPanel : public QWidget
{
    Q_OBJECT
public:
    AnchoredPanel(OverlayWithWidget *owner, QWidget *content, QWidget *layer);

    bool opensUpwards() const { return m_upwards; }
    // The box in the overlay layer's coordinates (the widget adds room for its shadow).
    QRect boxRect() const;
    // Height of the box once fully open.
    int fullHeight() const;
    qreal scrollOffset() const;
    qreal maxScrollOffset() const;
    void setScrollOffset(qreal offset);
    // Scrolls as little as needed to show the content's band from top to top + height.
    void ensureVisible(int top, int height);
    QWidget *content() const { return m_content; }
    // Replaces what the panel scrolls, keeping the scroll offset as far as it goes.
    void setContent(QWidget *content);
    // The scroll view of the content: wheel, drag and its scroll bar move it.
    QScrollArea *scrollArea() const { return m_scroll; }
    // Places the panel after the anchor moved or the animation stepped.
    void reposition();
    // The fill of the box in the anchor's theme.
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class vorda::OverlayWithWidget;
    void layoutInside();

    QPointer<OverlayWithWidget> m_owner;
    QWidget *m_viewport;
    QScrollArea *m_scroll;
    QWidget *m_content;
    int m_contentHeight = 0;
    bool m_upwards = false;
};

} // namespace overlay_detail

// Makes any view (the anchor) a toggle for a panel placed in the navigator's overlay
// layer, above the routes. The panel follows the anchor when it moves, is hidden while
// the anchor is not on screen, and opens upwards when 5 + 192 below the anchor would
// pass the window's bottom. A click outside the panel closes it and still reaches the
// control under it. The panel takes no keys: the route beneath keeps them.
class OverlayWithWidget : public QWidget
{
    Q_OBJECT
public:
    // Told about the panel: its animation, the panel (null when none) and the open flag.
    using OnStart = std::function<void(QVariantAnimation *control, QWidget *entry, bool open)>;
    using ContentBuilder = std::function<QWidget *()>;

    static constexpr int kDefaultDurationMs = 500;

    explicit OverlayWithWidget(QWidget *child, QWidget *parent = nullptr);
    ~OverlayWithWidget() override;

    // The content is built each time the panel opens.
    void setOverlayContent(ContentBuilder builder) { m_builder = std::move(builder); }
    void setPanelWidth(int width) { m_width = width; }
    int panelWidth() const { return m_width; }
    void setMaxHeight(int height) { m_maxHeight = height; }
    int maxHeight() const { return m_maxHeight; }
    void setInitialScrollOffset(qreal offset) { m_initialScrollOffset = offset; }
    void setOnStart(OnStart onStart);
    void setAnimationDuration(int ms);

    QWidget *child() const { return m_child; }
    bool isOpen() const { return m_isOpen; }
    QVariantAnimation *controller() const { return m_controller; }
    // The panel while it is in the overlay, else null.
    overlay_detail::AnchoredPanel *panel() const { return m_panel; }
    // The eased value of the animation (0 closed .. 1 open).
    qreal eased() const;

    // Opens the panel, or closes it when open or when close is set (after the closing
    // animation, the panel leaves the overlay).
    void toggleDropdown(bool close = false);
    void closePanel() { toggleDropdown(true); }
    // Builds the open panel's content again (its items changed); nothing when closed.
    void rebuildContent();

    // The navigator whose overlay layer holds the panel.
    NavigatorState *navigator() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Status { dismissed, forward, reverse, completed };
    overlay_detail::AnchoredPanel *createOverlayEntry();
    void removeEntry();
    void runForward();
    void runReverse();
    void setStatus(Status status);
    void onAnimationFinished();
    void watchAncestors(bool on);
    void notifyStart();

    QWidget *m_child;
    ContentBuilder m_builder;
    int m_width = 180;
    int m_maxHeight = 192;
    qreal m_initialScrollOffset = 0;
    OnStart m_onStart;
    QVariantAnimation *m_controller;
    QEasingCurve m_curve;
    // The controller's linear value (0..1); kept here so a zero duration works too.
    qreal m_t = 0;
    QPointer<overlay_detail::AnchoredPanel> m_panel;
    QList<QPointer<QWidget>> m_watched;
    bool m_isOpen = false;
    Status m_status = Status::dismissed;
    bool m_filteringApp = false;
};

} // namespace vorda
