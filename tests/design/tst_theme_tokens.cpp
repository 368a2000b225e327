/*
 * Checks the design's colours, breakpoints, text styles and shadows against fixed expected values.
 * Most colour tests build a light or dark theme, read it directly or through a TavroThemeContext,
 * and compare the result as 0xAARRGGBB numbers. Where cases share one check, a _data slot fills a
 * table and QtTest runs the matching test once per row, fetching the columns by name. The shadow
 * test paints into an image and reads pixels back, and the last test needs a window that is really
 * on screen. The mode test changes the application-wide theme object and has to put it back to
 * light.
 */
#include "design/theme/app_metrics.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace vorda;

// QtTest pairs each slot with the one of the same name plus _data, so the two must be renamed
// together.
class TestThemeTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softColours_data();
    void softColours();
    void softBgDarkIsSixteenPercent();
    void smallDesktop_data();
    void smallDesktop();
    void schemesAndSurfaces_data();
    void schemesAndSurfaces();
    void accessorsWithoutExtension_data();
    void accessorsWithoutExtension();
    void surfaceLerp();
    void textThemeTakesOnSurface();
    void componentLooks_data();
    void componentLooks();
    void glowShadow();
    void shadowFalloff_data();
    void shadowFalloff();
    void modeSwitchNotifies();
    void widgetCentre();
};

// Expected values: the light pairs as the design fixes them; the dark text tones and the
// light fallback tones computed independently in double-precision HSL.
void TestThemeTokens::softColours_data()
{
    // QFETCH looks columns up by these names and types, so a change here must be repeated in
    // softColours().
    QTest::addColumn<quint32>("hue");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<quint32>("text");
    QTest::addColumn<quint32>("background");

    QTest::newRow("success light") << 0xFF16A34Au << false << 0xFF15803Du << 0xFFECFDF3u;
    QTest::newRow("danger light") << 0xFFDC2626u << false << 0xFFB42318u << 0xFFFEF3F2u;
    QTest::newRow("warning light") << 0xFFD97706u << false << 0xFFB54708u << 0xFFFFFAEBu;
    QTest::newRow("info light") << 0xFF2563EBu << false << 0xFF1D4ED8u << 0xFFEFF6FFu;
    QTest::newRow("violet light") << 0xFF7C3AEDu << false << 0xFF6D28D9u << 0xFFF5F3FFu;
    // Both primary hues share one light pair, so a widget coloured with either theme's primary
    // gets the same soft look in light mode.
    QTest::newRow("primary light hue, light") << 0xFF4F46E5u << false << 0xFF4338CAu << 0xFFEEF0FFu;
    QTest::newRow("primary dark hue, light") << 0xFF6366F1u << false << 0xFF4338CAu << 0xFFEEF0FFu;
    // This hue has a fixed background but no fixed text, so the text is computed. Its HSL
    // lightness is (0xCA + 0x38) / 510 = 0.506, and 0.506 x 0.72 = 0.364, which gives 0xFF2F2793.
    QTest::newRow("primary deep, light: text by lightness x 0.72")
        << 0xFF4338CAu << false << 0xFF2F2793u << 0xFFEEF0FFu;
    // A hue outside the fixed pairs keeps its own RGB as background at alpha 0x1A, which is 10% of
    // 255 rounded up from 25.5.
    QTest::newRow("other colour, light") << 0xFF0891B2u << false << 0xFF066880u << 0x1A0891B2u;
    // The match takes alpha into account. The computed text keeps the hue's alpha 0x80, while the
    // background replaces it with 0x1A.
    QTest::newRow("success at other alpha does not match") << 0x8016A34Au << false << 0x80107535u << 0x1A16A34Au;

    QTest::newRow("success dark") << 0xFF16A34Au << true << 0xFF51E889u << 0x2916A34Au;
    // Dark text in these rows is the hue with 0.25 added to its HSL lightness, up to 0.85. Here
    // (0xDC + 0x26) / 510 = 0.506 becomes 0.757, which is (0xEE + 0x94) / 510.
    QTest::newRow("danger dark") << 0xFFDC2626u << true << 0xFFEE9494u << 0x29DC2626u;
    QTest::newRow("warning dark") << 0xFFD97706u << true << 0xFFFBB564u << 0x29D97706u;
    QTest::newRow("info dark") << 0xFF2563EBu << true << 0xFF9AB7F6u << 0x292563EBu;
    QTest::newRow("violet dark") << 0xFF7C3AEDu << true << 0xFFCAAFF8u << 0x297C3AEDu;
    QTest::newRow("primary light hue, dark") << 0xFF4F46E5u << true << 0xFFB9B6F5u << 0x294F46E5u;
    QTest::newRow("primary dark hue, dark") << 0xFF6366F1u << true << 0xFFB9BAF9u << 0x296366F1u;
    QTest::newRow("primary deep, dark") << 0xFF4338CAu << true << 0xFFA29DE5u << 0x294338CAu;
    QTest::newRow("light colour capped at 0.85, dark") << 0xFFF1F3F8u << true << 0xFFCCD3E5u << 0x29F1F3F8u;
    // White has lightness 1 and is brought down to the cap: 0.85 x 255 = 216.75, rounded to 0xD9
    // in each channel.
    QTest::newRow("white capped at 0.85, dark") << 0xFFFFFFFFu << true << 0xFFD9D9D9u << 0x29FFFFFFu;
}

