#pragma once

#include "design/atoms/app_control.h"

#include <optional>

namespace vorda {

class ThemedText;

// The notice card: dark in both themes, the icon in a light tone of the notice colour,
// the title and an optional message. A click anywhere runs onTap.
class TavroToast : public AppControl
{
    Q_OBJECT

public:
    static constexpr QRgb kBackground = 0xFF101828;
    static constexpr int kMaxWidth = 560;

    TavroToast(const QColor &color, const AppIcon &icon, const QString &title,
               const std::optional<QString> &message = std::nullopt, Action onTap = {},
               QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    AppIcon icon() const { return m_icon; }
    QString title() const;
    // The message as shown; empty when there is none.
    QString message() const;
    // The icon's colour: the notice colour at HSL lightness 0.7 and saturation 0.75.
    QColor iconColor() const;
    // Room around the card for its shadow.
    static QMargins shadowMargins();
    // The card's box inside the widget.
    QRect cardRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentWidthFor(int cardWidth) const;
    void layoutTexts();

    QColor m_color;
    AppIcon m_icon;
    ThemedText *m_title;
    ThemedText *m_message = nullptr;
};

} // namespace vorda
