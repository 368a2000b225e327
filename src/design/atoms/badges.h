#pragma once

#include "design/atoms/app_control.h"

#include <QPointer>

#include <optional>

class QLabel;
class QHBoxLayout;

namespace vorda {

// A filled circle, optionally glowing.
class GlowDot : public QWidget
{
    Q_OBJECT
public:
    GlowDot(const QColor &color, qreal size, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QColor m_color;
    qreal m_size;
};

// A small status pill: the soft pair of its hue, or white on the full hue when solid.
class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    StatusBadge(const QString &label, const QColor &color, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setColor(const QColor &color);
    void setIcon(const AppIcon &icon);
    void setCompact(bool compact);
    void setSolid(bool solid);
    void setDot(bool dot);

    QColor background() const;
    QColor foreground() const;
    // What leads the label: the icon wins over the dot.
    bool showsIcon() const { return !m_icon.isNull(); }
    bool showsDot() const { return m_icon.isNull() && m_dot; }
    // The label does not fit the pill's width and is cut with an ellipsis.
    bool isElided() const;

    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    TextStyle labelStyle() const;
    QString m_label;
    QColor m_color;
    AppIcon m_icon;
    bool m_compact = false;
    bool m_solid = false;
    bool m_dot = false;
};

// An icon on a tinted rounded square.
class TintedIconTile : public QWidget
{
    Q_OBJECT
public:
    using CustomIcon = std::function<void(QPainter &, const QRectF &, qreal size, const QColor &)>;

    explicit TintedIconTile(const AppIcon &icon, QWidget *parent = nullptr);
    void setColor(std::optional<QColor> color);
    void setIconSize(qreal size);
    void setInset(qreal inset);
    void setRadius(qreal radius);
    void setSolid(bool solid);
    void setCustomIcon(CustomIcon icon);

    QColor background() const;
    QColor foreground() const;
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    AppIcon m_icon;
    std::optional<QColor> m_color;
    qreal m_iconSize = 20;
    qreal m_inset = 10;
    qreal m_radius = 10;
    bool m_solid = false;
    CustomIcon m_custom;
};

// A key label in a small keycap, as shown behind a button's text.
class KeyBadge : public QWidget
{
    Q_OBJECT
public:
    explicit KeyBadge(const QString &label, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setOnDark(bool onDark);
    void setColor(std::optional<QColor> color);
    void setFontSize(qreal size);

    struct Look
    {
        QColor background;
        QColor border;
        QColor text;
    };
    static Look look(const TavroThemeContext &theme, bool onDark, std::optional<QColor> color);
    static TextStyle textStyle(qreal fontSize);
    static QSizeF measure(const QString &label, qreal fontSize);
    static void paintAt(QPainter &painter, const QPointF &topLeft, const QString &label, qreal fontSize,
                        const Look &look);

    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QString m_label;
    bool m_onDark = false;
    std::optional<QColor> m_color;
    qreal m_fontSize = 10.5;
};

// A larger keycap for hint lines.
class KeycapHint : public QWidget
{
    Q_OBJECT
public:
    explicit KeycapHint(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    TextStyle style() const;
    QString m_label;
};

// The muted hint line of dialog footers ("ENTER cria a comanda  •  ESC cancela").
class ShortcutHintText : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutHintText(const QString &text, Qt::Alignment align = Qt::AlignLeft, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The lines drawn at a width: the hint breaks between its parts ("ESC: Cancelar",
    // "ENTER: Confirmar"), never inside one, so no key's meaning is cut off; only a part
    // wider than the whole width is elided.
    QStringList linesFor(qreal width) const;
    QStringList shownLines() const { return linesFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    TextStyle style() const;
    QString m_text;
    Qt::Alignment m_align;
};

// A tinted notice box: icon, message (or content) and an optional trailing control.
class AppCallout : public QWidget
{
    Q_OBJECT
public:
    AppCallout(const QColor &color, const AppIcon &icon, const QString &text, QWidget *parent = nullptr);
    void setText(const QString &text);
    void setContent(QWidget *content);
    void setTrailing(QWidget *trailing);
    void setCompact(bool compact);
    void setNeutral(bool neutral);

    QColor background() const;
    QColor borderColor() const;
    QColor foreground() const;
    QLabel *textLabel() const { return m_label; }
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    void applyLook();
    QColor m_color;
    AppIcon m_icon;
    bool m_compact = false;
    bool m_neutral = false;
    QHBoxLayout *m_row;
    QWidget *m_iconView;
    QLabel *m_label;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_trailing;
};

} // namespace vorda