void TestThemeTokens::softColours()
{
    QFETCH(quint32, hue);
    QFETCH(bool, dark);
    QFETCH(quint32, text);
    QFETCH(quint32, background);
    const QColor colour = QColor::fromRgba(hue);
    // Comparing hex strings makes a failure print both colours in readable form.
    QCOMPARE(QString::number(AppPalette::softText(colour, dark).rgba(), 16), QString::number(text, 16));
    QCOMPARE(QString::number(AppPalette::softBg(colour, dark).rgba(), 16), QString::number(background, 16));
}

void TestThemeTokens::softBgDarkIsSixteenPercent()
{
    // Never the light table's tint in the dark theme, and the lightness cap holds.
    for (QRgb hue : {0xFF16A34Au, 0xFF4338CAu, 0xFF123456u}) {
        const QColor bg = AppPalette::softBg(QColor::fromRgba(hue), true);
        // 16% of 255 is 40.8, rounded to 41 (0x29).
        QCOMPARE(bg.alpha(), 41);
        QCOMPARE(bg.rgb(), QColor::fromRgba(hue).rgb());
        // The bound sits slightly over 0.85 because channels are rounded to 8 bits: 0xD9 / 255 is
        // already 0.85098.
        QVERIFY(HslColor::fromColor(AppPalette::softText(QColor::fromRgba(hue), true)).lightness <= 0.8515);
    }
    // With the second argument left out the light pair applies, so the default mode is light.
    QCOMPARE(AppPalette::softBg(QColor::fromRgba(0xFF16A34A)).rgba(), 0xFFECFDF3u);
}

void TestThemeTokens::smallDesktop_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("small");
    // Both limits belong to the large side: 1400x800 isn't small, but falling one pixel short in
    // either direction is enough, as 1399x900 and 1600x799 show.
    QTest::newRow("1400x800") << QSize(1400, 800) << false;
    QTest::newRow("1399x900") << QSize(1399, 900) << true;
    QTest::newRow("1600x799") << QSize(1600, 799) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
}

void TestThemeTokens::smallDesktop()
{
    QFETCH(QSize, size);
    QFETCH(bool, small);
    QCOMPARE(AppBreakpoints::isSmallDesktop(size), small);
    QWidget window;
    window.resize(size);
    // Declared after the window so that it is destroyed first; in the other order the window would
    // try to delete a child that lives on the stack.
    QWidget child(&window);
    // The child keeps its own default size, so the widget overload has to measure the window
    // around it to agree with the table.
    QCOMPARE(AppBreakpoints::isSmallDesktop(&child), small);
}

