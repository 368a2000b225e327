/*
 * Drives the design controls as a user would, with clicks, keys and focus changes, and compares
 * their text, their computed looks and their drawn pixels with fixed values. Keypad and field
 * tests work through a TextController, which holds the text and selection that both controls read
 * and write. Drawing tests show a window, wait until it is exposed, grab an image and probe points
 * inside the control's boxRect(). Animated looks are tested by pausing the animation and setting
 * its time, so the result doesn't hang on the machine's speed. The theme is one shared object, and
 * init() puts it back to light before each row.
 */
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_number_button_atom.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/app_text_switcher_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_keyboard.h"
#include "app/shared/widgets/app_button.h"
#include "design/theme/app_palette.h"
#include "support/real_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QtTest>

using namespace vorda;

namespace {
// Lays a translucent colour over an opaque one, channel by channel, and returns an opaque colour.
// The red 0xFFDC2626 at 0.45 over white gives 220 * 0.45 + 255 * 0.55, about 239, for red and 38 *
// 0.45 + 140.25, about 157, for green and blue. The alpha of the lower colour is ignored, so it
// must be opaque.
QColor over(const QColor &top, const QColor &below)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

// Compares each channel by itself and leaves alpha out. A tolerance of 1 or 2 takes up the
// rounding of blending; the label checks pass 12, because thin smoothed strokes may not reach
// their full colour.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestAtoms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so no pixel is compared
    // against a look that was not installed.
    void initTestCase() { QVERIFY(test::installRealLook()); }
    // Runs before each data row too. A row that ended in dark mode would otherwise hand its
    // colours to the next one, whose expected values are mostly those of the light theme.
    void init() { TavroTheme::instance().setDarkMode(false); }
    void keypadTypes_data();
    void keypadTypes();
    void keypadBackspaceOnEmptyIsSilent();
    void keypadMask();
    void keypadRows_data();
    void keypadRows();
    void keypadAndFieldShareText();
    void numberKeyLooks();
    void switcherFollowsTapsAndTabs();
    void fieldSelectsAllOnFocus();
    void fieldFormattersAndSubmit();
    void fieldBorders();
    void fieldLines_data();
    void fieldLines();
    void fieldGrowsWhileTyping();
    void fieldTapOutsideOnce();
    void textFollowsTheTheme();
    void boxesMoveToTheirNewLook_data();
    void boxesMoveToTheirNewLook();
    void fieldEnter_data();
    void fieldEnter();
    void multilineFieldKeepsBehaviours();
    void keypadAmountsMask();
    void actionButtonStates();
    void actionButtonKeyboard();
    void outlinedDangerBorder();
    void actionButtonDrawsItsLook_data();
    void actionButtonDrawsItsLook();
    void fieldDrawsItsBorder_data();
    void fieldDrawsItsBorder();
    void otherControls();
    void tintedButtonColours_data();
    void tintedButtonColours();
    void cardClicks();
    void cardRipple();
    void controlRipple_data();
    void controlRipple();
    void cardClipsContent_data();
    void cardClipsContent();
    void liveThemeSwitch();
};

// Keypad presses on a controller holding text with a selection; "<" is backspace.
void TestAtoms::keypadTypes_data()
{
    // The changes column lists the texts reported to the change handler, in order, so a row fixes
    // both the final text and how many times the handler ran. A selection of -1 to -1 means that
    // none is set.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("changes");

    // A caret inside the text has no say: with the caret after the 1 of "12", key 3 gives "123"
    // and not "132". Only a real selection alters what a digit does.
    QTest::newRow("caret inside: appended") << "12" << 1 << 1 << QStringList{"3"} << "123" << QStringList{"123"};
    QTest::newRow("all selected: replaced") << "12" << 0 << 2 << QStringList{"5"} << "5" << QStringList{"5"};
    QTest::newRow("no selection") << "12" << -1 << -1 << QStringList{"7"} << "127" << QStringList{"127"};
    // Backspace takes off the last character even with the first one selected, so "123" becomes
    // "12" and not "23".
    QTest::newRow("backspace ignores selection") << "123" << 0 << 1 << QStringList{"\u2190"} << "12"
                                                 << QStringList{"12"};
    // One press types two zeros as two separate changes: "1" becomes "10", then "100", and the
    // handler hears of both.
    QTest::newRow("double zero calls twice") << "1" << -1 << -1 << QStringList{"00"} << "100"
                                             << QStringList{"10", "100"};
    // Clear reports a change even when there was nothing to clear. Backspace on an empty text
    // differs: keypadBackspaceOnEmptyIsSilent() expects no call.
    QTest::newRow("clear on empty still reports") << "" << -1 << -1 << QStringList{"C"} << ""
                                                  << QStringList{""};
    QTest::newRow("clear then type") << "987" << 3 << 3 << QStringList{"C", "4"} << "4" << QStringList{"", "4"};
}

void TestAtoms::keypadTypes()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    QFETCH(QStringList, changes);

    TextController controller;
    controller.setValue({text, selStart, selEnd});
    AppKeyboard keypad(&controller);
    // Some rows press "C" and "00", which are optional keys, so both are switched on before the
    // keys are looked up by their labels.
    keypad.setShowClear(true);
    keypad.setShowDoubleZero(true);
    keypad.resize(300, 300);
    keypad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keypad));
    QStringList seen;
    keypad.setOnChanged([&seen](const QString &t) { seen << t; });
    for (const QString &k : keys) {
        AppNumberButtonAtom *key = keypad.key(k);
        QVERIFY2(key, qPrintable(k));
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }
    QCOMPARE(controller.text(), expected);
    QCOMPARE(seen, changes);
    // After a digit or a backspace the selection must end at the end of the text, which keeps the
    // next key appending. Rows that end with "C" or with an empty text skip this check.
    if (!expected.isEmpty() && keys.last() != "C")
        QCOMPARE(controller.value().selectionEnd, int(expected.size()));
}

// Nothing is removed, so nothing may be reported. A handler that ran here would hear of a change
// that never took place.
void TestAtoms::keypadBackspaceOnEmptyIsSilent()
{
    TextController controller;
    AppKeyboard keypad(&controller);
    int calls = 0;
    keypad.setOnChanged([&calls](const QString &) { ++calls; });
    keypad.resize(300, 300);
    keypad.show();
    AppNumberButtonAtom *back = keypad.key("\u2190");
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QCOMPARE(controller.text(), QString());
    QCOMPARE(calls, 0);
}

// Types through a CPF pattern, which has places for eleven digits. The text starts with three
// digits and nine keys follow, so the twelfth digit, the final 2, finds no place. The whole text
// is selected at the start, yet 4 is added after 123 instead of replacing it, unlike the same case
// without a mask in keypadTypes().
void TestAtoms::keypadMask()
{
    TextController controller;
    controller.setValue({"123", 0, 3}); // a selection is ignored through a mask
    AppKeyboard keypad(&controller);
    keypad.setMask(std::make_shared<TextInputMask>("999.999.999-99"));
    keypad.resize(300, 300);
    keypad.show();
    for (const QString &k : {"4", "5", "6", "7", "8", "9", "0", "1", "2"}) {
        AppNumberButtonAtom *key = keypad.key(k);
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }
    // Digits past the pattern are dropped: the mask is the length limit.
    QCOMPARE(controller.text(), QStringLiteral("123.456.789-01"));
    AppNumberButtonAtom *back = keypad.key("\u2190");
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QCOMPARE(controller.text(), QStringLiteral("123.456.789-0"));
    // Removing the last digit behind the hyphen takes the hyphen with it: "123.456.789-0" becomes
    // "123.456.789", so no separator is left hanging at the end.
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QCOMPARE(controller.text(), QStringLiteral("123.456.789"));
}

// Each row gives the labels of the bottom key row from left to right. The two optional keys slot
// in between or after the others, so their order is checked along with their presence.
void TestAtoms::keypadRows_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("doubleZero");
    QTest::addColumn<QStringList>("lastRow");
    QTest::newRow("plain") << false << false << QStringList{"\u2190", "0"};
    QTest::newRow("clear") << true << false << QStringList{"\u2190", "C", "0"};
    QTest::newRow("both") << true << true << QStringList{"\u2190", "C", "0", "00"};
}

void TestAtoms::keypadRows()
{
    QFETCH(bool, clear);
    QFETCH(bool, doubleZero);
    QFETCH(QStringList, lastRow);
    TextController controller;
    AppKeyboard keypad(&controller);
    keypad.setShowClear(clear);
    keypad.setShowDoubleZero(doubleZero);
    keypad.resize(300, 280);
    keypad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keypad));
    QStringList labels;
    // Rows count from the top: row 3 is the bottom one with the 0, and row 0 begins with 7.
    const auto row = keypad.rowKeys(3);
    for (auto *k : row)
        labels << k->label();
    QCOMPARE(labels, lastRow);
    QCOMPARE(keypad.rowKeys(0).first()->label(), QStringLiteral("7"));
    // Keys of a row share its width equally; every key is enabled.
    for (auto *k : row) {
        // Widths are whole pixels, so an uneven split may differ by one. Three keys share 300 - 16
        // = 284 pixels, about 94.7 each.
        QVERIFY(qAbs(k->width() - row.first()->width()) <= 1);
        QVERIFY(k->isActive());
    }
    // Keys and the 8-pixel gaps between them must fill the 300 pixels, give or take one pixel for
    // each key. Four keys give 4 * 69 + 3 * 8 = 300 exactly; three of 95 give 285 + 16 = 301,
    // which is still within 3.
    QVERIFY(qAbs(row.size() * row.first()->width() + (row.size() - 1) * 8 - 300) <= row.size());
    QVERIFY(keypad.key("\u2190")->isMuted());
    QVERIFY(!keypad.key("0")->isMuted());
}

