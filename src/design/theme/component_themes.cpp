/*
 * Turns a colour scheme and a text theme into per-component looks, then into a Qt style sheet.
 * build() fills one set of colours, sizes and text styles; styleSheet() reads only that set, so it
 * must be called on a built one. Not all of the set reaches the sheet: the card, drawer and snack
 * bar values, for example, are not read there. Some sizes are literals in the sheet and do not
 * follow build().
 */
#include "design/theme/component_themes.h"

#include <QStringList>

namespace vorda {

ComponentThemes ComponentThemes::build(const ColorScheme &s, const TextTheme &t)
{
    ComponentThemes c;
    const bool dark = s.dark;
    // Worked out first because entries below read variant and strongLine back from c. The
    // strongLine tones repeat those in AppSurfaceColors::forScheme(), so a change there belongs
    // here too.
    c.variant = ColorScheme::orElse(s.onSurfaceVariant, s.onSurface);
    c.strongLine = dark ? argb(0xFF3A4150) : argb(0xFFD0D5DD);

    // The brace lists fill fields by position, so their order must follow the struct's. The bar's
    // foreground also serves the sheet as the text colour of inputs, check boxes and radio
    // buttons.
    c.appBar = {s.surface, s.onSurface, s.outline,
                t.titleLarge.withColor(s.onSurface).withWeight(700).withSize(18)};
    c.card = {s.surface, ColorScheme::orElse(s.shadow, argb(0xFF000000)), s.outline, 12};
    c.drawer = {s.surface, 14};

    c.elevatedButton = {s.primary, s.onPrimary, QColor(), 52, 52, 20, 12, 10, t.labelLarge};
    c.filledButton = {s.primary, s.onPrimary, QColor(), 52, 52, 20, 12, 20, t.labelLarge};
    c.outlinedButton = {s.surface, dark ? s.onSurface : argb(0xFF344054), c.strongLine,
                        52, 52, 20, 12, 10, t.labelLarge};
    c.textButton = {QColor(Qt::transparent), s.primary, QColor(), 52, 44, 16, 8, 8, t.labelLarge};
    c.iconButton = {QColor(Qt::transparent), c.variant, QColor(), 44, 44, 0, 0, 8, t.labelLarge};
    c.fab = {s.primary, s.onPrimary, 12};

    c.input.fill = s.surface;
    c.input.enabledSide = c.strongLine;
    c.input.focusedSide = s.primary;
    c.input.errorSide = s.error;
    c.input.disabledSide = s.outline;
    c.input.iconColor = c.variant;
    c.input.label = t.bodyMedium.withColor(c.variant);
    c.input.floatingLabel = t.bodySmall.withColor(s.primary);
    c.input.hint = t.bodyMedium.withColor(withOpacity(c.variant, 0.8));
    c.input.error = t.bodySmall.withColor(s.error);

    c.chip = {s.surface, ColorScheme::orElse(s.surfaceContainerHigh, s.surface),
              ColorScheme::orElse(s.primaryContainer, s.primary), s.outline, 8, 12, 8, t.labelMedium};
    c.tabBar = {t.labelLarge.withColor(s.primary), t.labelLarge.withColor(c.variant), s.primary};
    c.dialog = {s.surface, 14, t.titleLarge.withColor(s.onSurface), t.bodyMedium.withColor(s.onSurface)};
    c.bottomSheet = {s.surface, 12};

    // Shared by the snack bar and the tooltip: near-black under white text in the light theme, the
    // highest container under the usual text in the dark one, so both stand out from the surface.
    const QColor inverseBg = dark ? ColorScheme::orElse(s.surfaceContainerHighest, s.surface)
                                  : argb(0xFF101828);
    const QColor inverseText = dark ? s.onSurface : argb(0xFFFFFFFF);
    c.snackBar = {inverseBg, t.bodyMedium.withColor(inverseText), 10};
    c.divider = {s.outline, 1};
    c.switchTheme = {argb(0xFFFFFFFF), s.primary, c.strongLine};
    c.checkbox = {s.primary, QColor(Qt::transparent), argb(0xFFFFFFFF), c.strongLine, 4, 1.5};
    c.radio = {s.primary, argb(0xFF98A2B3)};
    c.tooltip = {inverseBg, t.bodySmall.withColor(inverseText), 8, 12, 8, 500};
    c.menu = {s.surface, s.outline, 10, t.bodyMedium.withColor(s.onSurface)};
    c.navigationRail = {s.surface, s.primary, c.variant, 24, t.labelMedium};
    c.progress = {s.primary, ColorScheme::orElse(s.surfaceContainerHighest, s.surface),
                  QColor(Qt::transparent)};
    c.scrollbar = {6, 8, withOpacity(s.onSurface, 0.2)};
    return c;
}

namespace {

// Qt style sheets accept alpha as 0 to 255, so the channel goes in as it is, unlike CSS with its 0
// to 1.
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QString font(const TextStyle &s)
{
    return s.styleSheetFont();
}

} // namespace

QString ComponentThemes::styleSheet() const
{
    QStringList r;
    const auto &e = elevatedButton;
    // Qt's minimum sizes measure the content without padding, so the padding is taken off both
    // sides: 52 high with 12 above and below asks for 28. Each arg() fills the lowest marker left,
    // so the calls must follow the numbering; the font text goes in last, where nothing in it can
    // be taken for a later marker.
    r << QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                        " padding: %4px %5px; min-height: %6px; min-width: %7px; %8 }")
             .arg(css(e.background), css(e.foreground))
             .arg(e.radius).arg(e.padV).arg(e.padH)
             .arg(e.minHeight - 2 * e.padV).arg(e.minWidth - 2 * e.padH)
             .arg(font(e.text));
    r << QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
             .arg(css(withOpacity(appBar.foreground, 0.12)), css(withOpacity(appBar.foreground, 0.38)));
    const auto &o = outlinedButton;
    // The attribute makes this outrank the plain rule, and what it leaves out, such as padding and
    // font, still comes from there. Qt does not re-evaluate the sheet when a property changes, so
    // a widget whose variant is set after it was styled must be polished again.
    r << QStringLiteral("QPushButton[variant=\"outlined\"] { background: %1; color: %2; border: 1px solid %3; }")
             .arg(css(o.background), css(o.foreground), css(o.side));
    const auto &tb = textButton;
    r << QStringLiteral("QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none;"
                        " border-radius: %2px; padding: %3px %4px; min-height: %5px; }")
             .arg(css(tb.foreground)).arg(tb.radius).arg(tb.padV).arg(tb.padH)
             .arg(tb.minHeight - 2 * tb.padV);
    // The 44 px sizes are written here rather than read from iconButton, so a change to its size
    // must be made in both places.
    r << QStringLiteral("QToolButton { background: transparent; color: %1; border: none; border-radius: %2px;"
                        " min-width: 44px; min-height: 44px; }")
             .arg(css(iconButton.foreground)).arg(iconButton.radius);