void TestThemeTokens::schemesAndSurfaces_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QList<quint32>>("expected");
    // primary, surface, onSurface, outline, scaffold, strongLine, panel, panelStrong, field,
    // textSecondary, textMuted
    QTest::newRow("light") << false
                           << QList<quint32>{0xFF4F46E5, 0xFFFFFFFF, 0xFF101828, 0xFFE4E7EC, 0xFFF5F6FA,
                                             0xFFD0D5DD, 0xFFF8F9FC, 0xFFF1F3F8, 0xFFFFFFFF, 0xFF344054,
                                             0xFF667085};
    QTest::newRow("dark") << true
                          << QList<quint32>{0xFF6366F1, 0xFF171A22, 0xFFF1F3F8, 0xFF2A2F3A, 0xFF0F1117,
                                            0xFF3A4150, 0xFF1C2029, 0xFF232835, 0xFF1C2029, 0xFFD0D5DD,
                                            0xFF98A2B3};
}

void TestThemeTokens::schemesAndSurfaces()
{
    QFETCH(bool, dark);
    QFETCH(QList<quint32>, expected);
    const TavroThemeData theme = dark ? TavroTheme::dark() : TavroTheme::light();
    const TavroThemeContext t(theme);
    // The order must match the rows of the _data slot, because values are compared by position.
    // The outline is read through hairline() and the scaffold straight from the theme.
    const QList<QColor> actual = {t.colors().primary, t.colors().surface, t.colors().onSurface, t.hairline(),
                                  theme.scaffoldBackground, t.strongLine(), t.panelColor(),
                                  t.panelColorStrong(), t.fieldColor(), t.textSecondary(), t.textMuted()};
    // The loop runs over the colours read, so one added to the list needs a value at the same
    // index in both rows; at() requires a valid index.
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i).rgba(), expected.at(i));
    QCOMPARE(t.isDarkTheme(), dark);
    // The built themes carry the surface extension, so the accessors above were tested with it
    // present. accessorsWithoutExtension() covers its absence.
    QVERIFY(theme.surfaceColors.has_value());
    QCOMPARE(theme.canvasColor, theme.colorScheme.surface);
    QCOMPARE(theme.dividerColor, theme.colorScheme.outline);
}

void TestThemeTokens::accessorsWithoutExtension_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestThemeTokens::accessorsWithoutExtension()
{
    QFETCH(bool, dark);
    const TavroThemeData full = dark ? TavroTheme::dark() : TavroTheme::light();
    TavroThemeData bare = full;
    // Emptying the optional forces the accessors onto their fallback, which must give the same six
    // colours as the extension does.
    bare.surfaceColors.reset();
    const TavroThemeContext a(full), b(bare);
    QCOMPARE(b.strongLine(), a.strongLine());
    QCOMPARE(b.panelColor(), a.panelColor());
    QCOMPARE(b.panelColorStrong(), a.panelColorStrong());
    QCOMPARE(b.fieldColor(), a.fieldColor());
    QCOMPARE(b.textSecondary(), a.textSecondary());
    QCOMPARE(b.textMuted(), a.textMuted());

    // A dark scheme without container roles falls back to surface.
    if (dark) {
        ColorScheme scheme = ColorScheme::darkScheme();
        // A default-constructed QColor is invalid, which is how a scheme says it has no such role.
        // The three colours then collapse to surface instead of coming out invalid.
        scheme.surfaceContainer = QColor();
        scheme.surfaceContainerHigh = QColor();
        const TavroThemeData built = TavroTheme::build(scheme);
        QCOMPARE(built.surfaceColors->panelColor, scheme.surface);
        QCOMPARE(built.surfaceColors->panelColorStrong, scheme.surface);
        QCOMPARE(built.surfaceColors->fieldColor, scheme.surface);
    }
}

void TestThemeTokens::surfaceLerp()
{
    const AppSurfaceColors light = *TavroTheme::light().surfaceColors;
    const AppSurfaceColors dark = *TavroTheme::dark().surfaceColors;
    // The ends must be exact, not merely close, and with nothing to blend towards the colours stay
    // as they are whatever the fraction.
    QCOMPARE(light.lerp(&dark, 0), light);
    QCOMPARE(light.lerp(&dark, 1), dark);
    QCOMPARE(light.lerp(nullptr, 0.5), light);
    const AppSurfaceColors half = light.lerp(&dark, 0.5);
    // 0xD0 -> 0x3A at one half is 0x85 (133).
    QCOMPARE(half.strongLine.red(), 133);
}

