#pragma once

#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme_context.h"
#include "design/theme/text_theme.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vorda {

class KeyBadge;
class StatusBadge;

// The text styles of the checkout screens, all in "Inter", read from the theme where they
// are drawn so they follow the light and dark themes. Money digits are not tabular: the
// toolkit cannot switch the font's "tnum" feature on.
class FinishStyles {
public:
    static TextStyle rowTitle(const TavroThemeContext &theme, std::optional<qreal> size = std::nullopt);
    static TextStyle money(const TavroThemeContext &theme, std::optional<QColor> color = std::nullopt,
                           std::optional<qreal> size = std::nullopt, std::optional<int> weight = std::nullopt);
    static TextStyle hint(const TavroThemeContext &theme, std::optional<QColor> color = std::nullopt,
                          std::optional<qreal> size = std::nullopt);
    static TextStyle overline(const TavroThemeContext &theme);
    static TextStyle cardTitle(const TavroThemeContext &theme);
};

// The caption above a field: its text in capitals on one line, an optional badge 6 to the
// right, a gap of 6 below.
class FieldLabel : public QWidget {
    Q_OBJECT
public:
    // Takes the badge (may be null).
    explicit FieldLabel(const QString &text, StatusBadge *badge = nullptr, QWidget *parent = nullptr);
    ThemedText *textWidget() const { return m_text; }
    QString shownText() const;

private:
    ThemedText *m_text;
};

// What a SummaryLine is given beside its label and value.
struct SummaryLineOptions {
    KeyBadge *keyBadge = nullptr;         // taken by the row
    std::optional<QColor> labelColor;     // absent: the theme's secondary text colour
    int labelWeight = 500;
    std::optional<QColor> valueColor;     // absent: the money style's own
    qreal valueSize = 14;
    int valueWeight = 600;
    std::function<void()> onTap;
};

// A label-and-value row: the label on the left (13.5, with an optional key badge 6 to its
// right), the value right-aligned in the money style, each on one line cut with an
// ellipsis, 8 between them and 3 above and below. Only a row with a tap action reacts to
// a tap (anywhere on it) and shows the pointer.
class SummaryLine : public QWidget {
    Q_OBJECT
public:
    using Options = SummaryLineOptions;

    SummaryLine(const QString &label, const QString &value, Options options = {}, QWidget *parent = nullptr);
    SummaryLine(const QString &label, const QString &value, QWidget *parent)
        : SummaryLine(label, value, Options{}, parent) {}

    void setValue(const QString &value);
    ThemedText *labelWidget() const { return m_label; }
    ThemedText *valueWidget() const { return m_value; }
    bool reactsToTap() const { return bool(m_onTap); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ThemedText *m_label;
    ThemedText *m_value;
    std::function<void()> m_onTap;
};

// The function keys payment titles may take, as toolkit keys (Qt::Key): F2 to F9, F11 and
// F12 in that order, less those bound now to finishing, the customer, the discount and the
// payments. Read from the hot-key map at every call.
std::vector<int> availableTitleKeys();

} // namespace vorda
