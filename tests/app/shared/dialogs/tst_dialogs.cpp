/*
 * Exercises confirmation dialogs, the error dialog, the loading overlay and toast notices inside a
 * live navigator window. Before each test or data row, init opens a new window whose page holds
 * one text field; cleanup destroys it and waits for the notice host to go. Tests that await an
 * answer pass the coroutine to start, which runs it to its first suspension and returns a shared
 * Pending record. They then send keys or clicks to the top route and check whether the record is
 * done and which value it holds. Notices are read from their host or from the navigator's overlay
 * layer.
 */
#include "app/core/access/error_dialog.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "app/core/values/text_controller.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/delayed_loading_overlay.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// Starts a task and keeps its outcome for the test to read once it is done.
template <typename T>
struct Pending {
    // Empty both before the task ends and when it ends with no answer, so done has to be read to
    // tell the two apart.
    std::optional<T> value;
    bool done = false;
};

// Takes the record as a shared pointer by value, so the coroutine frame keeps it alive even if the
// test returns first. If the task throws, neither assignment runs and done stays false.
template <typename T>
QCoro::Task<void> track(QCoro::Task<std::optional<T>> task, std::shared_ptr<Pending<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

// QCoro tasks start eagerly, so by the time this returns the dialog call has already run up to its
// first suspension. That is why tests can look at the top dialog on the next line.
template <typename T>
std::shared_ptr<Pending<T>> start(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<Pending<T>>();
    // Dropping the task object does not cancel the coroutine; it goes on by itself and writes into
    // the shared record.
    [[maybe_unused]] auto runner = track<T>(std::move(task), out);
    return out;
}

// Counts the presses of one key that reach the widgets it watches.
class KeySpy : public QObject {
public:
    explicit KeySpy(int key) : m_key(key) {}
    // Covers the widget and its whole parent chain, because an ignored key press travels upward
    // through the parents. One press can therefore count several times, so zero is the telling
    // result.
    void watchWithAncestors(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget())
            w->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returns false so that the spy only observes: the event goes on to the widget as if no filter
    // were there.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++count;
        return false;
    }

private:
    int m_key;
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private:
    // Owns the whole widget tree of a test. The two raw pointers below point into it and are valid
    // only while it lives.
    std::unique_ptr<QWidget> m_window;
    NavigatorState *m_nav = nullptr;
    // Set by the page builder that init passes to the window, and used as the widget under the
    // dialogs that must not receive their keys.
    QLineEdit *m_pageField = nullptr;

    // Null when the top route is the page or a loading overlay, so a null result serves as the
    // sign that no dialog is in front.
    AppDialogShell *topDialog() const
    {
        Route *top = m_nav->topRoute();
        return top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }
    // Falls back to the window when nothing has the focus, so a key press still has a receiver
    // instead of a null widget.
    QWidget *focusTarget() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : m_window.get();
    }
    void press(int key)
    {
        QTest::keyClick(focusTarget(), Qt::Key(key));
    }
    template <typename T>
    QString buttonLabel(const QString &objectName) const
    {
        auto *button = topDialog()->findChild<T *>(objectName);
        return button ? button->label() : QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // Qt Test calls this before each test function and each data row, so routes, notices and field
    // text never carry over between rows. The theme is shared by the process and has to be reset
    // by hand.
    void init()
    {
        TavroTheme::instance().setDarkMode(false);
        // The page is made by a callback, so m_pageField gets its value when the navigator builds
        // the route, not when this lambda is written.
        auto opened = test::openNavigatorWindow({{QStringLiteral("/home/"), [this] {
                                   auto *page = new QWidget;
                                   auto *column = new QVBoxLayout(page);
                                   m_pageField = new QLineEdit(page);
                                   column->addWidget(m_pageField);
                                   column->addStretch();
                                   return page;
                               }}});
        m_window = std::move(opened.window);
        m_nav = opened.navigator;
        // The window must be active before a test starts, or the focus widget that press relies on
        // could be missing.
        QVERIFY(test::activateWindow(m_window.get(), m_nav));
    }

    void cleanup()
    {
        // Destroys the page and any open dialog with it; the raw navigator pointer is cleared
        // right after so that it does not dangle.
        m_window.reset();
        m_nav = nullptr;
        // Retries while events are processed, until the global key has let go of the old notice
        // host. Otherwise the next test could find the host of a window already gone.
        QTRY_VERIFY(kSnackbarKey().currentState() == nullptr);
    }

    // Keys of the standard confirmation: what each one does and what the caller receives.
    void confirmationKeys_data()
    {
        // An empty result stands for two things in these rows, cancelled or still open; the closed
        // column separates them.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<std::optional<int>>("result");
        QTest::newRow("Enter confirms") << QList<int>{Qt::Key_Return} << true << std::optional<int>(7);
        QTest::newRow("Esc cancels") << QList<int>{Qt::Key_Escape} << true << std::optional<int>();
        // F12 is swallowed and leaves the dialog as it was, so the Enter after it still confirms
        // with 7.
        QTest::newRow("F12 consumed, then Enter")
            << QList<int>{Qt::Key_F12, Qt::Key_Return} << true << std::optional<int>(7);
        QTest::newRow("F12 alone keeps it open") << QList<int>{Qt::Key_F12} << false << std::optional<int>();
        // Qt has two keys here: Key_Return is the main Enter and Key_Enter the one on the keypad.
        // The confirm binding covers the first alone.
        QTest::newRow("keypad Enter is not bound") << QList<int>{Qt::Key_Enter} << false
                                                   << std::optional<int>();
    }
    void confirmationKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, closed);
        QFETCH(std::optional<int>, result);
        // The dialog coroutine suspends once the dialog is up, so the checks that follow need no
        // wait.
        auto pending = start(kShowConfirmationDialogWithReturn<int>(
            QStringLiteral("Excluir"), {.message = QStringLiteral("Deseja excluir?"),
                                        .onConfirm = [] { return ConfirmAnswer<int>(7); }}));
        QVERIFY(topDialog());
        QCOMPARE(topDialog()->findChild<ThemedText *>(QStringLiteral("confirmationMessage"))->text(),
                 QStringLiteral("Deseja excluir?"));
        // F12 reaches no widget: not the focused one in the dialog, its parents, the page.
        KeySpy f12(Qt::Key_F12);
        // Installed after the dialog opens, so the focused widget is the dialog's own and its
        // parents are included.
        f12.watchWithAncestors(focusTarget());
        // Watches the covered page as well, in case a key the dialog swallows is passed down to
        // it.
        f12.watchWithAncestors(m_pageField);
        for (int key : keys) {
            // A real keypad press carries the keypad modifier, which press does not send.
            if (key == Qt::Key_Enter)
                QTest::keyClick(focusTarget(), Qt::Key_Enter, Qt::KeypadModifier);
            else
                press(key);
        }
        // Read straight after the keys with no retry, so closing and delivering the answer must
        // happen within the key event.
        QCOMPARE(pending->done, closed);
        QCOMPARE(topDialog() == nullptr, closed);
        QCOMPARE(pending->value, result);
        QCOMPARE(f12.count, 0);
    }

    // Enter with the focus in the station's own text field: the dialog's binding takes it
    // unless the field breaks lines with it; without the binding the field submits.
    void enterFromTheStationsField_data()
    {
        // The three rows fix who gets Enter: the dialog, the field as a line break, or the field
        // as a submit. In none of them do two of these happen at once.
        QTest::addColumn<bool>("enterBind");
        QTest::addColumn<bool>("breaksLines");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("submits");
        QTest::newRow("one-line field confirms") << true << false << true << 0;
        // Nothing is submitted and nothing closes here, because Enter belongs to the text of a
        // multi-line field.
        QTest::newRow("field that breaks lines keeps the dialog") << true << true << false << 0;
        QTest::newRow("Enter bind off: the field submits") << false << false << false << 1;
    }
    void enterFromTheStationsField()
    {
        QFETCH(bool, enterBind);
        QFETCH(bool, breaksLines);
        QFETCH(bool, closed);
        QFETCH(int, submits);
        // Declared before the dialog and held outside it, so the confirm action can still read the
        // text "3", which becomes the answer 3.
        TextController controller(QStringLiteral("3"));
        int submitted = 0;
        // The dialog takes the field down with it when it closes; the guarded pointer then turns
        // null instead of dangling.
        QPointer<AppTextfieldAtom> field;
        ConfirmationDialogOptions<int> options;
        options.enableDefultConfirmBind = enterBind;
        // A builder and not a widget: the field comes into being while the dialog is built, so it
        // is null until start has run.
        options.contentWidget = [&] {
            field = new AppTextfieldAtom(&controller);
            field->setLabel(QStringLiteral("Quantidade"));
            if (breaksLines)
                field->setKeyboardType(AppTextfieldAtom::KeyboardType::Multiline);
            else
                field->setMaxLines(1);
            field->setAutofocus(true);
            field->setOnSubmitted([&](const QString &) { ++submitted; });
            return field.data();
        };
        options.onConfirm = [&] { return ConfirmAnswer<int>(controller.text().toInt()); };
        auto pending = start(kShowConfirmationDialogWithReturn<int>(QStringLiteral("Quantidade"), options));
        QVERIFY(field);
        field->editor()->setFocus();
        // Focus may arrive only after events are processed, and Enter sent too early would test
        // some other widget.
        QTRY_VERIFY(field->hasFieldFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(pending->done, closed);
        QCOMPARE(submitted, submits);
        // Where the dialog is still open, Esc ends it before the test returns, since its callbacks
        // hold references to the locals above.
        if (closed)
            QCOMPARE(pending->value, std::optional<int>(3));
        else
            press(Qt::Key_Escape);
        QVERIFY(pending->done);
    }

    // The frame's shadow is drawn beside it from the cached shadow image, not by a blur
    // effect that would render the whole dialog again on every repaint inside it.
    void shadowOutsideTheFrame()
    {
        // No confirm action is needed: the dialog is here to be measured and is cancelled at the
        // end.
        auto pending = start(kShowConfirmationDialogWithReturn<int>(QStringLiteral("Sombra")));
        AppDialogShell *dialog = topDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // A graphics effect on the shell would bring back the costly full repaint, so its absence
        // is checked directly.
        QVERIFY(!dialog->graphicsEffect());
        QVERIFY(dialog->shadow());
        QVERIFY(dialog->shadow()->isVisible());
        const QRect frame = dialog->geometry();
        const QRect shadow = dialog->shadow()->geometry();
        QVERIFY(shadow.contains(frame));
        // Offset 20 down and blurred by 48: it reaches well below the frame.
        QVERIFY2(shadow.bottom() >= frame.bottom() + 20 + 20, qPrintable(QString::number(shadow.bottom())));
        // Just below the frame's bottom edge the shadow darkens the barrier.
        const QImage image = m_window->grab().toImage();
        // Takes two points under the middle of the dialog. The first, 12 px down, lies inside the
        // shadow; the second, 200 px down, is past the 68 px that offset and blur add up to and
        // shows the plain barrier.
        const QPoint below = dialog->mapTo(m_window.get(), QPoint(dialog->width() / 2, dialog->height() + 12));
        const QPoint aside = dialog->mapTo(m_window.get(), QPoint(dialog->width() / 2, dialog->height() + 200));
        QVERIFY2(image.pixelColor(below).lightness() < image.pixelColor(aside).lightness(),
                 qPrintable(image.pixelColor(below).name() + QLatin1Char(' ') + image.pixelColor(aside).name()));
        press(Qt::Key_Escape);
        QVERIFY(pending->done);
    }

    // A footer whose buttons leave the hint too little room shows every part of it whole,
    // on lines of their own, and grows to hold them.
    void footerHintWrapsWhole()
    {
        // The narrow limit, the longer confirm label and its icon together take the width the hint
        // would need for a single line.
        ConfirmationDialogOptions<bool> options;
        options.maxWidth = 560;
        options.confirmText = QStringLiteral("Aplicar período");
        options.confirmIcon = AppIcon{QStringLiteral("check")};
        auto pending = start(kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Selecionar período"), options));
        AppDialogShell *dialog = topDialog();
        auto *footer = qobject_cast<AppDialogFooter *>(dialog->footer());
        QVERIFY(footer);
        QTRY_VERIFY(footer->hint()->isVisible());
        const QStringList lines = footer->hint()->shownLines();
        // Joining the lines with the separator must give back the full hint, so the check holds
        // however the parts were spread over lines and fails if one is lost.
        QCOMPARE(lines.join(QStringLiteral("   \u2022   ")), QStringLiteral("ESC: Cancelar   \u2022   ENTER: Confirmar"));
        // 0x2026 is the ellipsis character, the mark of a line that was cut short.
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QChar(0x2026)), qPrintable(line));
        // Compares the real height with what the text needs at its present width, so a footer that
        // wraps the hint but fails to grow is caught.
        QVERIFY(footer->hint()->height() >= footer->hint()->heightForWidth(footer->hint()->width()));
        // Nothing of the footer is cut: the hint ends before the first button.
        QVERIFY(footer->hint()->geometry().right() < footer->actions().first()->geometry().left());
        press(Qt::Key_Escape);
        QVERIFY(pending->done);
    }

    // For a string dialog the answer "cancel" means stay open, not close with that text. Both ways
    // of confirming, key and button, have to respect it.
    void cancelAnswerKeepsDialogOpen()
    {
        int calls = 0;
        auto pending = start(kShowConfirmationDialogWithReturn<QString>(
            QStringLiteral("Senha"), {.onConfirm = [&calls]() -> ConfirmAnswer<QString> {
                // Calls 1 and 2 answer "cancel" and call 3 answers "ok", so the dialog ends on the
                // third confirmation.
                return ++calls < 3 ? QStringLiteral("cancel") : QStringLiteral("ok");
            }}));
        press(Qt::Key_Return);
        QTest::mouseClick(topDialog()->findChild<AppDialogPrimaryButton *>(), Qt::LeftButton);
        QVERIFY(!pending->done);
        QVERIFY(topDialog());
        QCOMPARE(calls, 2);
        press(Qt::Key_Return);
        QVERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<QString>(QStringLiteral("ok")));
    }

    // Tells three outcomes of confirming apart: false is a real answer, a missing action closes
    // with no answer, and the keep-open marker leaves the dialog waiting.
    void confirmReturnsFalseAndNoneAndKeepOpen()
    {
        auto falseAnswer = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("A"), {.onConfirm = [] { return ConfirmAnswer<bool>(false); }}));
        QTest::mouseClick(topDialog()->findChild<AppDialogPrimaryButton *>(), Qt::LeftButton);
        QVERIFY(falseAnswer->done);
        // An optional holding false is not an empty optional; a caller that tests only for truth
        // would mix up "no" and "cancelled".
        QCOMPARE(falseAnswer->value, std::optional<bool>(false));

        auto noAction = start(kShowConfirmationDialogWithReturn<bool>(QStringLiteral("B")));
        press(Qt::Key_Return);
        QVERIFY(noAction->done);
        QCOMPARE(noAction->value, std::optional<bool>());

        auto keep = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("C"), {.onConfirm = [] { return ConfirmAnswer<bool>(kKeepDialogOpen); }}));
        press(Qt::Key_Return);
        QVERIFY(!keep->done);
        // Ends the dialog that stayed open and shows that Esc still works after a refused
        // confirmation.
        press(Qt::Key_Escape);
        QVERIFY(keep->done);
    }

    void barrierAndCloseControl()
    {
        auto dismissed = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Fora"), {.onConfirm = [] { return ConfirmAnswer<bool>(true); }}));
        // The parent of the dialog's content fills the area around it, and the point (5, 5) is in
        // its corner, well clear of the centred dialog.
        QTest::mouseClick(m_nav->topRoute()->content()->parentWidget(), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(dismissed->done);
        QCOMPARE(dismissed->value, std::optional<bool>());

        // Same click with dismissal turned off. The dialog stays, and the close button in the
        // title remains a way out with no answer.
        auto kept = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Fora"), {.barrierDismissible = false}));
        QTest::mouseClick(m_nav->topRoute()->content()->parentWidget(), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(!kept->done);
        QVERIFY(topDialog()->closeButton());
        QCOMPARE(topDialog()->closeButton()->toolTip(), QStringLiteral("ESC - Fechar"));
        QTest::mouseClick(topDialog()->closeButton(), Qt::LeftButton);
        QVERIFY(kept->done);
        QCOMPARE(kept->value, std::optional<bool>());
    }

    // Stacks two dialogs whose answers differ, 1 below and 2 above, so the value shows which of
    // them took the key.
    void onlyTopDialogTakesKeys()
    {
        auto lower = start(kShowConfirmationDialogWithReturn<int>(
            QStringLiteral("Baixo"), {.onConfirm = [] { return ConfirmAnswer<int>(1); }}));
        AppDialogShell *lowerDialog = topDialog();
        auto upper = start(kShowConfirmationDialogWithReturn<int>(
            QStringLiteral("Cima"), {.onConfirm = [] { return ConfirmAnswer<int>(2); }}));
        // The covered dialog's close control does nothing.
        lowerDialog->runCloseAction();
        QVERIFY(!lower->done);
        press(Qt::Key_Return);
        QVERIFY(upper->done);
        QCOMPARE(upper->value, std::optional<int>(2));
        // One Enter must not run through both dialogs; the lower one needs a second press of its
        // own.
        QVERIFY(!lower->done);
        QCOMPARE(topDialog(), lowerDialog);
        press(Qt::Key_Return);
        QCOMPARE(lower->value, std::optional<int>(1));
    }

    // Esc, even aimed at a widget of the covered dialog, cancels only the top one.
    void coveredDialogIgnoresEscape()
    {
        auto lower = start(kShowConfirmationDialogWithReturn<int>(
            QStringLiteral("Baixo"), {.onConfirm = [] { return ConfirmAnswer<int>(1); }}));
        AppDialogShell *lowerDialog = topDialog();
        auto upper = start(kShowConfirmationDialogWithReturn<int>(
            QStringLiteral("Cima"), {.onConfirm = [] { return ConfirmAnswer<int>(2); }}));
        AppDialogShell *upperDialog = topDialog();
        QVERIFY(upperDialog != lowerDialog);
        // The key is sent straight to the lower dialog, so the outcome depends on the order of the
        // routes and not on which widget received the event.
        QTest::keyClick(lowerDialog, Qt::Key_Escape);
        QVERIFY(upper->done);
        QCOMPARE(upper->value, std::optional<int>());
        QVERIFY(!lower->done);
        QCOMPARE(topDialog(), lowerDialog);
        press(Qt::Key_Escape);
        QVERIFY(lower->done);
        QCOMPARE(lower->value, std::optional<int>());
        // Both dialogs are gone and the page alone is left, so neither Esc removed a route too
        // many.
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
    }

    // Footer, badges and hint by the options.
    void footerByOptions_data()
    {
        // In the label columns an empty string means leave the default; in the hint and badge
        // columns it means that nothing is shown.
        QTest::addColumn<bool>("hasCancel");
        QTest::addColumn<bool>("hasConfirm");
        QTest::addColumn<bool>("enterBind");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("confirmText");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("cancelBadge");
        QTest::addColumn<QString>("confirmBadge");
        QTest::addColumn<bool>("escCloses");
        QTest::addColumn<bool>("enterCloses");
        const QString both = QStringLiteral("ESC: Cancelar   \u2022   ENTER: Confirmar");
        QTest::newRow("defaults") << true << true << true << "" << "" << both << "ESC" << "ENTER" << true << true;
        // Custom labels remove the key badges from the buttons, yet the hint and the keys
        // themselves stay as they were.
        QTest::newRow("custom labels drop badges, keys stay")
            << true << true << true << "Voltar" << "Salvar" << both << "" << "" << true << true;
        // Turning the binding off removes every trace of Enter: its part of the hint, the badge on
        // confirm and the key's effect.
        QTest::newRow("Enter bind off") << true << true << false << "" << "" << "ESC: Cancelar" << "ESC" << ""
                                        << true << false;
        // Esc still closes because the title keeps its close control, while Enter has no confirm
        // action left to run.
        QTest::newRow("no footer") << false << false << true << "" << "" << "" << "" << "" << true << false;
    }
    void footerByOptions()
    {
        QFETCH(bool, hasCancel);
        QFETCH(bool, hasConfirm);
        QFETCH(bool, enterBind);
        QFETCH(QString, cancelText);
        QFETCH(QString, confirmText);
        QFETCH(QString, hint);
        QFETCH(QString, cancelBadge);
        QFETCH(QString, confirmBadge);
        QFETCH(bool, escCloses);
        QFETCH(bool, enterCloses);
        ConfirmationDialogOptions<bool> options;
        options.hasCancelAction = hasCancel;
        options.hasConfirmAction = hasConfirm;
        options.enableDefultConfirmBind = enterBind;
        // The option is set only for a real label, since assigning an empty one would no longer
        // test the default.
        if (!cancelText.isEmpty())
            options.cancelText = cancelText;
        if (!confirmText.isEmpty())
            options.confirmText = confirmText;
        options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
        auto pending = start(kShowConfirmationDialogWithReturn<bool>(QStringLiteral("T"), options));
        AppDialogShell *dialog = topDialog();
        auto *footer = qobject_cast<AppDialogFooter *>(dialog->footer());
        // One action is enough for a footer to exist; without both, the shell has none and the
        // button checks are skipped.
        QCOMPARE(footer != nullptr, hasCancel || hasConfirm);
        if (footer) {
            QCOMPARE(footer->hintText(), hint);
            auto *cancel = dialog->findChild<AppDialogSecondaryButton *>();
            auto *confirm = dialog->findChild<AppDialogPrimaryButton *>();
            QCOMPARE(cancel->label(), cancelText.isEmpty() ? QStringLiteral("Cancelar") : cancelText);
            QCOMPARE(cancel->shortcutLabel(), cancelBadge);
            QCOMPARE(confirm->label(), confirmText.isEmpty() ? QStringLiteral("Confirmar") : confirmText);
            QCOMPARE(confirm->shortcutLabel(), confirmBadge);
            // Cancel sits left of confirm.
            QVERIFY(cancel->mapTo(dialog, QPoint()).x() < confirm->mapTo(dialog, QPoint()).x());
        }
        // Enter goes first, so Esc is tried only in the rows where the dialog is still open.
        press(Qt::Key_Return);
        QCOMPARE(pending->done, enterCloses);
        if (!pending->done) {
            press(Qt::Key_Escape);
            QCOMPARE(pending->done, escCloses);
        }
    }

    // Esc depends on there being a way to cancel on screen. With both the cancel button and the
    // title's close control removed it does nothing, and confirming is the way out.
    void escapeUnboundWithoutCancelAndClose()
    {
        auto pending = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Só botões"), {.hasCancelAction = false, .hasCloseOnTitle = false,
                                          .onConfirm = [] { return ConfirmAnswer<bool>(true); }}));
        QVERIFY(!topDialog()->closeButton());
        press(Qt::Key_Escape);
        QVERIFY(!pending->done);
        QVERIFY(topDialog());
        QVERIFY(!topDialog()->findChild<AppDialogSecondaryButton *>());
        press(Qt::Key_Return);
        QCOMPARE(pending->value, std::optional<bool>(true));
    }

    // Checks the three sources of a dialog's width: a ratio of the window, an upper limit over
    // that ratio, and the window less a margin.
    void widthRatioAndMaxWidth()
    {
        m_window->resize(1920, 1000);
        // The numbers below are worked out from a navigator 1920 wide, so the resize must have
        // reached it before a dialog opens.
        QTRY_COMPARE(m_nav->width(), 1920);
        auto wide = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Largura"), {.message = QStringLiteral("x"), .widthRatio = 2.0 / 3}));
        // The ratio is the share of the window left free: 1920 less two thirds, 1280, gives 640.
        // Centred, that leaves 640 on the left as well.
        QCOMPARE(topDialog()->width(), 640);
        QCOMPARE(topDialog()->geometry().left(), 640);
        press(Qt::Key_Escape);
        auto capped = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Largura"), {.maxWidth = 500, .message = QStringLiteral("x"),
                                        .widthRatio = 2.0 / 3}));
        // The ratio alone would give 640, so the limit of 500 wins.
        QCOMPARE(topDialog()->width(), 500);
        press(Qt::Key_Escape);
        auto plain = start(kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Largura")));
        // With neither ratio nor limit the dialog fills the window but for 40 px on each side.
        QCOMPARE(topDialog()->width(), 1920 - 80);
        press(Qt::Key_Escape);
        QVERIFY(plain->done && wide->done && capped->done);
    }

    // Asking for a dialog or a notice with no navigator attached must end quietly: no answer, no
    // toast and no endless wait.
    void noNavigatorGivesNone()
    {
        kGlobalKeyNavigator().detach(m_nav);
        // Has to be registered before the call that logs. It also serves as a check, since Qt Test
        // fails a test whose expected message never comes.
        QTest::ignoreMessage(QtDebugMsg, "[kShowConfirmationDialogWithReturn]>> cant find context");
        const auto answer = test::waitFor(kShowConfirmationDialogWithReturn<bool>(QStringLiteral("X")));
        QCOMPARE(answer, std::optional<bool>());
        QVERIFY(kSnackbarKey().currentState() == nullptr);
        test::waitFor(kDefaultSnackBar(NoticeKind::failure, QStringLiteral("nada")));
        // The navigator is only detached from the global key and still alive, so its overlay layer
        // can be searched for stray toasts.
        QVERIFY(m_nav->overlayLayer()->findChildren<TavroToast *>().isEmpty());
    }

    void appAsyncConfirmation()
    {
        // Suspends for 20 ms so that the loading overlay can be seen between the confirmation and
        // the result.
        std::function<QCoro::Task<int>()> job = []() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(20ms);
            co_return 42;
        };
        auto confirmed = start(kShowAppAsyncConfirmation<int>(QStringLiteral("Remover o item?"), job));
        QCOMPARE(topDialog()->header()->titleText()->text(), QStringLiteral("Remover item"));
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            // Lets the widgets react to the theme change before the picture is taken.
            QCoreApplication::processEvents();
            QVERIFY(test::saveGrab(m_window.get(), dark ? QStringLiteral("remove_item_dark.png")
                                                        : QStringLiteral("remove_item_light.png")));
        }
        TavroTheme::instance().setDarkMode(false);
        press(Qt::Key_Return);
        // Right after Enter the confirmation has given way to the loading overlay, while the job
        // is still sleeping.
        QVERIFY(qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute()));
        QTRY_VERIFY(confirmed->done);
        QCOMPARE(confirmed->value, std::optional<int>(42));
        // The overlay was taken off again, so a finished job leaves just the page.
        QCOMPARE(m_nav->routes().size(), std::size_t(1));

        // Throws after a suspension, so the error comes back through the awaiting coroutine and
        // not from the call itself. The caller gets no answer, and the overlay must still be
        // removed.
        std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(10ms);
            throw std::runtime_error("falhou");
        };
        auto failed = start(kShowAppAsyncConfirmation<int>(QStringLiteral("Remover?"), failing));
        press(Qt::Key_Return);
        QTRY_VERIFY(failed->done);
        QCOMPARE(failed->value, std::optional<int>());
        QCOMPARE(m_nav->routes().size(), std::size_t(1));

        // Declining answers within the key event, with no overlay and no wait for the job.
        auto declined = start(kShowAppAsyncConfirmation<int>(QStringLiteral("Remover?"), job));
        press(Qt::Key_Escape);
        QVERIFY(declined->done);
        QCOMPARE(declined->value, std::optional<int>());
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
    }

    void loadingOverlayWaits350ms()
    {
        auto pending = start(kShowLoadingDialog<int>());
        auto *route = qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute());
        QVERIFY(route);
        QCOMPARE(route->delay(), 350ms);
        QCOMPARE(route->overlay()->delay(), 350ms);
        // The value travels through the navigator as std::any and must hold exactly the type the
        // pusher asked for, here int.
        m_nav->pop(std::any(1));
        QCOMPARE(pending->value, std::optional<int>(1));
    }

    void loadingOverlay()
    {
        // Below the page's field, where a drawn scrim or card would show.
        const QRect below(0, 100, m_window->width(), m_window->height() - 100);
        const QImage before = m_window->grab(below).toImage();
        QElapsedTimer clock;
        // Started before the overlay is pushed, so the time measured covers at least the whole
        // delay.
        clock.start();
        auto pending = start(kShowLoadingDialog<int>(120ms));
        auto *route = qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute());
        QVERIFY(route);
        DelayedLoadingOverlay *overlay = route->overlay();
        QVERIFY(overlay);
        // Nothing is drawn before the delay, and the page below takes no clicks or keys.
        QVERIFY(!overlay->isCardVisible());
        // The card already exists before the delay ends, but hidden; the picture comparison below
        // confirms that nothing has been painted.
        QVERIFY(!overlay->card()->isVisible());
        QCOMPARE(route->barrierColor().alpha(), 0);
        QCOMPARE(m_window->grab(below).toImage(), before);
        // The letter must not arrive in the page's field, which shows that the overlay blocks
        // input from the first moment, though it is still invisible.
        press(Qt::Key_A);
        QCOMPARE(m_pageField->text(), QString());
        // Going back is refused in every way.
        press(Qt::Key_Escape);
        // maybePop is the polite request to go back, which a route may refuse. The direct pop
        // further down is not subject to that.
        QVERIFY(!m_nav->maybePop());
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_nav->topRoute(), route);
        QTRY_VERIFY(overlay->isCardVisible());
        QVERIFY(clock.elapsed() >= 120);
        QVERIFY(overlay->card()->isVisible());
        QCOMPARE(overlay->cardText(), QStringLiteral("Carregando..."));
        // The card fades in after it becomes visible, so full opacity has to be waited for.
        QTRY_COMPARE(overlay->opacity(), 1.0);
        QVERIFY(m_window->grab(below).toImage() != before);
        press(Qt::Key_Escape);
        QCOMPARE(m_nav->topRoute(), route);
        // The pusher pops it with its result.
        m_nav->pop(std::any(5));
        QVERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<int>(5));
    }

    // Removes the overlay well before its delay is over, as a fast load would. The waits add up to
    // 230 ms against a delay of 150, so a timer left running would have fired by the end.
    void quickLoadNeverShowsCard()
    {
        auto pending = start(kShowLoadingDialog<int>(150ms));
        auto *route = qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute());
        // Removing the route may delete the overlay, and the guarded pointer lets the last check
        // accept either case.
        QPointer<DelayedLoadingOverlay> overlay = route->overlay();
        QTest::qWait(30);
        QVERIFY(!overlay->isCardVisible());
        // Removing the route, unlike popping it with a value, completes the pusher with no answer.
        m_nav->remove(route);
        QVERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<int>());
        QTest::qWait(200); // the timer outlives nothing: no crash, nothing drawn
        QVERIFY(!overlay || !overlay->isCardVisible());
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
    }

    // Default notices go through one host that keeps a single notice: a new one takes the place of
    // the one before.
    void defaultNoticeReplacesPrevious()
    {
        test::waitFor(kDefaultSnackBar(NoticeKind::success, QStringLiteral("Primeiro")));
        NoticeHost *host = kSnackbarKey().currentState();
        QVERIFY(host);
        QCOMPARE(host->notices().size(), 1);
        // The toast carries its duration in milliseconds as a property, so the default of 4 s can
        // be checked without waiting for it.
        QCOMPARE(host->notices().first()->property("vordaDurationMs").toLongLong(), 4000);
        test::waitFor(kDefaultSnackBar(NoticeKind::failure, QStringLiteral("Erro"),
                                       {.message = QStringLiteral("Falha ao salvar"), .seconds = 1.5}));
        QCOMPARE(host->notices().size(), 1);
        TavroToast *toast = host->notices().first();
        QCOMPARE(toast->title(), QStringLiteral("Erro"));
        QCOMPARE(toast->message(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(toast->color(), QColor::fromRgba(0xFFDC2626));
        QCOMPARE(toast->icon().name, QStringLiteral("error"));
        // Seconds given as a fraction are converted: 1.5 becomes 1500 ms.
        QCOMPARE(toast->property("vordaDurationMs").toLongLong(), 1500);
        QTRY_VERIFY(toast->isVisible());
        QVERIFY(toast->findChild<ThemedText *>(QStringLiteral("toastTitle"))->isVisible());
        QVERIFY(toast->findChild<ThemedText *>(QStringLiteral("toastMessage"))->isVisible());
        // The host's list changes at once, but the replaced toast widget may stay in the layer a
        // little longer, hence the retry.
        QTRY_COMPARE(m_nav->overlayLayer()->findChildren<TavroToast *>().size(), 1);
        // Placed 20 from the bottom, centred, and not taking the keys of the top route.
        const QRect card = toast->cardRect().translated(toast->pos());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a navigator
        // 800 high, a card with bottom 779 leaves 800 - 779 - 1 = 20.
        QCOMPARE(m_nav->height() - card.bottom() - 1, 20);
        QVERIFY(qAbs(card.center().x() - m_nav->width() / 2) <= 1);
        // The letter lands in the page's field, so a visible notice takes neither focus nor keys.
        press(Qt::Key_B);
        QCOMPARE(m_pageField->text(), QStringLiteral("b"));
        // A click on the card removes it.
        QTest::mouseClick(toast, Qt::LeftButton, {}, toast->cardRect().center());
        QTRY_VERIFY(host->notices().isEmpty());
    }

    // 0.08 s is 80 ms. The toast has to leave the overlay layer by itself within the 2 s limit.
    void defaultNoticeDuration()
    {
        test::waitFor(kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Rápido"), {.seconds = 0.08}));
        NoticeHost *host = kSnackbarKey().currentState();
        QCOMPARE(host->notices().size(), 1);
        QCOMPARE(host->notices().first()->icon().name, QStringLiteral("warning_amber"));
        QTRY_VERIFY_WITH_TIMEOUT(m_nav->overlayLayer()->findChildren<TavroToast *>().isEmpty(), 2000);
    }

    // Overlay notices, unlike default ones, do not replace each other; each call lasts as long as
    // its own toast.
    void overlayNoticesStack()
    {
        // The lambda object is gone once this statement ends, so the captured this may be used
        // only before the first suspension. Here m_pageField is read while the call's arguments
        // are prepared.
        auto first = start([this]() -> QCoro::Task<std::optional<bool>> {
            co_await kShowOverlaySnackBar(m_pageField, QStringLiteral("Um"), {.duration = 300ms});
            co_return true;
        }());
        auto second = start([this]() -> QCoro::Task<std::optional<bool>> {
            co_await kShowOverlaySnackBar(m_pageField, QStringLiteral("Dois"),
                                          {.color = QColor::fromRgba(0xFFD97706), .duration = 80ms});
            co_return true;
        }());
        // The toasts come in the order they were shown, so index 0 is the one with default colour
        // and icon and index 1 the amber one.
        auto toasts = m_nav->overlayLayer()->findChildren<TavroToast *>();
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts[0]->title(), QStringLiteral("Um"));
        QCOMPARE(toasts[0]->icon().name, QStringLiteral("error"));
        QCOMPARE(toasts[0]->color(), QColor::fromRgba(0xFFDC2626));
        QCOMPARE(toasts[1]->icon().name, QStringLiteral("warning_amber"));
        // Both stand at the same place: the same bottom edge, centred.
        QCOMPARE(toasts[0]->geometry().bottom(), toasts[1]->geometry().bottom());
        QVERIFY(qAbs(toasts[0]->geometry().center().x() - toasts[1]->geometry().center().x()) <= 1);
        // The latest is on top.
        QCOMPARE(m_nav->overlayLayer()->childAt(toasts[1]->geometry().center()), toasts[1]);
        // A default notice does not remove overlay notices.
        test::waitFor(kDefaultSnackBar(NoticeKind::help, QStringLiteral("Ajuda")));
        // The second toast lasts 80 ms and the first 300, so the later one ends first and the
        // earlier one must outlive it.
        QTRY_VERIFY(second->done);
        QVERIFY(!first->done);
        // Overlay toasts have their own object name, which keeps the default notice just shown out
        // of the count.
        QCOMPARE(m_nav->overlayLayer()->findChildren<TavroToast *>(QStringLiteral("overlayToast")).size(), 1);
        QTRY_VERIFY(first->done);
        QVERIFY(m_nav->overlayLayer()->findChildren<TavroToast *>(QStringLiteral("overlayToast")).isEmpty());
    }

    // Ties each kind to a colour and an icon, with the duration the same for all four.
    void defaultNoticeKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("success") << int(NoticeKind::success) << 0xFF16A34Au << "check_circle";
        QTest::newRow("failure") << int(NoticeKind::failure) << 0xFFDC2626u << "error";
        QTest::newRow("warning") << int(NoticeKind::warning) << 0xFFD97706u << "warning_amber";
        QTest::newRow("help") << int(NoticeKind::help) << 0xFF2563EBu << "info";
    }
    void defaultNoticeKinds()
    {
        QFETCH(int, kind);
        QFETCH(quint32, color);
        QFETCH(QString, icon);
        test::waitFor(kDefaultSnackBar(NoticeKind(kind), QStringLiteral("Aviso")));
        NoticeHost *host = kSnackbarKey().currentState();
        QCOMPARE(host->notices().size(), 1);
        TavroToast *toast = host->notices().first();
        QCOMPARE(toast->color().rgba(), color);
        QCOMPARE(toast->icon().name, icon);
        QCOMPARE(toast->property("vordaDurationMs").toLongLong(), 4000);
        // Clears the notice now rather than leaving its 4 s to run.
        host->removeAll();
    }

    // Left to its defaults an overlay notice is red, with the error icon, for 2 s.
    void overlayNoticeDefaults()
    {
        QCOMPARE(OverlaySnackBarOptions{}.duration, 2000ms);
        auto shown = start([this]() -> QCoro::Task<std::optional<bool>> {
            co_await kShowOverlaySnackBar(m_pageField, QStringLiteral("Sem estoque"));
            co_return true;
        }());
        // The toast exists as soon as start returns, because the call creates it before it
        // suspends.
        const auto toasts = m_nav->overlayLayer()->findChildren<TavroToast *>(QStringLiteral("overlayToast"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->color().rgba(), 0xFFDC2626u);
        QCOMPARE(toasts.first()->icon().name, QStringLiteral("error"));
        QCOMPARE(toasts.first()->title(), QStringLiteral("Sem estoque"));
        QCOMPARE(toasts.first()->message(), QString());
        // Still pending: the call ends with its toast, and the 2 s have not passed.
        QVERIFY(!shown->done);
    }

    // The icon follows from the colour alone. Three colours have icons of their own, and other
    // values fall back to the error icon.
    void iconsForColors_data()
    {
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("success") << 0xFF16A34Au << "check_circle";
        QTest::newRow("warning") << 0xFFD97706u << "warning_amber";
        QTest::newRow("info") << 0xFF2563EBu << "info";
        QTest::newRow("danger") << 0xFFDC2626u << "error";
        QTest::newRow("violet is an error") << 0xFF7C3AEDu << "error";
        // The red, green and blue parts equal the success colour but alpha is 0x80 instead of
        // 0xFF, so the comparison takes in all four channels.
        QTest::newRow("transparent success hue is not success") << 0x8016A34Au << "error";
    }
    void iconsForColors()
    {
        QFETCH(quint32, color);
        QFETCH(QString, icon);
        QCOMPARE(iconForColor(QColor::fromRgba(color)).name, icon);
    }

    // The error dialog is as tall as its wrapped message, with no scroll bar and room under
    // the last line; only a message taller than the window scrolls, inside the dialog's
    // largest height.
    void errorDialogFitsItsMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two lines") << QStringLiteral(
            "Não foi possível concluir a operação porque o servidor recusou o pedido enviado pela estação. "
            "Verifique a conexão com a internet e tente novamente em alguns instantes.") << false;
        // Sixty numbered lines make the message taller than the window whatever the width it wraps
        // to.
        QString tall;
        for (int i = 0; i < 60; ++i)
            tall += QStringLiteral("Linha %1 de uma mensagem longa\n").arg(i + 1);
        QTest::newRow("taller than the window") << tall << true;
    }
    void errorDialogFitsItsMessage()
    {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);
        auto opened = showErrorDialog(QStringLiteral("show-") + message, QString());
        // Retries because the dialog need not be up yet when the call returns.
        QTRY_VERIFY(topDialog());
        AppDialogShell *dialog = topDialog();
        auto *text = dialog->findChild<ThemedText *>(QStringLiteral("errorDialogMessage"));
        QVERIFY(text);
        // Wrapping depends on the width, so the line count and heights mean nothing until the
        // layout has given the text one.
        QTRY_VERIFY(text->width() > 0);
        QApplication::processEvents();
        QScrollArea *scroll = dialog->scrollArea();
        QVERIFY(scroll);
        if (!scrolls) {
            QVERIFY(text->shownLines().size() >= 2);
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
            // A maximum of 0 means there is no distance to scroll, a stronger check than the bar
            // merely being hidden.
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            // The whole message shows, with room below its last line.
            const QRect inViewport(text->mapTo(scroll->viewport(), QPoint(0, 0)), text->size());
            QVERIFY2(inViewport.bottom() + 8 <= scroll->viewport()->height(),
                     qPrintable(QStringLiteral("%1 / %2").arg(inViewport.bottom()).arg(scroll->viewport()->height())));
            QVERIFY(!text->isElided());
        } else {
            QVERIFY(scroll->verticalScrollBar()->isVisible());
            // Even with a message that has to scroll, the dialog leaves at least 48 px of the
            // window's height free.
            QVERIFY(dialog->height() <= m_window->height() - 48);
        }
        QVERIFY(test::saveGrab(m_window.get(), QStringLiteral("error_dialog_%1.png").arg(scrolls ? "tall" : "two_lines")));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!topDialog());
    }

    // Pictures of a dialog with a notice, in both themes, for a look by eye.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        // Not reset at the end, because init puts the light theme back before the next row.
        TavroTheme::instance().setDarkMode(dark);
        auto pending = start(kShowConfirmationDialogWithReturn<bool>(
            QStringLiteral("Cancelar venda"),
            {.accentColor = QColor::fromRgba(0xFFDC2626),
             .message = QStringLiteral("Deseja realmente cancelar a venda da mesa 12?"),
             .subtitle = QStringLiteral("Mesa 12 • 3 itens"),
             .widthRatio = 0.5}));
        test::waitFor(kDefaultSnackBar(NoticeKind::success, QStringLiteral("Venda salva"),
                                       {.message = QStringLiteral("A venda foi enviada para a cozinha.")}));
        // Gives the notice time to be laid out and painted over the dialog before the picture is
        // taken.
        QTest::qWait(50);
        QVERIFY(test::saveGrab(m_window.get(), QStringLiteral("dialogs_%1.png")
                                                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        press(Qt::Key_Escape);
        QVERIFY(pending->done);

        // The loading overlay once its card shows.
        auto loading = start(kShowLoadingDialog<int>(10ms));
        auto *route = qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute());
        QVERIFY(route);
        // Waits for the end of the fade, so the picture shows the card at full strength and not
        // halfway.
        QTRY_COMPARE(route->overlay()->opacity(), 1.0);
        QVERIFY(test::saveGrab(m_window.get(), QStringLiteral("loading_overlay_%1.png")
                                                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        // The overlay refuses Esc, so the test itself has to pop it; the 0 is merely an int for
        // the waiting call.
        m_nav->pop(std::any(0));
        QVERIFY(loading->done);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
