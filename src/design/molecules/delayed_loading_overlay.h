#pragma once

#include <QWidget>

#include <chrono>

class QTimer;
class QVariantAnimation;

namespace vorda {

class ThemedText;

// What the loading overlay route shows: nothing for its delay, then a dimmed screen with a
// "Carregando..." card fading in over 150 ms. Once visible it stays so. Keeping the screen
// below from input and from going back is the route's business.
class DelayedLoadingOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit DelayedLoadingOverlay(std::chrono::milliseconds delay = std::chrono::milliseconds(350),
                                   QWidget *parent = nullptr);

    std::chrono::milliseconds delay() const { return m_delay; }
    // The delay has passed while shown: the scrim and the card are drawn.
    bool isCardVisible() const { return m_visible; }
    // 0 until the delay has passed, then up to 1 over the fade.
    qreal opacity() const { return m_opacity; }
    QWidget *card() const { return m_card; }
    QString cardText() const;
    QColor scrimColor() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reveal();
    void placeCard();

    std::chrono::milliseconds m_delay;
    QTimer *m_timer;
    QVariantAnimation *m_fade;
    QWidget *m_card;
    ThemedText *m_text;
    bool m_started = false;
    bool m_visible = false;
    qreal m_opacity = 0;
};

} // namespace vorda