// A field and a keypad on one controller must act as a single input. The text goes from "12" to
// "5", since focusing selected it all and the key replaced it, then to "57" from the real keyboard
// and to "571" from the keypad. Each step goes in through one control and is read back from the
// controller or the field.
void TestAtoms::keypadAndFieldShareText()
{
    QWidget window;
    TextController controller("12");
    auto *field = new AppTextfieldAtom(&controller, &window);
    auto *keypad = new AppKeyboard(&controller, &window);
    // With this off, a click on a key leaves the focus in the field. The Key_7 step below counts
    // on it, because the user goes on typing there after a keypad press.
    keypad->setKeysTakeFocus(false);
    field->setGeometry(0, 0, 300, 60);
    keypad->setGeometry(0, 70, 300, 280);
    window.resize(320, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->editor()->setFocus(Qt::TabFocusReason);
    QVERIFY(field->editor()->hasSelectedText()); // selected on focus
    QTest::mouseClick(keypad->key("5"), Qt::LeftButton);
    QCOMPARE(controller.text(), QStringLiteral("5"));
    QCOMPARE(field->editor()->text(), QStringLiteral("5"));
    QVERIFY(field->editor()->hasFocus()); // the key did not take the focus
    QTest::keyClick(field->editor(), Qt::Key_7);
    QCOMPARE(controller.text(), QStringLiteral("57"));
    QTest::mouseClick(keypad->key("1"), Qt::LeftButton);
    QCOMPARE(field->editor()->text(), QStringLiteral("571"));
}

// Walks one key through its states in order: without a handler, with one, muted, and muted with an
// icon. The handler alone decides whether the key looks alive; no call to setEnabled() takes part.
// Setting it changes the cursor, the shadow and the text colour together.
void TestAtoms::numberKeyLooks()
{
    AppNumberButtonAtom key("7");
    const TavroThemeContext t = key.theme();
    QCOMPARE(key.foreground(), t.disabledForeground());
    QVERIFY(!key.castsShadow());
    QCOMPARE(key.cursor().shape(), Qt::ArrowCursor);
    int clicks = 0;
    key.resize(80, 60);
    key.show();
    QTest::mouseClick(&key, Qt::LeftButton);
    QCOMPARE(clicks, 0);
    key.setOnPressed([&clicks] { ++clicks; });
    QCOMPARE(key.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(key.castsShadow());
    QCOMPARE(key.foreground(), t.colors().onSurface);
    QCOMPARE(key.background(), t.fieldColor());
    QTest::mouseClick(&key, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    key.setMuted(true);
    // A muted key shrinks its label to 0.7 of 22, which is 15.4. Once it has an icon the size is
    // the full 22 again, although the key is still muted.
    QCOMPARE(key.contentSize(), 22 * 0.7);
    QCOMPARE(key.foreground(), t.textMuted());
    QCOMPARE(key.background(), t.panelColor());
    key.setIcon(AppIcon{"backspace"});
    QCOMPARE(key.contentSize(), 22.0);
}

// The true segment belongs to tab 1 and the false one to tab 0. Taps go from the switcher to the
// handler, and tab changes go from the stack to the switcher; neither path triggers the other, so
// the two can't call each other in a loop.
void TestAtoms::switcherFollowsTapsAndTabs()
{
    QStackedWidget stack;
    stack.addWidget(new QWidget);
    stack.addWidget(new QWidget);
    stack.setCurrentIndex(1);
    AppTextSwitcherAtom switcher("Histórico", "Atual", true, &stack);
    QList<bool> changes;
    switcher.setOnChanged([&changes](bool v) { changes << v; });
    switcher.resize(switcher.sizeHint());
    switcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&switcher));

    // The true segment is selected from the start, so this tap changes nothing and must not be
    // reported.
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, switcher.segmentRect(true).center().toPoint());
    QVERIFY(changes.isEmpty());
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, switcher.segmentRect(false).center().toPoint());
    QCOMPARE(changes, QList<bool>{false});
    QCOMPARE(stack.currentIndex(), 1); // the switch never moves the tab view itself
    QVERIFY(!switcher.selection());

    // The stack already stands at 1, and QStackedWidget signals only a real change of index. Going
    // to 0 first makes the return to 1 a change the switcher can hear.
    stack.setCurrentIndex(0);
    stack.setCurrentIndex(1);
    QVERIFY(switcher.selection());
    // Following the tabs moves the selection silently: the count is still 1, from the tap above.
    QCOMPARE(changes.size(), 1);

    // The left arrow picks the left segment, false, and reports it like a tap.
    QTest::keyClick(&switcher, Qt::Key_Left);
    QCOMPARE(changes, (QList<bool>{false, false}));
}

