/*
 * Exercises the composite widgets on real windows: responsive grid, search field, dialog shell,
 * empty, loading and header views, and the wrapping flow layout. The sizing rules of the grid are
 * first checked as plain arithmetic from data tables, then again on a shown grid. Tests that
 * depend on focus activate their window and wait, because focus and animations settle through the
 * event loop. The theme is a shared singleton, so it is put back to light before each test. One
 * test also writes pictures of several views to the build directory.
 */
#include "app/core/values/text_controller.h"
#include "app/core/navigation/navigator_state.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_configuration_card.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/flow_layout.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"
#include "support/real_look.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace vorda;

// Qt Test finds the private slots by their names: a slot ending in _data fills the table for the
// slot of the same name without the ending, which then runs once per row.
class TestMolecules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before everything else. If it fails, Qt Test skips the test functions, so no size
    // or colour is compared against the wrong look.
    void initTestCase() { QVERIFY(test::installRealLook()); }
    // Runs before each test and each data row. The picture test leaves the theme dark when it
    // ends, so without this reset the tests after it would run in the dark theme.
    void init() { TavroTheme::instance().setDarkMode(false); }

    // gridColumnsFor and the grid's metrics, from the examples of the station's grids.
    void gridColumns_data()
    {
        // The column types must match the values streamed in and the types in QFETCH exactly. That
        // is why widths are written 1000.0: an int in a double column fails at run time.
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minTile");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("minColumns");
        QTest::addColumn<int>("columns");
        // The expected counts agree with (width + spacing) / (tile + spacing) rounded down, then
        // held between the two limits. Here 1012 / 208 is 4.87, so 4. One spacing is added because
        // n tiles have only n - 1 gaps.
        QTest::newRow("1000 wide: 4") << 8 << 1000.0 << 196.0 << 12.0 << 1 << 4;
        QTest::newRow("1700 wide: 8") << 8 << 1700.0 << 196.0 << 12.0 << 1 << 8;
        // 2012 / 208 is 9.67, so nine tiles would fit and the maximum of 8 decides.
        QTest::newRow("2000 wide: limited to 8") << 8 << 2000.0 << 196.0 << 12.0 << 1 << 8;
        QTest::newRow("150 wide: raised to 1") << 8 << 150.0 << 196.0 << 12.0 << 1 << 1;
        QTest::newRow("exactly one tile") << 8 << 196.0 << 196.0 << 12.0 << 1 << 1;
        // This row and the next mark the exact step: 196 + 12 + 196 is 404, so 404 gives two
        // columns and 403 gives one. A rounding mistake would show here first.
        QTest::newRow("exactly two tiles with a gap") << 8 << 404.0 << 196.0 << 12.0 << 1 << 2;
        QTest::newRow("one short of two tiles") << 8 << 403.0 << 196.0 << 12.0 << 1 << 1;
        QTest::newRow("zero wide: minColumns") << 8 << 0.0 << 196.0 << 12.0 << 2 << 2;
        // A parent narrower than its insets can leave a width below zero, and the count must still
        // be a usable number of columns.
        QTest::newRow("below zero: minColumns") << 5 << -300.0 << 210.0 << 8.0 << 3 << 3;
        // Every ordered comparison with NaN is false and converting it to int is undefined in C++,
        // so limiting the result afterwards is not enough; such a width has to be caught
        // beforehand.
        QTest::newRow("not a number: minColumns")
            << 5 << std::numeric_limits<double>::quiet_NaN() << 210.0 << 8.0 << 1 << 1;
        // 314 / 210 gives only one column, so the minimum of 2 lifts it.
        QTest::newRow("payments: at least 2") << 6 << 300.0 << 196.0 << 14.0 << 2 << 2;
        QTest::newRow("join grid 976: 4") << 5 << 976.0 << 210.0 << 8.0 << 1 << 4;
        // Tile width and spacing of zero would make the divisor zero. The expected answer is the
        // maximum.
        QTest::newRow("no tile width, no spacing: max") << 6 << 500.0 << 0.0 << 0.0 << 1 << 6;
    }
    void gridColumns()
    {
        QFETCH(int, maxColumns);
        QFETCH(double, width);
        QFETCH(double, minTile);
        QFETCH(double, spacing);
        QFETCH(int, minColumns);
        QFETCH(int, columns);
        QCOMPARE(gridColumnsFor(maxColumns, width, minTile, spacing, minColumns), columns);
    }

    void gridMetrics_data()
    {
        QTest::addColumn<double>("parentWidth");
        QTest::addColumn<double>("tileHeight");
        // Zero serves as a marker in this table and is never passed on as a ratio; the test then
        // leaves the option unset.
        QTest::addColumn<double>("aspect"); // 0: none
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tileWidth");
        QTest::addColumn<double>("ratio");
        // The join grid: tile height 64, min 210, spacing 8, at most 5 columns, insets 12.
        QTest::newRow("join grid in 1000") << 1000.0 << 64.0 << 0.0 << 4 << 238.0 << 3.71875;
        // Same width and columns as the row above, but the ratio given is kept and 238 / 64 is not
        // used.
        QTest::newRow("aspect wins over height") << 1000.0 << 64.0 << 1.42 << 4 << 238.0 << 1.42;
        // The insets use up the whole 24, leaving a tile width of 0. A ratio of 0 would be of no
        // use for layout, so 1 is expected instead.
        QTest::newRow("tile width zero: ratio 1") << 24.0 << 64.0 << 0.0 << 1 << 0.0 << 1.0;
        QTest::newRow("tile width below zero: ratio 1") << 10.0 << 64.0 << 0.0 << 1 << -14.0 << 1.0;
        QTest::newRow("no tile height: ratio 1") << 1000.0 << 0.0 << 0.0 << 4 << 238.0 << 1.0;
    }
    void gridMetrics()
    {
        QFETCH(double, parentWidth);
        QFETCH(double, tileHeight);
        QFETCH(double, aspect);
        QFETCH(int, columns);
        QFETCH(double, tileWidth);
        QFETCH(double, ratio);
        ResponsiveGrid::Options options;
        options.minTileWidth = 210;
        options.tileHeight = tileHeight;
        if (aspect > 0)
            options.childAspectRatio = aspect;
        options.maxColumns = 5;
        options.crossAxisSpacing = 8;
        options.mainAxisSpacing = 8;
        options.insets = QMarginsF(12, 12, 12, 12);
        // For a parent of 1000 the insets leave 976. Four columns have three gaps of 8, so a tile
        // is (976 - 24) / 4 = 238 wide, and with a height of 64 the ratio is 3.71875.
        const auto m = ResponsiveGrid::metricsFor(parentWidth, options);
        QCOMPARE(m.columns, columns);
        // QCOMPARE allows a tiny relative difference between doubles, but none when the expected
        // value is 0, so the zero-width row has to match exactly.
        QCOMPARE(m.tileWidth, tileWidth);
        QCOMPARE(m.ratio, ratio);
    }

    void gridFollowsWidthAndBuildsOnlyVisibleTiles()
    {
        // The builder counts its calls through a reference, so the counter is declared before the
        // grids and outlives them.
        int built = 0;
        ResponsiveGrid::Options options;
        options.itemCount = 200;
        options.itemBuilder = [&built](int index) {
            ++built;
            return new QLabel(QString::number(index));
        };
        options.minTileWidth = 210;
        options.tileHeight = 64;
        options.maxColumns = 5;
        options.crossAxisSpacing = 8;
        options.mainAxisSpacing = 8;
        options.insets = QMarginsF(12, 12, 12, 12);
        ResponsiveGrid grid(options);
        grid.resize(1000, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.metrics().columns, 4);
        QVERIFY(grid.tile(0));
        // The vertical scroll bar takes its part of the width: the tiles share what the
        // viewport offers and the last column ends at the right inset, not under the bar.
        QVERIFY(grid.verticalScrollBar()->isVisible());
        const int viewport = grid.viewport()->width();
        // This confirms that the bar really takes width away from the viewport. With a bar that
        // floats over the content, the checks below would not cover the narrower case.
        QVERIFY(viewport < 1000);
        const double tile = ResponsiveGrid::metricsFor(viewport, options).tileWidth;
        // Tile widths may be fractional, and the widget gets the smallest whole-pixel rectangle
        // around them. With a viewport of 986 a tile is 234.5 wide, so tile 1 spans 254.5 to 489
        // and its geometry starts at 254 with width 235.
        QCOMPARE(grid.tile(1)->geometry(), QRectF(12 + tile + 8, 12, tile, 64).toAlignedRect());
        // QRect::right() is the last pixel inside, one less than the edge, hence the + 1 in the
        // limit and in the message.
        QVERIFY2(grid.tile(3)->geometry().right() < viewport - 12 + 1,
                 qPrintable(QStringLiteral("last tile ends at %1, viewport %2")
                                .arg(grid.tile(3)->geometry().right() + 1).arg(viewport)));
        // With four columns, tile 4 is the first of the second row: top inset, one tile height and
        // one gap give 84.
        QCOMPARE(grid.tile(4)->geometry().top(), 12 + 64 + 8);
        QVERIFY(!grid.tile(199));
        // 200 items in four columns make 50 rows, 72 apart. A view 400 high shows about six of
        // them, some 24 tiles, so 60 leaves room for a few extra rows but not for building the
        // whole list.
        QVERIFY(built < 60);
        // A narrower window changes the column count at once.
        grid.resize(500, 400);
        // At 500 the count is at most (476 + 8) / 218 = 2.2, so 2, and the scroll bar's share does
        // not change that. It is read right after the resize, without waiting for events.
        QCOMPARE(grid.metrics().columns, 2);
        // The label text shows that tile 2 still belongs to item 2 after the move to the second
        // row.
        QCOMPARE(qobject_cast<QLabel *>(grid.tile(2))->text(), QStringLiteral("2"));
        QCOMPARE(grid.tile(2)->geometry().top(), 12 + 64 + 8);

        // Content that fits shows no bar and takes the whole width.
        options.itemCount = 4;
        ResponsiveGrid few(options);
        few.resize(1000, 400);
        few.show();
        QVERIFY(QTest::qWaitForWindowExposed(&few));
        QVERIFY(!few.verticalScrollBar()->isVisible());
        // One row of four tiles needs far less than 400 in height, so no width is lost to a bar
        // and tiles get the full 238, the second one starting at 258.
        QCOMPARE(few.tile(1)->geometry(), QRect(12 + 238 + 8, 12, 238, 64));
    }

    // The grid is see-through: between and around its tiles shows what lies behind it.
    void gridShowsWhatIsBehind()
    {
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        // Red behind and blue as the grid's own window colour make the result plain: a blue pixel
        // would mean that the grid or its viewport had filled its background.
        palette.setColor(QPalette::Window, QColor(0xFF, 0x00, 0x00));
        backdrop.setPalette(palette);
        auto *column = new QVBoxLayout(&backdrop);
        column->setContentsMargins(0, 0, 0, 0);
        ResponsiveGrid::Options options;
        options.itemCount = 2;
        options.itemBuilder = [](int index) { return new QLabel(QString::number(index)); };
        options.minTileWidth = 100;
        options.tileHeight = 40;
        options.maxColumns = 2;
        options.insets = QMarginsF(12, 12, 12, 12);
        auto *grid = new ResponsiveGrid(options);
        // Whatever the window's colour, the grid must not paint it.
        QPalette gridPalette = grid->palette();
        gridPalette.setColor(QPalette::Window, QColor(0x00, 0x00, 0xFF));
        grid->setPalette(gridPalette);
        column->addWidget(grid);
        backdrop.resize(400, 300);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        const QImage shot = backdrop.grab().toImage();
        // The point (5, 5) lies inside the inset of 12, and the next one, at height 250, far below
        // the tiles, which start at 12 and are 40 high. So both the margin and the empty space are
        // tested.
        QCOMPARE(shot.pixelColor(5, 5), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(shot.pixelColor(200, 250), QColor(0xFF, 0x00, 0x00));
    }

    void searchFieldClearGivesFocusBack()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        TextController controller(QStringLiteral("mesa 12"));
        // The three callbacks write into one list, so the checks cover the order and the number of
        // calls and not just that they happened.
        QStringList events;
        AppSearchField::Options options;
        options.hint = QStringLiteral("Buscar mesa pelo número (Enter abre)");
        options.onChanged = [&](const QString &text) { events << QStringLiteral("changed:") + text; };
        options.onClear = [&] { events << QStringLiteral("clear"); };
        options.onSubmitted = [&](const QString &text) { events << QStringLiteral("submit:") + text; };
        auto *field = new AppSearchField(&controller, options);
        auto *other = new QLineEdit;
        column->addWidget(field);
        column->addWidget(other);
        window.resize(500, 200);
        window.show();
        // A widget has keyboard focus only while its window is active, so the window is activated
        // and waited for before any focus check.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(field->editor()->text(), QStringLiteral("mesa 12"));
        QCOMPARE(field->editor()->placeholderText(), QStringLiteral("Buscar mesa pelo número (Enter abre)"));
        QVERIFY(field->isClearShown());
        QCOMPARE(field->clearButton()->toolTip(), QStringLiteral("Limpar"));
        // Focus is first moved to another editor. Otherwise the field might have had it all along,
        // and the check after the click would prove nothing.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QTest::mouseClick(field->clearButton(), Qt::LeftButton);
        // The text change is reported first, with an empty text, and the clear event follows. The
        // exact list also rules out a submit or a second change.
        QCOMPARE(events, (QStringList{QStringLiteral("changed:"), QStringLiteral("clear")}));
        QCOMPARE(controller.text(), QString());
        QTRY_VERIFY(field->editor()->hasFocus());
        QVERIFY(!field->isClearShown());

        // Typing goes to the controller; Enter submits.
        events.clear();
        QTest::keyClicks(field->editor(), QStringLiteral("7"));
        QCOMPARE(controller.text(), QStringLiteral("7"));
        QVERIFY(field->isClearShown());
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(events, (QStringList{QStringLiteral("changed:7"), QStringLiteral("submit:7")}));
        // Emptied from outside: the clear button goes without a focus change.
        controller.setText(QString());
        QVERIFY(!field->isClearShown());
        QVERIFY(field->editor()->hasFocus());
        // The border reaches its focused width of 1.5 through an animation, so the value is polled
        // until it arrives.
        QTRY_COMPARE(field->border().first, 1.5);
    }

    // The box is 52 high, the focus glow reaches 3 beyond it, and the caret is drawn in
    // the accent colour.
    void searchFieldLook()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&window);
        TextController controller;
        AppSearchField::Options options;
        // With no animation time the focus progress must be 1 as soon as focus is there, so the
        // picture below is taken in the final state.
        options.focusAnimationMs = 0;
        options.accentColor = QColor::fromRgba(0xFF0891B2);
        auto *field = new AppSearchField(&controller, options);
        column->addWidget(field);
        window.resize(500, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(field->boxRect().height(), 52.0);
        field->editor()->setFocus();
        QTRY_VERIFY(field->editor()->hasFocus());
        QCOMPARE(field->focusProgress(), 1.0);
        const QImage image = field->grab().toImage();
        // The window's own background colour is the reference: a pixel that differs from it has
        // been tinted by the glow.
        const QColor page = window.palette().color(QPalette::Window);
        const int y = field->height() / 2;
        const int left = int(field->boxRect().left());
        // 1 and 3 pixels out from the box the glow tints the page; the widget keeps room.
        for (int out : {1, 3}) {
            // Pixels are read left of the box at half height, away from the rounded corners. The
            // accent has red 8 and blue 178, so a tinted pixel must have more blue than red.
            const QColor c = image.pixelColor(left - out, y);
            QVERIFY2(c != page && c.blue() > c.red(), qPrintable(QString::number(out) + QLatin1Char(' ') + c.name()));
        }
        // The caret, once shown, is the accent colour.
        const QRect caret = field->editor()->caretRect();
        QVERIFY(!caret.isEmpty());
        const QImage editor = field->editor()->grab().toImage();
        // The caret is found through the editor's own caret rectangle, and the pixel is taken at
        // its middle height in a picture of the editor alone, so both use the same coordinates.
        QCOMPARE(editor.pixelColor(caret.left(), caret.center().y()), options.accentColor->toRgb());
    }

    void searchFieldBorderFollowsFocus()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        TextController controller;
        AppSearchField::Options options;
        // A whole second gives the test time to stop the animation before it ends.
        options.focusAnimationMs = 1000;
        auto *field = new AppSearchField(&controller, options);
        auto *other = new QLineEdit;
        column->addWidget(other);
        column->addWidget(field);
        window.resize(500, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QColor idle = TavroThemeContext::of(field).strongLine();
        const QColor accent = field->accent();
        // Border width and colour are compared as a pair, and the unfocused state is 1 wide in the
        // theme's strong line colour.
        QCOMPARE(field->border(), std::make_pair(qreal(1), idle));

        field->editor()->setFocus();
        QTRY_VERIFY(field->editor()->hasFocus());
        QVariantAnimation *clock = field->focusAnimation();
        QCOMPARE(clock->state(), QAbstractAnimation::Running);
        // Pausing first and then setting the time to 500 of 1000 fixes the half-way state. A
        // running clock would move on between the checks and the picture.
        clock->pause();
        clock->setCurrentTime(500);
        const auto [width, colour] = field->border();
        QVERIFY2(width > 1 && width < 1.5, qPrintable(QString::number(width)));
        // Red must lie strictly between the two end colours, whichever is the larger. This needs
        // the idle and the accent colour to differ in red.
        QVERIFY2(colour.red() < std::max(idle.red(), accent.red()) && colour.red() > std::min(idle.red(), accent.red()),
                 qPrintable(colour.name()));
        // What is painted is that mid-way border too.
        const QImage image = field->grab().toImage();
        // Reading the left edge of the box at half height checks the painted colour, which the
        // border() value alone would not prove.
        const QColor edge = image.pixelColor(int(field->boxRect().left()), field->height() / 2);
        QVERIFY2(edge.red() < std::max(idle.red(), accent.red()) && edge.red() > std::min(idle.red(), accent.red()),
                 qPrintable(edge.name()));
        clock->resume();
        QTRY_COMPARE(field->border(), std::make_pair(qreal(1.5), accent));

        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // Just after focus is lost the border is still wider than 1, so it fades back and does not
        // jump. The next line waits for the end of that fade.
        QVERIFY(field->border().first > 1);
        QTRY_COMPARE(field->border(), std::make_pair(qreal(1), idle));
    }

    void searchFieldSelectsAllOnFocus_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void searchFieldSelectsAllOnFocus()
    {
        QFETCH(bool, selectAll);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        TextController controller(QStringLiteral("12345"));
        AppSearchField::Options options;
        options.selectAllOnFocus = selectAll;
        auto *field = new AppSearchField(&controller, options);
        auto *other = new QLineEdit;
        column->addWidget(other);
        column->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // Focus is given by a real click, not by setFocus, because a mouse press also places the
        // caret and would drop a selection made too early.
        QTest::mouseClick(field->editor(), Qt::LeftButton, {}, QPoint(8, field->editor()->height() / 2));
        QTRY_VERIFY(field->editor()->hasFocus());
        // The short wait runs the event loop, so a selection made after the click is in place for
        // the first row, and an unwanted late one would be noticed for the second.
        QTest::qWait(20);
        QCOMPARE(field->editor()->selectedText(), selectAll ? QStringLiteral("12345") : QString());
    }

    void dialogShellOptions()
    {
        AppDialogShellOptions plain;
        plain.title = QStringLiteral("Faturar");
        plain.showHeader = false;
        plain.scrollable = true;
        plain.expandContentWidget = true;
        plain.content = new QLabel(QStringLiteral("corpo"));
        AppDialogShell headless(plain);
        // With the header off there is no close button either, although a title was given and the
        // close button was not switched off.
        QVERIFY(!headless.header());
        QVERIFY(!headless.closeButton());
        QVERIFY(!headless.scrollArea()); // scrollable is ignored when the body expands

        AppDialogShellOptions scrolling;
        scrolling.title = QStringLiteral("Itens");
        scrolling.scrollable = true;
        scrolling.hasCloseOnTitle = false;
        scrolling.content = new QLabel(QStringLiteral("corpo"));
        AppDialogShell scroller(scrolling);
        QVERIFY(scroller.scrollArea());
        QVERIFY(scroller.header());
        // Switching off the close button leaves the header itself in place.
        QVERIFY(!scroller.closeButton());

        // Compact sizes; a footer without hint puts its one action at the right edge.
        auto *button = new AppDialogPrimaryButton(QStringLiteral("Salvar"), [] {}, {}, {}, {}, true);
        auto *footer = new AppDialogFooter(std::nullopt, {button}, true);
        footer->resize(600, footer->sizeHint().height());
        footer->show();
        QVERIFY(QTest::qWaitForWindowExposed(footer));
        QCOMPARE(button->height(), 44);
        // The footer is 600 wide with 16 free at the right, so the last pixel of the button is
        // 583. The - 1 is there because QRect::right() is inside the rectangle.
        QCOMPARE(button->geometry().right(), 600 - 16 - 1);
        QCOMPARE(footer->hintText(), QString());
        // The footer was created without a parent, so it has to be deleted here by hand.
        delete footer;
        AppDialogSecondaryButton disabled(QStringLiteral("Voltar"));
        // A secondary button built without a handler starts out disabled. It also shows the normal
        // height of 52, against 44 for the compact button above.
        QVERIFY(!disabled.isEnabled());
        QCOMPARE(disabled.sizeHint().height(), 52);
    }

    void dialogShellCloseHonoursPopGuard()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *nav = new NavigatorState(&window);
        layout->addWidget(nav);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A base page lies below the dialogs, so one remaining route means that the dialog has
        // closed.
        [[maybe_unused]] auto base = nav->push(Route::page(QStringLiteral("/home/"), [] { return new QWidget; }));
        // The order matters: the unguarded dialog closes and leaves one route, then the guarded
        // one stays and makes two. The other way round, the dialog left open would spoil the
        // second count.
        for (bool guarded : {false, true}) {
            auto route = Route::dialog([] {
                AppDialogShellOptions o;
                o.title = QStringLiteral("Janela");
                o.content = new QLabel(QStringLiteral("x"));
                return new AppDialogShell(o);
            });
            if (guarded)
                route->setPopGuard([] { return false; });
            // The plain pointer is taken before the route is moved into push, because the
            // moved-from owner can no longer be used. It is read only until the click, which may
            // end the route.
            Route *raw = route.get();
            [[maybe_unused]] auto shown = nav->push(std::move(route));
            auto *shell = qobject_cast<AppDialogShell *>(raw->content());
            QTest::mouseClick(shell->closeButton(), Qt::LeftButton);
            QCOMPARE(nav->routes().size(), std::size_t(guarded ? 2 : 1));
        }
    }

    void viewsShowTheirTexts()
    {
        EmptyStateView empty(AppIcon{QStringLiteral("table_restaurant")},
                             QStringLiteral("Nenhuma mesa neste filtro"),
                             {.message = QStringLiteral("Ajuste o filtro para ver as demais mesas.")});
        QCOMPARE(empty.title(), QStringLiteral("Nenhuma mesa neste filtro"));
        QCOMPARE(empty.message(), QStringLiteral("Ajuste o filtro para ver as demais mesas."));
        QCOMPARE(empty.iconCircle()->width(), 76);
        QCOMPARE(empty.iconGlyphSize(), 43.2);

        LoadingView loading(QStringLiteral("Carregando empresas..."));
        QCOMPARE(loading.message(), QStringLiteral("Carregando empresas..."));
        QCOMPARE(loading.spinner()->diameter(), 40.0);
        // Without a message the view reports an empty string, and the compact form has a spinner
        // of 26 instead of 40.
        LoadingView compact(std::nullopt, true);
        QCOMPARE(compact.spinner()->diameter(), 26.0);
        QCOMPARE(compact.message(), QString());

        AppSectionHeader header(QStringLiteral("Mesas"), {.subtitle = QStringLiteral("Salão principal"),
                                                          .icon = AppIcon{QStringLiteral("table_bar")},
                                                          .count = QStringLiteral("12")});
        QCOMPARE(header.title(), QStringLiteral("Mesas"));
        QCOMPARE(header.subtitle(), QStringLiteral("Salão principal"));
        QCOMPARE(header.count(), QStringLiteral("12"));
        QVERIFY(header.iconTile());

        AppConfigurationCard card(QStringLiteral("Geral"), AppIcon{QStringLiteral("tune")},
                                  QStringLiteral("Preferências gerais da estação."), new QLabel(QStringLiteral("x")),
                                  new QLabel(QStringLiteral("Salvo")));
        QCOMPARE(card.title(), QStringLiteral("Geral"));
        QCOMPARE(card.description(), QStringLiteral("Preferências gerais da estação."));
        // The card is never shown, so isVisible() would be false for its body. isVisibleTo asks
        // whether the body would appear once the card does.
        QVERIFY(card.body()->isVisibleTo(&card));

        // A gallery picture of the views, for a look by eye.
        for (bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            // The page's background is taken from the theme just set, so each picture shows the
            // views on their matching background.
            palette.setColor(QPalette::Window, TavroTheme::instance().current().scaffoldBackground);
            page.setPalette(palette);
            auto *column = new QVBoxLayout(&page);
            column->addWidget(new AppSectionHeader(QStringLiteral("Mesas"),
                                                   {.subtitle = QStringLiteral("Salão principal"),
                                                    .icon = AppIcon{QStringLiteral("table_bar")},
                                                    .count = QStringLiteral("12")}));
            TextController search(QStringLiteral("12"));
            column->addWidget(new AppSearchField(&search, {.hint = QStringLiteral("Buscar mesa")}));
            column->addWidget(new EmptyStateView(AppIcon{QStringLiteral("table_restaurant")},
                                                 QStringLiteral("Nenhuma mesa neste filtro"),
                                                 {.message = QStringLiteral("Ajuste o filtro para ver as demais mesas."),
                                                  .color = QColor::fromRgba(0xFFDC2626)}));
            column->addWidget(new AppConfigurationCard(QStringLiteral("Geral"), AppIcon{QStringLiteral("tune")},
                                                       QStringLiteral("Preferências gerais da estação."),
                                                       new QLabel(QStringLiteral("Configurações")), nullptr));
            page.resize(640, 640);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // The two pictures are named after the theme and overwrite those of an earlier run. A
            // picture that cannot be saved fails the test, so the build directory must be
            // writable.
            QVERIFY(page.grab().save(QStringLiteral(VORDA_TEST_BUILD_DIR "/molecules_%1.png")
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }

    // A chip row in a flow wraps onto further rows at the spacings given, every chip at its
    // whole width; a wider box takes them back onto one row.
    void flowWrapsChipsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("one row") << 900 << 1;
        QTest::newRow("narrow") << 300 << 2;
    }
    // Walks through the chips in order and compares each with the one before it, so the expected
    // places come from the real chip sizes and no text width is written into the test.
    void flowWrapsChipsWhole()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *box = new QWidget(&page);
        auto *flow = new FlowLayout(10, 8, box);
        QList<AppFilterChip *> chips;
        // The labels have different lengths and each chip carries a count, so rows cannot be told
        // from equal widths.
        for (const char *label : {"Todas", "Livres", "Ocupadas", "Em fechamento"}) {
            auto *chip = new AppFilterChip(QString::fromUtf8(label), box);
            chip->setCount(12);
            flow->addWidget(chip);
            chips << chip;
        }
        column->addWidget(box);
        column->addStretch(1);
        page.resize(width, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A set keeps each top position once, so its size at the end is the number of rows.
        QSet<int> tops;
        for (int i = 0; i < chips.size(); ++i) {
            AppFilterChip *chip = chips[i];
            // A chip that was squeezed to fit would shorten its label, so this check tells
            // wrapping apart from shrinking.
            QVERIFY2(!chip->isElided(), qPrintable(chip->pressLabel()));
            QVERIFY(chip->geometry().right() < box->width());
            tops << chip->y();
            // A chip at the same height as the one before must start 10 pixels after it. Otherwise
            // it opened a new row and must start 8 pixels below it, which relies on the chips of a
            // row being equally high.
            if (i > 0 && chip->y() == chips[i - 1]->y())
                QCOMPARE(chip->x(), chips[i - 1]->geometry().right() + 1 + 10);
            else if (i > 0)
                QCOMPARE(chip->y(), chips[i - 1]->geometry().bottom() + 1 + 8);
        }
        QCOMPARE(tops.size(), rows);
        // The box must be tall enough for the last row. This fails if the flow wraps but its
        // greater height does not reach the layout around it.
        QVERIFY(box->height() >= chips.last()->geometry().bottom() + 1);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The moc include after
// it is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMolecules)
#include "tst_molecules.moc"
