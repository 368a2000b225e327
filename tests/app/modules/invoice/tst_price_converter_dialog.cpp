/*
 * Drives the price converter dialog as an operator would, with a fake scale behind it, and checks
 * the quantity text that the add operation gets back. A conversion runs as a coroutine that
 * records its end in a Conversion, while the test types, clicks or feeds scale answers by capture
 * number. Hot keys, decimals, theme and the sale screen's quantity are shared by the whole
 * process, so init() sets them before each row and cleanup() ends open dialogs before it takes
 * down the window, scale and store. The dialog's fields show a decimal comma; the returned
 * quantity has a point.
 */
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/platform/scale_service.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/price_converter_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_keyboard.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/async_wait.h"
#include "support/fake_scale.h"
#include "support/navigator_window.h"
#include "support/scoped_app_data.h"

#include <QtTest>

#include <memory>

using namespace vorda;
using namespace std::chrono_literals;
using records::Json;

namespace {

// Shown after the operator edits a field; it also tells a typed weight from a captured one.
const QString kTypedByHand = QStringLiteral("Peso digitado manualmente.");
const QString kWaitingForWeight = QStringLiteral("Aguardando peso estável…");

// 49,90 per kilogram.
Produto cheese()
{
    // Unit id 2 makes the dialog sell by KG, which is also what lets it offer the scale.
    return ProductPricing::fromJson(
        Json{{"id", 7}, {"descricao", "Queijo minas"}, {"unidadeId", 2}, {"valorVenda", 49.9}});
}

// 12,00 per metre.
Produto ribbon()
{
    // Unit id 43 reads as M: no scale is offered, and the quantity follows the configured decimals
    // instead of the three or four used for KG.
    return ProductPricing::fromJson(
        Json{{"id", 8}, {"descricao", "Fita de cetim"}, {"unidadeId", 43}, {"valorVenda", 12.0}});
}

// What the add operation got from the converter.
struct Conversion {
    // Set when the conversion has ended in either way, so tests wait on this and only then read
    // the other two fields.
    bool done = false;
    // Empty together with an empty failure means that the converter was switched off and asked
    // nothing.
    std::optional<QString> quantity;
    std::optional<QString> failure;
};

// The product is taken by value because the coroutine outlives the call that starts it. The
// Conversion is only pointed to, so it must stay alive until the coroutine has ended.
QCoro::Task<void> convert(Produto product, bool autoCapture, Conversion *into)
{
    try {
        into->quantity = co_await onPriceConversion(std::move(product), autoCapture, {5ms});
    } catch (const TextFailure &failure) {
        // A cancelled dialog arrives here as a TextFailure. Another kind of exception would skip
        // the line that sets done, and the waiting test would time out.
        into->failure = failure.text();
    }
    into->done = true;
}

// A click as the operator's.
void press(QWidget *control)
{
    // A failed QVERIFY here leaves only this helper: the row is marked as failed, but the calling
    // test goes on with its next line.
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton);
}

// A copy of what a toast shows, so that a test can compare it without holding on to the widget.
struct Notice {
    QRgb color;
    QString title;
    QString message;
};

} // namespace

class TestPriceConverterDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void confirmReturnsThePointForm_data();
    void confirmReturnsThePointForm();
    void opensWithTheSaleScreensQuantity_data();
    void opensWithTheSaleScreensQuantity();
    void switchedOff();
    void totalGivesTheQuantity_data();
    void totalGivesTheQuantity();
    void badConfirmKeepsTheDialog_data();
    void badConfirmKeepsTheDialog();
    void closingAnyWayResetsTheSaleScreensQuantity_data();
    void closingAnyWayResetsTheSaleScreensQuantity();
    void focusGoesToTheChosenField_data();
    void focusGoesToTheChosenField();

    void captureButtonOnlyWithAScale_data();
    void captureButtonOnlyWithAScale();
    void readingsAndAStableWeight();
    void typingDuringACaptureCancelsIt();
    void cancellingTheCaptureEndsWithTheServicesText();
    void autoCaptureStartsEmptyAndHoldsConfirm();
    void autoCaptureWithoutAScale_data();
    void autoCaptureWithoutAScale();
    void lateAnswersChangeNothing();
    void failingSettings();

    void grab_data();
    void grab();

