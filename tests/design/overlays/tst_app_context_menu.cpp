/*
 * Checks the context menu at two levels: its height estimate and panel placement as plain
 * arithmetic over data rows, then the whole menu opened over a card in a shown window. When the
 * menu opens, showAppContextMenu gets the card's screen rectangle and returns a task, the MenuHost
 * is found under the navigator, input goes to it or its rows, and waiting on the task yields the
 * chosen value or nullopt. Expected positions rest on a gap of 6 to the anchor and 8 to the
 * window's edges.
 */
#include "support/real_look.h"
#include "design/overlays/app_context_menu.h"
#include "design/overlays/overlay_harness.h"

#include "design/atoms/badges.h"
#include "support/async_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vorda;
using namespace vorda::context_menu;

namespace {

// Zero timings let a test click and read geometry without waiting for a transition;
// playsItsTransitionsBeforeGivingTheValue passes non-zero ones instead.
const AppContextMenuTiming kInstant{0, 0, 0};

// Five parts of the menu depend on this order: rows() leaves the divider out, so rows[2] is
// "print". An item's first string is the value the task gives back, its second the label.
std::vector<AppContextMenuEntry<QString>> tableEntries()
{
    return {
        AppContextMenuItem<QString>{QStringLiteral("open"), QStringLiteral("Abrir mesa"), AppIcon{QStringLiteral("open_in_new")},
                                    QStringLiteral("Lançar produtos")},
        AppContextMenuItem<QString>{QStringLiteral("consumption"), QStringLiteral("Ver consumo"),
                                    AppIcon{QStringLiteral("receipt")}, QStringLiteral("Itens e valores")},
        AppContextMenuDivider{},
        AppContextMenuItem<QString>{QStringLiteral("print"), QStringLiteral("Imprimir"), AppIcon{QStringLiteral("print")},
                                    QStringLiteral("Conferência da mesa")},
    };
}

// The tile and the badge are passed as functions that make a new widget per call, not as ready
// widgets.
AppContextMenuHeader tableHeader()
{
    return {QStringLiteral("Mesa 012"),
            [] {
                auto *tile = new TintedIconTile(AppIcon{QStringLiteral("table_restaurant")});
                tile->setIconSize(20);
                return tile;
            },
            QStringLiteral("Ocupada · R$ 58,90"),
            [] { return new StatusBadge(QStringLiteral("Ocupada"), argb(0xFFD97706)); }};
}

// The menu takes its anchor in screen coordinates, so the widget must already be in place when
// this is called.
QRect globalRect(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The host is larger than the visible panel by the margins of its shadow, so these come off before
// measuring. mapTo() requires nav to be an ancestor of host.
QRect panelRectIn(NavigatorState *nav, MenuHost *host)
{
    const QRect box = host->rect().marginsRemoved(host->shadowMargins());
    return QRect(host->mapTo(nav, box.topLeft()), box.size());
}

} // namespace

class TestAppContextMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the test functions and skips them if it fails, so none of them
    // measures text or rows without the installed look.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
    }

    // The rows fix the sum: 77 with no entries, 52 more for an item, 13 for a divider. Three items
    // give 77 + 3 * 52 = 233, and a divider makes it 246.
    void estimatesHeight_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("dividers");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("header only") << 0 << 0 << 77.0;
        QTest::newRow("header and three items") << 3 << 0 << 233.0;
        QTest::newRow("three items and a divider") << 3 << 1 << 246.0;
    }
    void estimatesHeight()
    {
        QFETCH(int, items);
        QFETCH(int, dividers);
        QFETCH(qreal, expected);
        std::vector<AppContextMenuEntry<int>> entries;
        for (int i = 0; i < items; ++i)
            entries.push_back(AppContextMenuItem<int>{.value = i, .label = QStringLiteral("Item")});
        // begin() + 1 needs at least one entry in the list, so a data row with dividers must also
        // have items.
        for (int i = 0; i < dividers; ++i)
            entries.insert(entries.begin() + 1, AppContextMenuDivider{});
        QCOMPARE(estimateContextMenuHeight(entries), expected);
    }

    void placesPanel_data()
    {
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<qreal>("estimate");
        QTest::addColumn<QSizeF>("panel");
        QTest::addColumn<bool>("expectAbove");
        QTest::addColumn<QRectF>("expected");

        const QSizeF window(1000, 700);
        // The top is the anchor's bottom plus the gap: 100 + 80 + 6 = 186.
        QTest::newRow("fits below: below, at the anchor's left")
            << window << QRectF(100, 100, 120, 80) << 233.0 << QSizeF(300, 233) << false
            << QRectF(100, 186, 300, 233);
        // Below, the panel would end at 640 + 6 + 233 = 879, past the limit of 700 - 8 = 692.
        // Above, it starts at 560 - 6 - 233 = 321.
        QTest::newRow("near the bottom, fits only above: above")
            << window << QRectF(100, 560, 120, 80) << 233.0 << QSizeF(300, 233) << true
            << QRectF(100, 321, 300, 233);
        // Below ends at 236 + 300 = 536 and above would start at a negative y, so the top becomes
        // 400 - 8 - 300 = 92 and the panel covers the anchor.
        QTest::newRow("fits neither side: below, pushed up to 8 from the bottom")
            << QSizeF(1000, 400) << QRectF(100, 150, 120, 80) << 300.0 << QSizeF(300, 300) << false
            << QRectF(100, 92, 300, 300);
        // The height is cut to 300 - 2 * 8 = 284.
        QTest::newRow("taller than the window: constrained, top at 8")
            << QSizeF(1000, 300) << QRectF(100, 150, 120, 80) << 400.0 << QSizeF(300, 400) << false
            << QRectF(100, 8, 300, 284);
        QTest::newRow("at the right edge: right side 8 from the window")
            << window << QRectF(900, 100, 90, 80) << 233.0 << QSizeF(300, 233) << false
            << QRectF(692, 186, 300, 233);
        QTest::newRow("left of the window: left side at 8")
            << window << QRectF(-40, 100, 90, 80) << 233.0 << QSizeF(300, 233) << false
            << QRectF(8, 186, 300, 233);
        // The width is cut to 250 - 2 * 8 = 234, which keeps 8 free on both sides.
        QTest::newRow("narrow window: never left of 8")
            << QSizeF(250, 700) << QRectF(100, 100, 90, 80) << 233.0 << QSizeF(300, 233) << false
            << QRectF(8, 186, 234, 233);
        // The estimate of 236 would just fit above, at 250 - 6 - 236 = 8. The real height of 240
        // would start at 4, so place() must drop the flag and use 330 + 6 = 336.
        QTest::newRow("estimated above, laid out taller: below when only below fits")
            << window << QRectF(100, 250, 120, 80) << 236.0 << QSizeF(300, 240) << true
            << QRectF(100, 336, 300, 240);
    }
    void placesPanel()
    {
        QFETCH(QSizeF, overlay);
        QFETCH(QRectF, anchor);
        QFETCH(qreal, estimate);
        QFETCH(QSizeF, panel);
        QFETCH(bool, expectAbove);
        QFETCH(QRectF, expected);
        const bool above = Layout::opensAbove(anchor, overlay.height(), estimate);
        // The row is recognised by the start of its name, so renaming it changes which check runs.
        if (QByteArray(QTest::currentDataTag()).startsWith("estimated above"))
            QCOMPARE(above, false); // the estimate alone says below; the flag is forced for the row
        else
            QCOMPARE(above, expectAbove);
        // The size is constrained first because the position depends on it: in the window 300
        // high, only the cut height of 284 leaves room for a top at 8.
        const QSizeF size = Layout::constrain(overlay, panel);
        const QPointF at = Layout{anchor, expectAbove}.place(overlay, size);
        QCOMPARE(QRectF(at, size), expected);
    }

    void opensAboveNearTheBottomAndGivesTheChoice()
    {
        test::OverlayHarness h(QSize(1000, 700));
        auto *card = h.place(new QWidget, QRect(120, 560, 140, 100));
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções de Mesa 012"), kInstant);
        // The host is there as soon as the call returns, so no event loop has to run before this
        // lookup.
        auto *host = h.nav->findChild<MenuHost *>();
        QVERIFY(host);
        QCOMPARE(h.nav->topRoute()->kind(), Route::Kind::Modal);
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        const QRect panel = panelRectIn(h.nav, host);
        // QRect::bottom() is the last pixel row inside, so adding 1 gives the edge: 6 above the
        // card's top at 560.
        QCOMPARE(panel.bottom() + 1, 560 - 6);
        QCOMPARE(panel.left(), 120);
        QCOMPARE(panel.width(), MenuPanel::kWidth);
        QCOMPARE(host->panel()->accessibleName(), QStringLiteral("Opções de Mesa 012"));
        QVERIFY(h.saveShot(QStringLiteral("context_menu_light.png")));

        auto rows = host->panel()->rows();
        QCOMPARE(rows.size(), 3);
        QTest::mouseClick(rows[1], Qt::LeftButton);
        const std::optional<QString> chosen = test::waitFor(std::move(task));
        QCOMPARE(chosen, std::optional<QString>(QStringLiteral("consumption")));
        // Only the harness's own page is left, so the menu's route is gone once the value has
        // arrived.
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
    }

    void atTheRightEdgeStaysInside()
    {
        test::OverlayHarness h(QSize(1000, 700), true);
        auto *card = h.place(new QWidget, QRect(880, 80, 110, 100));
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções de Mesa 012"), kInstant);
        auto *host = h.nav->findChild<MenuHost *>();
        QVERIFY(host);
        const QRect panel = panelRectIn(h.nav, host);
        // Aligned with the card, the panel would start at 880; the limit of 992 on the right moves
        // it left instead.
        QCOMPARE(panel.right() + 1, 1000 - 8);
        QCOMPARE(panel.top(), 180 + 6);
        // Opened from a dark page: the panel draws dark.
        QVERIFY(TavroThemeContext::of(host->panel()).isDarkTheme());
        QVERIFY(h.saveShot(QStringLiteral("context_menu_dark.png")));
        QTest::keyClick(host, Qt::Key_Escape);
        QCOMPARE(test::waitFor(std::move(task)), std::nullopt);
    }

    void dismissedWithoutAChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("click outside") << QStringLiteral("outside");
        QTest::newRow("click on the shadow") << QStringLiteral("shadow");
    }
    void dismissedWithoutAChoice()
    {
        QFETCH(QString, how);
        test::OverlayHarness h(QSize(1000, 700));
        auto *card = h.place(new QWidget, QRect(100, 100, 140, 100));
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções"), kInstant);
        auto *host = h.nav->findChild<MenuHost *>();
        QVERIFY(host);
        if (how == QLatin1String("esc")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("outside")) {
            // The click goes to the widget around the route's content, at a point far from both
            // card and menu.
            QWidget *layer = h.nav->topRoute()->content()->parentWidget();
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(900, 600));
        } else {
            const QRect box = host->rect().marginsRemoved(host->shadowMargins());
            // This point is below the panel's box, yet the event goes to the host itself, so the
            // host has to tell its shadow from its panel.
            QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(box.center().x(), box.bottom() + 6));
        }
        QCOMPARE(test::waitFor(std::move(task)), std::nullopt);
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
    }

    void choosesWithTheKeyboard()
    {
        test::OverlayHarness h(QSize(1000, 700));
        auto *card = h.place(new QWidget, QRect(100, 100, 140, 100));
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções"), kInstant);
        auto *host = h.nav->findChild<MenuHost *>();
        QVERIFY(host);
        auto rows = host->panel()->rows();
        // Nothing is focused until the user moves there.
        for (QWidget *row : rows)
            QVERIFY(!static_cast<MenuRow *>(row)->isFocused());
        // The first Tab enters the menu at the first row, the second moves on to rows[1].
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *second = static_cast<MenuRow *>(rows[1]);
        QVERIFY(second->isFocused());
        QVERIFY(second->border().alpha() > 0);
        QCOMPARE(second->border().rgb(), TavroThemeContext::of(second).colors().primary.rgb());
        // Down steps over the divider, which is no row, straight to "print".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(static_cast<MenuRow *>(rows[2])->isFocused());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(test::waitFor(std::move(task)), std::optional<QString>(QStringLiteral("print")));
    }

    void playsItsTransitionsBeforeGivingTheValue()
    {
        test::OverlayHarness h(QSize(1000, 700));
        auto *card = h.place(new QWidget, QRect(100, 100, 140, 100));
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções"), AppContextMenuTiming{60, 60, 20});
        auto *host = h.nav->findChild<MenuHost *>();
        QVERIFY(host);
        // Read before any event loop runs, so the opening transition cannot have finished yet.
        QVERIFY(host->progress() < 1);
        QTRY_COMPARE(host->progress(), 1.0);
        QTRY_VERIFY(host->panel()->isVisible());
        QTest::mouseClick(host->panel()->rows()[0], Qt::LeftButton);
        // Still closing: the route leaves after the reverse transition.
        QVERIFY(host->isClosing());
        QCOMPARE(h.nav->routes().size(), std::size_t(2));
        QCOMPARE(test::waitFor(std::move(task)), std::optional<QString>(QStringLiteral("open")));
    }

    void cannotOpenWithoutALaidOutOverlay()
    {
        test::OverlayHarness h(QSize(1000, 700));
        auto *card = h.place(new QWidget, QRect(100, 100, 140, 100));
        // The card keeps its geometry, but with the window hidden the menu must finish its task
        // with nullopt and push no route.
        h.window->hide();
        auto task = showAppContextMenu<QString>(globalRect(card), card, tableEntries(), tableHeader(),
                                                QStringLiteral("Opções"), kInstant);
        QCOMPARE(test::waitFor(std::move(task)), std::nullopt);
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAppContextMenu)
#include "tst_app_context_menu.moc"