void TestThemeTokens::textThemeTakesOnSurface()
{
    const TavroThemeData theme = TavroTheme::dark();
    const TextTheme &t = theme.textTheme;
    // A sample from different groups of the scale: each must take the dark scheme's onSurface
    // colour and the application's font family.
    for (const TextStyle *s : {&t.displayLarge, &t.bodyMedium, &t.labelSmall, &t.titleLarge}) {
        QCOMPARE(s->color.rgba(), 0xFFF1F3F8u);
        QCOMPARE(s->family, QStringLiteral("Inter"));
    }
    QCOMPARE(t.displayLarge.size, 57.0);
    QCOMPARE(*t.displayLarge.letterSpacing, -0.25);
    QCOMPARE(t.labelSmall.size, 11.0);
    QCOMPARE(*t.labelSmall.height, 1.45);
    // Spacing is optional per style, so a style without it has to stay empty and not carry a zero.
    QVERIFY(!t.displayMedium.letterSpacing.has_value());
    QCOMPARE(t.bodySmall.weight, 400);
    QCOMPARE(t.labelLarge.weight, 600);
}

void TestThemeTokens::componentLooks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QList<quint32>>("expected");
    // outlined foreground, strong line, snack bar bg, snack text, input fill, divider,
    // switch track off, switch track on, radio off, tooltip bg
    QTest::newRow("dark") << true
                          << QList<quint32>{0xFFF1F3F8, 0xFF3A4150, 0xFF232835, 0xFFF1F3F8, 0xFF171A22,
                                            0xFF2A2F3A, 0xFF3A4150, 0xFF6366F1, 0xFF98A2B3, 0xFF232835};
    QTest::newRow("light") << false
                           << QList<quint32>{0xFF344054, 0xFFD0D5DD, 0xFF101828, 0xFFFFFFFF, 0xFFFFFFFF,
                                             0xFFE4E7EC, 0xFFD0D5DD, 0xFF4F46E5, 0xFF98A2B3, 0xFF101828};
}

void TestThemeTokens::componentLooks()
{
    QFETCH(bool, dark);
    QFETCH(QList<quint32>, expected);
    const ComponentThemes c = (dark ? TavroTheme::dark() : TavroTheme::light()).components;
    const QList<QColor> actual = {c.outlinedButton.foreground, c.strongLine, c.snackBar.background,
                                  c.snackBar.content.color, c.input.fill, c.divider.color,
                                  c.switchTrack(false), c.switchTrack(true), c.radioFill(false),
                                  c.tooltip.background};
    // Values are matched by index, as hex strings so that a mismatch shows the colours.
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(QString::number(actual.at(i).rgba(), 16), QString::number(expected.at(i), 16));
    // These measures don't depend on the mode, so both rows expect the same numbers.
    QCOMPARE(c.input.focusedWidth, 1.5);
    QCOMPARE(c.switchTheme.thumb.rgba(), 0xFFFFFFFFu);
    QCOMPARE(c.tooltip.wakeUpDelayMs, 500);
    QVERIFY(c.styleSheet().contains(QStringLiteral("QToolTip")));
}

void TestThemeTokens::glowShadow()
{
    const BoxShadows glow = AppShadows::glow(QColor::fromRgba(0xFF4F46E5));
    QCOMPARE(glow.size(), 1);
    // The glow keeps the hue and takes alpha 0x29, the same 16% as the dark soft background. With
    // no blur and a spread of 3 it is a solid ring three pixels wide.
    QCOMPARE(glow.first().color.rgba(), 0x294F46E5u);
    QCOMPARE(glow.first().spreadRadius, 3.0);
    QCOMPARE(glow.first().blurRadius, 0.0);
    QCOMPARE(glow.first().offset, QPointF(0, 0));
}