private:
    // Starts the converter as the add operation does; the conversion ends when the dialog does.
    Conversion *start(Produto product, bool autoCapture = false);
    PriceConverterDialog *dialog() const;
    // Waits for the dialog and its focus, so keys land where the operator's would.
    PriceConverterDialog *openDialog(Produto product, bool autoCapture = false);
    // Blocks until the write has finished, so a dialog opened on the next line reads the new
    // value.
    void store(Keys key, const Json &value) { test::waitFor(Memory1::write(key, value)); }
    void enableScale() { store(Keys::balanceEnabled, true); }
    void typeInto(AppTextfieldAtom *field, const QString &text);
    QList<Notice> notices() const;
    QString status() const;
    // The first dereference goes through the unique_ptr, the second through the scoped holder.
    // Valid only between init() and cleanup().
    test::FakeScale *scale() const { return &**m_scale; }

    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<test::ScopedFakeScale> m_scale;
    std::unique_ptr<QWidget> m_window;
    // A plain pointer to the navigator that came with m_window; it must not be used once the
    // window is gone.
    NavigatorState *m_nav = nullptr;
    // Held by unique_ptr so that each Conversion keeps its address when the vector grows: the
    // running coroutines write through that address.
    std::vector<std::unique_ptr<Conversion>> m_conversions;
    // Keeps the started conversions until cleanup(), which clears them before the results they
    // point to.
    std::vector<QCoro::Task<void>> m_tasks;
};

// Runs before every data row. The app data comes first because the store opens inside its path,
// and the fake scale is in place before any dialog can ask for one.
void TestPriceConverterDialog::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
    m_scale = std::make_unique<test::ScopedFakeScale>();
    TavroTheme::instance().setDarkMode(false);
    // With 2 here, KG quantities still show three decimals and M quantities two; the rows that
    // need another setting change it after this.
    globalNotifier().setCasasDecimaisQuantidade(2);
    globalNotifier().setCasasDecimaisValor(2);
    // Puts the default hot keys in place, so that no key set by an earlier test decides what a key
    // press does.
    QMap<Keyboard, QString> keys;
    for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
        keys.insert(action, name);
    globalNotifier().setKeyboardKeys(keys);
    // The dialog opens with this text times the stored value. Both are global, so 1 times 1 gives
    // each test the same start of 1,000 kg.
    InvoiceControls::amountController().setText(QStringLiteral("1"));
    InvoiceControls::setStoredValue(1);

    // A blank page is the only route below the dialogs. It gives cleanup() a route that is not
    // modal to stop at, and dialog() a page without a converter in it.
    auto opened = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}});
    m_window = std::move(opened.window);
    m_nav = opened.navigator;
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    [[maybe_unused]] auto home = m_nav->pushNamed(QStringLiteral("/home/"));
}

// The order matters: popping a modal completes its conversion, and the rest is torn down only
// after that conversion has had its chance to finish.
void TestPriceConverterDialog::cleanup()
{
    // Dialogs still open end as the operator's cancel would, so no conversion is left waiting.
    while (m_nav->topRoute() && m_nav->topRoute()->kind() == Route::Kind::Modal)
        m_nav->popRoute(m_nav->topRoute());
    // Lets the coroutines resumed by the pops run to their end while the window, the scale and the
    // results still exist.
    QCoreApplication::processEvents();
    // The global key outlives the test, so it must let go of the navigator before the window is
    // destroyed.
    kGlobalKeyNavigator().detach(m_nav);
    m_window.reset();
    m_scale.reset();
    // Tasks go before conversions, because each coroutine holds a raw pointer to its result.
    m_tasks.clear();
    m_conversions.clear();
    globalNotifier().clearKeyboardKeys();
    // The store is closed while the app data that its path came from is still held.
    Store::closeAll();
    m_appData.reset();
}

// The coroutine runs at once up to its first wait, so it may already have ended or opened its
// dialog when this returns. The pointer stays valid until cleanup().
Conversion *TestPriceConverterDialog::start(Produto product, bool autoCapture)
{
    m_conversions.push_back(std::make_unique<Conversion>());
    Conversion *conversion = m_conversions.back().get();
    m_tasks.push_back(convert(std::move(product), autoCapture, conversion));
    return conversion;
}

// Looks only in the top route, and afresh on each call. It gives null before the dialog opens and
// again after it closes, which is why tests use it for both checks.
PriceConverterDialog *TestPriceConverterDialog::dialog() const
{
    Route *route = m_nav->topRoute();
    return route && route->content() ? route->content()->findChild<PriceConverterDialog *>() : nullptr;
}

// Returns null when no dialog appears in time, so callers check the result before using it. It
// does not hand out the Conversion; tests that need the result call start() themselves.
PriceConverterDialog *TestPriceConverterDialog::openDialog(Produto product, bool autoCapture)
{
    start(std::move(product), autoCapture);
    if (!QTest::qWaitFor([this] { return dialog() != nullptr; }))
        return nullptr;
    PriceConverterDialog *opened = dialog();
    // Waits for a control inside the dialog to take the focus, not the dialog itself. A timeout is
    // not reported here; a test that depends on the focus fails on its own check.
    [[maybe_unused]] const bool focused = QTest::qWaitFor([opened] {
        QWidget *focus = QApplication::focusWidget();
        return focus && opened->isAncestorOf(focus) && focus != opened;
    });
    return opened;
}

