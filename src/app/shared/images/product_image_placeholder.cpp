#include "app/shared/images/product_image_placeholder.h"

#include "design/theme/app_fonts.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

namespace vorda {

ProductImagePlaceholder::ProductImagePlaceholder(bool loading, QWidget *parent)
    : QWidget(parent)
    , m_loading(loading)
{
    followThemeChanges(this);
}

void ProductImagePlaceholder::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    update();
}

QColor ProductImagePlaceholder::contentColor(bool loading, const QWidget *widget)
{
    QColor color = TavroThemeContext::of(widget).colors().onSurface;
    color.setAlphaF(loading ? 0.2 : 0.35);
    return color;
}

void ProductImagePlaceholder::paint(QPainter &painter, const QRectF &rect, bool loading,
                                    const QWidget *widget, qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext theme = TavroThemeContext::of(widget);
    painter.fillRect(rect, theme.panelColor());

    const QColor color = contentColor(loading, widget);
    QFont text(kAppFontFamily);
    text.setPixelSize(9);
    text.setWeight(QFont::DemiBold);
    text.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFontMetricsF metrics(text);
    const qreal columnHeight = 40 + 6 + metrics.height();
    const qreal top = rect.center().y() - columnHeight / 2;
    const QRectF ring(rect.center().x() - 20, top, 40, 40);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    painter.setFont(iconFont(20));
    painter.drawText(ring, Qt::AlignCenter, QStringLiteral("photo_camera"));
    painter.setFont(text);
    painter.drawText(QRectF(rect.left(), ring.bottom() + 6, rect.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("SEM IMAGEM"));
    painter.restore();
}

void ProductImagePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_loading, this);
}

} // namespace vorda
