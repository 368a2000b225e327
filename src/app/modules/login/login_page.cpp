/*
 * Builds the sign-in screen: a header column with logo, date and company choice beside or above a
 * card with the identification field, keypad and enter button. The identification text is held by
 * the login controller; typing in the field and tapping the keypad both write to it, and its
 * change signal copies the text back into the field. Button and Return key both end in submit(),
 * which hands the controller's text to the login task, while errors and the loading state come
 * back through signals. The field and the error message each run their own animations, starting
 * from the value shown at that moment so that a reversal does not jump. The saved server address
 * is read by a coroutine started last in the constructor, and its badge stays hidden until that
 * read has brought a host.
 */
#include "app/modules/login/login_page.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/utils/launch_task.h"
#include "app/data/access/login_controller.h"
#include "app/modules/login/company_select.h"
#include "app/shared/theme_switch/fullscreen_toggle_button.h"
#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_keyboard.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_metrics.h"
#include "design/theme/app_palette.h"

#include <QBoxLayout>
#include <QDate>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QGraphicsOpacityEffect>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("LoginPage");

// Equal to the wait of the timer in onLogoTap(), so the logo has about finished shrinking when it
// is told to grow back.
constexpr std::chrono::milliseconds kLogoScaleDuration{100};

// The segment starts at (0,0) and ends at (1,1), so the two control points alone shape the curve.
QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

// Blends each 8-bit channel, alpha included: t = 0 gives from, 1 gives to. A channel going from
// 100 to 200 at t = 0.25 becomes 125. The clamp keeps a t outside 0..1 within a valid channel: at
// t = 1.6 the same pair would give 260 and ends at 255.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    auto channel = [t](int a, int b) { return qBound(0, int(std::lround(a + (b - a) * t)), 255); };
    const QRgb a = from.rgba();
    const QRgb b = to.rgba();
    return QColor(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                  channel(qAlpha(a), qAlpha(b)));
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QEasingCurve &easeOut()
{
    static const QEasingCurve curve = bezier(QPointF(0, 0), QPointF(0.58, 1));
    return curve;
}

const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = bezier(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve;
}

// A Material icon coloured by a function of the theme and the owner's state.
class PaintedIcon : public QWidget {
public:
    // The colour is a function, not a value: it is asked for again at each paint, so after a
    // change of state the owner just calls update(). Mouse events pass through to the widget below
    // the icon.
    PaintedIcon(const QString &name, qreal size, std::function<QColor()> color, QWidget *parent)
        : QWidget(parent), m_name(name), m_size(size), m_color(std::move(color))
    {
        setFixedSize(int(size), int(size));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paint::icon(painter, QRectF(rect()), AppIcon{m_name}, m_size, m_color());
    }

private:
    QString m_name;
    qreal m_size;
    std::function<QColor()> m_color;
};

} // namespace

// IdentificationEditor

IdentificationEditor::IdentificationEditor(QWidget *parent)
    : QLineEdit(parent)
{
}

// The hint is drawn by paintEvent() in a style of its own, so assistive tools would not find it as
// a placeholder; the accessible description carries it for them.
void IdentificationEditor::setHint(const QString &hint, const TextStyle &style)
{
    m_hint = hint;
    m_hintStyle = style;
    setAccessibleDescription(hint);
    update();
}

void IdentificationEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed by an input method is not part of text(), so it is noted here to
    // keep the hint from being drawn over it. The flag is set before the base class handles the
    // event, so whatever that triggers already sees the new state.
    m_preedit = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void IdentificationEditor::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // The base class has drawn the entry by now; the hint goes on top just when there is neither
    // entered nor composed text.
    if (m_hint.isEmpty() || !text().isEmpty() || hasPreeditText())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The same area the style gives to typed text, less the text margins, so the hint lines up
    // with what will replace it.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    QPainter painter(this);
    painter.setFont(m_hintStyle.font());
    painter.setPen(m_hintStyle.color);
    // A hint wider than the field ends in an ellipsis instead of being cut through a letter.
    const QString shown = painter.fontMetrics().elidedText(m_hint, Qt::ElideRight, contents.width());
    painter.drawText(contents, int(alignment()) | Qt::AlignVCenter, shown);
}

