/*
 * Builds a framed card with a header row above a description and a body, and paints the frame
 * behind them. The constructor wires the whole layout once, while colours are read from the theme
 * at paint time or through style functions. The layout margins and the painted box both start from
 * shadowRoom(), so the children stay inside the frame and the shadow has room around it.
 */
#include "design/molecules/app_configuration_card.h"

#include "design/atoms/app_text_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {
// Takes in the shadows of both themes, not just the current one, so the margins set once in the
// constructor still hold after a theme switch.
QMarginsF shadowRoom()
{
    return AppShadows::extent(QList<BoxShadows>{AppShadows::raisedLight(), AppShadows::raisedDark()});
}

class HeaderRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The line fills the last pixel row inside the header, so it takes no extra height in the
        // column.
        p.fillRect(QRectF(0, height() - 1, width(), 1), TavroThemeContext::of(this).hairline());
    }
};
} // namespace

AppConfigurationCard::AppConfigurationCard(const QString &title, const AppIcon &icon,
                                           const QString &description, QWidget *body,
                                           QWidget *trailing, const QMarginsF &bodyInsets,
                                           QWidget *parent)
    : QWidget(parent)
    , m_body(body)
    , m_trailing(trailing)
{
    setObjectName(QStringLiteral("appConfigurationCard"));
    followThemeChanges(this);
    const QMarginsF room = shadowRoom();
    auto *column = new QVBoxLayout(this);
    // Rounded up to whole pixels, while paintEvent() uses the exact values: a room of 10.4 puts
    // the children at 11 and the frame edge at 10.4, so they don't cross it.
    column->setContentsMargins(int(std::ceil(room.left())), int(std::ceil(room.top())),
                               int(std::ceil(room.right())), int(std::ceil(room.bottom())));
    column->setSpacing(0);

    m_header = new HeaderRow(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(0);
    auto *tile = new TintedIconTile(icon, m_header);
    tile->setIconSize(18);
    tile->setInset(8);
    tile->setRadius(10);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    m_title = new AppTextAtom(title, m_header);
    m_title->setStyle([](const TavroThemeContext &t) {
        return t.textStyles().titleMedium.withColor(t.colors().onSurface).withWeight(700).withSize(15);
    });
    // Ignored drops the title's own width from the layout, so a long title can't widen the card;
    // the stretch of 1 below gives it the space left by the tile and the trailing widget.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    // Both the trailing widget and the body may be null. When given, they are reparented into the
    // card, which then owns them.
    if (m_trailing) {
        m_trailing->setParent(m_header);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    column->addWidget(m_header);

    auto *content = new QWidget(this);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(int(bodyInsets.left()), int(bodyInsets.top()), int(bodyInsets.right()),
                              int(bodyInsets.bottom()));
    inner->setSpacing(0);
    m_description = new ThemedText(description, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, content);
    inner->addWidget(m_description);
    inner->addSpacing(16);
    if (m_body) {
        m_body->setParent(content);
        inner->addWidget(m_body);
    }
    // The stretch sends spare height to the content, so the header keeps its own height.
    column->addWidget(content, 1);
}

QString AppConfigurationCard::title() const { return m_title->text(); }
QString AppConfigurationCard::description() const { return m_description->text(); }

void AppConfigurationCard::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget is larger than the visible card: the shadow is painted in the strip between this
    // box and the widget's edge.
    const QRectF box = QRectF(rect()).marginsRemoved(shadowRoom());
    AppShadows::paint(p, box, 12, AppShadows::raised(t.isDarkTheme()));
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, t.colors().surface);
    p.setPen(QPen(t.hairline(), 1));
    p.drawPath(shape);
}

} // namespace vorda
