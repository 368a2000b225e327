/*
 * Swaps the widgets of an asynchronous load: a loading view, then the outcome or an error view.
 * beginLoad() numbers the load and shows the waiting state, and showOutcome() records the result;
 * both hand their widget to present(), which owns the replacement and the cross-fade. At most two
 * child widgets take part, the shown one and, during a fade, the leaving one. The error details
 * handler is shared by all builders.
 */
#include "app/shared/widgets/app_async_builder.h"

#include "app/core/utils/debug_log.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/loading_view.h"
#include "design/theme/app_palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVariantAnimation>

namespace vorda {

namespace {
AppAsyncBuilderBase::ErrorDetailsHandler &detailsHandler()
{
    static AppAsyncBuilderBase::ErrorDetailsHandler handler;
    return handler;
}
} // namespace

AsyncErrorView::AsyncErrorView(AsyncFailure failure, QWidget *parent)
    : QWidget(parent)
    , m_failure(std::move(failure))
{
    setObjectName(QStringLiteral("asyncErrorView"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *callout = new AppCallout(AppPalette::danger(), AppIcon{QStringLiteral("error_outline")},
                                   QStringLiteral("Não foi possível carregar os dados."), this);
    callout->setMaximumWidth(420);
    auto *details = new AppTintedButton(AppIcon{QStringLiteral("bug_report")},
                                        QStringLiteral("Detalhes"), callout);
    details->setObjectName(QStringLiteral("errorDetailsButton"));
    details->setColor(AppPalette::danger());
    details->setButtonHeight(32);
    details->setTinted(false);
    const AsyncFailure copy = m_failure;
    // The callback holds its own copy of the failure and looks the handler up on each press, so a
    // handler set after the view was built is used too. With none set, the text goes to the debug
    // log.
    details->setOnPressed([copy] {
        if (const auto &handler = AppAsyncBuilderBase::errorDetailsHandler())
            handler(copy);
        else
            debugLog(QStringLiteral("AppAsyncBuilder"), copy.text);
    });
    callout->setTrailing(details);
    m_details = details;
    outer->addWidget(callout, 0, Qt::AlignCenter);
}

void AppAsyncBuilderBase::setErrorDetailsHandler(ErrorDetailsHandler handler)
{
    detailsHandler() = std::move(handler);
}

const AppAsyncBuilderBase::ErrorDetailsHandler &AppAsyncBuilderBase::errorDetailsHandler()
{
    return detailsHandler();
}

AppAsyncBuilderBase::AppAsyncBuilderBase(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appAsyncBuilder"));
}

bool AppAsyncBuilderBase::isFading() const
{
    return m_fade && m_fade->state() == QAbstractAnimation::Running;
}

QSize AppAsyncBuilderBase::sizeHint() const
{
    return m_shown ? m_shown->sizeHint() : QSize(0, 0);
}

void AppAsyncBuilderBase::resizeEvent(QResizeEvent *)
{
    // No layout manages the two widgets; during a fade both must fill the builder so that they
    // overlap exactly.
    for (QWidget *w : {m_shown.data(), m_leaving.data()}) {
        if (w)
            w->setGeometry(rect());
    }
}

int AppAsyncBuilderBase::beginLoad()
{
    // Each load gets a new number, by which a late result of an earlier load can be told from the
    // current one.
    ++m_generation;
    // A failure stays on screen until the new load ends.
    if (m_state != State::failed || !m_hasShown) {
        m_state = State::loading;
        QWidget *loading = m_loadingBuilder ? m_loadingBuilder() : nullptr;
        // A missing builder, or one that returns null, falls back to the standard loading view.
        present(loading ? loading : new LoadingView(std::nullopt, true), false);
    }
    return m_generation;
}

QWidget *AppAsyncBuilderBase::errorView(const AsyncFailure &failure)
{
    return new AsyncErrorView(failure);
}

void AppAsyncBuilderBase::showOutcome(State state, QWidget *widget)
{
    // Only the change from waiting to the outcome fades.
    const bool fade = m_state == State::loading && m_fadeMs > 0;
    // Changed only after `fade` is worked out, since that depends on the previous state. After a
    // retry that kept the failure on screen the state is still failed, so its outcome appears
    // without a fade.
    m_state = state;
    present(widget, fade);
}

void AppAsyncBuilderBase::present(QWidget *widget, bool fade)
{
    m_hasShown = true;
    // An interrupted fade never reaches its finished handler, so the animation and the widget it
    // was removing are both deleted here.
    if (m_fade) {
        m_fade->stop();
        delete m_fade;
        m_fade = nullptr;
    }
    if (m_leaving)
        delete m_leaving.data();
    QWidget *old = m_shown;
    m_shown = widget;
    if (widget) {
        widget->setParent(this);
        widget->setGeometry(rect());
        widget->show();
        widget->raise();
    }
    // Without a fade the old widget goes at once. A null widget leaves the builder empty, with a
    // size hint of 0 × 0.
    if (!fade || !old || !widget) {
        delete old;
        updateGeometry();
        return;
    }
    // Cross-fade: the new control fades in over the old one, which then goes.
    m_leaving = old;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    // The widget takes ownership of the effect. Starting at opacity 0 keeps the new widget from
    // flashing over the old one before the first frame.
    widget->setGraphicsEffect(effect);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(m_fadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The new widget can be deleted before the animation ends; the guarded pointer then turns the
    // handlers' work on it into nothing.
    QPointer<QWidget> incoming(widget);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [incoming](const QVariant &v) {
        if (incoming && incoming->graphicsEffect())
            static_cast<QGraphicsOpacityEffect *>(incoming->graphicsEffect())->setOpacity(v.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this, incoming] {
        // Clearing the effect deletes it and lets the widget paint directly again, instead of
        // through an offscreen picture.
        if (incoming)
            incoming->setGraphicsEffect(nullptr);
        if (m_leaving)
            m_leaving->deleteLater();
        m_leaving = nullptr;
    });
    m_fade->start();
    // sizeHint() already answers for the new widget, so the parent layout is told while the fade
    // is still running.
    updateGeometry();
}

} // namespace vorda
