/*
 * Finds the dark or light mode fixed by the closest enclosing ThemeScope and sets up the same mode
 * around a widget that will live elsewhere; the result of capturedThemeMode can go straight into
 * wrapInCapturedTheme.
 */
#include "design/overlays/captured_theme.h"

#include <QVBoxLayout>

namespace vorda {

std::optional<bool> capturedThemeMode(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<const ThemeScope *>(w))
            return scope->isDark();
    }
    return std::nullopt;
}

CapturedThemeScope::CapturedThemeScope(bool dark, QWidget *parent) : ThemeScope(dark, parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CapturedThemeScope::paintEvent(QPaintEvent *) {}

QWidget *wrapInCapturedTheme(QWidget *content, std::optional<bool> mode)
{
    if (!mode)
        return content;
    auto *scope = new CapturedThemeScope(*mode);
    auto *layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // addWidget makes scope the parent of content, so deleting the returned widget deletes both.
    layout->addWidget(content);
    return scope;
}

} // namespace vorda