// Selecting everything first makes the keys replace the old text. An empty text sends no keys and
// would leave the field as it was, so clearing a field needs a Backspace instead.
void TestPriceConverterDialog::typeInto(AppTextfieldAtom *field, const QString &text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
}

// Collects every toast that still exists under the window, so a count of 1 also proves that no
// second one was raised beside it.
QList<Notice> TestPriceConverterDialog::notices() const
{
    QList<Notice> found;
    for (TavroToast *toast : m_window->findChildren<TavroToast *>())
        found.append({toast->color().rgba(), toast->title(), toast->message()});
    return found;
}

// Gives an empty string when there is no dialog or the status line is hidden, so comparing with a
// real text also checks that the operator can see it.
QString TestPriceConverterDialog::status() const
{
    PriceConverterDialog *body = dialog();
    if (!body || !body->statusText()->isVisible())
        return QString();
    return body->statusText()->text();
}

// KG does not take the setting as it stands: 2 gives three decimals and 5 gives four. M uses it
// directly, so 0 decimals returns "3" with no point.
void TestPriceConverterDialog::confirmReturnsThePointForm_data()
{
    QTest::addColumn<bool>("byKilogram");
    QTest::addColumn<int>("quantityDecimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("returned");
    QTest::newRow("KG with 3 decimals") << true << 2 << "1,5" << "1.500";
    QTest::newRow("KG with 4 decimals") << true << 5 << "0,25" << "0.2500";
    QTest::newRow("M with 2 decimals") << false << 2 << "2" << "2.00";
    QTest::newRow("M with 0 decimals") << false << 0 << "3" << "3";
}

void TestPriceConverterDialog::confirmReturnsThePointForm()
{
    QFETCH(bool, byKilogram);
    QFETCH(int, quantityDecimals);
    QFETCH(QString, typed);
    QFETCH(QString, returned);
    globalNotifier().setCasasDecimaisQuantidade(quantityDecimals);
    Conversion *conversion = start(byKilogram ? cheese() : ribbon());
    QTRY_VERIFY(dialog());
    PriceConverterDialog *body = dialog();
    QCOMPARE(body->unit(), byKilogram ? QStringLiteral("KG") : QStringLiteral("M"));
    typeInto(body->quantityField(), typed);
    // Return is pressed inside the quantity field, so this also covers confirming straight after
    // typing.
    QTest::keyClick(body->quantityField()->editor(), Qt::Key_Return);
    QTRY_VERIFY(conversion->done);
    QCOMPARE(conversion->quantity, std::optional<QString>(returned));
    QVERIFY(!conversion->failure);
    QVERIFY(!dialog());
}

// The opening quantity is the amount times the multiplier: 2,5 times 2 gives 5,000, and at 49,90 a
// total of 249,50.
void TestPriceConverterDialog::opensWithTheSaleScreensQuantity_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("price");
    QTest::newRow("1") << "1" << 1.0 << "1,000" << "49,90" << "R$\u00A049,90 / KG";
    QTest::newRow("2,5 times 2") << "2,5" << 2.0 << "5,000" << "249,50" << "R$\u00A049,90 / KG";
    // 0,25 kg at 49,90 is 12,475: money rounds as the pending line and every money text do.
    QTest::newRow("point read too") << "0.25" << 1.0 << "0,250" << "12,48" << "R$\u00A049,90 / KG";
    // 0,45 kg at 49,90 is 22,455, which must show as 22,46; cutting off the third decimal would
    // give 22,45.
    QTest::newRow("a weighed half cent rounds up") << "0,45" << 1.0 << "0,450" << "22,46" << "R$\u00A049,90 / KG";
    // Only the unreadable text counts as 1; the multiplier still applies, so 1 times 3 gives 3,000
    // and 149,70.
    QTest::newRow("unreadable is 1") << "x" << 3.0 << "3,000" << "149,70" << "R$\u00A049,90 / KG";
    // Five decimals do not fit a KG quantity. The text is kept rather than rounded and the total
    // stays blank, so the operator has to correct it before confirming.
    QTest::newRow("too many decimals kept") << "1,23456" << 1.0 << "1,23456" << "" << "R$\u00A049,90 / KG";
}

