#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace vorda {

// A product picture: from a file (local image folder) or the back office's image service,
// falling back to the older sources when the service has none for the product, and the
// placeholder whenever there is no picture.
class AppImageWidget : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    // What is on screen.
    enum class Shown { placeholder, loadingPlaceholder, picture };
    Q_ENUM(Shown)

    explicit AppImageWidget(QWidget *parent = nullptr);
    AppImageWidget(std::optional<QString> address, Fit fit, int decodeWidth, QWidget *parent = nullptr);

    // A URL or a file path; none or empty shows the placeholder.
    void setAddress(std::optional<QString> address);
    const std::optional<QString> &address() const { return m_address; }
    void setFit(Fit fit);
    void setDecodeWidth(int width);
    int decodeWidth() const { return m_decodeWidth; }

    Shown shown() const { return m_shown; }
    QImage picture() const { return m_picture; }

    QSize sizeHint() const override { return {m_decodeWidth, m_decodeWidth}; }

Q_SIGNALS:
    void shownChanged(vorda::AppImageWidget::Shown shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reload();
    void showPlaceholder(bool loading);
    void showPicture(const QImage &image, bool fadeIn);
    void showLegacy(const QString &guid);
    void setShown(Shown shown);

    std::optional<QString> m_address;
    Fit m_fit = Fit::cover;
    int m_decodeWidth = 360;
    Shown m_shown = Shown::placeholder;
    QImage m_picture;
    // Whether the picture came over the network and fades in over the placeholder.
    bool m_fading = false;
    // Moves on with every new address, so late results of an older one are dropped.
    quint64 m_generation = 0;
    QVariantAnimation *m_fade = nullptr;
};

} // namespace vorda
