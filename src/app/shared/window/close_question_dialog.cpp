/*
 * Builds the card that asks a yes-or-no question about closing and runs it as a dialog on a
 * navigator. The card only emits answered(); askCloseQuestion() turns that signal, or Escape, into
 * popping the route with a bool, which becomes the result of the coroutine. Colours are read from
 * the theme, the labels' through their palettes and the card's at each paint.
 */
#include "app/shared/window/close_question_dialog.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/navigator_state.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorda {

namespace {

struct QuestionTexts {
    QString title;
    QString text;
    QString cancel;
    QString confirm;
};

QuestionTexts textsOf(CloseQuestion question)
{
    switch (question) {
    case CloseQuestion::fiscalDialog:
        return {QStringLiteral("Dialog de NFCe Aberto"),
                QStringLiteral("Você está com o dialog de NFCe aberto para emissão de nota. "
                               "Deseja fechar o dialog de NFCe?"),
                QStringLiteral("CANCELAR"), QStringLiteral("FECHAR EMISSÃO")};
    case CloseQuestion::closeConfirmation:
        // Leaves the switch for the return below, which also serves a value outside the enum, so
        // each path returns texts.
        break;
    }
    return {QStringLiteral("Confirmar Fechamento"),
            QStringLiteral("Tem certeza que deseja fechar o Tavro Vorda?"),
            QStringLiteral("CANCELAR"), QStringLiteral("FECHAR")};
}

} // namespace

CloseQuestionDialog::CloseQuestionDialog(CloseQuestion question, QWidget *parent)
    : QWidget(parent)
{
    const QuestionTexts texts = textsOf(question);
    setObjectName(QStringLiteral("closeQuestionDialog"));
    setMaximumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);

    m_title = new QLabel(texts.title, this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_text = new QLabel(texts.text, this);
    m_text->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    // No hot key is passed, so neither label gets a prefix; Escape is bound on the route instead.
    m_cancel = new AppButton([this] { Q_EMIT answered(false); }, std::nullopt, texts.cancel,
                             nullptr, AppPalette::warning(), this);
    m_confirm = new AppButton([this] { Q_EMIT answered(true); }, std::nullopt, texts.confirm,
                              nullptr, AppPalette::danger(), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    applyTheme();
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &CloseQuestionDialog::applyTheme);
}

QString CloseQuestionDialog::title() const
{
    return m_title->text();
}

QString CloseQuestionDialog::text() const
{
    return m_text->text();
}

void CloseQuestionDialog::paintEvent(QPaintEvent *)
{
    const TavroThemeContext theme = TavroThemeContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, theme.colors().surface);
}

// Runs from the constructor once both labels exist, and again on each theme change. Each palette
// is copied and changed in one role, which keeps its other colours; update() then repaints the
// card with the new surface.
void CloseQuestionDialog::applyTheme()
{
    const TavroThemeContext theme = TavroThemeContext::of(this);
    for (QLabel *label : {m_title, m_text}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colors().onSurface);
        label->setPalette(palette);
    }
    update();
}

QCoro::Task<std::optional<bool>> askCloseQuestion(NavigatorState *navigator,
                                                  CloseQuestion question)
{
    auto route = Route::dialog([question] { return new CloseQuestionDialog(question); },
                               /*barrierDismissible=*/false);
    // Taken before push() receives the route, because the moved-from pointer is empty afterwards.
    // The handlers need it to name the route they pop.
    Route *raw = route.get();
    // The navigator may be destroyed while the question is up; the handlers then do nothing.
    QPointer<NavigatorState> nav(navigator);
    raw->keys().bind(Qt::Key_Escape, [nav, raw] {
        if (nav)
            nav->popRoute(raw, false);
    });
    KNavigator<bool> navigatorHandle(navigator);
    // A QCoro task starts running when it is called, so the push is under way here, while its
    // answer is awaited only at the end. That leaves room to connect the dialog in between.
    auto answer = navigatorHandle.push(std::move(route));
    // The cast relies on the builder above returning a CloseQuestionDialog; change both together.
    auto *dialog = static_cast<CloseQuestionDialog *>(raw->content());
    // With the dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(dialog, &CloseQuestionDialog::answered, dialog, [nav, raw](bool value) {
        if (nav)
            nav->popRoute(raw, value);
    });
    co_return co_await std::move(answer);
}

} // namespace vorda
