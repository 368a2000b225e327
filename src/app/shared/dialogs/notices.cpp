/*
 * Shows short notice cards on a navigator's overlay layer, in two independent ways.
 * kDefaultSnackBar goes through a NoticeHost, which tracks its cards and clears them before
 * showing the next; kShowOverlaySnackBar makes a card that the host only places and that the
 * coroutine itself deletes after its time. The host lives as a child of its navigator and is found
 * again by object name. Its event filter moves both sorts of card when the navigator or the layer
 * is resized.
 */
#include "app/shared/dialogs/notices.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "design/molecules/tavro_toast.h"
#include "design/theme/app_palette.h"

#include <QCoroTimer>
#include <QEvent>
#include <QTimer>

#include <cmath>

namespace vorda {

namespace {
constexpr int kEdge = 20;
const char *const kHostName = "vordaNoticeHost";

// Looks first among the widget itself and its parents, so with nested navigators the nearest one
// wins.
NavigatorState *navigatorOf(QWidget *context)
{
    if (!context)
        return nullptr;
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<NavigatorState *>(w))
            return nav;
    }
    // A widget beside the navigator in the same window: the window's navigator.
    const auto navigators = context->window()->findChildren<NavigatorState *>();
    return navigators.isEmpty() ? nullptr : navigators.first();
}
} // namespace

NoticeLook noticeLook(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::success:
        return {AppPalette::success(), AppIcon{QStringLiteral("check_circle")}};
    case NoticeKind::failure:
        return {AppPalette::danger(), AppIcon{QStringLiteral("error")}};
    case NoticeKind::warning:
        return {AppPalette::warning(), AppIcon{QStringLiteral("warning_amber")}};
    case NoticeKind::help:
        break;
    }
    return {AppPalette::info(), AppIcon{QStringLiteral("info")}};
}

AppIcon iconForColor(const QColor &color)
{
    // Exact hues only: the same hue at another opacity is not it.
    const QRgb rgba = color.rgba();
    if (rgba == AppPalette::success().rgba())
        return AppIcon{QStringLiteral("check_circle")};
    if (rgba == AppPalette::warning().rgba())
        return AppIcon{QStringLiteral("warning_amber")};
    if (rgba == AppPalette::info().rgba())
        return AppIcon{QStringLiteral("info")};
    return AppIcon{QStringLiteral("error")};
}

// Being a child of the navigator, the host is destroyed with it and needs no other owner. The
// object name set here is what NoticeHost::of searches for; without it every call would make
// another host.
NoticeHost::NoticeHost(NavigatorState *navigator)
    : QObject(navigator)
    , m_navigator(navigator)
{
    setObjectName(QString::fromLatin1(kHostName));
    navigator->overlayLayer()->installEventFilter(this);
    navigator->installEventFilter(this);
}

NavigatorState *NoticeHost::navigator() const
{
    return m_navigator;
}

NoticeHost *NoticeHost::of(NavigatorState *navigator)
{
    if (!navigator)
        return nullptr;
    if (auto *host = navigator->findChild<NoticeHost *>(QString::fromLatin1(kHostName),
                                                        Qt::FindDirectChildrenOnly))
        return host;
    return new NoticeHost(navigator);
}

// The toast's geometry includes its shadow, so the shadow is added to the room available and taken
// off again below. With a layer 400 wide and shadows of 12 at each side, the limit is 360 + 24 =
// 384; a wider toast starts at x = 8 and its card at 20. With a layer 600 high, a toast 100 high
// and a bottom shadow of 16, y is 496 and the card ends at 580.
void NoticeHost::place(TavroToast *toast) const
{
    if (!toast || !m_navigator)
        return;
    const QWidget *layer = m_navigator->overlayLayer();
    const QMargins shadow = TavroToast::shadowMargins();
    const int available = qMax(0, layer->width() - 2 * kEdge) + shadow.left() + shadow.right();
    const int width = qMin(toast->sizeHint().width(), available);
    const int height = toast->heightForWidth(width);
    const int x = (layer->width() - width) / 2;
    // The card's bottom edge stands 20 above the window's.
    const int y = layer->height() - kEdge - (height - shadow.bottom());
    toast->setGeometry(x, y, width, height);
}