// Covers focus that comes by mouse as well as the selection's way into the controller. A click
// normally places a caret and drops the selection, so selecting on focus has to survive the press
// and release that brought the focus.
void TestAtoms::fieldSelectsAllOnFocus()
{
    QWidget window;
    TextController filled("Mesa 12");
    TextController empty;
    auto *a = new AppTextfieldAtom(&filled, &window);
    auto *b = new AppTextfieldAtom(&empty, &window);
    a->setGeometry(0, 0, 300, 60);
    b->setGeometry(0, 80, 300, 60);
    window.resize(320, 160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus starts in the empty field. This checks that nothing is selected there, and it also
    // means the click below really brings the focus to the other field.
    b->editor()->setFocus();
    QVERIFY(!b->editor()->hasSelectedText());
    // A click that brings the focus selects everything; typing replaces the value.
    QTest::mouseClick(a->editor()->viewport(), Qt::LeftButton, {}, QPoint(10, a->editor()->height() / 2));
    QVERIFY(a->editor()->hasFocus());
    QCOMPARE(a->editor()->selectedText(), QStringLiteral("Mesa 12"));
    QCOMPARE(filled.value().selectionStart, 0);
    // "Mesa 12" has seven characters, so the selection runs from 0 to 7.
    QCOMPARE(filled.value().selectionEnd, 7);
    QTest::keyClicks(a->editor(), "9");
    QCOMPARE(filled.text(), QStringLiteral("9"));
    // With two fields, two Tabs may lead back to the start, so the check takes focus in either
    // editor and only refuses focus that got lost.
    QTest::keyClick(&window, Qt::Key_Tab);
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(a->editor()->hasFocus() || b->editor()->hasFocus());
}

// Follows one text through formatter, controller, validator and handlers. The formatter runs
// first, so the controller, the change handler and the validator deal with the masked text and not
// with the keys as typed.
void TestAtoms::fieldFormattersAndSubmit()
{
    TextController controller;
    AppTextfieldAtom field(&controller);
    field.setInputFormatters({std::make_shared<TextInputMask>("999.999.999-99")});
    QStringList changed;
    QString submitted;
    field.setOnChanged([&changed](const QString &t) { changed << t; });
    field.setOnSubmitted([&submitted](const QString &t) { submitted = t; });
    field.setValidator([](const QString &t) -> std::optional<QString> {
        // 14 is the length of a full CPF with its two dots and its hyphen.
        if (t.size() < 14)
            return QStringLiteral("CPF incompleto");
        return std::nullopt;
    });
    field.resize(300, 80);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QVERIFY(!field.errorText()); // no error before the user types
    field.editor()->setFocus();
    // The mask drops the letter and puts in the dot by itself, so "1234a" becomes "123.4".
    QTest::keyClicks(field.editor(), "1234a");
    QCOMPARE(controller.text(), QStringLiteral("123.4"));
    QCOMPARE(changed.last(), QStringLiteral("123.4"));
    QCOMPARE(field.errorText().value_or(QString()), QStringLiteral("CPF incompleto"));
    // Seven more digits after the first four fill all eleven places, the text reaches 14
    // characters and the error goes away.
    QTest::keyClicks(field.editor(), "5678901");
    QCOMPARE(controller.text(), QStringLiteral("123.456.789-01"));
    QVERIFY(!field.errorText());
    QTest::keyClick(field.editor(), Qt::Key_Return);
    QCOMPARE(submitted, QStringLiteral("123.456.789-01"));

    // A decimal filter refuses a second separator and keeps the old text.
    TextController amount;
    AppTextfieldAtom decimal(&amount);
    // The formatter gets the text before and after the edit and returns the one to keep. For
    // "12,5," it counts two commas and hands back "12,5".
    decimal.setInputFormatters({std::make_shared<TextFunctionFormatter>(
        [](const QString &oldText, const QString &newText) {
            return newText.count(QLatin1Char(',')) > 1 ? oldText : newText;
        })});
    decimal.show();
    decimal.editor()->setFocus();
    QTest::keyClicks(decimal.editor(), "12,5,");
    QCOMPARE(amount.text(), QStringLiteral("12,5"));
    // Controller and editor are both checked, since a refused key must vanish from the screen too
    // and not just from the stored text.
    QCOMPARE(decimal.editor()->text(), QStringLiteral("12,5"));
}

// Goes through the border rules in order of strength. Focus sets the width, 2 instead of 1. The
// colour is red in error, whether or not the field is bordered; without an error it is transparent
// when unbordered, primary when focused and the outline otherwise.
void TestAtoms::fieldBorders()
{
    QWidget window;
    TextController controller("x");
    auto *field = new AppTextfieldAtom(&controller, &window);
    auto *other = new AppTextfieldAtom(new TextController(&window), &window);
    field->setGeometry(0, 0, 300, 60);
    other->setGeometry(0, 80, 300, 60);
    window.resize(320, 160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focus goes to the second field first, so the checks that follow see the first one at
    // rest.
    other->editor()->setFocus();
    const TavroThemeContext t = field->theme();
    QCOMPARE(field->border().first, 1.0);
    QCOMPARE(field->border().second, t.colors().outline);
    field->editor()->setFocus();
    QCOMPARE(field->border(), std::make_pair(2.0, t.colors().primary));
    field->setBordered(false);
    // The field still has the focus here, so an unbordered field hides its focus border too.
    QCOMPARE(field->border().second.alpha(), 0);
    field->setValidator([](const QString &) { return std::optional<QString>("Erro"); });
    QVERIFY(!field->validate());
    // Borders are still switched off, yet the error shows: red wins over the unbordered state.
    QCOMPARE(field->border(), std::make_pair(2.0, QColor::fromRgba(0xFFDC2626)));
    other->editor()->setFocus();
    QCOMPARE(field->border(), std::make_pair(1.0, QColor::fromRgba(0xFFDC2626)));
    TavroTheme::instance().setDarkMode(true);
    // Disabling takes the focus away from this field. When it is enabled again it is at rest, so
    // the dark outline at 0.6 is expected and not the primary colour.
    other->setEnabled(false);
    QCOMPARE(other->border().second, withOpacity(TavroTheme::appDarkTheme().colorScheme.outline, 0.3));
    other->setEnabled(true);
    QCOMPARE(other->border().second, withOpacity(TavroTheme::appDarkTheme().colorScheme.outline, 0.6));
    QCOMPARE(other->fillColor().rgba(), 0xFF1C2029u);
}

// Lines of the field's box: -1 stands for none.
void TestAtoms::fieldLines_data()
{
    QTest::addColumn<int>("minLines");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    const QString three = QStringLiteral("um\ndois\ntrês");
    const QString six = QStringLiteral("1\n2\n3\n4\n5\n6");
    QTest::newRow("empty, no limits") << -1 << -1 << "" << 1;
    QTest::newRow("empty, min 3") << 3 << -1 << "" << 3;
    QTest::newRow("three lines, no limits") << -1 << -1 << three << 3;
    QTest::newRow("three lines, max 2") << -1 << 2 << three << 2;
    QTest::newRow("three lines, max 1") << -1 << 1 << three << 1;
    QTest::newRow("six lines, min 2 max 4") << 2 << 4 << six << 4;
    QTest::newRow("one line, min 2 max 4") << 2 << 4 << "1" << 2;
    // When the limits contradict each other the lower one wins: a minimum of 5 with a maximum of 2
    // gives five lines.
    QTest::newRow("min above max") << 5 << 2 << "1" << 5;
    QTest::newRow("long word wraps") << -1 << -1 << QString(120, QLatin1Char('x')) << -2; // -2: more than one
    // The same long word as in the row above, but a maximum of 1 turns wrapping off, so it stays
    // on one line however wide it is.
    QTest::newRow("long word on one line") << -1 << 1 << QString(120, QLatin1Char('x')) << 1;
}

// Compares the number of visible lines with the height the field asks for and the height its
// editor gets. No layout holds this field, so the test itself gives it the size hint again after
// the limits change. The width stays at 240, because wrapping depends on it.
void TestAtoms::fieldLines()
{
    QFETCH(int, minLines);
    QFETCH(int, maxLines);
    QFETCH(QString, text);
    QFETCH(int, lines);

    TextController controller(text);
    AppTextfieldAtom field(&controller);
    field.resize(240, field.sizeHint().height());
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    TextController empty;
    // An empty field without limits is one line high and serves as the base; the height above it
    // is what the extra lines add.
    const int oneLine = AppTextfieldAtom(&empty).sizeHint().height();
    field.setMinLines(minLines < 0 ? std::nullopt : std::optional<int>(minLines));
    field.setMaxLines(maxLines < 0 ? std::nullopt : std::optional<int>(maxLines));
    field.resize(240, field.sizeHint().height());
    if (lines == -2)
        QVERIFY2(field.visibleLines() > 1, qPrintable(QString::number(field.visibleLines())));
    else
        QCOMPARE(field.visibleLines(), lines);
    // The box grows by whole lines, and the editor shows them all.
    const qreal line = QFontMetricsF(field.editor()->font()).height();
    // Growth must be the extra lines times the line height: three lines of 17 pixels add 34.
    const int grown = field.sizeHint().height() - oneLine;
    // The allowance is 3 pixels, plus whatever a line falls short of 16: with 14-pixel lines it is
    // 3 + 2 = 5, and from 16 up it stays 3. Small fonts get this room because their first line may
    // not add height in step with the later ones.
    QVERIFY2(qAbs(grown - (field.visibleLines() - 1) * line) <= 3 + std::max(0.0, 40 - 24 - line),
             qPrintable(QStringLiteral("%1 vs %2 lines").arg(grown).arg(field.visibleLines())));
    QVERIFY(field.editor()->height() >= field.visibleLines() * line);
    // Even when the text has more lines than the maximum shows, the field starts at its first
    // line.
    QCOMPARE(field.editor()->verticalScrollBar()->value(), 0);
}

// Checks that the field tells its layout about a new height, both when it grows and when it
// shrinks back. The window is 260 pixels wide, so the sentence has to wrap. The stretch under the
// field takes up the spare room, which leaves the field at the height it asks for.
void TestAtoms::fieldGrowsWhileTyping()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    TextController controller;
    auto *field = new AppTextfieldAtom(&controller, &window);
    layout->addWidget(field);
    layout->addStretch();
    window.resize(260, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int oneLine = field->height();
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), QStringLiteral("Sem cebola, sem tomate e com bastante gelo"));
    // A changed size hint reaches the layout through a posted event. Without this call the height
    // read below would still be the old one.
    QCoreApplication::processEvents();
    QVERIFY2(field->visibleLines() >= 2, qPrintable(QString::number(field->visibleLines())));
    QVERIFY(field->height() > oneLine); // the layout gave the field its new height
    QCOMPARE(controller.text(), QStringLiteral("Sem cebola, sem tomate e com bastante gelo"));
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(field->visibleLines(), 1);
    QCOMPARE(field->height(), oneLine);
}

// Each row types a, presses Enter with the given modifiers and types b. A submit leaves "ab" and
// counts 1, while a line break leaves "a\nb" and counts 0. The rules behind the rows: a maximum of
// one line never breaks; otherwise Ctrl submits, Shift breaks, and a plain Enter breaks only with
// the multiline keyboard or the newline action.
void TestAtoms::fieldEnter_data()
{
    QTest::addColumn<int>("keyboard");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("submits");

    using K = AppTextfieldAtom::KeyboardType;
    using A = AppTextfieldAtom::TextInputAction;
    const int none = int(Qt::NoModifier);
    const int shift = int(Qt::ShiftModifier);
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("wrapping text field submits") << int(K::Text) << int(A::Unspecified) << -1 << none << "ab" << 1;
    QTest::newRow("multiline keyboard breaks") << int(K::Multiline) << int(A::Unspecified) << -1 << none << "a\nb" << 0;
    QTest::newRow("multiline keyboard, ctrl submits") << int(K::Multiline) << int(A::Unspecified) << -1 << ctrl << "ab" << 1;
    QTest::newRow("newline action breaks") << int(K::Text) << int(A::Newline) << 4 << none << "a\nb" << 0;
    QTest::newRow("done, shift breaks") << int(K::Text) << int(A::Done) << -1 << shift << "a\nb" << 0;
    // Keyboard and action both ask for a line break, but the limit of one line is stronger, so
    // Enter submits.
    QTest::newRow("one line never breaks") << int(K::Multiline) << int(A::Newline) << 1 << none << "ab" << 1;
    QTest::newRow("one line, shift submits") << int(K::Text) << int(A::Done) << 1 << shift << "ab" << 1;
    // Enter on the number pad arrives with KeypadModifier set. It must count as a plain Enter, not
    // as one with a modifier held.
    QTest::newRow("keypad enter submits") << int(K::Number) << int(A::Unspecified) << -1
                                          << int(Qt::KeypadModifier) << "ab" << 1;
}