// PasswordField

PasswordField::PasswordField(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PasswordField"));
    // Room around the 68-high box for the focus glow, which would be cut at the edges.
    const QMargins room = glowRoom();
    setFixedHeight(kBoxHeight + room.top() + room.bottom());
    auto *row = new QHBoxLayout(this);
    // Layout margins count from the widget's edge, but the 16 and 12 are meant from the drawn box,
    // so the glow's room is added on each side.
    row->setContentsMargins(16 + room.left(), room.top(), 12 + room.right(), room.bottom());
    row->setSpacing(8);
    // The colour function reads m_edit, which is created just below. That works because it runs at
    // paint time, after this constructor has finished.
    m_lock = new PaintedIcon(QStringLiteral("lock"), 22, [this] {
        const TavroThemeContext t = TavroThemeContext::of(this);
        return m_edit->hasFocus() ? t.colors().primary : t.textMuted();
    }, this);
    row->addWidget(m_lock);
    m_edit = new IdentificationEditor(this);
    m_edit->setObjectName(QStringLiteral("identificationEditor"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFrame(false);
    // Focus events go to the inner editor and not to this widget; the filter is how the box learns
    // that it must change its border.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_eye = new AppIconSquareButton(AppIcon{}, this);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    m_eye->setSide(44);
    // A tap on the eye must not pull the focus out of the editor.
    m_eye->setFocusPolicy(Qt::NoFocus);
    // The symbol is chosen at each paint from the current echo mode, so applyLook() needs no more
    // than an update() of the button after a switch.
    m_eye->setCustomIcon([this](QPainter &painter, const QRectF &rect, qreal size, const QColor &) {
        paint::icon(painter, rect, AppIcon{isObscured() ? QStringLiteral("visibility") : QStringLiteral("visibility_off")},
                    size, TavroThemeContext::of(this).textMuted());
    });
    m_eye->setOnPressed([this] { toggleObscure(); });
    row->addWidget(m_eye);
    m_focusAnimation = new QVariantAnimation(this);
    m_focusAnimation->setDuration(int(kAnimation.count()));
    // m_focus is the drawn progress, 0 for the resting border and 1 for the focused one;
    // paintEvent() takes border and glow from it.
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focus = value.toReal();
        update();
    });
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &PasswordField::applyLook);
    // Must come after the lock, editor and eye exist, since it touches all three.
    applyLook();
}

void PasswordField::setAnimationDuration(std::chrono::milliseconds duration)
{
    m_focusAnimation->setDuration(int(duration.count()));
}

// Moves the drawn border towards the editor's real focus state. It starts from the current
// m_focus: when focus is lost at 0.4, the animation runs from 0.4 to 0 and not from 1.
void PasswordField::followFocus()
{
    const qreal target = m_edit->hasFocus() ? 1 : 0;
    // Already resting at the target. While an animation runs this test must not return, even if
    // m_focus happens to equal the target, as the animation may be heading the other way.
    if (m_focus == target && m_focusAnimation->state() != QAbstractAnimation::Running)
        return;
    m_focusAnimation->stop();
    // With no duration the target is taken at once, without starting the animation.
    if (m_focusAnimation->duration() <= 0) {
        m_focus = target;
        update();
        return;
    }
    m_focusAnimation->setStartValue(m_focus);
    m_focusAnimation->setEndValue(target);
    m_focusAnimation->start();
}

// The border as drawn at this moment: halfway through the animation it is 1.5 wide and an even mix
// of both colours. border() gives the end state instead.
std::pair<qreal, QColor> PasswordField::shownBorder() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return {1 + m_focus, mix(t.strongLine(), t.colors().primary, m_focus)};
}

