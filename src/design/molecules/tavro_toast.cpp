/*
 * Draws a notice card with an icon at the left and one or two text blocks beside it. The card and
 * icon are painted here, while the title and message are child ThemedText widgets placed by
 * layoutTexts on each resize. The widget is larger than the card by kShadow, so sizes asked from
 * outside include that margin and cardRect takes it off again. Measuring and placing share
 * contentWidthFor and must agree, or the texts are cut.
 */
#include "design/molecules/tavro_toast.h"

#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QPainter>

#include <cmath>

namespace vorda {

namespace {
constexpr int kPadH = 20;
constexpr int kPadV = 14;
constexpr int kIconSize = 22;
constexpr int kGap = 12;
constexpr int kLineGap = 2;
// The shadow (0x2E101828, offset 0 x 20, blur 48) is kept short at the sides and top: the
// room it takes catches clicks meant for the screen below.
const QMargins kShadow(16, 10, 16, 24);
} // namespace

TavroToast::TavroToast(const QColor &color, const AppIcon &icon, const QString &title,
                       const std::optional<QString> &message, Action onTap, QWidget *parent)
    : AppControl(parent)
    , m_color(color)
    , m_icon(icon)
{
    setObjectName(QStringLiteral("tavroToast"));
    // Layouts ask heightForWidth only when the size policy says so.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_title = new ThemedText(title, [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(700).withColor(Qt::white);
    }, this);
    m_title->setObjectName(QStringLiteral("toastTitle"));
    m_title->setMaxLines(2);
    // An empty message counts as none, so it adds no line gap to the height.
    if (message && !message->isEmpty()) {
        m_message = new ThemedText(*message, [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withColor(withOpacity(Qt::white, 0.92));
        }, this);
        m_message->setObjectName(QStringLiteral("toastMessage"));
        m_message->setMaxLines(3);
    }
    // Shown with the card, whatever the card's parent was doing when it was made.
    m_title->show();
    if (m_message)
        m_message->show();
    setOnPressed(std::move(onTap));
    // A card without action still takes its clicks: they must not reach the screen below.
    setFocusPolicy(Qt::NoFocus);
}

QString TavroToast::title() const
{
    return m_title->text();
}

QString TavroToast::message() const
{
    return m_message ? m_message->text() : QString();
}

QColor TavroToast::iconColor() const
{
    HslColor hsl = HslColor::fromColor(m_color);
    hsl.lightness = 0.7;
    hsl.saturation = 0.75;
    return hsl.toColor();
}

QMargins TavroToast::shadowMargins()
{
    return kShadow;
}

QRect TavroToast::cardRect() const
{
    return rect().marginsRemoved(kShadow);
}

int TavroToast::contentWidthFor(int cardWidth) const
{
    // A card of 560 leaves 560 - 40 - 22 - 12 = 486 for the texts. The floor of 1 keeps the width
    // usable on very narrow cards.
    return qMax(1, cardWidth - 2 * kPadH - kIconSize - kGap);
}

int TavroToast::heightForWidth(int width) const
{
    const int textWidth = contentWidthFor(width - kShadow.left() - kShadow.right());
    int h = m_title->heightForWidth(textWidth);
    if (m_message)
        h += kLineGap + m_message->heightForWidth(textWidth);
    // The icon sets the least height: a title 20 high still counts as 22, giving 22 + 28 + 34 = 84
    // with padding and shadow.
    h = qMax(h, kIconSize);
    return h + 2 * kPadV + kShadow.top() + kShadow.bottom();
}

QSize TavroToast::sizeHint() const
{
    int text = m_title->sizeHint().width();
    if (m_message)
        text = qMax(text, m_message->sizeHint().width());
    // Texts 200 wide make a card of 274 and a widget of 306; longer ones stop at kMaxWidth and
    // wrap.
    const int card = qMin(kMaxWidth, text + 2 * kPadH + kIconSize + kGap);
    const int w = card + kShadow.left() + kShadow.right();
    return QSize(w, heightForWidth(w));
}

void TavroToast::resizeEvent(QResizeEvent *)
{
    layoutTexts();
}

void TavroToast::layoutTexts()
{
    const QRect card = cardRect();
    const int x = card.left() + kPadH + kIconSize + kGap;
    const int w = contentWidthFor(card.width());
    int textHeight = m_title->heightForWidth(w);
    if (m_message)
        textHeight += kLineGap + m_message->heightForWidth(w);
    // Centres the texts as one block, but keeps the top padding when the card is too low for them.
    int y = card.top() + qMax(kPadV, (card.height() - textHeight) / 2);
    const int titleHeight = m_title->heightForWidth(w);
    m_title->setGeometry(x, y, w, titleHeight);
    if (m_message)
        m_message->setGeometry(x, y + titleHeight + kLineGap, w, m_message->heightForWidth(w));
}

void TavroToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Qt clips painting to the widget, so the shadow reaches no further than the room kShadow
    // leaves.
    AppShadows::paint(p, card, 10, {BoxShadow{argb(0x2E101828), QPointF(0, 8), 16, 0}});
    paint::box(p, card, 10, argb(kBackground));
    const QRectF icon(card.left() + kPadH, card.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    paint::icon(p, icon, m_icon, kIconSize, iconColor());
}

} // namespace vorda
