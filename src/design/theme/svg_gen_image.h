#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <optional>

namespace vorda {

// A colour laid over a picture with a blend mode; the checkout tints its payment icons
// with one colour in source-in, so the icon's shape takes the colour.
struct ColorFilter
{
    QColor color;
    QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceIn;

    static ColorFilter mode(const QColor &color, QPainter::CompositionMode blendMode)
    {
        return {color, blendMode};
    }
};

class SvgPicture;

// A vector icon among the application's assets, named by its asset path
// ("assets/icons/pix.svg"); the files are compiled into the program.
class SvgGenImage
{
public:
    explicit SvgGenImage(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    QString resourcePath() const;
    // Whether the asset exists and parses as SVG.
    bool isValid() const;
    // The picture's own size (its viewBox), or an empty size when it does not parse.
    QSizeF defaultSize() const;

    // The picture drawn at the given logical size (the asset's own size where a side is
    // absent; one side alone keeps the aspect ratio), through the filter when given.
    QImage image(const std::optional<ColorFilter> &colorFilter = std::nullopt,
                 std::optional<qreal> width = std::nullopt, std::optional<qreal> height = std::nullopt,
                 qreal devicePixelRatio = 1.0) const;
    void paint(QPainter &painter, const QRectF &target,
               const std::optional<ColorFilter> &colorFilter = std::nullopt) const;
    // A control showing the picture at that size.
    SvgPicture *svg(const std::optional<ColorFilter> &colorFilter = std::nullopt,
                    std::optional<qreal> width = std::nullopt, std::optional<qreal> height = std::nullopt,
                    QWidget *parent = nullptr) const;

    bool operator==(const SvgGenImage &) const = default;

private:
    QSizeF resolvedSize(std::optional<qreal> width, std::optional<qreal> height) const;

    QString m_path;
};

// Shows one asset picture at a fixed size; follows the screen's pixel ratio.
class SvgPicture : public QWidget
{
    Q_OBJECT

public:
    SvgPicture(SvgGenImage image, std::optional<ColorFilter> colorFilter, QSizeF size,
               QWidget *parent = nullptr);

    const SvgGenImage &asset() const { return m_image; }
    void setColorFilter(std::optional<ColorFilter> colorFilter);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SvgGenImage m_image;
    std::optional<ColorFilter> m_colorFilter;
    QSizeF m_size;
};

// The asset icons, by name.
namespace Assets::icons {
inline const SvgGenImage creditCard{QStringLiteral("assets/icons/credit_card.svg")};
inline const SvgGenImage money{QStringLiteral("assets/icons/money.svg")};
inline const SvgGenImage pix{QStringLiteral("assets/icons/pix.svg")};
inline const SvgGenImage bankSlip{QStringLiteral("assets/icons/bank_slip.svg")};
inline const SvgGenImage ticket{QStringLiteral("assets/icons/ticket.svg")};
inline const SvgGenImage other{QStringLiteral("assets/icons/other.svg")};
// In the order the checkout lists payment kinds.
QList<SvgGenImage> values();
} // namespace Assets::icons

} // namespace vorda