// Applies the new echo mode before the look, because applyLook() derives the tooltip from it. If
// the editor did not have the focus, setFocus() also brings the select-all of eventFilter() with
// it.
void PasswordField::toggleObscure()
{
    m_edit->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
    applyLook();
    m_edit->setFocus(Qt::OtherFocusReason);
}

// The state the border settles in, taken from the focus alone and independent of the animation.
std::pair<qreal, QColor> PasswordField::border() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    if (m_edit->hasFocus())
        return {2, t.colors().primary};
    return {1, t.strongLine()};
}

// Sets all that depends on the theme or on the echo mode. It runs again on theme changes, on both
// focus changes and after toggleObscure(), so it must stay repeatable.
void PasswordField::applyLook()
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    const bool hidden = isObscured();
    const TextStyle typed = t.textStyles().headlineMedium.withSize(28).withWeight(600).withLetterSpacing(8).withColor(
        t.colors().onSurface);
    // The hint reads as body text without the typed text's spacing.
    m_edit->setHint(QStringLiteral("Senha ou identificação"),
                    t.textStyles().bodyLarge.withWeight(400).withLetterSpacing(0).withColor(t.textMuted()));
    // Letter spacing has no style-sheet form: it rides on the widget's font, which the
    // sheet's family, size and weight below complete.
    m_edit->setFont(typed.font());
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Text, typed.color);
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, withOpacity(t.colors().primary, 0.35));
    p.setColor(QPalette::HighlightedText, typed.color);
    m_edit->setPalette(p);
    // The app-wide sheet gives every line edit its field look and a small font; this entry
    // is bare inside the box drawn here, in its own style.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0;"
                                         " color: %1; selection-background-color: %2;"
                                         " lineedit-password-character: 8226; %3 }")
                              .arg(typed.color.name(QColor::HexArgb),
                                   withOpacity(t.colors().primary, 0.35).name(QColor::HexArgb),
                                   typed.styleSheetFont()));
    m_eye->setToolTip(hidden ? QStringLiteral("Mostrar") : QStringLiteral("Ocultar"));
    m_eye->update();
    // The lock's colour depends on the editor's focus, and nothing else tells it to repaint when
    // that changes.
    m_lock->update();
    update();
}

// Measured from the same kind of glow that paintEvent() draws. The constructor uses it for height
// and margins and boxRect() for the box, so the three agree as long as they all ask here.
QMargins PasswordField::glowRoom()
{
    return AppShadows::extent(AppShadows::glow(Qt::black)).toMargins();
}

QRect PasswordField::boxRect() const
{
    return rect().marginsRemoved(glowRoom());
}

void PasswordField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    const QRectF outer(boxRect());
    if (m_focus > 0) {
        // The glow comes and goes with the border.
        painter.save();
        // Set between save and restore, so that the fade applies to the glow and the box below is
        // drawn at full strength.
        painter.setOpacity(m_focus);
        AppShadows::paint(painter, outer, 12, AppShadows::glow(t.colors().primary));
        painter.restore();
    }
    const auto [width, color] = shownBorder();
    // Inset by half the border width, 1 on each side for a width of 2, so that a stroke centred on
    // this rectangle ends at the outer edge while the border grows.
    const QRectF box = outer.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    paint::box(painter, box, 12, t.fieldColor(), color, width);
}

