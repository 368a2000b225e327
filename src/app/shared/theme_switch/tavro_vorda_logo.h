#pragma once

#include <QEasingCurve>
#include <QPixmap>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace vorda {

// The product logo in a square of the given size, scaled to fit without cropping. An
// asset that cannot be loaded leaves an empty square of the same size.
class TavroVordaLogo : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAsset = QStringLiteral(":/assets/images/Vorda.png");

    explicit TavroVordaLogo(qreal size, QWidget *parent = nullptr, const QString &asset = kAsset);

    qreal logoSize() const { return m_size; }
    void setLogoSize(qreal size);
    // Drawn at this scale around its centre (the sign-in screen's press effect). The drawn
    // scale follows a new value over the scale animation; without one it jumps.
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }
    qreal shownScale() const { return m_shownScale; }
    void setScaleAnimation(std::chrono::milliseconds duration, const QEasingCurve &curve);
    bool hasImage() const { return !m_image.isNull(); }
    const QPixmap &image() const { return m_image; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    qreal m_size;
    qreal m_scale = 1.0;
    qreal m_shownScale = 1.0;
    QVariantAnimation *m_scaleAnimation = nullptr;
    QString m_asset;
    QPixmap m_image;
};

} // namespace vorda
