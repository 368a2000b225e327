#pragma once

#include "design/theme/app_fonts.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace vorda {

class NavigatorState;
class TavroToast;

// The kind of a notice given to kDefaultSnackBar.
enum class NoticeKind { success, failure, warning, help };

struct NoticeLook
{
    QColor color;
    AppIcon icon{};
};
// Colour and icon of a kind (help and any other: blue with the info icon).
NoticeLook noticeLook(NoticeKind kind);
// The icon of an overlay notice of that colour: success, warning and info colours have
// their own; any other colour shows the error icon.
AppIcon iconForColor(const QColor &color);

// The notice messenger of a navigator: shows notice cards on the navigator's overlay
// layer, 20 from the left, right and bottom edges and centred, above the routes without
// taking their keys. Made on first use per navigator.
class NoticeHost : public QObject
{
    Q_OBJECT

public:
    static NoticeHost *of(NavigatorState *navigator);

    NavigatorState *navigator() const;

    // Shows one card for the duration; a zero or negative duration removes it on the
    // next turn of the event loop.
    TavroToast *show(const QColor &color, const AppIcon &icon, const QString &title,
                     const std::optional<QString> &message, std::chrono::milliseconds duration);
    // Removes every card this messenger shows, at once.
    void removeAll();
    // The cards shown, oldest first.
    QList<TavroToast *> notices() const;

    // Places a card (of this messenger or another) at the notices' place.
    void place(TavroToast *toast) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NoticeHost(NavigatorState *navigator);

    QPointer<NavigatorState> m_navigator;
    QList<QPointer<TavroToast>> m_notices;
};

// The global key of the application's notice messenger. Without one attached it finds the
// messenger of the app's navigator (kGlobalKeyNavigator).
class GlobalNoticeHostKey
{
public:
    NoticeHost *currentState() const;
    void attach(NoticeHost *host) { m_host = host; }
    void detach(const NoticeHost *host)
    {
        if (m_host == host)
            m_host = nullptr;
    }

private:
    QPointer<NoticeHost> m_host;
};
GlobalNoticeHostKey &kSnackbarKey();

struct SnackBarOptions
{
    std::optional<QString> message{};
    // Display time in seconds, fractions allowed; cut to whole milliseconds.
    double seconds = 4;
};

// Shows one notice at a time: removes what the messenger shows, then shows this one for
// its time. Finishes as soon as the notice is on screen; without a messenger it does
// nothing. A click on the card removes it.
QCoro::Task<void> kDefaultSnackBar(NoticeKind kind, QString title, SnackBarOptions options = {});

struct OverlaySnackBarOptions
{
    std::optional<QColor> color;                      // red 0xFFDC2626 when absent
    std::chrono::milliseconds duration{2000};
    std::optional<AppIcon> icon;                      // chosen from the colour when absent
};

// Shows an independent notice over the window of context (several may stand at the same
// place, the latest on top) and finishes when it has been removed after its duration.
// Without a navigator in that window it does nothing.
QCoro::Task<void> kShowOverlaySnackBar(QWidget *context, QString message,
                                       OverlaySnackBarOptions options = {});

} // namespace vorda