void TestAtoms::fieldEnter()
{
    QFETCH(int, keyboard);
    QFETCH(int, action);
    QFETCH(int, maxLines);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, submits);

    QWidget window;
    TextController controller;
    auto *field = new AppTextfieldAtom(&controller, &window);
    field->setKeyboardType(AppTextfieldAtom::KeyboardType(keyboard));
    field->setTextInputAction(AppTextfieldAtom::TextInputAction(action));
    field->setMaxLines(maxLines < 0 ? std::nullopt : std::optional<int>(maxLines));
    QStringList submitted;
    field->setOnSubmitted([&submitted](const QString &t) { submitted << t; });
    field->setGeometry(0, 0, 300, 60);
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "a");
    QTest::keyClick(field->editor(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    // The b goes to the same editor after a submit, so submitting has to leave the text, the caret
    // and the focus as they were.
    QTest::keyClicks(field->editor(), "b");
    QCOMPARE(controller.text(), text);
    QCOMPARE(field->text(), text);
    // The count is checked apart from the text, so a press that both broke the line and submitted,
    // or submitted twice, is caught.
    QCOMPARE(submitted.size(), submits);
    if (submits)
        QCOMPARE(submitted.first(), QStringLiteral("a"));
}

// Takes a multi-line field through formatting, validation, selection on focus, Tab and pasted text
// in one run, with a one-line field beside it for contrast. The steps build on each other: each
// one starts from the text and the focus left by the one before.
void TestAtoms::multilineFieldKeepsBehaviours()
{
    QWidget window;
    TextController notes(QStringLiteral("sem sal\nbem passado"));
    TextController code;
    auto *field = new AppTextfieldAtom(&notes, &window);
    auto *next = new AppTextfieldAtom(&code, &window);
    field->setMinLines(3);
    field->setKeyboardType(AppTextfieldAtom::KeyboardType::Multiline);
    field->setLabel(QStringLiteral("Observações"));
    field->setInputFormatters({std::make_shared<TextFunctionFormatter>(
        [](const QString &, const QString &newText) { return newText.toUpper(); })});
    field->setValidator([](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return QStringLiteral("Informe a observação");
        return std::nullopt;
    });
    QStringList changes;
    field->setOnChanged([&changes](const QString &t) { changes << t; });
    next->setMaxLines(1);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    window.resize(320, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The text has two lines, so the third comes from the minimum.
    QCOMPARE(field->visibleLines(), 3);

    // Tab into it: the whole text, both lines, is selected; typing replaces it.
    next->editor()->setFocus();
    QTest::keyClick(next->editor(), Qt::Key_Backtab);
    QVERIFY(field->hasFieldFocus());
    // The selection must come back with plain line breaks, the same form the controller keeps, and
    // not with the paragraph separators that Qt's text cursors use inside.
    QCOMPARE(field->editor()->selectedText(), QStringLiteral("sem sal\nbem passado"));
    QCOMPARE(notes.value().selectionStart, 0);
    QCOMPARE(notes.value().selectionEnd, int(notes.text().size()));
    QTest::keyClicks(field->editor(), "x");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    QTest::keyClicks(field->editor(), "y");
    // The formatter turns typed letters into capitals, and Return breaks the line here because of
    // the multiline keyboard.
    QCOMPARE(notes.text(), QStringLiteral("X\nY"));
    QCOMPARE(changes.last(), QStringLiteral("X\nY"));
    // Two letters and the line break make three characters, so the caret stands at the end
    // although the formatter replaced the text on the way.
    QCOMPARE(notes.value().selectionEnd, 3);

    // Emptied: the validator's error and its borders.
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QCOMPARE(field->errorText().value_or(QString()), QStringLiteral("Informe a observação"));
    QCOMPARE(field->border(), std::make_pair(2.0, QColor::fromRgba(0xFFDC2626)));

    // Tab leaves a multi-line field instead of typing a tab.
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    QVERIFY(next->hasFieldFocus());
    QVERIFY(!notes.text().contains(QLatin1Char('\t')));

    // Pasted line breaks stay in a wrapping field and become spaces on one line.
    field->editor()->setFocus();
    // The field was emptied above, so the inserted text is all it holds. Text that comes in whole
    // goes through the same formatter as typed keys and turns into capitals.
    field->editor()->insertPlainText(QStringLiteral("a\nb"));
    QCOMPARE(notes.text(), QStringLiteral("A\nB"));
    next->editor()->insertPlainText(QStringLiteral("123\n456"));
    QCOMPARE(code.text(), QStringLiteral("123 456"));
    QCOMPARE(next->visibleLines(), 1);

    // A text set by the program shows at once, with the lines it needs.
    notes.setText(QStringLiteral("1\n2\n3\n4"));
    QCOMPARE(field->text(), QStringLiteral("1\n2\n3\n4"));
    // Four lines exceed the minimum of 3, so the field grows without any key being pressed.
    QCOMPARE(field->visibleLines(), 4);
}

// The price converter's keypad: a reverse amounts mask padded with zeros.
void TestAtoms::keypadAmountsMask()
{
    // Digits enter at the right and push the others to the left, with zeros filling the empty
    // places. From an empty text, 5 gives "0,05"; the double zero reports twice, "0,50" and
    // "5,00"; each backspace then pushes the digits back, to "0,50" and "0,05".
    TextController controller;
    AppKeyboard keypad(&controller);
    keypad.setShowDoubleZero(true);
    keypad.setMask(TextInputMask::amounts(QStringLiteral("9+,99")));
    QStringList seen;
    keypad.setOnChanged([&seen](const QString &t) { seen << t; });
    keypad.resize(300, 300);
    keypad.show();
    for (const QString &k : {"5", "00", "\u2190", "\u2190"}) {
        AppNumberButtonAtom *key = keypad.key(k);
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }
    QCOMPARE(seen, (QStringList{"0,05", "0,50", "5,00", "0,50", "0,05"}));
}

// Reads the computed looks and the layout parts without probing pixels. Whether the button is
// active depends on two things together: a handler must be set and loading must be off. Loading
// leaves the handler in place, so the button works again as soon as loading ends.
void TestAtoms::actionButtonStates()
{
    AppActionButton button("Salvar");
    button.setShortcut("F8");
    const TavroThemeContext t = button.theme();
    // Without an action: disabled look, plain badge.
    QCOMPARE(button.look().background, t.panelColorStrong());
    QCOMPARE(button.badgeLook().text, t.textMuted());
    QCOMPARE(button.badgeLook().border, t.hairline());
    int clicks = 0;
    button.setOnPressed([&clicks] { ++clicks; });
    QCOMPARE(button.look().background, t.colors().primary);
    QCOMPARE(button.look().foreground, QColor(Qt::white));
    // White at alpha 0x33, which is 51 of 255 or 0.2, lies over the primary fill as the badge's
    // ground.
    QCOMPARE(button.badgeLook().background.rgba(), 0x33FFFFFFu);
    QVERIFY(button.castsShadow());

    button.setIcon(AppIcon{"save"});
    // From here the button has a handler but must act as if it had none: no shadow, a plain
    // cursor, and the click below does nothing.
    button.setLoading(true);
    QVERIFY(!button.isActive());
    QVERIFY(!button.castsShadow());
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 0);
    auto parts = button.parts();
    // The spinner takes the place of the icon, so the two are never laid out together, while the
    // badge stays.
    QVERIFY(parts.spinner && !parts.icon && parts.badge);
    // At least 8 pixels separate spinner and label; the 0.01 takes up floating-point rounding in
    // the layout.
    QVERIFY(parts.spinner->right() + 8 <= parts.label.left() + 0.01);
    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);

    // An empty shortcut means no shortcut: the badge goes from the look and from the layout, and
    // leaves no gap reserved for it.
    button.setShortcut(QString());
    QVERIFY(!button.showsBadge());
    QVERIFY(!button.parts().badge);
}

// Return and Space must both press the focused button, and Tab must go from the first button to
// the second. The focus is set by code at the start because these buttons take it only by Tab,
// never by a click.
void TestAtoms::actionButtonKeyboard()
{
    QWidget window;
    auto *a = new AppActionButton("A", &window);
    auto *b = new AppActionButton("B", &window);
    int pressedA = 0, pressedB = 0;
    a->setOnPressed([&] { ++pressedA; });
    b->setOnPressed([&] { ++pressedB; });
    a->move(0, 0);
    b->move(0, 70);
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    a->setFocus(Qt::TabFocusReason);
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(pressedA, 1);
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Space);
    QCOMPARE(pressedB, 1);
    QCOMPARE(a->focusPolicy(), Qt::TabFocus); // a click never steals the focus
}

void TestAtoms::outlinedDangerBorder()
{
    AppActionButton button("Excluir");
    button.setOutlined(true);
    button.setColor(QColor::fromRgba(0xFFDC2626));
    // Without a handler the danger colour has no effect on the border. It appears once the button
    // can act.
    QCOMPARE(button.look().border, button.theme().hairline());
    button.setOnPressed([] {});
    QCOMPARE(button.look().border, withOpacity(QColor::fromRgba(0xFFDC2626), 0.45));
    // The text is a darker red than the colour that was given, so the look derives it and does not
    // use the colour as it stands.
    QCOMPARE(button.look().foreground.rgba(), 0xFFB42318u);
    TavroTheme::instance().setDarkMode(true);
    // look() is asked again after the switch and has to follow the theme by itself: the same red
    // goes from 0.45 to 0.5 in the dark theme.
    QCOMPARE(button.look().border, withOpacity(QColor::fromRgba(0xFFDC2626), 0.5));
}

