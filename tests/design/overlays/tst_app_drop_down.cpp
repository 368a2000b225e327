/*
 * Drives the drop-down field and its list with real clicks, keys and drags in a harness window,
 * and checks scroll position, placement and the reported choice. A test makes a Field, clicks the
 * widget given by fieldOf to open the list, then reads the panel from the drop-down's overlay;
 * that panel is null again once the list has closed. Choices arrive through a callback in
 * Field::changes, while the shown selection stays as it was until setSelected is called. The
 * numbers come from rows 44 high in a panel at most 192 high.
 */
#include "support/real_look.h"
#include "design/overlays/app_drop_down_widget.h"
#include "design/overlays/overlay_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vorda;

namespace {

// The order matters: tests address rows by index, such as SP at 21, RO at 22, SE at 25 and TO, the
// last, at 26.
const std::vector<QString> kUfs = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RS"), QStringLiteral("SP"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
    QStringLiteral("SE"), QStringLiteral("TO")};

// With zero timings the panel is gone right after a closing click or key, but isOpen() may lag
// behind, so tests poll it with QTRY_VERIFY.
constexpr AppDropDownBase::Timing kInstant{0, 0};

// Does not own the drop-down: placing it makes the harness page its parent, which deletes it with
// the window.
struct Field
{
    AppDropDownWidget<QString> *dropDown = nullptr;
    // One entry for each call of the change callback, in order, so a test also sees a choice
    // reported twice.
    QStringList changes;
};

// A drop-down of the states placed on the page; the owner sets the new selection after
// a change, as the station's forms do.
std::unique_ptr<Field> makeField(test::OverlayHarness &h, const QRect &geometry, std::optional<QString> selected,
                                 AppDropDownBase::Timing timing = kInstant)
{
    // On the heap because the callback keeps the raw address, which stays the same when the
    // unique_ptr is returned. The caller must hold the result for as long as the list can report a
    // change.
    auto field = std::make_unique<Field>();
    Field *raw = field.get();
    raw->dropDown = new AppDropDownWidget<QString>(kUfs, selected, QStringLiteral("UF"),
                                                   [raw](const QString &uf) { raw->changes << uf; });
    raw->dropDown->setTiming(timing);
    // The setters come before place(), so the widget is already set up when it is first shown.
    raw->dropDown->setFieldHeight(geometry.height());
    raw->dropDown->setListWidth(180);
    raw->dropDown->setBackgroundColor(TavroThemeContext::of(h.page).fieldColor());
    h.place(raw->dropDown, geometry);
    return field;
}

// The overlay's child is the part that takes clicks and keyboard focus, and the anchor that the
// panel is measured against.
QWidget *fieldOf(AppDropDownBase *dropDown)
{
    return dropDown->overlay()->child();
}

// Panel boxes are compared in the navigator's coordinates, so the local rectangle is moved there;
// h.nav must be an ancestor of the widget.
QRect inNavigator(test::OverlayHarness &h, QWidget *widget, const QRect &local)
{
    return QRect(widget->mapTo(h.nav, local.topLeft()), local.size());
}

} // namespace

