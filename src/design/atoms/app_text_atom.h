#pragma once

#include "design/theme/tavro_theme_context.h"

#include <QWidget>

#include <optional>

namespace vorda {

// A line of text in a theme style (bodyMedium by default), cut with an ellipsis. The style
// is read from the theme where the atom sits at every draw, as ThemedText does, so a live
// switch of the theme mode recolours it; setColor replaces the style's colour.
class AppTextAtom : public QWidget
{
    Q_OBJECT

public:
    explicit AppTextAtom(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The style as a function of the theme; none: bodyMedium.
    void setStyle(ThemedTextStyle style);
    void setColor(std::optional<QColor> color);
    // The style drawn with, after the theme and colour are applied.
    TextStyle effectiveStyle() const;
    // The text does not fit the atom's width and is drawn cut with an ellipsis.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ThemedTextStyle m_style;
    std::optional<QColor> m_color;
};

} // namespace vorda