// What a user sees of an action button in each state of the colour table, read from the
// drawn pixels: the fill inside the box, the pixel on its left edge (the border over the
// fill) and the label's strongest pixel. Light and dark themes.
void TestAtoms::actionButtonDrawsItsLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("outlined");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<quint32>("color"); // 0: no colour given
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<QColor>("foreground");

    const auto c = [](quint32 v) { return QColor::fromRgba(v); };
    const QColor white = c(0xFFFFFFFF);
    const quint32 danger = 0xFFDC2626u;
    // Light theme tokens.
    const QColor lSurface = white, lPanel = c(0xFFF8F9FC), lPanelStrong = c(0xFFF1F3F8),
                 lStrong = c(0xFFD0D5DD), lHair = c(0xFFE4E7EC), lSecondary = c(0xFF344054),
                 lOnSurface = c(0xFF101828);
    // Dark theme tokens.
    const QColor dSurface = c(0xFF171A22), dPanel = c(0xFF1C2029), dPanelStrong = c(0xFF232835),
                 dStrong = c(0xFF3A4150), dHair = c(0xFF2A2F3A), dSecondary = c(0xFFD0D5DD),
                 dOnSurface = c(0xFFF1F3F8);
    // Disabled text is the theme's onSurface at 0.38 over the fill. In the light filled case red
    // comes to 16 * 0.38 + 241 * 0.62, about 155.
    const auto disabled = [](const QColor &onSurface, const QColor &bg) { return over(withOpacity(onSurface, 0.38), bg); };

    // For filled buttons the edge equals the fill, which is how a row says that no border can be
    // seen.
    QTest::newRow("light filled enabled: primary, white")
        << false << false << true << 0u << c(0xFF4F46E5) << c(0xFF4F46E5) << white;
    QTest::newRow("light filled enabled danger: red, white")
        << false << false << true << danger << c(danger) << c(danger) << white;
    // The danger colour is given but must not show: a disabled filled button is grey whatever its
    // colour.
    QTest::newRow("light filled disabled: strong panel, no border")
        << false << false << false << danger << lPanelStrong << lPanelStrong << disabled(lOnSurface, lPanelStrong);
    QTest::newRow("light outlined enabled: surface, strong line")
        << false << true << true << 0u << lSurface << lStrong << lSecondary;
    QTest::newRow("light outlined enabled danger: red at 0.45, soft red text")
        << false << true << true << danger << lSurface << over(withOpacity(c(danger), 0.45), lSurface)
        << c(0xFFB42318);
    QTest::newRow("light outlined disabled: panel, strong line")
        << false << true << false << 0u << lPanel << lStrong << disabled(lOnSurface, lPanel);
    // The colour still matters to a disabled outlined button in one way: with a colour the border
    // is the hairline, while without one, in the row above, it is the strong line.
    QTest::newRow("light outlined disabled danger: panel, hairline")
        << false << true << false << danger << lPanel << lHair << disabled(lOnSurface, lPanel);

    QTest::newRow("dark filled enabled: primary, white")
        << true << false << true << 0u << c(0xFF6366F1) << c(0xFF6366F1) << white;
    QTest::newRow("dark filled enabled danger: red, white")
        << true << false << true << danger << c(danger) << c(danger) << white;
    QTest::newRow("dark filled disabled: strong panel, no border")
        << true << false << false << danger << dPanelStrong << dPanelStrong << disabled(dOnSurface, dPanelStrong);
    QTest::newRow("dark outlined enabled: surface, strong line")
        << true << true << true << 0u << dSurface << dStrong << dSecondary;
    // Dark rows follow the same pattern with their own tokens. The red border is a little stronger
    // here, 0.5 instead of 0.45, and the text is a lighter red than the colour itself, so that it
    // reads on a dark surface.
    QTest::newRow("dark outlined enabled danger: red at 0.5, soft red text")
        << true << true << true << danger << dSurface << over(withOpacity(c(danger), 0.5), dSurface)
        << c(0xFFEE9494);
    QTest::newRow("dark outlined disabled: panel, strong line")
        << true << true << false << 0u << dPanel << dStrong << disabled(dOnSurface, dPanel);
    QTest::newRow("dark outlined disabled danger: panel, hairline")
        << true << true << false << danger << dPanel << dHair << disabled(dOnSurface, dPanel);
}

