#pragma once

#include "design/theme/app_fonts.h"

#include <QWidget>

#include <optional>

namespace vorda {

class ThemedText;

struct EmptyStateViewOptions
{
    std::optional<QString> message{};
    QWidget *action = nullptr;
    qreal iconSize = 48;
    bool compact = false;
    std::optional<QColor> color{};
};

// The view of an empty list: an icon in a soft circle, a title, an optional message and
// an optional action under them, centred and at most 420 wide.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    using Options = EmptyStateViewOptions;

    EmptyStateView(const AppIcon &icon, const QString &title, Options options = {},
                   QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    // The icon circle and the icon's size.
    qreal circleDiameter() const { return m_options.iconSize + 28; }
    qreal iconGlyphSize() const { return 0.9 * m_options.iconSize; }
    QWidget *iconCircle() const { return m_circle; }

private:
    Options m_options;
    QWidget *m_circle;
    ThemedText *m_title;
    ThemedText *m_message = nullptr;
};

} // namespace vorda