// Watches the editor's focus changes without consuming them; the editor still handles each event
// itself. Qt moves the focus before it sends these events, so hasFocus() already tells the new
// state here.
bool PasswordField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            // The whole text, so the next scan or typing replaces it (also after a click).
            if (!m_edit->text().isEmpty())
                QTimer::singleShot(0, m_edit, [edit = m_edit] {
                    // This runs one turn of the event loop later, because the click that gave the
                    // focus still places the cursor after FocusIn and would drop a selection made
                    // right away. Focus and text may have changed by then, so both are tested
                    // again.
                    if (edit->hasFocus() && !edit->text().isEmpty())
                        edit->selectAll();
                });
            applyLook();
            followFocus();
        } else if (event->type() == QEvent::FocusOut) {
            applyLook();
            followFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// LoginErrorMessage

LoginErrorMessage::LoginErrorMessage(QWidget *parent)
    : QWidget(parent)
    , m_callout(new AppCallout(AppPalette::danger(), AppIcon{QStringLiteral("error")}, QString(), this))
    , m_effect(new QGraphicsOpacityEffect(m_callout))
    , m_fade(new QVariantAnimation(this))
    , m_size(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loginErrorMessage"));
    m_callout->setObjectName(QStringLiteral("loginError"));
    // The callout takes ownership of the effect.
    m_callout->setGraphicsEffect(m_effect);
    m_callout->hide();
    setOpacity(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With no message the widget takes no height; animateTo() opens and closes the space.
    setFixedHeight(0);

    m_fade->setEasingCurve(QEasingCurve::Linear);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOpacity(value.toReal()); });
    // A fade-in ends here too, so the callout is hidden only when the message has been withdrawn.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // The faded-out callout keeps its last text until it is gone.
        if (!m_showing)
            m_callout->hide();
    });
    m_size->setEasingCurve(easeInOut());
    // The height is written as a fixed height at each step, which makes the surrounding layout
    // move along with it.
    connect(m_size, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_height = value.toInt();
        setFixedHeight(m_height);
    });
    setDuration(kDuration);
}

void LoginErrorMessage::setDuration(std::chrono::milliseconds duration)
{
    m_fade->setDuration(int(duration.count()));
    m_size->setDuration(int(duration.count()));
}

// An empty text counts as no message. A new message sets text and geometry before the animation,
// since its target height depends on them; a withdrawn one leaves the text alone so that it can
// fade out. Clearing when nothing is shown does nothing.
void LoginErrorMessage::setMessage(const std::optional<QString> &message)
{
    const bool show = message && !message->isEmpty();
    if (show) {
        m_callout->setText(*message);
        m_showing = true;
        m_callout->show();
        m_callout->setGeometry(0, 0, width(), calloutHeight());
        animateTo(1, calloutHeight());
    } else if (m_showing) {
        // Cleared before animateTo(), which reads it to decide whether the callout may be hidden
        // at once.
        m_showing = false;
        animateTo(0, 0);
    }
}

// The text wraps, so its height depends on the width. Before the first layout the width can be 0,
// and the callout's own preferred width stands in.
int LoginErrorMessage::calloutHeight() const
{
    const int w = width() > 0 ? width() : m_callout->sizeHint().width();
    if (m_callout->hasHeightForWidth())
        return m_callout->heightForWidth(w);
    return m_callout->sizeHint().height();
}

// Fades and resizes independently, and either part is skipped when it is already at its target. A
// second message replacing a visible one finds the opacity at 1, so the height alone moves, say
// from 48 to 72.
void LoginErrorMessage::animateTo(qreal opacity, int height)
{
    m_fade->stop();
    if (m_fade->duration() <= 0 || m_opacity == opacity) {
        setOpacity(opacity);
        // No fade runs in this branch, so its finished handler will not hide the callout; it has
        // to happen here.
        if (!m_showing)
            m_callout->hide();
    } else {
        m_fade->setStartValue(m_opacity);
        m_fade->setEndValue(opacity);
        m_fade->start();
    }
    m_size->stop();
    if (m_size->duration() <= 0 || m_height == height) {
        m_height = height;
        setFixedHeight(height);
    } else {
        m_size->setStartValue(m_height);
        m_size->setEndValue(height);
        m_size->start();
    }
}

void LoginErrorMessage::setOpacity(qreal opacity)
{
    // Kept apart from the effect as the starting point of the next fade.
    m_opacity = opacity;
    m_effect->setOpacity(opacity);
    // Fully opaque draws directly, without the effect's offscreen pass.
    m_effect->setEnabled(opacity < 1);
}