// Alpha painted at a signed distance from the shadow's left edge (its box moved by the offset
// and grown by the spread), halfway down, as a share of the colour's alpha. The edge itself is
// read as the mean of the pixels either side of it.
void TestThemeTokens::shadowFalloff_data()
{
    // The first five columns describe the shadow. distance is in pixels, positive inside the edge
    // and negative outside, and share is the expected alpha divided by the colour's own.
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<qreal>("blur");
    QTest::addColumn<qreal>("spread");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<int>("distance");
    QTest::addColumn<qreal>("share");

    const QPointF none(0, 0);
    // The drop-down panel's shadow.
    QTest::newRow("panel: edge at half") << 0x53000000u << none << 10.0 << 2.0 << 12.0 << 0 << 0.5;
    QTest::newRow("panel: full a blur inside") << 0x53000000u << none << 10.0 << 2.0 << 12.0 << 10 << 1.0;
    QTest::newRow("panel: gone a blur outside") << 0x53000000u << none << 10.0 << 2.0 << 12.0 << -10 << 0.0;
    // This row pins the shape of the curve. The pixel read has its centre 3.5 pixels outside,
    // where a Gaussian with a sigma of half the blur (5) gives 0.242. A straight ramp from -10 to
    // 10 would give 0.325, beyond the tolerance.
    QTest::newRow("panel: a quarter blur outside") << 0x53000000u << none << 10.0 << 2.0 << 12.0 << -3 << 0.24;
    // An opaque colour shows the ramp most plainly.
    QTest::newRow("opaque: edge at half") << 0xFF4F46E5u << QPointF(6, 20) << 16.0 << 0.0 << 0.0 << 0 << 0.5;
    // The offset moves the edge too: 120 + 6 = 126, so this row reads pixel 142.
    QTest::newRow("opaque: full a blur inside") << 0xFF4F46E5u << QPointF(6, 20) << 16.0 << 0.0 << 0.0 << 16 << 1.0;
    QTest::newRow("opaque: gone a blur outside") << 0xFF4F46E5u << QPointF(6, 20) << 16.0 << 0.0 << 0.0 << -16 << 0.0;
    QTest::newRow("raised dark: edge at half") << 0x66000000u << QPointF(0, 1) << 2.0 << 0.0 << 10.0 << 0 << 0.5;
    QTest::newRow("raised dark: full inside") << 0x66000000u << QPointF(0, 1) << 2.0 << 0.0 << 10.0 << 2 << 1.0;
    QTest::newRow("raised dark: gone outside") << 0x66000000u << QPointF(0, 1) << 2.0 << 0.0 << 10.0 << -2 << 0.0;
    QTest::newRow("dialog: edge at half") << 0x2E101828u << QPointF(0, 20) << 48.0 << 0.0 << 14.0 << 0 << 0.5;
    QTest::newRow("dialog: gone a blur outside") << 0x2E101828u << QPointF(0, 20) << 48.0 << 0.0 << 14.0 << -48 << 0.0;
    // No blur: a solid box grown by the spread (the glow).
    QTest::newRow("glow: solid inside") << 0xFF4F46E5u << none << 0.0 << 3.0 << 12.0 << 1 << 1.0;
    // The spread puts the edge at 120 - 3 = 117. This row reads pixel 115, which must be
    // untouched, and the row above reads 118, which must be full.
    QTest::newRow("glow: nothing outside") << 0xFF4F46E5u << none << 0.0 << 3.0 << 12.0 << -1 << 0.0;
}

