#pragma once

#include <QWidget>

namespace vorda {

// What a product tile shows without a picture: the panel colour with a camera in a ring
// and "SEM IMAGEM", fainter while the picture is still loading.
class ProductImagePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ProductImagePlaceholder(bool loading = false, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    // Paints the placeholder into rect at the given opacity, in the theme where widget sits.
    static void paint(QPainter &painter, const QRectF &rect, bool loading, const QWidget *widget,
                      qreal opacity = 1);
    // The shared colour of ring, icon and text.
    static QColor contentColor(bool loading, const QWidget *widget);

    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_loading = false;
};

} // namespace vorda