QSize LoginErrorMessage::sizeHint() const
{
    return QSize(m_callout->sizeHint().width(), m_height);
}

// A minimum width of 0 keeps a long message from widening the card.
QSize LoginErrorMessage::minimumSizeHint() const
{
    return QSize(0, m_height);
}

void LoginErrorMessage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Anchored at the top: the callout keeps its full height while the space around it changes.
    const int full = calloutHeight();
    m_callout->setGeometry(0, 0, width(), full);
    // A new width can wrap the text differently, so a message at rest takes its new height at
    // once. The test for a running animation matters: each of its steps resizes this widget, and
    // without it the first step would jump to the full height. Setting the height causes one more
    // resize, which stops here because m_height then equals full.
    if (m_showing && m_size->state() != QAbstractAnimation::Running && m_height != full) {
        m_height = full;
        setFixedHeight(full);
    }
}

// LoginPage

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
    , m_login(new LoginController)
{
    setObjectName(QStringLiteral("LoginPage"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top bar.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 0);
    bar->setSpacing(8);
    bar->addStretch(1);
    m_serverBadge = new StatusBadge(QString(), AppPalette::success(), this);
    m_serverBadge->setObjectName(QStringLiteral("serverBadge"));
    m_serverBadge->setDot(true);
    m_serverBadge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_serverBadge->setMinimumWidth(0);
    m_serverBadge->hide();
    bar->addWidget(m_serverBadge, 0, Qt::AlignVCenter);
    bar->addWidget(new FullscreenToggleButton(44, this));
    bar->addWidget(new ThemeToggleButton(44, false, this));
    page->addLayout(bar);

    // Header and company choice.
    m_headerColumn = new QWidget;
    auto *headerColumn = new QVBoxLayout(m_headerColumn);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    m_logo = new TavroVordaLogo(96, m_headerColumn);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->installEventFilter(this);
    m_logo->setScaleAnimation(kLogoScaleDuration, easeOut());
    headerColumn->addWidget(m_logo, 0, Qt::AlignHCenter);
    headerColumn->addSpacing(12);
    auto *title = new ThemedText(QStringLiteral("Tavro Vorda"), [](const TavroThemeContext &t) {
        return t.textStyles().headlineMedium.withSize(28).withWeight(700).withLetterSpacing(-0.3).withColor(
            t.colors().onSurface);
    }, m_headerColumn);
    title->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(title);
    headerColumn->addSpacing(4);
    auto *modes = new ThemedText(QStringLiteral("Mesas · Comandas · Fichas · Balcão"), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(500).withColor(t.textMuted());
    }, m_headerColumn);
    modes->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(modes);
    headerColumn->addSpacing(4);
    auto *today = new ThemedText(formatToday(QDate::currentDate()), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withSize(13).withColor(t.textMuted());
    }, m_headerColumn);
    today->setObjectName(QStringLiteral("todayLabel"));
    today->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(today);
    headerColumn->addSpacing(24);
    // After a pick the operator can type straight away. The callback uses m_password, which is
    // created further down, so it must not run before this constructor is done.
    m_companies = new CompanySelect([this] { focusPassword(); }, m_headerColumn);
    headerColumn->addWidget(m_companies);
    headerColumn->addStretch(1);

    // The identification card.
    auto *cardBody = new QWidget;
    auto *card = new QVBoxLayout(cardBody);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    auto *welcome = new StatusBadge(QStringLiteral("Bem-vindo"), AppPalette::primary(TavroTheme::instance().isDark()),
                                    cardBody);
    // The badge holds a fixed colour, not a function of the theme, so each theme change has to
    // hand it the new one.
    connect(&TavroTheme::instance(), &TavroTheme::changed, welcome,
            [welcome] { welcome->setColor(TavroThemeContext::of(welcome).colors().primary); });
    card->addWidget(welcome, 0, Qt::AlignHCenter);
    card->addSpacing(12);
    auto *ask = new ThemedText(QStringLiteral("Digite sua identificação"), [](const TavroThemeContext &t) {
        return t.textStyles().headlineSmall.withSize(24).withWeight(700).withLetterSpacing(-0.3).withColor(
            t.colors().onSurface);
    }, cardBody);
    ask->setAlignment(Qt::AlignHCenter);
    card->addWidget(ask);
    card->addSpacing(6);
    m_operating = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withColor(t.textMuted());
    }, cardBody);
    m_operating->setObjectName(QStringLiteral("operatingCompany"));
    m_operating->setMaxLines(1);
    m_operating->setAlignment(Qt::AlignHCenter);
    card->addWidget(m_operating);
    card->addSpacing(16);
    m_password = new PasswordField(cardBody);
    card->addWidget(m_password);
    m_error = new LoginErrorMessage(cardBody);
    card->addSpacing(12);
    card->addWidget(m_error);
    card->addSpacing(4);
    // The keypad types into the controller and knows nothing of the editor; the changed connection
    // below brings its input to the field.
    m_keyboard = new AppKeyboard(&m_login->identificationController(), cardBody);
    m_keyboard->setShowClear(true);
    m_keyboard->setShowDoubleZero(false);
    m_keyboard->setSpacing(8);
    // A key that took the focus would start the field's focus-out animation, and coming back would
    // select the whole text, so the next digit would replace it.
    m_keyboard->setKeysTakeFocus(false);
    m_keyboard->setFixedHeight(280);
    card->addWidget(m_keyboard);
    card->addSpacing(16);
    m_enter = new AppActionButton(QStringLiteral("Entrar"), cardBody);
    m_enter->setObjectName(QStringLiteral("enterButton"));
    m_enter->setIcon(AppIcon{QStringLiteral("login")});
    m_enter->setShortcut(QStringLiteral("ENTER"));
    m_enter->setButtonHeight(60);
    m_enter->setExpand(true);
    m_enter->setOutlined(false);
    m_enter->setOnPressed([this] { submit(); });
    card->addWidget(m_enter);
    card->addSpacing(12);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    hintRow->addStretch(1);
    hintRow->addWidget(new PaintedIcon(QStringLiteral("keyboard"), 16, [this] {
        return TavroThemeContext::of(this).textMuted();
    }, cardBody));
    auto *hint = new ThemedText(QStringLiteral("Use o teclado físico, o leitor de crachá ou toque nos números"),
                                [](const TavroThemeContext &t) {
                                    return t.textStyles().bodySmall.withWeight(500).withColor(t.textMuted());
                                }, cardBody);
    hint->setMaxLines(2);
    hint->setAlignment(Qt::AlignHCenter);
    hintRow->addWidget(hint);
    hintRow->addStretch(1);
    card->addLayout(hintRow);

    auto *cardFrame = new AppCard(cardBody);
    cardFrame->setBorderRadius(14);
    cardFrame->setInsets(QMarginsF(24, 24, 24, 24));
    // As with the badge, shadows are plain values picked for light or dark and must be set again
    // on a theme change.
    connect(&TavroTheme::instance(), &TavroTheme::changed, cardFrame,
            [cardFrame] { cardFrame->setShadows(AppShadows::raised(TavroTheme::instance().isDark())); });
    cardFrame->setShadows(AppShadows::raised(TavroTheme::instance().isDark()));
    m_card = cardFrame;

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(24, 16, 24, 24);
    // Together with the stretch below the content, this centres it while the view is taller. In a
    // lower view both shrink to nothing and the area scrolls.
    innerLayout->addStretch(1);
    m_content = new QWidget(inner);
    // A plain box layout, because applyWidth() switches its direction between side by side and
    // stacked.
    m_contentLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->addWidget(m_headerColumn);
    m_contentLayout->addWidget(m_card);
    innerLayout->addWidget(m_content, 0, Qt::AlignHCenter);
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    page->addWidget(scroll, 1);

    // The identification text lives in the controller so that the keypad types into it.
    TextController &identification = m_login->identificationController();
    QLineEdit *edit = m_password->editor();
    // textEdited reports the user's edits and not setText(), so text copied from the controller
    // into the editor does not come back through here.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &text) {
        m_login->identificationController().setValue({text, edit->cursorPosition(), edit->cursorPosition()});
    });
    connect(&identification, &TextController::changed, this, [this, edit] {
        const QString text = m_login->identificationController().text();
        // Text typed in the editor returns here unchanged and must be left alone: setText() would
        // send the cursor to the end after a digit typed in the middle. Keypad input does differ
        // and is written with the cursor at the end.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(int(text.size()));
        }
    });
    connect(edit, &QLineEdit::textChanged, m_password, [this] { m_password->update(); });
    connect(edit, &QLineEdit::returnPressed, this, &LoginPage::submit);
    connect(m_login, &LoginController::changed, this, &LoginPage::refreshError);
    connect(&m_login->isLoading(), &ValueNotifierBase::changed, this,
            [this] { m_enter->setLoading(m_login->isLoading().value()); });
    connect(&globalNotifier(), &GlobalNotifier::changed, this, &LoginPage::refreshOperatingCompany);
    // The signals above report later changes only, so the initial state is read once by hand.
    refreshOperatingCompany();
    refreshError();
    applyWidth();
    // Focus given to the page as a whole lands in the identification field.
    setFocusProxy(edit);
    // Deferred to the event loop, since the page is not on screen while it is being constructed.
    QTimer::singleShot(0, this, [this] { focusPassword(); });
    launchTask(loadHost(), kTag);
}