void TestThemeTokens::shadowFalloff()
{
    QFETCH(quint32, color);
    QFETCH(QPointF, offset);
    QFETCH(qreal, blur);
    QFETCH(qreal, spread);
    QFETCH(qreal, radius);
    QFETCH(int, distance);
    QFETCH(qreal, share);

    // The margins leave room for the widest shadow in the table: with blur 48 and offset 20 it
    // reaches down to about 428 of the 480 rows.
    const QRect box(120, 100, 240, 260);
    QImage image(480, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before any pixel is read.
        QPainter p(&image);
        AppShadows::paint(p, box, radius, {BoxShadow{QColor::fromRgba(color), offset, blur, spread}});
    }
    // The casts drop fractions, so offsets and spreads in the table should be whole numbers. The
    // panel rows give 120 + 0 - 2 = 118.
    const int edge = box.left() + int(offset.x()) - int(spread);
    // Halfway down, the rounded corners and the top and bottom falloff are too far away to affect
    // the reading.
    const int y = box.center().y() + int(offset.y());
    const auto alphaAt = [&](int x) { return qreal(image.pixelColor(x, y).alpha()); };
    qreal alpha = 0;
    // The edge lies between two pixels, so distance 0 averages both. The extra -1 on the outside
    // keeps the two sides symmetrical: with the edge at 118, distance 10 reads pixel 128, centred
    // 10.5 inside, and distance -10 reads 107, centred 10.5 outside.
    if (distance == 0)
        alpha = (alphaAt(edge - 1) + alphaAt(edge)) / 2;
    else
        alpha = alphaAt(distance > 0 ? edge + distance : edge + distance - 1);
    const qreal full = qAlpha(color);
    // The tolerance covers 8-bit rounding and the faint tail of the blur. For the dialog's alpha
    // of 0x2E (46), one level is already 0.022 of the share.
    QVERIFY2(qAbs(alpha / full - share) <= 0.06,
             qPrintable(QStringLiteral("alpha %1 of %2, expected share %3").arg(alpha).arg(full).arg(share)));
}

void TestThemeTokens::modeSwitchNotifies()
{
    TavroTheme &theme = TavroTheme::instance();
    // The theme object is shared by the whole process, so the starting mode is set before the spy
    // begins to count.
    theme.setDarkMode(false);
    QSignalSpy spy(&theme, &TavroTheme::changed);
    // Setting the mode it already has must stay silent; a signal here would make listeners redo
    // their work for nothing.
    theme.setDarkMode(false);
    QCOMPARE(spy.count(), 0);
    theme.setDarkMode(true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(theme.isDark());
    // Without a widget the context follows the application's current mode, so it must show the
    // dark primary straight after the switch.
    QCOMPARE(TavroThemeContext::of(nullptr).colors().primary.rgba(), 0xFF6366F1u);
    // Addresses are compared: current() must refer to the shared dark theme itself, not to an
    // equal copy.
    QCOMPARE(&theme.current(), &TavroTheme::appDarkTheme());
    // Puts back light mode for whatever runs next in this process.
    theme.setDarkMode(false);
}

void TestThemeTokens::widgetCentre()
{
    QWidget window;
    window.resize(400, 300);
    auto *button = new QWidget(&window);
    // Odd sizes on purpose: half of 101x51 is 50.5x25.5, so rounding to whole pixels would show.
    button->setGeometry(10, 20, 101, 51);
    // Not laid out on screen yet: no centre, so the reveal falls back to a fade.
    QCOMPARE(widgetCenter(button), std::nullopt);
    QCOMPARE(widgetCenter(nullptr), std::nullopt);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto centre = widgetCenter(button);
    QVERIFY(centre.has_value());
    // Half pixels are kept, and the point maps back onto the middle of the widget.
    QCOMPARE(*centre, window.mapToGlobal(QPointF(10 + 50.5, 20 + 25.5)));
    // The button's corner (10, 20) plus half its size gives (60.5, 45.5) in window coordinates.
    QCOMPARE(window.mapFromGlobal(*centre), QPointF(60.5, 45.5));
    // A widget with no width has no area to centre on, even though it is still visible.
    button->resize(0, 10);
    QCOMPARE(widgetCenter(button), std::nullopt);
    // The size is made valid again first, so that hiding is the one reason left for having no
    // centre.
    button->resize(20, 20);
    button->hide();
    QCOMPARE(widgetCenter(button), std::nullopt);
}

// Supplies main() with a QApplication, which the widget tests need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestThemeTokens)
#include "tst_theme_tokens.moc"