void TestAtoms::actionButtonDrawsItsLook()
{
    QFETCH(bool, dark);
    QFETCH(bool, outlined);
    QFETCH(bool, enabled);
    QFETCH(quint32, color);
    QFETCH(QColor, fill);
    QFETCH(QColor, edge);
    QFETCH(QColor, foreground);

    TavroTheme::instance().setDarkMode(dark);
    // Inside a window, away from where the offscreen pointer rests, so no hover ink.
    QWidget window;
    window.resize(400, 200);
    // This line edit holds the focus, so the button is drawn without it and its edge shows the
    // plain border.
    auto *focusTaker = new QLineEdit(&window);
    auto &button = *new AppActionButton(QStringLiteral("Excluir"), &window);
    button.setOutlined(outlined);
    if (color)
        button.setColor(QColor::fromRgba(color));
    // A button without a handler is the disabled case; setEnabled() isn't used.
    if (enabled)
        button.setOnPressed([] {});
    button.setGeometry(QRect(QPoint(150, 100), button.sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    focusTaker->setFocus();
    QVERIFY(!button.isHovered());
    // Never given a hot key: no badge.
    QVERIFY(!button.showsBadge());
    QVERIFY(!button.parts().badge);

    // The probes below use widget coordinates as pixel positions in the image, which holds at a
    // device pixel ratio of 1.
    const QImage image = button.grab().toImage();
    const QRect box = button.boxRect().toRect();
    const int midY = box.center().y();
    QVERIFY2(near(image.pixelColor(box.left() + 4, midY), fill, 1),
             qPrintable(image.pixelColor(box.left() + 4, midY).name() + " vs " + fill.name()));
    QVERIFY2(near(image.pixelColor(box.left(), midY), edge, 1),
             qPrintable(image.pixelColor(box.left(), midY).name() + " vs " + edge.name()));
    // Smoothed text has few pixels in its true colour and many mixed with the fill. The pixel
    // farthest from the fill, by the sum of its channel differences, is the best sample of the
    // label's colour. The search stays 3 pixels inside the box, so the border can't win.
    QColor strongest = fill;
    int farthest = -1;
    for (int y = box.top() + 3; y < box.bottom() - 3; ++y) {
        for (int x = box.left() + 3; x < box.right() - 3; ++x) {
            const QColor px = image.pixelColor(x, y);
            const int d = qAbs(px.red() - fill.red()) + qAbs(px.green() - fill.green()) + qAbs(px.blue() - fill.blue());
            if (d > farthest) {
                farthest = d;
                strongest = px;
            }
        }
    }
    QVERIFY2(near(strongest, foreground, 12), qPrintable(strongest.name() + " vs " + foreground.name()));
    // A click acts only while the button is enabled.
    int clicks = 0;
    // The first handler did nothing. It is replaced by a counting one only after the image was
    // taken; disabled rows still have none, so their click must count 0.
    if (enabled)
        button.setOnPressed([&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, box.center());
    QCOMPARE(clicks, enabled ? 1 : 0);
}

// The field's left edge as drawn: the border over the fill, also without visible borders
// when the field is in error.
void TestAtoms::fieldDrawsItsBorder_data()
{
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<quint32>("edge");
    QTest::newRow("bordered: outline") << true << false << false << 0xFFE4E7ECu;
    QTest::newRow("bordered, focused: primary") << true << false << true << 0xFF4F46E5u;
    // White is the fill itself: the transparent border leaves the first column as it is.
    QTest::newRow("unbordered: nothing over the fill") << false << false << false << 0xFFFFFFFFu;
    QTest::newRow("unbordered, focused: nothing over the fill") << false << false << true << 0xFFFFFFFFu;
    // The error border is drawn even though borders are off, the same rule that fieldBorders()
    // checks on the computed value.
    QTest::newRow("unbordered in error: red") << false << true << false << 0xFFDC2626u;
    QTest::newRow("unbordered in error, focused: red") << false << true << true << 0xFFDC2626u;
    QTest::newRow("bordered in error: red") << true << true << false << 0xFFDC2626u;
}

void TestAtoms::fieldDrawsItsBorder()
{
    QFETCH(bool, bordered);
    QFETCH(bool, error);
    QFETCH(bool, focused);
    QFETCH(quint32, edge);

    QWidget window;
    TextController controller(QStringLiteral("123"));
    TextController otherText;
    auto *field = new AppTextfieldAtom(&controller, &window);
    auto *other = new AppTextfieldAtom(&otherText, &window);
    field->setBordered(bordered);
    // A validator alone shows no error before the user types, so validate() is called to bring the
    // error up at once.
    if (error) {
        field->setValidator([](const QString &) { return std::optional<QString>(QStringLiteral("CPF inválido")); });
        field->validate();
    }
    field->setGeometry(0, 0, 300, 80);
    other->setGeometry(0, 100, 300, 60);
    window.resize(320, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    (focused ? field->editor() : other->editor())->setFocus();
    QCOMPARE(field->editor()->hasFocus(), focused);
    const QImage image = field->grab().toImage();
    // The height is taken from the middle of the editor and not of the whole field, since the
    // error text adds to the field's height without being part of the bordered box.
    const int midY = field->editor()->geometry().center().y();
    // A 2-wide focused border covers the first two columns; a 1-wide one the first.
    const QColor drawn = image.pixelColor(0, midY);
    QVERIFY2(near(drawn, QColor::fromRgba(edge), 1), qPrintable(drawn.name() + " vs " + QColor::fromRgba(edge).name()));
    // The second column tells the widths apart: it has the border's colour only for a focused
    // field with a visible border. In the other rows it must already be the white fill.
    if (focused && (bordered || error))
        QVERIFY(near(image.pixelColor(1, midY), QColor::fromRgba(edge), 1));
    else
        QVERIFY(near(image.pixelColor(1, midY), QColor::fromRgba(0xFFFFFFFF), 1));
}

// Checks which setting wins where two of them compete, read from the computed looks without
// showing a window: an icon over a dot, neutral over a hue, icon-only over a shortcut, and a given
// colour over the theme's secondary text.
void TestAtoms::otherControls()
{
    StatusBadge badge("Livre", AppPalette::success());
    badge.setDot(true);
    badge.setIcon(AppIcon{"check"});
    // Dot and icon were both asked for, and only the icon is shown.
    QVERIFY(badge.showsIcon() && !badge.showsDot());
    QCOMPARE(badge.background().rgba(), 0xFFECFDF3u);
    QCOMPARE(badge.foreground().rgba(), 0xFF15803Du);

    AppCallout callout(AppPalette::danger(), AppIcon{"error"}, "x");
    // Neutral drops the danger colours in favour of the theme's panel and hairline.
    callout.setNeutral(true);
    QCOMPARE(callout.background(), TavroThemeContext::of(&callout).panelColor());
    QCOMPARE(callout.borderColor(), TavroThemeContext::of(&callout).hairline());

    AppTintedButton tinted(AppIcon{"print"}, "Imprimir");
    tinted.setShortcut("F9");
    tinted.setIconOnly(true);
    // The shortcut was set before, yet icon-only hides its badge together with the label.
    QVERIFY(!tinted.showsLabel() && !tinted.showsBadge());
    QCOMPARE(tinted.sidePadding(), 12.0);

    AppIconSquareButton square(AppIcon{"add"});
    square.setOnPressed([] {});
    QCOMPARE(square.look().foreground, square.theme().textSecondary());
    square.setColor(AppPalette::success());
    QCOMPARE(square.look().foreground.rgba(), 0xFF15803Du);

    AppFilterChip chip("Todas");
    chip.setSelected(true);
    chip.setCount(3);
    QCOMPARE(chip.look().border.rgba(), 0xFFC7CBFFu);
    QCOMPARE(chip.look().pillBackground, withOpacity(QColor::fromRgba(0xFF4F46E5), 0.14));
    // The chip shows the hand cursor although no handler was given here, unlike the action button
    // and the number key.
    QCOMPARE(chip.cursor().shape(), Qt::PointingHandCursor);
}


// An untinted button stays neutral whatever its colour (the period presets' amber and blue);
// the colour shows only in the hover and press ink. Tinted, it takes the soft pair of its hue.
void TestAtoms::tintedButtonColours_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<bool>("tinted");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("foreground");

    const QColor surface = QColor::fromRgba(0xFFFFFFFF);
    const QColor strongLine = QColor::fromRgba(0xFFD0D5DD);
    const QColor textSecondary = QColor::fromRgba(0xFF344054);
    const QColor amber = QColor::fromRgba(0xFFD97706);
    const QColor blue = QColor::fromRgba(0xFF2563EB);
    const QColor amberSoftBg = QColor::fromRgba(0xFFFFFAEB);

    QTest::newRow("amber, untinted") << amber.rgba() << false << false << surface << strongLine << textSecondary;
    QTest::newRow("blue, untinted") << blue.rgba() << false << false << surface << strongLine << textSecondary;
    // The hover ink is the button's colour at 0.05 and covers both fill and border. Amber over
    // white gives about 253, 248 and 243, a shift small enough to need the tolerance of 1. The
    // label keeps its colour.
    QTest::newRow("amber, untinted, hovered: amber ink")
        << amber.rgba() << false << true << over(withOpacity(amber, 0.05), surface)
        << over(withOpacity(amber, 0.05), strongLine) << textSecondary;
    // Tinted, the fill is the soft amber, and the border is the full amber at half strength over
    // that fill, not over white.
    QTest::newRow("amber, tinted") << amber.rgba() << true << false << amberSoftBg
                                   << over(withOpacity(amber, 0.5), amberSoftBg) << QColor::fromRgba(0xFFB54708);
}

void TestAtoms::tintedButtonColours()
{
    QFETCH(quint32, color);
    QFETCH(bool, tinted);
    QFETCH(bool, hovered);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    QFETCH(QColor, foreground);

    QWidget window;
    window.resize(400, 200);
    auto *focusTaker = new QLineEdit(&window);
    auto &button = *new AppTintedButton(AppIcon{"date_range"}, QStringLiteral("Últimos 7 dias"), &window);
    button.setColor(QColor::fromRgba(color));
    button.setTinted(tinted);
    button.setOnPressed([] {});
    button.setGeometry(QRect(QPoint(150, 100), button.sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    focusTaker->setFocus();
    const QRect box = button.boxRect().toRect();
    QVERIFY(!button.isHovered());
    if (hovered) {
        // Hover comes through the event loop, so the state is polled with QTRY_VERIFY and not read
        // once.
        QTest::mouseMove(&button, box.center());
        QTRY_VERIFY(button.isHovered());
    }
    // The image is taken while the pointer is still in place; the move that follows would wipe out
    // the hovered look. The probes further down work on this stored image.
    const QImage image = button.grab().toImage();
    // Leave no pointer over the place the next case puts its button.
    QTest::mouseMove(&window, QPoint(390, 190));
    QTRY_VERIFY(!button.isHovered());
    const int midY = box.center().y();
    QVERIFY2(near(image.pixelColor(box.left() + 4, midY), fill, 1),
             qPrintable(image.pixelColor(box.left() + 4, midY).name() + " vs " + fill.name()));
    QVERIFY2(near(image.pixelColor(box.left(), midY), border, 1),
             qPrintable(image.pixelColor(box.left(), midY).name() + " vs " + border.name()));

    // The label's and icon's strongest pixel, the one farthest from the fill, is the foreground.
    QColor strongest = fill;
    int farthest = -1;
    for (int y = box.top() + 3; y < box.bottom() - 3; ++y) {
        // Looks inside the border only, as an edge pixel could lie farther from the fill than the
        // text does.
        for (int x = box.left() + 3; x < box.right() - 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = qAbs(c.red() - fill.red()) + qAbs(c.green() - fill.green()) + qAbs(c.blue() - fill.blue());
            if (d > farthest) {
                farthest = d;
                strongest = c;
            }
        }
    }
    QVERIFY2(near(strongest, foreground, 12), qPrintable(strongest.name() + " vs " + foreground.name()));
}

// Left and right clicks must stay apart: the left one may not reach the secondary handler. With
// only a secondary handler the card also has no hand cursor, as that marks the primary tap. The
// second half sets shadows on a selected card and takes them back.
void TestAtoms::cardClicks()
{
    AppCard card(new QWidget);
    card.resize(200, 120);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCOMPARE(card.cursor().shape(), Qt::ArrowCursor);
    int secondary = 0;
    card.setOnSecondaryTap([&secondary] { ++secondary; });
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(secondary, 0);
    QTest::mouseClick(&card, Qt::RightButton);
    QCOMPARE(secondary, 1);

    card.setSelected(true);
    card.setShadows(BoxShadows{AppShadows::floating()});
    // Shadows set by the caller win over the ones a selected card has by itself, while the
    // selected border stays.
    QCOMPARE(card.shadows().first().blurRadius, 12.0);
    QCOMPARE(card.border(), std::make_pair(1.5, card.theme().colors().primary));
    // nullopt means that the card picks its own shadows again, here those of the selected state
    // with a spread of 3. An empty list is something else: it means no shadow at all, as
    // cardRipple() uses it.
    card.setShadows(std::nullopt);
    QCOMPARE(card.shadows().first().spreadRadius, 3.0);
}

// Stops the ripple part-way and checks that its colour lies between the bare press highlight and
// the full ripple. It then lets the ripple run out and expects the hovered card exactly as it was
// before the press.
void TestAtoms::cardRipple()
{
    QWidget window;
    window.resize(300, 200);
    auto *card = new AppCard(new QWidget, &window);
    card->setShadows(BoxShadows{});
    card->setOnTap([] {});
    // One second is long enough for the ripple not to end between the press and the pause below.
    card->setRippleDuration(1000);
    card->setGeometry(20, 20, 220, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint at = card->boxRect().center().toPoint() + QPoint(30, 10);
    QTest::mouseMove(card, at);
    QTRY_VERIFY(card->isHovered());
    // The resting colour is taken with the pointer already over the card, so it includes the hover
    // look and can be compared with the card after release.
    const QColor rest = card->grab().toImage().pixelColor(at);
    QVERIFY(!card->rippleProgress());

    QTest::mousePress(card, Qt::LeftButton, {}, at);
    QAbstractAnimation *clock = card->rippleAnimation();
    QVERIFY(clock);
    // The clock is stopped before its time is set; otherwise it would run on while the card is
    // grabbed.
    clock->pause();
    clock->setCurrentTime(600);
    const QColor mid = card->grab().toImage().pixelColor(at);
    const QColor surface = card->theme().colors().surface;
    const QColor accent = card->accent();
    // The press highlight alone, and with the ripple at full strength on top.
    const QColor highlight = over(withOpacity(accent, 0.04), surface);
    const QColor full = over(withOpacity(accent, 0.08), highlight);
    // At 600 of 1000 ms the ripple has partly faded, so the colour must lie strictly between the
    // two, with one unit to spare on each side. Red is compared because the accent holds less of
    // it than the surface, so more ink means a lower value.
    QVERIFY2(mid.red() < highlight.red() - 1 && mid.red() > full.red() + 1,
             qPrintable(QStringLiteral("%1 between %2 and %3").arg(mid.name(), highlight.name(), full.name())));

    QTest::mouseRelease(card, Qt::LeftButton, {}, at);
    clock->resume();
    QTRY_VERIFY(!card->rippleProgress());
    QCOMPARE(card->grab().toImage().pixelColor(at), rest);
    // Leave no pointer over the place later cases put their controls.
    QTest::mouseMove(&window, QPoint(290, 190));
    QTRY_VERIFY(!card->isHovered());

    // A card without actions has no ink at all.
    AppCard still(new QWidget);
    still.resize(120, 80);
    still.show();
    QVERIFY(QTest::qWaitForWindowExposed(&still));
    QTest::mousePress(&still, Qt::LeftButton, {}, QPoint(60, 40));
    QVERIFY(!still.rippleProgress());
    QTest::mouseRelease(&still, Qt::LeftButton, {}, QPoint(60, 40));
}

// Which control a ripple row builds.
enum class RippleKind {
    NumberKey, FilledAction, OutlinedAction, Tinted, IconSquare, DialogPrimary, DialogSecondary,
    OldButton, DialogClose
};
// Lets the enum travel in a QVariant, which is how addColumn() and QFETCH store and read it.
Q_DECLARE_METATYPE(RippleKind)

void TestAtoms::controlRipple_data()
{
    // Each row names a control and the ink it should use. Both switches in controlRipple() need a
    // case for each kind: the first builds the control, and the second gives the expected ink.
    QTest::addColumn<RippleKind>("kind");
    QTest::newRow("number key: primary") << RippleKind::NumberKey;
    QTest::newRow("filled action button: white") << RippleKind::FilledAction;
    QTest::newRow("outlined action button: accent") << RippleKind::OutlinedAction;
    QTest::newRow("tinted button: accent") << RippleKind::Tinted;
    QTest::newRow("icon square: plain splash") << RippleKind::IconSquare;
    QTest::newRow("dialog primary: white") << RippleKind::DialogPrimary;
    QTest::newRow("dialog secondary: foreground") << RippleKind::DialogSecondary;
    QTest::newRow("old filled button: plain splash") << RippleKind::OldButton;
    QTest::newRow("dialog close: its pressed look") << RippleKind::DialogClose;
}

// A press spreads ink of the control's own colour from the press point, fading out even
// while the button is held; a control without a colour of its own ripples its pressed look.
void TestAtoms::controlRipple()
{
    // Works in four steps: build the control, work out the ink it should show, stop the ripple at
    // three times to sample one spot, then let it end with the button still held. The same checks
    // run for all kinds, except that the close control skips the exact blend.
    QFETCH(RippleKind, kind);
    const QColor accent(0xDC, 0x26, 0x26);
    QWidget window;
    window.resize(320, 200);
    AppControl *control = nullptr;
    switch (kind) {
    case RippleKind::NumberKey:
        control = new AppNumberButtonAtom(QStringLiteral("7"), &window);
        break;
    case RippleKind::FilledAction:
        control = new AppActionButton(QStringLiteral("Salvar"), &window);
        break;
    case RippleKind::OutlinedAction: {
        auto *button = new AppActionButton(QStringLiteral("Salvar"), &window);
        button->setOutlined(true);
        button->setColor(accent);
        control = button;
        break;
    }
    case RippleKind::Tinted: {
        auto *button = new AppTintedButton(AppIcon{"print"}, QStringLiteral("Imprimir"), &window);
        button->setColor(accent);
        control = button;
        break;
    }
    case RippleKind::IconSquare:
        control = new AppIconSquareButton(AppIcon{"print"}, &window);
        break;
    case RippleKind::DialogPrimary:
        control = new AppDialogPrimaryButton(QStringLiteral("Confirmar"), [] {}, {}, {}, QStringLiteral("ENTER"));
        // The dialog buttons are built without a parent, so the window takes them over here. This
        // must come before window.show(), which then shows them along with itself.
        control->setParent(&window);
        break;
    case RippleKind::DialogSecondary:
        control = new AppDialogSecondaryButton(QStringLiteral("Cancelar"), [] {}, {}, QStringLiteral("ESC"));
        control->setParent(&window);
        break;
    case RippleKind::OldButton:
        control = new AppButton({}, std::nullopt, QStringLiteral("Fechar"), nullptr, std::nullopt, &window);
        break;
    case RippleKind::DialogClose:
        control = new detail::DialogCloseButton([] {}, &window);
        break;
    }
    // Gives every kind the same empty handler. The number key and the action buttons have none so
    // far, and without one they wouldn't react to a press.
    control->setOnPressed([] {});
    control->setRippleDuration(1000);
    // At least 80 by 60, so that even a small icon control has a bare corner for the probe.
    control->setGeometry(QRect(QPoint(40, 40), control->sizeHint().expandedTo(QSize(80, 60))));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const TavroThemeContext t = control->theme();
    // The splash for controls without a colour of their own. The light value has alpha 0x66, which
    // is 102 of 255 or 0.4, much stronger than the 0.1 and 0.12 of the coloured inks.
    const QColor plainSplash = t.isDarkTheme() ? QColor::fromRgba(0x40CCCCCC) : QColor::fromRgba(0x66C8C8C8);
    const auto inked = [](const QColor &c, qreal opacity) {
        QColor ink = c;
        ink.setAlphaF(opacity);
        return ink;
    };
    QColor ink; // the expected ripple at full strength; for the close control, its press tint
    switch (kind) {
    case RippleKind::NumberKey: ink = inked(t.colors().primary, 0.12); break;
    case RippleKind::FilledAction: ink = inked(Qt::white, 0.12); break;
    case RippleKind::OutlinedAction: ink = inked(accent, 0.12); break;
    case RippleKind::Tinted: ink = inked(accent, 0.1); break;
    case RippleKind::IconSquare: ink = plainSplash; break;
    case RippleKind::DialogPrimary: ink = inked(Qt::white, 0.1); break;
    case RippleKind::DialogSecondary: ink = inked(t.textSecondary(), 0.1); break;
    case RippleKind::OldButton: ink = plainSplash; break;
    case RippleKind::DialogClose: ink = inked(t.colors().onSurface, 0.1); break;
    }

    // A plain spot of the box, off the label and icon, seen as the window shows it.
    const QPoint at = control->boxRect().topLeft().toPoint() + QPoint(6, 6);
    const QPoint inWindow = control->mapTo(&window, at);
    // Grabs the window and not the control, so that a control with a transparent ground is seen
    // over what lies behind it.
    const auto shown = [&] { return window.grab().toImage().pixelColor(inWindow); };
    QTest::mouseMove(control, at);
    QTRY_VERIFY(control->isHovered());
    const QColor rest = shown();

    QTest::mousePress(control, Qt::LeftButton, {}, at);
    QAbstractAnimation *clock = control->rippleAnimation();
    QVERIFY(clock);
    // Pausing at once keeps the samples at exactly 10, 100 and 750 of the 1000 ms.
    clock->pause();
    clock->setCurrentTime(10);
    const QColor early = shown();
    clock->setCurrentTime(100);
    const QColor mid = shown();
    clock->setCurrentTime(750);
    const QColor late = shown();
    const auto distance = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    const QString seen = rest.name() + " " + early.name() + " " + mid.name() + " " + late.name();
    // Under the press point the colour moves toward the ink.
    QVERIFY2(distance(mid, ink) < distance(rest, ink), qPrintable(seen));
    if (kind != RippleKind::DialogClose) {
        // At full strength the ink lies over the resting look with its own opacity: no flat
        // press tint is drawn under it.
        const qreal a = ink.alphaF();
        // The usual source-over sum for one channel: a white rest of 255 under red ink of 220 at
        // 0.12 gives 255 * 0.88 + 220 * 0.12, about 251. A flat press tint beneath the ripple
        // would push the result past the tolerance of 3 for strong inks.
        const auto blend = [a](int from, int to) { return from * (1 - a) + to * a; };
        QVERIFY2(qAbs(mid.red() - blend(rest.red(), ink.red())) <= 3
                     && qAbs(mid.green() - blend(rest.green(), ink.green())) <= 3
                     && qAbs(mid.blue() - blend(rest.blue(), ink.blue())) <= 3,
                 qPrintable(seen + " ink " + ink.name(QColor::HexArgb)));
    }
    // Strongest at the start, fading, and gone at the end even while the button is held.
    QVERIFY2(distance(early, rest) > distance(late, rest) && distance(late, rest) > 0, qPrintable(seen));
    clock->resume();
    QTRY_VERIFY(!control->rippleProgress());
    // The button must still count as held, or the ripple could have ended because of a release and
    // not by itself.
    QVERIFY(control->isHeld());
    QCOMPARE(shown(), rest);
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
    // The window for the next row opens in the same place, so the pointer is moved off to keep
    // that row's first hover a real change.
    QTest::mouseMove(&window, QPoint(310, 190));
    QTRY_VERIFY(!control->isHovered());
}

void TestAtoms::cardClipsContent_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestAtoms::cardClipsContent()
{
    QFETCH(bool, dark);
    TavroTheme::instance().setDarkMode(dark);
    // Page and content colours are far apart, so one pixel tells which of the two is showing.
    const QColor page(0x12, 0x9E, 0x55);
    const QColor square(0x20, 0x30, 0xF0);
    QWidget window;
    window.resize(300, 200);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, page);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // Content that paints an opaque square over the whole card.
    auto *content = new QWidget;
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, square);
    content->setPalette(contentPalette);
    // A child widget paints no background by default; without this the square would never be drawn
    // and the clipping would go untested.
    content->setAutoFillBackground(true);
    auto *card = new AppCard(content, &window);
    // Without insets the content reaches the card's edge, and without shadows nothing darkens the
    // page at the corners.
    card->setInsets(QMarginsF());
    card->setShadows(BoxShadows{});
    card->setBorderRadius(12);
    card->setGeometry(20, 20, 220, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = window.grab().toImage();
    // boxRect() is in the card's coordinates, so it is shifted by the card's position to fit the
    // window's image.
    const QRect box = card->boxRect().toRect().translated(card->pos());
    // With a radius of 12, a point 1 pixel in from both sides lies about 15 pixels from the centre
    // of the corner's arc, thus outside the rounded shape. The page must show there, not the
    // content.
    for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
        QVERIFY2(near(image.pixelColor(corner), page, 1), qPrintable(image.pixelColor(corner).name()));
    QVERIFY(near(image.pixelColor(box.center()), square, 1));
    // The border stays on top of the content.
    const QPoint edge(box.left(), box.center().y());
    // The border is the translucent hairline blended over the content's colour, which shows that
    // it is painted after the content.
    const QColor expected = over(card->theme().hairline(), square);
    QVERIFY2(near(image.pixelColor(edge), expected, 2),
             qPrintable(image.pixelColor(edge).name() + " vs " + expected.name()));
}

void TestAtoms::liveThemeSwitch()
{
    // Inside a window, away from where the offscreen pointer rests, so no hover ink.
    QWidget window;
    // The test that starts here switches the theme under a window already on screen. The button
    // isn't rebuilt or told of the change, so it must pick up the new colours by itself.
    window.resize(400, 200);
    auto *focusTaker = new QLineEdit(&window);
    auto &button = *new AppActionButton("Cancelar", &window);
    button.setOutlined(true);
    button.setOnPressed([] {});
    button.setGeometry(QRect(QPoint(150, 100), button.sizeHint()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    focusTaker->setFocus();
    // Six pixels in from the left at mid-height lies past the border and before the label, on the
    // plain fill.
    const QPoint probe = button.boxRect().toRect().topLeft() + QPoint(6, button.boxRect().height() / 2);
    QCOMPARE(button.grab().toImage().pixelColor(probe).rgba(), 0xFFFFFFFFu);
    TavroTheme::instance().setDarkMode(true);
    // Nothing waits between the switch and the grab, so the dark surface has to be there at once
    // and not after an animation.
    QCOMPARE(button.grab().toImage().pixelColor(probe).rgba(), 0xFF171A22u);
    QCOMPARE(button.look().foreground.rgba(), 0xFFD0D5DDu);
}

// One press outside the focused field is one tap outside, however many parents the press
// climbs through; presses inside it are none.
void TestAtoms::fieldTapOutsideOnce()
{
    // The label sits in a container inside the window. A label ignores presses, so Qt passes the
    // same press on to its parents, and a count taken at each stop would reach more than 1.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    TextController controller(QStringLiteral("12"));
    // Built without a parent; the window becomes its owner when its layout takes the field in.
    auto *field = new AppTextfieldAtom(&controller);
    int taps = 0;
    field->setOnTapOutside([&taps] { ++taps; });
    auto *container = new QWidget;
    auto *inner = new QVBoxLayout(container);
    auto *label = new QLabel(QStringLiteral("Observação"));
    inner->addWidget(label);
    column->addWidget(field);
    column->addWidget(container);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->editor()->setFocus();
    // A tap outside counts only for a focused field, so the test waits for the focus before the
    // first click.
    QTRY_VERIFY(field->hasFieldFocus());
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(taps, 1);
    // Two pixels into the container is its margin, not the label. The count goes up again, so the
    // first tap must have left the field focused.
    QTest::mouseClick(container, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(taps, 2);
    // The editor is a child of the field, and a press on it belongs to the field, so the count
    // stays at 2.
    QTest::mouseClick(field->editor(), Qt::LeftButton);
    QCOMPARE(taps, 2);
}

// Text styled from the theme, with no colour of its own, takes the other palette on a live
// switch: the plain atom, and the titles of the dialog header built on it.
void TestAtoms::textFollowsTheTheme()
{
    const QColor light = TavroTheme::appLightTheme().colorScheme.onSurface;
    const QColor dark = TavroTheme::appDarkTheme().colorScheme.onSurface;
    AppTextAtom title(QStringLiteral("Mesa 12"));
    // The style is a function of the theme and not a finished value, so it can be worked out again
    // after a switch. A stored style would keep the light colour.
    title.setStyle([](const TavroThemeContext &t) { return t.textStyles().titleLarge; });
    AppDialogShellOptions options;
    options.title = QStringLiteral("Cancelar venda");
    options.subtitle = QStringLiteral("Mesa 12");
    AppDialogShell shell(options);
    QCOMPARE(title.effectiveStyle().color, light);
    QCOMPARE(title.effectiveStyle().size, 22.0);
    QCOMPARE(shell.header()->titleText()->effectiveStyle().color, light);
    // The expected muted colour is asked from the theme at this moment, so the same line after the
    // switch compares with the dark value.
    QCOMPARE(shell.header()->subtitleText()->effectiveStyle().color, TavroThemeContext::of(nullptr).textMuted());
    TavroTheme::instance().setDarkMode(true);
    QCOMPARE(title.effectiveStyle().color, dark);
    QCOMPARE(shell.header()->titleText()->effectiveStyle().color, dark);
    QCOMPARE(shell.header()->subtitleText()->effectiveStyle().color, TavroThemeContext::of(nullptr).textMuted());
    // A colour given to the atom wins over the style's in both themes.
    title.setColor(AppPalette::danger());
    QCOMPARE(title.effectiveStyle().color, AppPalette::danger());
}

// The tinted and square buttons and the filter chip move their box to a new look over
// 200 ms: half-way, the drawn background lies between the two looks.
void TestAtoms::boxesMoveToTheirNewLook_data()
{
    // In the three rows the background changes for different reasons: a tint, being disabled and
    // being selected. All of them must go through the same animation.
    QTest::addColumn<QString>("control");
    QTest::newRow("tinted button, tinted") << "tinted";
    QTest::newRow("square button, disabled") << "square";
    QTest::newRow("filter chip, selected") << "chip";
}

void TestAtoms::boxesMoveToTheirNewLook()
{
    QFETCH(QString, control);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    // These functions let one body serve chips and buttons. target gives the look the present
    // state calls for, drawn gives the one on screen now, and change alters the state.
    std::function<QColor()> target;
    std::function<QColor()> drawn;
    std::function<void()> change;
    BoxAnimation *box = nullptr;
    if (control == QLatin1String("chip")) {
        auto *chip = new AppFilterChip(QStringLiteral("Livres"));
        row->addWidget(chip);
        target = [chip] { return chip->look().background; };
        drawn = [chip] { return chip->drawnLook().background; };
        change = [chip] { chip->setSelected(true); };
        box = chip->boxAnimation();
    } else {
        // The square button is handled through a pointer to the tinted button, its base, so both
        // share the lines below.
        AppTintedButton *button = control == QLatin1String("square")
            ? new AppIconSquareButton(AppIcon{QStringLiteral("add")})
            : new AppTintedButton(AppIcon{QStringLiteral("print")}, QStringLiteral("Imprimir"));
        // Without a handler the button would look disabled from the start, and disabling it later
        // would change nothing.
        button->setOnPressed([] {});
        row->addWidget(button);
        target = [button] { return button->look().background; };
        drawn = [button] { return button->drawnLook().background; };
        if (control == QLatin1String("square"))
            change = [button] { button->setEnabled(false); };
        else
            change = [button] { button->setColor(AppPalette::success()); button->setTinted(true); };
        box = button->boxAnimation();
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor before = target();
    // At rest both looks agree; otherwise the animation would start from a wrong colour.
    QCOMPARE(drawn(), before);
    change();
    // The target jumps to the new look at once, while the drawn one is still on its way.
    const QColor after = target();
    QVERIFY(after != before);
    // repaint() paints right here and not on a later event, so the animation's state can be
    // checked straight after it.
    window.repaint();
    QCOMPARE(box->animation()->duration(), 200);
    QCOMPARE(box->animation()->state(), QAbstractAnimation::Running);
    box->animation()->pause();
    // 100 of 200 ms is half-way, held there by the pause.
    box->animation()->setCurrentTime(100);
    const QColor mid = drawn();
    // The ends are included, since a channel may be the same in both looks. The check after it
    // makes sure that the colour as a whole has left the old look and not yet reached the new one.
    const auto between = [](int a, int b, int x) { return x >= std::min(a, b) && x <= std::max(a, b); };
    QVERIFY2(mid != before && mid != after, qPrintable(mid.name()));
    QVERIFY2(between(before.red(), after.red(), mid.red()) && between(before.green(), after.green(), mid.green())
                 && between(before.blue(), after.blue(), mid.blue()),
             qPrintable(before.name() + QLatin1Char(' ') + mid.name() + QLatin1Char(' ') + after.name()));
    box->animation()->resume();
    // Polls until the animation has run its second half; the drawn look must end exactly on the
    // target and not merely near it.
    QTRY_COMPARE(drawn(), after);
}

QTEST_MAIN(TestAtoms)
#include "tst_atoms.moc"