class TestAppDropDown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
    }

    // The position is the index times the row height, 21 * 44 = 924 for SP. Without a match it
    // falls back to 0.
    void scrollPosition_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("SP, index 21") << std::optional<QString>(QStringLiteral("SP")) << 924.0;
        QTest::newRow("first") << std::optional<QString>(QStringLiteral("AC")) << 0.0;
        QTest::newRow("not among the items") << std::optional<QString>(QStringLiteral("XX")) << 0.0;
        QTest::newRow("nothing selected") << std::optional<QString>() << 0.0;
    }
    void scrollPosition()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(qreal, expected);
        // Built without a window, since the position and the field's text need no layout.
        AppDropDownWidget<QString> dropDown(kUfs, selected, QStringLiteral("UF"), {});
        QCOMPARE(dropDown.getCorrectScrollPosition(), expected);
        // A selection that is not among the items, such as "XX", comes back unchanged instead of
        // being dropped.
        QCOMPARE(dropDown.convertSelectedItem(selected), selected);
        // The label function applies to a selection, not to the hint: with nothing selected the
        // text stays "UF". The explicit return type matters where + on strings yields a
        // QStringBuilder, which must not outlive its operands.
        dropDown.setItemLabel([](const QString &uf) -> QString { return QStringLiteral("UF ") + uf; });
        QCOMPARE(dropDown.fieldText(), selected ? QStringLiteral("UF ") + *selected : QStringLiteral("UF"));
    }

    void opensScrolledToTheSelectedEntry_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("topRow");
        QTest::newRow("SP at the top") << std::optional<QString>(QStringLiteral("SP")) << 924.0 << 21;
        // SE would need 25 * 44 = 1100, but the list can scroll only to 27 * 44 - 192 = 996. Row
        // 22 then starts at 968, which is 28 above the panel's top, and is the first one still
        // partly visible.
        QTest::newRow("among the last four: settles at the end")
            << std::optional<QString>(QStringLiteral("SE")) << 27 * 44.0 - 192 << 22;
        QTest::newRow("nothing selected: the top") << std::optional<QString>() << 0.0 << 0;
    }
    void opensScrolledToTheSelectedEntry()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(qreal, offset);
        QFETCH(int, topRow);
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), selected);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        QCOMPARE(panel->scrollOffset(), offset);
        QCOMPARE(panel->boxRect().height(), 192);
        // Rows are found by object name, "contentDropDown" followed by the item's index.
        QWidget *row = panel->findChild<QWidget *>(QStringLiteral("contentDropDown%1").arg(topRow));
        QVERIFY(row);
        QVERIFY(row->isVisible());
        // For SP the difference is 0, for SE it is 968 - 996 = -28.
        QCOMPARE(row->mapTo(h.nav, QPoint(0, 0)).y(), panel->boxRect().top() + int(topRow * 44 - offset));
        // The list never scrolls past its end.
        QWidget *last = panel->findChild<QWidget *>(QStringLiteral("contentDropDown26"));
        QVERIFY(last->mapTo(h.nav, QPoint(0, last->height())).y() >= panel->boxRect().bottom() + 1);
    }

    // The direction turns between 196 and 197 free pixels under the field, so both sides of that
    // limit have a row.
    void opensUpwardsNearTheBottom_data()
    {
        QTest::addColumn<int>("roomBelow");
        QTest::addColumn<bool>("upwards");
        QTest::newRow("150 above the bottom: upwards") << 150 << true;
        QTest::newRow("197 above the bottom: upwards") << 196 << true;
        QTest::newRow("197 exactly: downwards") << 197 << false;
        QTest::newRow("200 above the bottom: downwards") << 200 << false;
    }
    void opensUpwardsNearTheBottom()
    {
        QFETCH(int, roomBelow);
        QFETCH(bool, upwards);
        test::OverlayHarness h(QSize(900, 700));
        const int height = 46;
        // The field's bottom edge lies at 700 - roomBelow: with 150 the field spans 504 to 550.
        auto field = makeField(h, QRect(300, 700 - roomBelow - height, 180, height), QStringLiteral("SP"));
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        QCOMPARE(panel->opensUpwards(), upwards);
        const QRect anchor = inNavigator(h, fieldOf(field->dropDown), fieldOf(field->dropDown)->rect());
        const QRect box = panel->boxRect();
        QCOMPARE(box.center().x(), anchor.center().x());
        // Both directions keep a gap of 10 to the field. With 150 below, the list's bottom edge is
        // at 504 - 10 = 494.
        if (upwards)
            QCOMPARE(box.bottom() + 1, anchor.top() - 10);
        else
            QCOMPARE(box.top(), anchor.bottom() + 1 + 10);
    }

    void pickCallsTheChangeBeforeClosing()
    {
        test::OverlayHarness h(QSize(900, 700));
        // The first timing is 80 here so that the list stays long enough after the click to be
        // observed while closing.
        auto field = makeField(h, QRect(100, 100, 180, 46), QStringLiteral("SP"), {80, 0});
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *overlay = field->dropDown->overlay();
        // Waits for the opening to finish, so the row is clicked at its final place.
        QTRY_COMPARE(overlay->eased(), 1.0);
        // RO directly follows SP, so it is in view when the list opens scrolled to SP.
        QWidget *row = overlay->panel()->findChild<QWidget *>(QStringLiteral("contentDropDown22"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        // Told at once, while the list is still there, closing.
        QCOMPARE(field->changes, QStringList{QStringLiteral("RO")});
        QVERIFY(overlay->panel());
        QVERIFY(overlay->isOpen());
        // The field shows the new label only once its owner sets it.
        QCOMPARE(field->dropDown->fieldText(), QStringLiteral("SP"));
        QTRY_VERIFY(!overlay->panel());
        QTRY_VERIFY(!field->dropDown->isOpen());
        // Plays the owner's part; changes is known to be non-empty from the check above.
        field->dropDown->setSelected(field->changes.last());
        QCOMPARE(field->dropDown->fieldText(), QStringLiteral("RO"));
    }

    void clickOutsideClosesAndReachesTheControl()
    {
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), QStringLiteral("SP"));
        auto *button = h.place(new QPushButton(QStringLiteral("Salvar")), QRect(600, 500, 120, 40));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        QVERIFY(field->dropDown->overlay()->panel());
        QTRY_VERIFY(field->dropDown->isOpen());
        QVERIFY(h.saveShot(QStringLiteral("drop_down_light.png")));
        // One click has to do both: close the list and press the button, without a second click
        // and without picking an item.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!field->dropDown->overlay()->panel());
        QVERIFY(field->changes.isEmpty());
    }

    // The open list follows the keys of the focused field: arrows, pages, Home and End mark
    // a row and scroll it into view, Enter picks it; the page's hot keys wait meanwhile.
    void listFollowsKeys()
    {
        test::OverlayHarness h(QSize(900, 700), true);
        auto field = makeField(h, QRect(100, 100, 180, 46), QStringLiteral("SP"));
        int pageEnter = 0;
        // Counts the Enter presses that reach the page, to show who gets the key while the list is
        // open and after.
        h.nav->topRoute()->keys().bind(Qt::Key_Return, [&pageEnter] { ++pageEnter; });
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        QVERIFY(fieldOf(field->dropDown)->hasFocus());
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        QTRY_VERIFY(field->dropDown->isOpen());
        QVERIFY(h.saveShot(QStringLiteral("drop_down_dark.png")));
        QWidget *focus = QApplication::focusWidget();
        // Brings the mark to a known row first, as the list opened at SP.
        QTest::keyClick(focus, Qt::Key_Home);
        QCOMPARE(field->dropDown->highlightedRow(), 0);
        QCOMPARE(panel->scrollOffset(), 0.0);
        QTest::keyClick(focus, Qt::Key_PageDown);
        QTest::keyClick(focus, Qt::Key_PageDown);
        // A page is the number of whole rows in the panel, 192 / 44 = 4, so two pages from row 0
        // lead to row 8.
        QCOMPARE(field->dropDown->highlightedRow(), 8);
        // The marked row is in view: its bottom at the panel's bottom.
        QCOMPARE(panel->scrollOffset(), 9 * 44.0 - 192);
        QTest::keyClick(focus, Qt::Key_End);
        QCOMPARE(panel->scrollOffset(), panel->maxScrollOffset());
        QTest::keyClick(focus, Qt::Key_Up);
        // End marked the last row, 26, so Up leads to 25, which is SE.
        QCOMPARE(field->dropDown->highlightedRow(), 25);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(field->changes, QStringList{QStringLiteral("SE")});
        QCOMPARE(pageEnter, 0);
        QVERIFY(!field->dropDown->overlay()->panel());
        // Closed, Enter is the page's again; Down opens the list.
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(pageEnter, 1);
        // Focus stayed on the field after the list closed, so the same widget can open it again
        // from the keyboard.
        QTest::keyClick(focus, Qt::Key_Down);
        QVERIFY(field->dropDown->overlay()->panel());
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!field->dropDown->overlay()->panel());
    }

    // A drag moves the list by the distance dragged and picks nothing; the scroll bar
    // shows where the list stands.
    void listScrollsByDrag()
    {
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), std::nullopt);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        QVERIFY(panel->scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(panel->scrollOffset(), 0.0);
        QWidget *row = panel->findChild<QWidget *>(QStringLiteral("contentDropDown3"));
        QVERIFY(row);
        const QPoint start(40, 20);
        // The pointer moves on the screen while the row under it moves with the list.
        const QPointF startGlobal = row->mapToGlobal(QPointF(start));
        QTest::mousePress(row, Qt::LeftButton, {}, start);
        for (int dy = 10; dy <= 120; dy += 10) {
            // Each step is taken from the fixed starting point on the screen and mapped back into
            // the row. The row has already moved with the list, so local positions added up would
            // count the distance twice.
            const QPointF global = startGlobal - QPointF(0, dy);
            // The event is built by hand to carry the left button as held, which makes the move
            // part of a drag.
            QMouseEvent move(QEvent::MouseMove, row->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(row, &move);
        }
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(start.x(), start.y() - 120));
        // The offset equals the 120 dragged, well under the end of the list at 996, so no limit
        // hides an error.
        QCOMPARE(panel->scrollOffset(), 120.0);
        QVERIFY(field->changes.isEmpty());
        QVERIFY(field->dropDown->overlay()->panel());
    }

    // Items replaced while the list is open (the cities of a state arrive): the list shows
    // the new items at once and a click gives the item of the row clicked.
    void newItemsRebuildTheOpenList()
    {
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), std::nullopt);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        field->dropDown->setItems({QStringLiteral("Campinas"), QStringLiteral("Santos"), QStringLiteral("Sorocaba")});
        // The same panel object is kept and only its content changes, so the pointer taken earlier
        // stays valid.
        QCOMPARE(field->dropDown->overlay()->panel(), panel);
        // Three rows need 132, less than the 192 limit, so the box shrinks to fit them.
        QCOMPARE(panel->boxRect().height(), 3 * 44);
        // Row 3 exists only in the old list, and old rows may go a little later. Waiting for it
        // keeps the lookup below from finding the old row 1.
        QTRY_VERIFY(!panel->findChild<QWidget *>(QStringLiteral("contentDropDown3")));
        QWidget *row = panel->findChild<QWidget *>(QStringLiteral("contentDropDown1"));
        QVERIFY(row);
        QCOMPARE(row->accessibleName(), QStringLiteral("Santos"));
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(field->changes, QStringList{QStringLiteral("Santos")});
    }

    void secondClickClosesAndTheArrowFollows()
    {
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), std::nullopt);
        // The arrow is at 1.0 turns when closed and 1.5 when open, half a turn further; the inset
        // goes from 16 to 14.5 along with it.
        QCOMPARE(field->dropDown->arrowTurns(), 1.0);
        QCOMPARE(field->dropDown->horizontalInset(), 16.0);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        QTRY_VERIFY(field->dropDown->isOpen());
        QCOMPARE(field->dropDown->arrowTurns(), 1.5);
        QCOMPARE(field->dropDown->horizontalInset(), 14.5);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        QVERIFY(!field->dropDown->overlay()->panel());
        QTRY_VERIFY(!field->dropDown->isOpen());
        QCOMPARE(field->dropDown->arrowTurns(), 1.0);
        QCOMPARE(field->dropDown->fieldText(), QStringLiteral("UF"));
    }

    void panelFollowsAndHidesWithItsAnchor()
    {
        test::OverlayHarness h(QSize(900, 700));
        auto field = makeField(h, QRect(100, 100, 180, 46), std::nullopt);
        QTest::mouseClick(fieldOf(field->dropDown), Qt::LeftButton);
        auto *panel = field->dropDown->overlay()->panel();
        QVERIFY(panel);
        field->dropDown->move(200, 160);
        // The new top plus the field's height and the gap: 160 + 46 + 10 = 216.
        QCOMPARE(panel->boxRect().top(), 160 + 46 + 10);
        // Hiding the field only hides the panel and does not close it, so showing the field brings
        // the same list back.
        field->dropDown->hide();
        QVERIFY(panel->isHidden());
        field->dropDown->show();
        QVERIFY(!panel->isHidden());
        // A drop-down that goes away takes its list with it.
        QPointer<QWidget> gone = panel;
        // Deleting by hand is allowed because Field does not delete it and a deleted child leaves
        // its parent's list. The pointer in field must not be used after this.
        delete field->dropDown;
        QTRY_VERIFY(!gone);
    }
};

QTEST_MAIN(TestAppDropDown)
#include "tst_app_drop_down.moc"
