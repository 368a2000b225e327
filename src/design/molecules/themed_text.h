#pragma once

#include "design/theme/tavro_theme_context.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

namespace vorda {

// Wrapped text in a style read from the theme where it sits, cut after a number of lines
// with an ellipsis. Repaints in the other palette when the theme mode changes.
class ThemedText : public QWidget
{
    Q_OBJECT

public:
    using StyleFunction = ThemedTextStyle;

    ThemedText(const QString &text, StyleFunction style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setStyleFunction(StyleFunction style);
    // 0: as many lines as the text needs.
    void setMaxLines(int lines);
    void setAlignment(Qt::Alignment alignment);
    // Lets the text be narrower than its natural width (it then wraps).
    void setMinimumTextWidth(int width);

    TextStyle style() const;
    // The lines as drawn at the given width, the last one elided when cut.
    QStringList linesFor(qreal width) const;
    QStringList shownLines() const { return linesFor(width()); }
    // The text does not fit its lines at the widget's width and is cut with an ellipsis.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal lineHeight() const;
    struct LineCache;
    const LineCache &cachedLines(qreal width) const;
    QStringList layoutLines(qreal width, const QFont &font, bool *elided) const;

    QString m_text;
    StyleFunction m_style;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_minimumTextWidth = 40;
    struct LineCache
    {
        qreal width;
        int maxLines;
        QString text;
        QFont font;
        QStringList lines;
        bool elided;
    };
    mutable std::optional<LineCache> m_lines;
};

// One line of text, elided when the room is short and free to shrink to nothing: the
// labels of bars, menus and panels.
ThemedText *lineText(const QString &text, ThemedText::StyleFunction style, QWidget *parent = nullptr);
// The same with up to maxLines lines, the last one elided.
ThemedText *linesText(const QString &text, ThemedText::StyleFunction style, int maxLines, QWidget *parent = nullptr);

} // namespace vorda