TavroToast *NoticeHost::show(const QColor &color, const AppIcon &icon, const QString &title,
                             const std::optional<QString> &message,
                             std::chrono::milliseconds duration)
{
    if (!m_navigator)
        return nullptr;
    QPointer<NoticeHost> self(this);
    // A click clears all the cards of this host, not just the one clicked. The callback goes
    // through a guarded pointer because the card belongs to the overlay layer, not to the host.
    auto *toast = new TavroToast(color, icon, title, message, [self] {
        if (self)
            self->removeAll();
    }, m_navigator->overlayLayer());
    toast->setProperty("vordaDurationMs", qint64(duration.count()));
    m_notices.append(toast);
    place(toast);
    toast->show();
    toast->raise();
    QPointer<TavroToast> guard(toast);
    // The toast is the timer's context, so a card removed earlier takes its timer with it. Expired
    // cards leave null entries in m_notices, which notices() skips and removeAll clears.
    QTimer::singleShot(qMax<qint64>(0, duration.count()), toast, [guard] {
        if (guard)
            guard->deleteLater();
    });
    return toast;
}

void NoticeHost::removeAll()
{
    // The list is emptied before any card is touched, so code that runs during hide() already sees
    // no notices.
    const auto notices = std::move(m_notices);
    m_notices.clear();
    for (const QPointer<TavroToast> &toast : notices) {
        if (toast) {
            // Hidden first because deleteLater acts only once the event loop gets to it. A direct
            // delete would be wrong here: the call may come from the card's own click callback.
            toast->hide();
            toast->deleteLater();
        }
    }
}

QList<TavroToast *> NoticeHost::notices() const
{
    QList<TavroToast *> shown;
    for (const QPointer<TavroToast> &toast : m_notices) {
        if (toast && !toast->isHidden())
            shown << toast;
    }
    return shown;
}

bool NoticeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_navigator
        && (watched == m_navigator || watched == m_navigator->overlayLayer())) {
        // Goes through the layer's children and not m_notices, so that the cards of
        // kShowOverlaySnackBar, which the host does not track, are moved too.
        for (auto *toast : m_navigator->overlayLayer()->findChildren<TavroToast *>(
                 QString(), Qt::FindDirectChildrenOnly))
            place(toast);
    }
    return QObject::eventFilter(watched, event);
}

NoticeHost *GlobalNoticeHostKey::currentState() const
{
    // An attached host takes precedence; once it is destroyed the guarded pointer is null and the
    // application's navigator is used again.
    if (m_host)
        return m_host;
    return NoticeHost::of(kGlobalKeyNavigator().currentState());
}

GlobalNoticeHostKey &kSnackbarKey()
{
    static GlobalNoticeHostKey key;
    return key;
}

QCoro::Task<void> kDefaultSnackBar(NoticeKind kind, QString title, SnackBarOptions options)
{
    const NoticeLook look = noticeLook(kind);
    NoticeHost *host = kSnackbarKey().currentState();
    if (!host)
        co_return;
    host->removeAll();
    // The cast drops the fraction of a millisecond: 2.5 seconds give 2500, and 1.2345 give 1234.
    const auto duration = std::chrono::milliseconds(qint64(options.seconds * 1000));
    host->show(look.color, look.icon, title, options.message, duration);
    co_return;
}

QCoro::Task<void> kShowOverlaySnackBar(QWidget *context, QString message,
                                       OverlaySnackBarOptions options)
{
    NoticeHost *host = NoticeHost::of(navigatorOf(context));
    if (!host)
        co_return;
    const QColor color = options.color.value_or(AppPalette::danger());
    const AppIcon icon = options.icon.value_or(iconForColor(color));
    // The overlay layer owns the card and may delete it during the wait below, so it is held in a
    // guarded pointer and tested before the delete. The context widget is not used after this
    // point and may go in the meantime.
    QPointer<TavroToast> toast = new TavroToast(color, icon, message, std::nullopt, {},
                                                host->navigator()->overlayLayer());
    toast->setObjectName(QStringLiteral("overlayToast"));
    host->place(toast);
    toast->show();
    toast->raise();
    co_await QCoro::sleepFor(options.duration);
    if (toast)
        delete toast.data();
}

} // namespace vorda