void TestPriceConverterDialog::opensWithTheSaleScreensQuantity()
{
    QFETCH(QString, amount);
    QFETCH(double, multiplier);
    QFETCH(QString, quantity);
    QFETCH(QString, total);
    QFETCH(QString, price);
    InvoiceControls::amountController().setText(amount);
    InvoiceControls::setStoredValue(multiplier);
    start(cheese());
    QTRY_VERIFY(dialog());
    QCOMPARE(dialog()->quantityController().text(), quantity);
    // The controller and the field are compared separately, because a value can be set in one and
    // not reach the other.
    QCOMPARE(dialog()->quantityField()->text(), quantity);
    QCOMPARE(dialog()->totalController().text(), total);
    QCOMPARE(dialog()->priceLine()->text(), price);
    QVERIFY(!dialog()->isWaiting());
    QVERIFY(dialog()->confirmButton()->isEnabled());
}

// With the setting off, the conversion ends with neither a quantity nor a failure and leaves the
// amount at 3. Closing a dialog, in contrast, resets the amount to 1.
void TestPriceConverterDialog::switchedOff()
{
    store(Keys::hasPriceConversion, false);
    InvoiceControls::amountController().setText(QStringLiteral("3"));
    Conversion *off = start(cheese());
    QTRY_VERIFY(off->done);
    QVERIFY(!off->quantity);
    QVERIFY(!off->failure);
    QVERIFY(!dialog());
    // The add keeps what was typed.
    QCOMPARE(InvoiceControls::amountController().text(), QStringLiteral("3"));

    // An automatic capture still asks.
    Conversion *asked = start(cheese(), true);
    QTRY_VERIFY(dialog());
    // This dialog is left open on purpose; cleanup() cancels it.
    QVERIFY(!asked->done);
}

// The quantity is the total divided by 49,90, rounded to grams: 10,00 gives 0,2004 and shows
// 0,200, while 0,05 gives 0,001.
void TestPriceConverterDialog::totalGivesTheQuantity_data()
{
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("quantity");
    QTest::newRow("typed") << false << "10,00" << "10,00" << "0,200";
    QTest::newRow("typed with a point") << false << "24.95" << "24.95" << "0,500";
    QTest::newRow("keypad fills from the right") << true << "1000" << "10,00" << "0,200";
    QTest::newRow("keypad, one digit") << true << "5" << "0,05" << "0,001";
    // 0,01 divided by 49,90 is about 0,0002 kg, which rounds to no grams at all. The quantity is
    // then left blank instead of showing 0,000.
    QTest::newRow("too little for a gram") << false << "0,01" << "0,01" << "";
}

void TestPriceConverterDialog::totalGivesTheQuantity()
{
    QFETCH(bool, keypad);
    QFETCH(QString, typed);
    QFETCH(QString, total);
    QFETCH(QString, quantity);
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    if (keypad) {
        // C clears the total of 49,90 that the dialog opened with; without it the digits would not
        // start from an empty amount. The test does not focus the total first.
        press(body->keypad()->key(QStringLiteral("C")));
        for (const QChar digit : typed)
            press(body->keypad()->key(QString(digit)));
    } else {
        typeInto(body->totalField(), typed);
    }
    QCOMPARE(body->totalController().text(), total);
    QCOMPARE(body->quantityController().text(), quantity);
    QCOMPARE(status(), kTypedByHand);
    QVERIFY(body->isTypedByHand());
}

// Each row is a quantity that Confirm must refuse with its own message. A null typed text leaves
// the opening quantity alone, while an empty one clears the field.
void TestPriceConverterDialog::badConfirmKeepsTheDialog_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("four decimals") << "1" << "0,3505" << "Informe a quantidade com até 3 casas decimais.";
    QTest::newRow("zero") << "1" << "0" << "Informe uma quantidade maior que zero.";
    QTest::newRow("empty") << "1" << "" << "Informe uma quantidade maior que zero.";
    // 300000000 kg at 49,90 is 14970000000, above the limit of 1e10, although the quantity itself
    // is still accepted.
    QTest::newRow("total of 1e10 or more") << "1" << "300000000"
                                           << "O total excede o limite da venda. Confira o peso.";
    // The total is far too large here as well, so this row also fixes that the quantity's message
    // is the one shown.
    QTest::newRow("quantity of 1e14") << "1" << "100000000000000" << "A quantidade excede o limite da venda.";
    QTest::newRow("initial quantity with too many decimals") << "1,23456" << QString()
                                                             << "Informe a quantidade com até 3 casas decimais.";
}