LoginPage::~LoginPage()
{
    if (m_login)
        m_login->dispose();
}

// Reduces an address to what the badge shows: surrounding blanks, a leading scheme and all
// trailing slashes go, while a port stays, so "myhost:8080//" gives "myhost:8080". Trimming comes
// first because the scheme is matched at the very start. If nothing remains, as with a bare
// scheme, the result is none.
std::optional<QString> LoginPage::hostOf(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString host = address->trimmed();
    host.remove(scheme);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

QString LoginPage::formatToday(const QDate &date)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString text = brazil.toString(date, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
    // An invalid date formats to an empty text, and the access to the first character below needs
    // at least one.
    if (text.isEmpty())
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    // Portuguese weekday names are written in lower case; at the start of the label
    // "segunda-feira" becomes "Segunda-feira".
    text[0] = text[0].toUpper();
    return text;
}

// A failed read and a missing address end the same way: badge hidden, m_hostLoaded set and
// hostLoaded emitted, so a listener is told in either case.
QCoro::Task<void> LoginPage::loadHost()
{
    QPointer<LoginPage> self(this);
    std::optional<QString> saved;
    try {
        saved = co_await ClientMemory::read(ClientKeys::baseUrl);
    } catch (...) {
        // An unreadable address only hides the badge.
    }
    // The page can be destroyed while the read is pending, and the coroutine would then resume
    // with a dangling this. No member may be touched between the co_await and this test.
    if (!self)
        co_return;
    m_host = hostOf(saved);
    m_hostLoaded = true;
    if (m_host) {
        const QString label = QStringLiteral("Servidor conectado · ") + *m_host;
        m_serverBadge->setLabel(label);
        // The badge paints its label; screen readers and tests read it here.
        m_serverBadge->setAccessibleName(label);
        m_serverBadge->show();
    } else {
        m_serverBadge->hide();
    }
    Q_EMIT hostLoaded();
}

// Starts the login and returns at once. The outcome arrives through the controller: its changed
// signal updates the error, and isLoading drives the button's loading state.
void LoginPage::submit()
{
    if (!m_login)
        return;
    launchTask(m_login->doLogin(m_login->identificationController().text()), kTag);
}

void LoginPage::focusPassword()
{
    m_password->editor()->setFocus(Qt::OtherFocusReason);
}

void LoginPage::onLogoTap()
{
    m_logo->setScale(0.92);
    // The logo is the timer's context, so the call is dropped if the logo is gone before the time
    // is up.
    QTimer::singleShot(100, m_logo, [logo = QPointer<TavroVordaLogo>(m_logo)] {
        if (logo)
            logo->setScale(1.0);
    });
    ++m_logoTaps;
    // The count runs for the life of the page with no time limit between taps. Because the test is
    // for equality, the fifth tap navigates and a sixth does not do so again.
    if (m_logoTaps == 5)
        KNavigator<>().removeAllAndPush(Kpages::initial);
}

// Runs on each change of the controller, also when the error stayed the same; a message already
// fully shown then finds both animation targets reached and does not move.
void LoginPage::refreshError()
{
    m_error->setMessage(m_login->errorMessage());
}

AppCallout *LoginPage::errorCallout() const
{
    return m_error->callout();
}

void LoginPage::setErrorFadeDuration(std::chrono::milliseconds duration)
{
    m_error->setDuration(duration);
}

// Changes the animation alone; the 100 ms that onLogoTap() waits before growing the logo back stay
// as they are.
void LoginPage::setLogoScaleDuration(std::chrono::milliseconds duration)
{
    m_logo->setScaleAnimation(duration, easeOut());
}

void LoginPage::refreshOperatingCompany()
{
    const std::optional<Empresa> &company = globalNotifier().selectedCompany();
    m_operating->setText(company ? QStringLiteral("Operando em ") + EmpresaDisplayName::displayName(*company)
                                 : QStringLiteral("Identifique-se para escolher sua empresa"));
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// Wide pages put the columns side by side, 420 + 32 + 540 = 992 across; narrower ones stack them
// at one common width. Called from the constructor and on each resize, so each branch has to undo
// what the other one set on the same widgets.
void LoginPage::applyWidth()
{
    m_wide = width() >= kWideFrom;
    if (m_wide) {
        m_contentLayout->setDirection(QBoxLayout::LeftToRight);
        m_contentLayout->setSpacing(32);
        m_headerColumn->setFixedWidth(420);
        m_card->setFixedWidth(540);
        // The stacked branch fixes the content's width through its minimum and maximum; both are
        // released here, or the two columns would stay squeezed into that one width.
        m_content->setMinimumWidth(0);
        m_content->setMaximumWidth(QWIDGETSIZE_MAX);
        m_contentLayout->setAlignment(m_headerColumn, Qt::AlignTop);
    } else {
        m_contentLayout->setDirection(QBoxLayout::TopToBottom);
        m_contentLayout->setSpacing(20);
        // The 48 are the left and right margins of 24 around the content. A page 600 wide gives
        // 540, one 400 wide gives 352, and below 48 the result stops at 0, since a widget's width
        // cannot be negative.
        const int column = std::max(0, std::min(540, width() - 48));
        m_headerColumn->setFixedWidth(column);
        m_card->setFixedWidth(column);
        m_content->setFixedWidth(column);
    }
}

// The route is looked up when the page is shown, not in the constructor, where the page has no
// place in the widget tree unless a parent was given. Without a route this step is skipped.
void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The route gives its first focus to the identification field.
    if (Route *route = Route::of(this))
        route->setInitialFocus(m_password->editor());
}

void LoginPage::mousePressEvent(QMouseEvent *event)
{
    // A tap that no control takes brings the focus back to the identification.
    focusPassword();
    QWidget::mousePressEvent(event);
}

bool LoginPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The logo also receives the release when the pointer was dragged off it after the press;
        // the position test keeps that from counting as a tap.
        if (mouse->button() == Qt::LeftButton && m_logo->rect().contains(mouse->position().toPoint())) {
            onLogoTap();
            // The release ends here and does not reach the logo's own handler.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
