#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;

namespace vorda {

// Draws the reveal of a theme switch over `area`: the old look (snapshot) everywhere
// outside a circle of radius R × t around the origin, R being the distance to the
// farthest corner; without an origin the old look fades out. Nothing at t >= 1.
void paintThemeReveal(QPainter &painter, const QRectF &area, const QPixmap &snapshot, double t,
                      std::optional<QPointF> origin);

// Performs the animated theme switch over the shell's content: it freezes the content as
// it looks now, applies the new mode underneath and reveals the new look through a circle
// growing from the pressed button. It lies over the content as a layer that lets every
// click through, and registers itself with ThemeProvider while it lives.
//
//   new ThemeSwitchHost(shell);   // a child of the shell, kept over it
class ThemeSwitchHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{460};

    explicit ThemeSwitchHost(QWidget *content, std::chrono::milliseconds duration = kDuration);
    ~ThemeSwitchHost() override;

    // The accessibility choice of switching without animation (the platform here offers
    // none of its own; the default is animated).
    static void setAnimationsDisabled(bool disabled);
    static bool animationsDisabled();

    QCoro::Task<void> transition(bool dark, std::optional<QPointF> globalOrigin);

    bool hasSnapshot() const { return !m_snapshot.isNull(); }
    const QPixmap &snapshot() const { return m_snapshot; }
    std::optional<QPointF> origin() const { return m_origin; }
    // The eased progress of the running reveal, 0..1.
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearSnapshot();
    // Asks for the repaint of what changes when the reveal moves from one progress to the next.
    void updateReveal(double from, double to);

    QPointer<QWidget> m_content;
    QVariantAnimation *m_animation;
    QPixmap m_snapshot;
    std::optional<QPointF> m_origin;
    double m_progress = 0;
};

} // namespace vorda