void TestPriceConverterDialog::badConfirmKeepsTheDialog()
{
    QFETCH(QString, amount);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    InvoiceControls::amountController().setText(amount);
    Conversion *conversion = start(cheese());
    QTRY_VERIFY(dialog());
    PriceConverterDialog *body = dialog();
    // isNull() tells QString() from "": both are empty, but only the second asks for the field to
    // be cleared.
    if (!typed.isNull()) {
        body->quantityField()->editor()->setFocus();
        body->quantityField()->editor()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(body->quantityField()->editor(), Qt::Key_Backspace);
        else
            QTest::keyClicks(body->quantityField()->editor(), typed);
    }
    QTest::keyClick(body->quantityField()->editor(), Qt::Key_Return);
    // Waits for the toast before the lines below index the list, which would be out of range while
    // it is empty.
    QTRY_COMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].color, 0xFFD97706u);
    QCOMPARE(notices()[0].title, message);
    // The same object must still be on top: a dialog closed and opened again would lose what was
    // typed.
    QCOMPARE(dialog(), body);
    QVERIFY(!conversion->done);

    // Corrected, it closes.
    typeInto(body->quantityField(), QStringLiteral("1,234"));
    // A refused Confirm must not leave the button or the conversion stuck, so the same dialog is
    // now confirmed with 1,234.
    press(body->confirmButton());
    QTRY_VERIFY(conversion->done);
    QCOMPARE(conversion->quantity, std::optional<QString>(QStringLiteral("1.234")));
}

// Two ways confirm and three cancel. All five must reset the sale screen, but only the cancelling
// ones raise a failure and a toast.
void TestPriceConverterDialog::closingAnyWayResetsTheSaleScreensQuantity_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("Enter") << "enter" << false;
    QTest::newRow("Confirmar") << "confirm" << false;
    QTest::newRow("Esc") << "escape" << true;
    QTest::newRow("Cancelar") << "cancel" << true;
    QTest::newRow("click outside") << "outside" << true;
}