    // The border takes its width out of the padding: with 12, 1 + 11 here and 2 + 10 on focus both
    // make 12, so the text does not jump when the field gains focus.
    r << QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                        " background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                        " padding: %5px %6px; selection-background-color: %7; %8 }")
             .arg(css(input.fill), css(appBar.foreground), css(input.enabledSide))
             .arg(input.radius).arg(input.padV - 1).arg(input.padH - 1)
             .arg(css(withOpacity(input.focusedSide, 0.35)))
             .arg(font(input.label));
    // Qt style sheets take whole-pixel borders; the 1.5 focus side is drawn as 2.
    r << QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
                        " QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid %1; padding: %2px %3px; }")
             .arg(css(input.focusedSide)).arg(input.padV - 2).arg(input.padH - 2);
    r << QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }").arg(css(input.errorSide));
    // Attribute and state together outrank the plain focus rule, so the error colour stays while
    // the field is focused; the padding still comes from the focus rule.
    r << QStringLiteral("QLineEdit[error=\"true\"]:focus { border: 2px solid %1; }").arg(css(input.errorSide));
    // Equal in rank to the error rule, so it wins by coming later: a disabled field shows the
    // disabled side even when in error.
    r << QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { border: 1px solid %1; }")
             .arg(css(input.disabledSide));

    r << QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 8px; %2 }")
             .arg(css(appBar.foreground), font(dialog.content));
    r << QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: %1px;"
                        " border: 2px solid %2; background: %3; }")
             .arg(checkbox.radius).arg(css(checkbox.side), css(checkbox.fillOff));
    r << QStringLiteral("QCheckBox::indicator:checked { background: %1; border: 2px solid %1;"
                        " image: url(:/design/fonts/check.svg); }")
             .arg(css(checkbox.fillOn));
    r << QStringLiteral("QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;"
                        " border: 2px solid %1; background: transparent; }")
             .arg(css(radio.off));
    // The dot is a gradient, solid to 0.55 of the radius; the short fade to 0.6 smooths its edge.
    r << QStringLiteral("QRadioButton::indicator:checked { border: 2px solid %1;"
                        " background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
                        " stop:0 %1, stop:0.55 %1, stop:0.6 transparent, stop:1 transparent); }")
             .arg(css(radio.on));

    // The transparent bottom border holds the place of the selected tab's line, so selecting a tab
    // moves nothing.
    r << QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 10px 16px;"
                        " border: none; border-bottom: 2px solid transparent; %2 }")
             .arg(css(tabBar.unselected.color), font(tabBar.unselected));
    r << QStringLiteral("QTabBar::tab:selected { color: %1; border-bottom: 2px solid %2; }")
             .arg(css(tabBar.selected.color), css(tabBar.indicator));
    r << QStringLiteral("QTabWidget::pane { border: none; }");

    r << QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: %3px;"
                        " padding: %4px %5px; %6 }")
             .arg(css(tooltip.background), css(tooltip.text.color))
             .arg(tooltip.radius).arg(tooltip.padV).arg(tooltip.padH)
             .arg(font(tooltip.text));

    r << QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                        " padding: 4px; %5 }")
             .arg(css(menu.color), css(menu.text.color), css(menu.side))
             .arg(menu.radius).arg(font(menu.text));
    r << QStringLiteral("QMenu::item { padding: 8px 16px; border-radius: 6px; }");
    r << QStringLiteral("QMenu::item:selected { background: %1; }").arg(css(withOpacity(tabBar.indicator, 0.08)));

    r << QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px;"
                        " color: transparent; }")
             .arg(css(progress.linearTrack));
    r << QStringLiteral("QProgressBar::chunk { background: %1; border-radius: 2px; }").arg(css(progress.color));

    r << QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                        " QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; }")
             .arg(scrollbar.thickness);
    // The 24 px minimum keeps the handle large enough to grab when the content is very long.
    r << QStringLiteral("QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: %1;"
                        " border-radius: %2px; min-height: 24px; min-width: 24px; }")
             .arg(css(scrollbar.thumb)).arg(scrollbar.radius);
    r << QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                        " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");

    // 4 and 5 are QFrame::HLine and QFrame::VLine, so the first rule limits height and the second
    // width.
    r << QStringLiteral("QFrame[frameShape=\"4\"] { background: %1; max-height: 1px; border: none; }"
                        " QFrame[frameShape=\"5\"] { background: %1; max-width: 1px; border: none; }")
             .arg(css(divider.color));
    return r.join(QLatin1Char('\n'));
}

} // namespace vorda
