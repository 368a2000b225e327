#pragma once

#include "design/theme/app_metrics.h"

#include "design/atoms/app_control.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace vorda {

class AppTextAtom;
class ShortcutHintText;
class TintedIconTile;

// The frame's options. Every dialog sets the flags it relies on.
struct AppDialogShellOptions
{
    QString title{};
    std::optional<QString> subtitle{};
    AppIcon icon{};
    std::optional<QColor> accentColor{};
    // The body; the frame takes it over.
    QWidget *content = nullptr;
    // The bottom bar, as a rule an AppDialogFooter; the frame takes it over.
    QWidget *footer = nullptr;
    // What the close control and Esc do; none pops the dialog (honouring its pop guard).
    Action onClose{};
    // The frame binds Esc to the close action itself (only with hasCloseOnTitle).
    bool closeOnEscape = true;
    bool hasCloseOnTitle = true;
    bool showHeader = true;
    QMarginsF contentPadding{20, 20, 20, 20};
    // The body takes all the height the frame may have.
    bool expandContentWidget = false;
    // The body scrolls vertically (ignored with expandContentWidget).
    bool scrollable = false;
    // None: as wide as the space allows.
    std::optional<qreal> width{};
    std::optional<qreal> maxWidth{};
    std::optional<qreal> maxHeight{};
    qreal borderRadius = 14;
    // Shown at the right of the header, before the close control; the frame takes it over.
    QWidget *headerTrailing = nullptr;
    bool compact = false;
};

namespace detail {

// The header's close control: a 44 x 44 target with the close icon.
class DialogCloseButton : public AppControl
{
    Q_OBJECT
public:
    explicit DialogCloseButton(Action onPressed, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The dialog's title bar: icon tile, title and subtitle, trailing element, close control.
class DialogHeader : public QWidget
{
    Q_OBJECT
public:
    DialogHeader(const AppDialogShellOptions &options, Action onClose, QWidget *parent = nullptr);

    AppTextAtom *titleText() const { return m_title; }
    AppTextAtom *subtitleText() const { return m_subtitle; }
    TintedIconTile *iconTile() const { return m_tile; }
    DialogCloseButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTextAtom *m_title = nullptr;
    AppTextAtom *m_subtitle = nullptr;
    TintedIconTile *m_tile = nullptr;
    DialogCloseButton *m_close = nullptr;
};

// The frame's shadow, drawn by the cached shadow painter on a sibling just below the frame
// that follows its box: repainting a control inside the frame never renders the shadow
// again (a graphics effect on the frame would blur the whole frame on every repaint).
class DialogShadow : public QWidget
{
    Q_OBJECT
public:
    explicit DialogShadow(QWidget *frame);
    // One shadow 0x2E101828, offset (0, 20), blur 48.
    static BoxShadows shadows();
    // Follows the frame's box, visibility and stacking.
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_frame;
};

} // namespace detail

// The bottom bar of a dialog: an optional leading element, the shortcut hint taking the
// free width, and the actions at the right, left to right in list order.
class AppDialogFooter : public QWidget
{
    Q_OBJECT
public:
    AppDialogFooter(const std::optional<QString> &hint, const QList<QWidget *> &actions,
                    bool compact = false, QWidget *leading = nullptr, QWidget *parent = nullptr);

    // The hint as shown; empty without one.
    QString hintText() const;
    ShortcutHintText *hint() const { return m_hint; }
    QList<QWidget *> actions() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShortcutHintText *m_hint = nullptr;
    QList<QWidget *> m_actions;
};

// The frame of every modal dialog: a rounded card with the header, the body and the
// footer. It draws only; what closing means is the close action's business.
class AppDialogShell : public QWidget
{
    Q_OBJECT
public:
    explicit AppDialogShell(AppDialogShellOptions options, QWidget *parent = nullptr);
    ~AppDialogShell() override;

    const AppDialogShellOptions &options() const { return m_options; }
    detail::DialogHeader *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QWidget *content() const { return m_options.content; }
    QWidget *footer() const { return m_options.footer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The shadow under the frame once it is placed in a parent, else null.
    detail::DialogShadow *shadow() const { return m_shadow; }
    // The close control, or null when the header has none.
    detail::DialogCloseButton *closeButton() const;

    // What the close control and Esc do: nothing while the frame's route is covered by
    // another; otherwise onClose, or a user's pop of the top route.
    void runCloseAction();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool bindsEscape() const { return m_options.hasCloseOnTitle && m_options.closeOnEscape; }
    std::optional<int> heightCap() const;

    AppDialogShellOptions m_options;
    detail::DialogHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<detail::DialogShadow> m_shadow;
    bool m_escapeBound = false;
};

} // namespace vorda