void TestPriceConverterDialog::closingAnyWayResetsTheSaleScreensQuantity()
{
    QFETCH(QString, how);
    QFETCH(bool, cancels);
    InvoiceControls::amountController().setText(QStringLiteral("2"));
    InvoiceControls::setStoredValue(3);
    Conversion *conversion = start(cheese());
    QTRY_VERIFY(dialog());
    PriceConverterDialog *body = dialog();
    // 2 times the multiplier 3, so both shared values differ from 1 and the reset below can be
    // seen.
    QCOMPARE(body->quantityController().text(), QStringLiteral("6,000"));
    if (how == QLatin1String("enter")) {
        // Sent to the dialog itself and not to a field, so the key must work wherever the focus
        // is.
        QTest::keyClick(body, Qt::Key_Return);
    } else if (how == QLatin1String("confirm")) {
        press(body->confirmButton());
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(body, Qt::Key_Escape);
    } else if (how == QLatin1String("cancel")) {
        press(body->findChild<AppDialogSecondaryButton *>(QStringLiteral("cancelButton")));
    } else {
        // The parent of the route's content surrounds the dialog, and a point 5 pixels from its
        // corner lies outside the dialog.
        QTest::mouseClick(m_nav->topRoute()->content()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QTRY_VERIFY(conversion->done);
    QVERIFY(!dialog());
    // The text and the multiplier must both return to 1; if either stayed, the next product would
    // open with a quantity meant for this one.
    QCOMPARE(InvoiceControls::amountController().text(), QStringLiteral("1"));
    QCOMPARE(InvoiceControls::storedValue(), 1.0);
    if (cancels) {
        QVERIFY(!conversion->quantity);
        // This text is what tells a cancelled conversion from one that was switched off, which has
        // no quantity either but no failure.
        QCOMPARE(conversion->failure, std::optional<QString>(QStringLiteral("ignore-canceled conversion")));
        QCOMPARE(notices().size(), 1);
        QCOMPARE(notices()[0].color, 0xFFD97706u);
        QCOMPARE(notices()[0].title, QStringLiteral("Inserção cancelada"));
        QCOMPARE(notices()[0].message, QStringLiteral("A conversão de quantidade foi cancelada"));
    } else {
        QCOMPARE(conversion->quantity, std::optional<QString>(QStringLiteral("6.000")));
        QVERIFY(notices().isEmpty());
    }
}

void TestPriceConverterDialog::focusGoesToTheChosenField_data()
{
    QTest::addColumn<int>("stored"); // -1: unset
    QTest::addColumn<bool>("quantityFocused");
    QTest::newRow("unset") << -1 << true;
    QTest::newRow("quantity") << 1 << true;
    QTest::newRow("total") << 0 << false;
}

void TestPriceConverterDialog::focusGoesToTheChosenField()
{
    QFETCH(int, stored);
    QFETCH(bool, quantityFocused);
    // For -1 nothing is written, so the row tests the default of a missing setting and not a
    // stored false.
    if (stored >= 0)
        store(Keys::hasPriceConversionAmountFocus, stored == 1);
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    AppTextfieldAtom *field = quantityFocused ? body->quantityField() : body->totalField();
    QTRY_VERIFY(field->hasFieldFocus());
    // The whole text is selected, so typing replaces it.
    QCOMPARE(field->editor()->selectedText(), field->text());
    // Without the selection the new digit would be added to the old text, for example to 1,000,
    // and the field would not read just 2.
    QTest::keyClicks(field->editor(), QStringLiteral("2"));
    QCOMPARE(field->text(), QStringLiteral("2"));
}

// Both conditions are needed: an enabled scale and a product sold by KG. Each of the last two rows
// takes one away.
void TestPriceConverterDialog::captureButtonOnlyWithAScale_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("byKilogram");
    QTest::addColumn<bool>("shown");
    QTest::newRow("scale on, KG") << true << true << true;
    QTest::newRow("scale on, M") << true << false << false;
    QTest::newRow("scale off, KG") << false << true << false;
}

void TestPriceConverterDialog::captureButtonOnlyWithAScale()
{
    QFETCH(bool, enabled);
    QFETCH(bool, byKilogram);
    QFETCH(bool, shown);
    store(Keys::balanceEnabled, enabled);
    PriceConverterDialog *body = openDialog(byKilogram ? cheese() : ribbon());
    QVERIFY(body);
    QCOMPARE(body->captureButton()->isVisible(), shown);
    QCOMPARE(body->isScaleAvailable(), shown);
    // The hidden button is not enough: the key must be dead too, so the count stays 0 where no
    // scale is offered.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(scale()->captureCount(), shown ? 1 : 0);
}

// Follows one capture from start to end. The first argument of the fake scale's calls is the
// capture's number, counted from 0 in the order they started.
void TestPriceConverterDialog::readingsAndAStableWeight()
{
    enableScale();
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    // The button may show a little after the dialog does, so it is waited for before anything is
    // pressed.
    QTRY_VERIFY(body->captureButton()->isVisible());
    QCOMPARE(body->captureButton()->label(), QStringLiteral("Capturar peso"));
    QVERIFY(body->captureButton()->showsBadge());

    // The key of the scale action starts a capture with the stored settings.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(scale()->captureCount(), 1);
    QVERIFY(scale()->settingsOf(0).enabled);
    QVERIFY(body->isWaiting());
    QCOMPARE(status(), kWaitingForWeight);
    // Starting a capture empties both fields, so the opening 1,000 cannot be taken for a weight
    // from the scale.
    QCOMPARE(body->quantityController().text(), QString());
    QCOMPARE(body->totalController().text(), QString());
    QCOMPARE(body->captureButton()->label(), QStringLiteral("Cancelar captura"));
    QVERIFY(!body->confirmButton()->isEnabled());

    scale()->sendReading(0, 1.234, 2);
    QCOMPARE(status(), QStringLiteral("1,234 kg · 2/3 leituras estáveis"));
    // An empty pan is shown as a reading of 0,000 with its count back at 0; it does not end the
    // capture.
    scale()->sendReading(0, 0.0, 0);
    QCOMPARE(status(), QStringLiteral("0,000 kg · 0/3 leituras estáveis"));

    // Focus elsewhere first: the stable weight brings it back to the quantity.
    body->totalField()->editor()->setFocus();
    scale()->finishStable(0, 1.234);
    // Checked without waiting: the answer has been applied by the time finishStable() returns.
    // Only the focus, below, may come later.
    QVERIFY(!body->isWaiting());
    QCOMPARE(status(), QStringLiteral("Peso estável capturado."));
    QCOMPARE(body->quantityController().text(), QStringLiteral("1,234"));
    // 1,234 kg at 49,90 is 61,5766, which rounds to 61,58.
    QCOMPARE(body->totalController().text(), QStringLiteral("61,58"));
    QTRY_VERIFY(body->quantityField()->hasFieldFocus());
    QCOMPARE(body->captureButton()->label(), QStringLiteral("Capturar peso"));
    QVERIFY(body->confirmButton()->isEnabled());
    QVERIFY(!body->isTypedByHand());

    // A second capture may follow.
    press(body->captureButton());
    // The finished capture must not block the button; this one is number 1 in the fake scale.
    QCOMPARE(scale()->captureCount(), 2);
    QVERIFY(body->isWaiting());
}

// The operator's typing wins over a running capture. The cancel request goes out at once, but the
// capture counts as ended only when the scale has answered it.
void TestPriceConverterDialog::typingDuringACaptureCancelsIt()
{
    enableScale();
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    QTRY_VERIFY(body->captureButton()->isVisible());
    press(body->captureButton());
    QCOMPARE(scale()->captureCount(), 1);
    scale()->sendReading(0, 0.8, 1);

    typeInto(body->quantityField(), QStringLiteral("2"));
    QVERIFY(scale()->cancellationOf(0)->isCancelled());
    QCOMPARE(status(), kTypedByHand);
    QCOMPARE(body->totalController().text(), QStringLiteral("99,80"));
    // The capture ends with the scale's cancel answer, and the typed weight stays.
    QTRY_VERIFY(!scale()->isRunning(0));
    QVERIFY(!body->isWaiting());
    QCOMPARE(status(), kTypedByHand);
    // The text stays "2" as typed; neither the 0,8 kg read earlier nor a reformatting to 2,000
    // replaces it.
    QCOMPARE(body->quantityController().text(), QStringLiteral("2"));
    QVERIFY(body->confirmButton()->isEnabled());
}

// One button both starts and cancels a capture, by its state, whereas F1 only starts one. Nothing
// is typed here, so the status ends with the cancel text and not the typed-by-hand one.
void TestPriceConverterDialog::cancellingTheCaptureEndsWithTheServicesText()
{
    enableScale();
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    QTRY_VERIFY(body->captureButton()->isVisible());
    press(body->captureButton());
    QCOMPARE(body->captureButton()->label(), QStringLiteral("Cancelar captura"));
    // The scale key only starts captures: it does not start a second one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(scale()->captureCount(), 1);

    press(body->captureButton());
    QVERIFY(scale()->cancellationOf(0)->isCancelled());
    QTRY_VERIFY(!body->isWaiting());
    QCOMPARE(status(), QStringLiteral("Captura cancelada."));
    QCOMPARE(body->captureButton()->label(), QStringLiteral("Capturar peso"));
    // The quantity that the capture cleared is not brought back after the cancel.
    QCOMPARE(body->quantityController().text(), QString());
}

// The amount of 2 is ignored when the add asks for an automatic capture: the fields open empty,
// and the capture starts with no key or click.
void TestPriceConverterDialog::autoCaptureStartsEmptyAndHoldsConfirm()
{
    enableScale();
    InvoiceControls::amountController().setText(QStringLiteral("2"));
    Conversion *conversion = start(cheese(), true);
    QTRY_VERIFY(dialog());
    PriceConverterDialog *body = dialog();
    QCOMPARE(body->quantityController().text(), QString());
    QCOMPARE(body->totalController().text(), QString());
    QTRY_COMPARE(scale()->captureCount(), 1);
    QVERIFY(body->isWaiting());
    QCOMPARE(status(), kWaitingForWeight);

    // Confirm does nothing while the capture runs, by key or by button.
    QTest::keyClick(body, Qt::Key_Return);
    press(body->confirmButton());
    // Gives a wrong close or toast time to appear; checked at once, the lines below could pass
    // before it showed.
    QTest::qWait(20);
    QCOMPARE(dialog(), body);
    QVERIFY(notices().isEmpty());
    QVERIFY(!conversion->done);

    scale()->finishStable(0, 0.5);
    QCOMPARE(body->quantityController().text(), QStringLiteral("0,500"));
    QCOMPARE(body->totalController().text(), QStringLiteral("24,95"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(conversion->done);
    // The captured 0,5 kg returns with three decimals, in the same form as a typed weight.
    QCOMPARE(conversion->quantity, std::optional<QString>(QStringLiteral("0.500")));
}

// The two reasons for having no capture: the scale is disabled, or the product is not sold by
// weight. The returned text keeps its unit's decimals, 1.000 for KG and 1.00 for M.
void TestPriceConverterDialog::autoCaptureWithoutAScale_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("byKilogram");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("returned");
    QTest::newRow("scale off") << false << true << "49,90" << "1.000";
    QTest::newRow("sold by the metre") << true << false << "12,00" << "1.00";
}

void TestPriceConverterDialog::autoCaptureWithoutAScale()
{
    QFETCH(bool, enabled);
    QFETCH(bool, byKilogram);
    QFETCH(QString, total);
    QFETCH(QString, returned);
    store(Keys::balanceEnabled, enabled);
    // No capture can start: the fields wait empty for the operator, and Confirm works.
    Conversion *conversion = start(byKilogram ? cheese() : ribbon(), true);
    QTRY_VERIFY(dialog());
    PriceConverterDialog *body = dialog();
    // The dialog may hold Confirm until it knows that no capture can start, so the wait must end
    // by itself with no answer from the scale.
    QTRY_VERIFY(!body->isWaiting());
    QCOMPARE(body->quantityController().text(), QString());
    QCOMPARE(body->totalController().text(), QString());
    QVERIFY(!body->captureButton()->isVisible());
    QCOMPARE(scale()->captureCount(), 0);
    typeInto(body->quantityField(), QStringLiteral("1"));
    QCOMPARE(body->totalController().text(), total);
    press(body->confirmButton());
    QTRY_VERIFY(conversion->done);
    QCOMPARE(conversion->quantity, std::optional<QString>(returned));
}

// Covers answers that come after their capture no longer matters: first within the same dialog,
// then from a closed dialog while another one is open.
void TestPriceConverterDialog::lateAnswersChangeNothing()
{
    enableScale();
    // Keeps the fake from ending a capture when it is cancelled, so the test can send the late
    // readings and results itself.
    scale()->answersCancellation = false;

    // A cancelled capture's readings and result are dropped.
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    QTRY_VERIFY(body->captureButton()->isVisible());
    press(body->captureButton());
    typeInto(body->quantityField(), QStringLiteral("2"));
    scale()->sendReading(0, 5.0, 2);
    QCOMPARE(status(), kTypedByHand);
    QVERIFY(body->isWaiting()); // the capture has not ended yet
    // The late result has one effect only: it ends the waiting. The 5 kg are dropped, and the
    // typed 2 and its status stay.
    scale()->finishStable(0, 5.0);
    QVERIFY(!body->isWaiting());
    QCOMPARE(status(), kTypedByHand);
    QCOMPARE(body->quantityController().text(), QStringLiteral("2"));

    // A capture whose dialog closed, here by a click outside: it is cancelled, and its
    // answers reach nothing.
    press(body->captureButton());
    QCOMPARE(scale()->captureCount(), 2);
    QTest::mouseClick(m_nav->topRoute()->content()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!dialog());
    // Closing the dialog must also cancel its capture, or the scale would go on weighing for
    // nobody.
    QTRY_VERIFY(scale()->cancellationOf(1)->isCancelled());

    // A new dialog with its own capture: the closed one's answers do not touch it.
    PriceConverterDialog *next = openDialog(cheese());
    QVERIFY(next);
    QTRY_VERIFY(next->captureButton()->isVisible());
    press(next->captureButton());
    QCOMPARE(scale()->captureCount(), 3);
    // Number 1 belongs to the closed dialog and number 2 to the new one. If answers were not tied
    // to their own capture, 3 kg would land in the new dialog.
    scale()->sendReading(1, 3.0, 2);
    scale()->finishStable(1, 3.0);
    QCOMPARE(status(), kWaitingForWeight);
    QVERIFY(next->isWaiting());
    QCOMPARE(next->quantityController().text(), QString());
    QCOMPARE(InvoiceControls::amountController().text(), QStringLiteral("1"));

    // Shows that the new dialog was still listening all along: its own answer is taken as usual.
    scale()->finishStable(2, 1.0);
    QCOMPARE(next->quantityController().text(), QStringLiteral("1,000"));
}

// The scale is enabled, but its settings cannot be loaded with this model stored. The automatic
// capture must then give up with a message and leave the dialog usable by hand.
void TestPriceConverterDialog::failingSettings()
{
    enableScale();
    store(Keys::balanceModel, 5);
    PriceConverterDialog *body = openDialog(cheese(), true);
    QVERIFY(body);
    QTRY_COMPARE(status(),
                 QStringLiteral("Não foi possível carregar a balança. Digite o peso ou confira as configurações."));
    QVERIFY(!body->captureButton()->isVisible());
    QVERIFY(!body->isWaiting());
    // F1 must stay without effect too, since there are no settings to start a capture with.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(scale()->captureCount(), 0);
    typeInto(body->quantityField(), QStringLiteral("0,75"));
    // 0,75 kg at 49,90 is 37,425: money rounds half away from zero, as on the pending line.
    QCOMPARE(body->totalController().text(), QStringLiteral("37,43"));
}

void TestPriceConverterDialog::grab_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Saves two pictures per theme, during a capture and after it. Only the saving is checked; nothing
// compares the pictures.
void TestPriceConverterDialog::grab()
{
    QFETCH(bool, dark);
    // Set before the dialog opens, so that it is built in the chosen theme; init() goes back to
    // light for the next row.
    TavroTheme::instance().setDarkMode(dark);
    enableScale();
    InvoiceControls::amountController().setText(QStringLiteral("1,5"));
    PriceConverterDialog *body = openDialog(cheese());
    QVERIFY(body);
    QTRY_VERIFY(body->captureButton()->isVisible());
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // While weighing, and once the weight is in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    scale()->sendReading(0, 1.234, 2);
    // Gives the window time to repaint with the new reading before it is grabbed.
    QTest::qWait(50);
    QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_BUILD_DIR "/price_converter_dialog_waiting_%1.png").arg(theme)));
    scale()->finishStable(0, 1.234);
    QTest::qWait(50);
    QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_BUILD_DIR "/price_converter_dialog_%1.png").arg(theme)));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestPriceConverterDialog)
#include "tst_price_converter_dialog.moc"
