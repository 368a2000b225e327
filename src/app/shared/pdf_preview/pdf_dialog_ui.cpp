#include "app/shared/pdf_preview/pdf_dialog_ui.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "design/atoms/badges.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <any>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda::pdf_detail {

namespace {

// The dialog's frame: header with icon tile, title and close control over the body.
class Frame : public QWidget {
public:
    Frame(const QString &title, const AppIcon &icon, const QColor &accent, QWidget *body)
    {
        setObjectName(QStringLiteral("pdfDialogFrame"));
        const TavroThemeContext theme = TavroThemeContext::of(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        auto *header = new QWidget(this);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(20, 16, 20, 16);
        row->setSpacing(0);
        auto *tile = new TintedIconTile(icon, header);
        tile->setColor(accent);
        tile->setIconSize(20);
        tile->setInset(10);
        tile->setRadius(10);
        row->addWidget(tile);
        row->addSpacing(12);
        auto *label = new QLabel(title, header);
        label->setObjectName(QStringLiteral("dialogTitle"));
        label->setFont(theme.textStyles().titleMedium.withWeight(700).withSize(18).font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colors().onSurface);
        label->setPalette(palette);
        row->addWidget(label, 1);
        row->addSpacing(8);
        auto *close = new QToolButton(header);
        close->setObjectName(QStringLiteral("dialogClose"));
        close->setText(QStringLiteral("close"));
        close->setFont(iconFont(20));
        close->setAutoRaise(true);
        close->setFixedSize(44, 44);
        close->setFocusPolicy(Qt::NoFocus);
        close->setToolTip(QStringLiteral("ESC - Fechar"));
        QObject::connect(close, &QToolButton::clicked, this, [this] {
            Route *route = Route::of(this);
            if (route && route->isCurrent())
                route->navigator()->maybePop();
        });
        row->addWidget(close);
        column->addWidget(header);
        auto *line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette linePalette = line->palette();
        linePalette.setColor(QPalette::Window, theme.hairline());
        line->setPalette(linePalette);
        column->addWidget(line);
        auto *padded = new QWidget(this);
        auto *inner = new QVBoxLayout(padded);
        inner->setContentsMargins(20, 20, 20, 20);
        body->setParent(padded);
        inner->addWidget(body);
        column->addWidget(padded, 1);
        followThemeChanges(this);
    }

    // As wide as the dialog's insets allow.
    QSize sizeHint() const override
    {
        QSize size = QWidget::sizeHint();
        size.setWidth(100000);
        return size;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TavroThemeContext theme = TavroThemeContext::of(this);
        painter.setPen(theme.hairline());
        painter.setBrush(theme.colors().surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

} // namespace

void showNotice(Notice kind, const QString &title, const std::optional<QString> &message, double seconds)
{
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    debugLog(QStringLiteral("viewPdfDialog"), title + (message ? QStringLiteral(": ") + *message : QString()));
    if (!navigator)
        return;
    QWidget *layer = navigator->overlayLayer();
    for (QLabel *old : layer->findChildren<QLabel *>(QStringLiteral("pdfNotice")))
        old->deleteLater();
    auto *card = new QLabel(layer);
    card->setObjectName(QStringLiteral("pdfNotice"));
    card->setProperty("noticeKind", kind == Notice::failure ? QStringLiteral("failure") : QStringLiteral("warning"));
    card->setProperty("noticeTitle", title);
    card->setProperty("noticeMessage", message.value_or(QString()));
    card->setText(message ? title + QLatin1Char('\n') + *message : title);
    card->setStyleSheet(QStringLiteral("background:#101828;color:white;border-radius:10px;padding:14px 20px;"));
    card->adjustSize();
    card->move((layer->width() - card->width()) / 2, layer->height() - card->height() - 20);
    card->show();
    card->raise();
    QTimer::singleShot(int(seconds * 1000), card, &QObject::deleteLater);
}

namespace {

QCoro::Task<void> untilClosed(QCoro::Task<std::optional<std::any>> closing)
{
    co_await std::move(closing);
}

} // namespace

// Not a coroutine itself: the route is built and pushed at once, only the wait is one.
QCoro::Task<void> showDialog(QString title, AppIcon icon, QColor accent, std::optional<double> heightRatio,
                             std::optional<double> widthRatio, std::function<QWidget *()> body)
{
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (!navigator) {
        debugLog(QStringLiteral("kShowConfirmationDialogWithReturn"), QStringLiteral("cant find context"));
        return untilClosed([]() -> QCoro::Task<std::optional<std::any>> { co_return std::nullopt; }());
    }
    const QSize screen = navigator->size();
    QMargins insets(40, 24, 40, 24);
    if (widthRatio) {
        const int side = int(screen.width() * *widthRatio / 2);
        insets.setLeft(side);
        insets.setRight(side);
    }
    if (heightRatio) {
        const int side = int(screen.height() * *heightRatio / 2);
        insets.setTop(side);
        insets.setBottom(side);
    }
    auto route = Route::dialog([title, icon, accent, body] { return new Frame(title, icon, accent, body()); });
    route->setPlacement(Route::Placement::Center, insets);
    route->keys().bind(Qt::Key_Escape, [] { KNavigator<>().pop(); });
    route->keys().bind(Qt::Key_F12, [] {});
    return untilClosed(KNavigator<>(navigator).push(std::move(route)));
}

QCoro::Task<GenerationOutcome> runGeneration(PdfGenerator job)
{
    GenerationOutcome outcome;
    try {
        outcome.bytes = co_await job();
    } catch (...) {
        outcome.failure = GenerationFailure{describeException(std::current_exception()), QString()};
    }
    co_return outcome;
}

} // namespace vorda::pdf_detail
