#pragma once

#include "design/theme/text_theme.h"

#include <QWidget>

#include <optional>

namespace vorda {

// A line of text in a theme style (bodyMedium by default), cut with an ellipsis.
class AppTextAtom : public QWidget
{
    Q_OBJECT

public:
    explicit AppTextAtom(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setStyle(std::optional<TextStyle> style);
    void setColor(std::optional<QColor> color);
    // The style drawn with, after the theme and colour are applied.
    TextStyle effectiveStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<TextStyle> m_style;
    std::optional<QColor> m_color;
};

} // namespace vorda
