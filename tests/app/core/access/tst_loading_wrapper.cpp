/*
 * Runs loadingWrapper with jobs that succeed, fail or finish at once, and checks the overlay, the
 * dialog or notice shown and the value handed back. Each test gets a fresh window, navigator and
 * store from init(), while the captured log lines, the keyboard keys and the navigator key are
 * global. start() launches a wrapper without blocking and track() copies its outcome into a
 * Pending, so a test can look at the route stack while the job still runs and then wait for done.
 * Tests with nothing to look at in between hand a coroutine to test::waitFor. Some tests call
 * showErrorDialog or the async builder's details handler directly.
 */
#include "app/core/access/error_dialog.h"
#include "app/core/access/error_map.h"
#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/store.h"
#include "app/shared/dialogs/error_dialog_presenter.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/widgets/app_async_builder.h"
#include "app/shared/widgets/app_button.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/delayed_loading_overlay.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/scoped_app_data.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace vorda;
using namespace std::chrono_literals;

// QTest data columns travel as QVariant, so the pointer type of the "failure" column has to be a
// known metatype.
Q_DECLARE_METATYPE(std::shared_ptr<std::exception_ptr>)

namespace {

// A function-local static outlives each test, so init() empties it; otherwise a line logged by one
// data row would still be found by the next.
QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

// Qt takes a plain function pointer here, so nothing can be captured and the text goes to the
// shared list. The previous handler is not called, so messages are not printed while this one is
// installed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines().append(message);
}

// A loading wrapper started and left to run; the test reads its outcome once done.
struct Pending {
    // Stays empty until done, and also afterwards when the wrapper gave no value or threw.
    std::optional<int> value;
    // Set last, so a test that has seen it true can read the other two fields.
    bool done = false;
    // Holds what escaped the wrapper itself. A job failure that the wrapper has displayed leaves
    // this null, as failureDisplay checks.
    std::exception_ptr failure;
};

// Both parameters are taken by value and so live in the coroutine frame; references to the locals
// of start() would dangle as soon as start() returns.
QCoro::Task<void> track(QCoro::Task<std::optional<int>> task, std::shared_ptr<Pending> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        // Nobody awaits the runner, so an exception leaving it would go unseen and done would stay
        // false until the test timed out.
        out->failure = std::current_exception();
    }
    out->done = true;
}

// QCoro tasks run eagerly: by the time this is entered the wrapper has already run to its first
// suspension. That is why a test may count overlays right after the call, without waiting.
std::shared_ptr<Pending> start(QCoro::Task<std::optional<int>> task)
{
    auto out = std::make_shared<Pending>();
    // Dropping the runner at the end of the scope does not cancel it. The coroutine frame lives
    // until the coroutine finishes, and its copy of the pointer keeps the Pending alive.
    [[maybe_unused]] auto runner = track(std::move(task), out);
    return out;
}

// A job that waits, then gives 7 or fails with the failure.
std::function<QCoro::Task<int>()> job(std::chrono::milliseconds wait, std::exception_ptr failure = {})
{
    // The coroutine reads wait and failure through the closure, they are not copied into its
    // frame. Since failure is read after the suspension, the std::function must live until the
    // coroutine has finished.
    return [wait, failure]() -> QCoro::Task<int> {
        // The suspension makes the wrapper resume from the event loop; jobFinishingAtOnce covers
        // the path without one.
        co_await QCoro::sleepFor(wait);
        // A default exception_ptr is null and tests false, so job(10ms) succeeds while job(10ms,
        // failure) throws after the same wait.
        if (failure)
            std::rethrow_exception(failure);
        co_return 7;
    };
}

} // namespace

// QTest calls init() and cleanup() around each data row, not only around each test function, so
// every row starts with a new window and an empty route stack above the first page.
class TestLoadingWrapper : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<QWidget> m_window;
    // Child of m_window, which deletes it; valid only between init() and cleanup().
    NavigatorState *m_nav = nullptr;

    // Null when the stack is empty and also when the top route holds something else, such as a
    // page. A dialog lying under another route is not found, so the result answers "is a dialog in
    // front".
    AppDialogShell *topDialog() const
    {
        Route *top = m_nav->topRoute();
        return top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }
    // Walks the whole stack, so an overlay under a dialog counts too, and so does one whose card
    // is not visible yet.
    int overlays() const
    {
        int count = 0;
        for (Route *route : m_nav->routes())
            count += qobject_cast<LoadingOverlayRoute *>(route) ? 1 : 0;
        return count;
    }
    // The labels come in the order of the name list, not of the layout, and a missing button is
    // skipped. Without a dialog the list is empty.
    QStringList buttons() const
    {
        QStringList labels;
        if (AppDialogShell *dialog = topDialog()) {
            for (const char *name : {"errorDialogGoToStart", "errorDialogClose", "errorDialogCopy"}) {
                if (auto *button = dialog->findChild<AppButton *>(QString::fromLatin1(name)))
                    labels << button->text();
            }
        }
        return labels;
    }
    QString dialogText(const char *name) const
    {
        auto *text = topDialog() ? topDialog()->findChild<ThemedText *>(QString::fromLatin1(name)) : nullptr;
        return text ? text->text() : QStringLiteral("<none>");
    }
    // Finds toasts at whatever depth under the overlay layer, since findChildren searches
    // recursively by default.
    QList<TavroToast *> notices() const
    {
        return m_nav->overlayLayer()->findChildren<TavroToast *>();
    }
    // Sends Escape to the widget that has the focus, as a real key press would arrive, or to the
    // window when nothing has it. Closing may take further event loop turns, so callers wait with
    // a QTRY macro afterwards.
    void closeTopDialog()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Escape);
    }

private Q_SLOTS:
    // The store is opened on the temporary path before the widgets are built, and the navigator is
    // attached to its global key before a test runs, because the tests hand loadingWrapper no
    // navigator.
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        Store::initialize(m_appData->appDataPath());
        // The notifier is global and outlasts the window. An exit key left over from another test
        // would change the label of the close button, as closeButtonShowsExitKey shows.
        globalNotifier().clearKeyboardKeys();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_nav = new NavigatorState(m_window.get());
        layout->addWidget(m_nav);
        // Returns a factory, not a widget: the widget is built only when the factory is called.
        // The inner lambda keeps just the pointer, which stays valid because the names are string
        // literals.
        const auto page = [](const char *name) {
            return [name] {
                auto *widget = new QWidget;
                widget->setObjectName(QString::fromLatin1(name));
                return widget;
            };
        };
        // "/home/" is the page expected on top when all is closed; the other two are the
        // destinations that goToStart tells apart.
        m_nav->setRouteTable({{QStringLiteral("/home/"), page("home")},
                              {QStringLiteral("/initial/"), page("initial")},
                              {QStringLiteral("/login/"), page("login")}});
        kGlobalKeyNavigator().attach(m_nav);
        m_window->resize(1200, 800);
        m_window->show();
        // closeTopDialog() depends on the keyboard focus, so a window that could not be activated
        // is reported here and not as a dialog that fails to close.
        QVERIFY(test::activateWindow(m_window.get(), m_nav));
        capturedLines().clear();
    }
    // Undoes init() backwards: the window with its navigator, then the store, then the data
    // directory object whose path the store was opened on.
    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
        Store::closeAll();
        m_appData.reset();
    }

    // The times are far enough apart for small timer jitter not to matter. A 60 ms job ends well
    // before a 350 ms delay; a 250 ms job leaves about 210 ms after a 40 ms delay in which the
    // card can be seen.
    void loadingCardOnlyAfterDelay_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("jobMs");
        QTest::addColumn<bool>("cardShown");
        QTest::newRow("job within 350 ms") << 350 << 60 << false;
        QTest::newRow("job slower than the delay") << 40 << 250 << true;
    }
    void loadingCardOnlyAfterDelay()
    {
        QFETCH(int, delay);
        QFETCH(int, jobMs);
        QFETCH(bool, cardShown);
        bool seen = false;
        QTimer watch;
        // The card may come and go between two checks of the test, so it is polled every 5 ms and
        // seen keeps the first sighting. A route may be there without its overlay widget, hence
        // the null check before asking for the card.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (Route *route : m_nav->routes()) {
                auto *overlay = qobject_cast<LoadingOverlayRoute *>(route);
                seen = seen || (overlay && overlay->overlay() && overlay->overlay()->isCardVisible());
            }
        });
        watch.start(5);
        bool doneBeforeRemoval = false;
        auto pending = start(loadingWrapper(job(std::chrono::milliseconds(jobMs)),
                                            {.onDone = [&](const int &value) {
                                                 // onDone runs while the overlay is still there.
                                                 doneBeforeRemoval = value == 7 && overlays() == 1;
                                             },
                                             .overlayDelay = std::chrono::milliseconds(delay)}));
        // The route is pushed before the first suspension in both rows; the delay holds back only
        // the card.
        QCOMPARE(overlays(), 1);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<int>(7));
        QVERIFY(doneBeforeRemoval);
        QCOMPARE(seen, cardShown);
        // No waiting is needed here: done is set after the wrapper has returned, and by then its
        // route must be gone.
        QCOMPARE(overlays(), 0);
    }

    // The prefix of a text failure selects its display, and a text without a known prefix is shown
    // nowhere. Error maps and other exceptions open the full dialog. A customError takes over for
    // "ignore-" texts and error maps, but the "show-" and "snack-" rows set it too and still
    // expect the dialog and the notice.
    void failureDisplay_data()
    {
        QTest::addColumn<std::shared_ptr<std::exception_ptr>>("failure");
        QTest::addColumn<QString>("title");       // titleMessage; "" none
        QTest::addColumn<bool>("custom");         // a customError is given
        QTest::addColumn<QString>("shown");       // "dialog", "notice", "custom" or "nothing"
        QTest::addColumn<QStringList>("expected"); // dialog: title, message, trace part, buttons; notice: title, message; custom: text
        // The auto parameter keeps the concrete type of each exception. Taking a std::exception by
        // value would slice it, and a handler could no longer tell a TextFailure from an ErrorMap.
        const auto failure = [](auto e) { return std::make_shared<std::exception_ptr>(std::make_exception_ptr(e)); };
        const ErrorMap map(fakes_map());
        const QStringList allButtons{QStringLiteral("VOLTAR AO INICIO"), QStringLiteral("FECHAR"), QStringLiteral("COPIAR ERRO")};
        QTest::newRow("ignore with customError")
            << failure(TextFailure("ignore-Operação cancelada")) << "" << true << "custom"
            << QStringList{"Operação cancelada"};
        QTest::newRow("ignore without customError")
            << failure(TextFailure("ignore-Operação cancelada")) << "" << false << "nothing" << QStringList{};
        QTest::newRow("show ignores the title")
            << failure(TextFailure("show-Mesa ocupada")) << "Não foi possível abrir" << true << "dialog"
            << QStringList{"Operação inválida", "Mesa ocupada", "<none>", "FECHAR"};
        QTest::newRow("snack with title")
            << failure(TextFailure("snack-Produto indisponível para venda")) << "Não foi possível adicionar o item"
            << true << "notice" << QStringList{"Não foi possível adicionar o item", "Produto indisponível para venda"};
        QTest::newRow("snack without title")
            << failure(TextFailure("snack-Produto indisponível para venda")) << "" << false << "notice"
            << QStringList{"Erro", "Produto indisponível para venda"};
        QTest::newRow("plain text shown nowhere") << failure(TextFailure("invalid status 204")) << "" << false
                                                  << "nothing" << QStringList{};
        QTest::newRow("error map")
            << failure(map) << "" << false << "dialog"
            << (QStringList{"Erro detectado", "Por favor envie essa messagem para o suporte.",
                            QString::fromUtf8(map.what())} + allButtons);
        QTest::newRow("error map with title")
            << failure(map) << "Falha ao abrir a mesa" << false << "dialog"
            << (QStringList{"Falha ao abrir a mesa", "Por favor envie essa messagem para o suporte.", "Mesa 4 ocupada"}
                + allButtons);
        QTest::newRow("other failure")
            << failure(std::runtime_error("índice fora do intervalo")) << "" << false << "dialog"
            << (QStringList{"Erro detectado", "Por favor envie essa messagem para o suporte.", "índice fora do intervalo"}
                + allButtons);
        QTest::newRow("error map with customError")
            << failure(map) << "" << true << "custom" << QStringList{QString::fromUtf8(map.what())};
    }
    // Although it stands among the slots, QTest does not run it as a test, because it calls only
    // slots that return void and take no arguments.
    static records::Json fakes_map()
    {
        return records::Json::parse(R"({"message":"Mesa 4 ocupada","status":400,"uncertain":false})");
    }
    // Runs one failing job per row. Only the dialog needs a user action, so that branch closes it
    // first; then all rows share the same checks for a handled failure: nothing thrown, no value,
    // no overlay and no dialog.
    void failureDisplay()
    {
        QFETCH(std::shared_ptr<std::exception_ptr>, failure);
        QFETCH(QString, title);
        QFETCH(bool, custom);
        QFETCH(QString, shown);
        QFETCH(QStringList, expected);
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        QStringList customCalls;
        LoadingWrapperOptions<int> options;
        // An empty column leaves the option untouched, so such rows check the default titles:
        // "Erro detectado" in the dialog and "Erro" in the notice.
        if (!title.isEmpty())
            options.titleMessage = title;
        if (custom) {
            // Never suspends, so the text is recorded within the call. Comparing the whole list
            // later also catches a second call, since a "custom" row expects exactly one entry.
            options.customError = [&customCalls](QString text, QString trace) -> QCoro::Task<void> {
                customCalls << text;
                Q_UNUSED(trace);
                co_return;
            };
        }
        auto pending = start(loadingWrapper(job(10ms, *failure), options));
        if (shown == QLatin1String("dialog")) {
            // The wrapper awaits the dialog, so done cannot be waited for yet: nothing would close
            // the dialog and the wait would time out.
            QTRY_VERIFY(topDialog());
            QVERIFY(!pending->done);
            // The overlay stays under the dialog until it closes.
            QCOMPARE(overlays(), 1);
            QCOMPARE(topDialog()->header()->titleText()->text(), expected.at(0));
            QCOMPARE(dialogText("errorDialogMessage"), expected.at(1));
            // The marker is compared exactly because it stands for a missing trace area. A real
            // trace is only searched for the failure's text, as a separator and the trace follow
            // it.
            if (expected.at(2) == QLatin1String("<none>"))
                QCOMPARE(dialogText("errorDialogTrace"), QStringLiteral("<none>"));
            else
                QVERIFY2(dialogText("errorDialogTrace").contains(expected.at(2)), qPrintable(dialogText("errorDialogTrace")));
            // mid(3) drops title, message and trace, which leaves "FECHAR" for the "show" row and
            // the three labels of allButtons for the others.
            QCOMPARE(buttons(), expected.mid(3));
            closeTopDialog();
        }
        QTRY_VERIFY(pending->done);
        qInstallMessageHandler(previous);
        QVERIFY(!pending->failure);
        QVERIFY(!pending->value);
        QCOMPARE(overlays(), 0);
        QVERIFY(!topDialog());
        QCOMPARE(customCalls, shown == QLatin1String("custom") ? expected : QStringList{});
        if (shown == QLatin1String("notice")) {
            // A notice is not awaited: the wrapper is already done while the notice still stands
            // in its host.
            NoticeHost *host = kSnackbarKey().currentState();
            QVERIFY(host);
            QCOMPARE(host->notices().size(), 1);
            QCOMPARE(host->notices().first()->title(), expected.at(0));
            QCOMPARE(host->notices().first()->message(), expected.at(1));
            // A missing property converts to 0, so it fails the comparison as well.
            QCOMPARE(host->notices().first()->property("vordaDurationMs").toLongLong(), 2000);
        } else if (NoticeHost *host = kSnackbarKey().currentState()) {
            // The host may be null when no notice was ever needed, which is accepted here but not
            // in the branch above.
            QCOMPARE(host->notices().size(), 0);
        }
        // The line must appear for both "ignore" rows, whether or not customError took the text,
        // and for no other row; comparing two booleans catches a missing line as well as an extra
        // one.
        const bool ignored = capturedLines().contains(
            QStringLiteral("[loadingWrapper]>> ignore-Operação cancelada ignored"));
        QCOMPARE(ignored, QTest::currentDataTag() == QByteArray("ignore with customError")
                              || QTest::currentDataTag() == QByteArray("ignore without customError"));
        // This failure is dropped without a trace of it in the log, unlike an "ignore-" text,
        // which is dropped but logged.
        if (QTest::currentDataTag() == QByteArray("plain text shown nowhere")) {
            for (const QString &line : capturedLines())
                QVERIFY2(!line.startsWith(QLatin1String("[loadingWrapper]")), qPrintable(line));
        }
    }

    // An exception from customError is neither displayed nor swallowed: it leaves through the
    // wrapper's own task and lands in pending->failure. The overlay has to be removed on this path
    // too.
    void failingDisplayGoesToCaller()
    {
        auto pending = start(loadingWrapper(
            job(10ms, std::make_exception_ptr(ErrorMap::local(QStringLiteral("x")))),
            {.customError = [](QString, QString) -> QCoro::Task<void> {
                 throw std::runtime_error("customError falhou");
                 // Never reached, but it makes the lambda a coroutine. Without it the exception
                 // would be thrown by the call itself and not when the returned task is awaited.
                 co_return;
             }}));
        QTRY_VERIFY(pending->done);
        QVERIFY(pending->failure);
        QCOMPARE(failureText(pending->failure), QStringLiteral("customError falhou"));
        QCOMPARE(overlays(), 0);
    }

    // The job itself succeeds, yet a throw from onDone is handled like a failure of the job: the
    // value 7 is not returned and the prefix sends the text to a notice, with "snack-" cut off.
    void failingOnDoneIsAFailure()
    {
        auto pending = start(loadingWrapper(job(10ms), {.onDone = [](const int &) {
                                                            throw TextFailure(QStringLiteral("snack-Sem impressora"));
                                                        }}));
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->value);
        QCOMPARE(kSnackbarKey().currentState()->notices().first()->message(), QStringLiteral("Sem impressora"));
        QCOMPARE(overlays(), 0);
    }

    // The first wrapper ends at about 50 ms, while its overlay lies beneath the second one. It
    // therefore has to remove its own route from inside the stack; popping the top route would
    // take away the overlay of the job that still runs.
    void overlappingWrappersRemoveOnlyTheirOwn()
    {
        auto first = start(loadingWrapper(job(50ms)));
        auto second = start(loadingWrapper(job(250ms)));
        QCOMPARE(overlays(), 2);
        QTRY_VERIFY(first->done);
        // The second job still runs: its overlay still blocks the screen.
        QVERIFY(!second->done);
        QVERIFY(qobject_cast<LoadingOverlayRoute *>(m_nav->topRoute()));
        QTRY_VERIFY(second->done);
        QCOMPARE(overlays(), 0);
        // The page is back on top, so neither wrapper removed a route too many.
        QCOMPARE(m_nav->topRoute()->name(), QStringLiteral("/home/"));
    }

    // With no value to return, the wrapper reports success as a bool, and onDone takes no
    // argument.
    void voidJob()
    {
        bool done = false;
        bool ok = false;
        // Captures the locals by reference, which holds because waitFor blocks this function until
        // the coroutine has ended.
        auto runner = [&]() -> QCoro::Task<void> {
            auto work = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(10ms); };
            LoadingWrapperOptions<void> options{.onDone = [&] { done = true; }};
            ok = co_await loadingWrapper(std::move(work), std::move(options));
        };
        test::waitFor(runner());
        QVERIFY(ok);
        QVERIFY(done);
        QCOMPARE(overlays(), 0);
    }

    // A job that finishes without ever suspending gives its result (and its failure is
    // shown) like any other; the overlay goes at once.
    void jobFinishingAtOnce()
    {
        QString doneWith;
        std::optional<QString> got;
        bool ran = false;
        bool failed = true;
        // The three wrappers run one after another in a single coroutine, so an overlay left by
        // one of them would still be counted at the end.
        auto runner = [&]() -> QCoro::Task<void> {
            auto work = []() -> QCoro::Task<QString> { co_return QStringLiteral("pronto para faturar a mesa 12"); };
            LoadingWrapperOptions<QString> options{.onDone = [&](const QString &value) { doneWith = value; }};
            got = co_await loadingWrapper(std::move(work), std::move(options));
            auto nothing = []() -> QCoro::Task<void> { co_return; };
            ran = co_await loadingWrapper(std::move(nothing));
            auto refused = []() -> QCoro::Task<QString> {
                throw TextFailure(QStringLiteral("snack-Mesa fechada"));
                // As the lambda is a coroutine, the exception is stored in the finished task and
                // comes out when the wrapper awaits it.
                co_return QString();
            };
            const std::optional<QString> none = co_await loadingWrapper(std::move(refused));
            failed = !none.has_value();
        };
        test::waitFor(runner());
        QCOMPARE(got, std::optional<QString>(QStringLiteral("pronto para faturar a mesa 12")));
        QCOMPARE(doneWith, QStringLiteral("pronto para faturar a mesa 12"));
        QVERIFY(ran);
        QVERIFY(failed);
        QCOMPARE(kSnackbarKey().currentState()->notices().last()->message(), QStringLiteral("Mesa fechada"));
        QCOMPARE(overlays(), 0);
        QCOMPARE(m_nav->topRoute()->name(), QStringLiteral("/home/"));
    }

    // An error map from a job: "COPIAR ERRO" copies the map's text, the separator and the
    // trace, exactly what the trace area shows.
    void copyErrorOfAnErrorMap()
    {
        // The clipboard outlives a test, so old text is removed before it could pass for the
        // copied one.
        QApplication::clipboard()->clear();
        const ErrorMap map(records::Json::parse(R"({"message":"Mesa 4 ocupada","status":409,"uncertain":false})"),
                           QStringLiteral("POST /vendas/venda status 409"));
        auto pending = start(loadingWrapper(job(10ms, std::make_exception_ptr(map))));
        QTRY_VERIFY(topDialog());
        const QString expected = QString::fromUtf8(map.what()) + QStringLiteral(" \n\n ")
            + failureTrace(std::make_exception_ptr(map));
        // The expected text is itself built with failureTrace(), so both sides could lack the
        // request line and still match. This check makes sure the line is there.
        QVERIFY(failureTrace(std::make_exception_ptr(map)).contains(QLatin1String("POST /vendas/venda status 409")));
        QCOMPARE(dialogText("errorDialogTrace"), expected);
        QCOMPARE(dialogText("errorDialogMessage"), QStringLiteral("Por favor envie essa messagem para o suporte."));
        QTest::mouseClick(topDialog()->findChild<AppButton *>(QStringLiteral("errorDialogCopy")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QTest::mouseClick(topDialog()->findChild<AppButton *>(QStringLiteral("errorDialogClose")), Qt::LeftButton);
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->value);
        QCOMPARE(overlays(), 0);
    }

    // Neither text opens a dialog, so both calls end without a user action and waitFor can block
    // on them.
    void showErrorDialogByPrefix()
    {
        test::waitFor(showErrorDialog(QStringLiteral("ignore-Cancelado"), QString()));
        QVERIFY(!topDialog());
        test::waitFor(showErrorDialog(QStringLiteral("snack-Sem estoque"), QString(), {.title = QStringLiteral("Outro")}));
        QVERIFY(!topDialog());
        NoticeHost *host = kSnackbarKey().currentState();
        QCOMPARE(host->notices().size(), 1);
        // The title option does not reach a notice here, whereas in failureDisplay the
        // titleMessage of loadingWrapper does become the notice's title.
        QCOMPARE(host->notices().first()->title(), QStringLiteral("Erro"));
        QCOMPARE(host->notices().first()->message(), QStringLiteral("Sem estoque"));
    }

    void copyErrorCopiesTextAndTrace()
    {
        QApplication::clipboard()->clear();
        // Kept but not awaited: the task ends with the dialog, and the buttons still have to be
        // clicked.
        auto opened = showErrorDialog(std::make_exception_ptr(TextFailure(QStringLiteral("Falha X"))),
                                      QStringLiteral("em algum lugar"));
        QTRY_VERIFY(topDialog());
        QCOMPARE(dialogText("errorDialogTrace"), QStringLiteral("Falha X \n\n em algum lugar"));
        auto *copy = topDialog()->findChild<AppButton *>(QStringLiteral("errorDialogCopy"));
        QVERIFY(copy);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Falha X \n\n em algum lugar"));
        QTRY_COMPARE(notices().size(), 1);
        QCOMPARE(notices().first()->title(), QStringLiteral("Erro copiado para a área de transferência"));
        // Copying leaves the dialog open; only the close button ends it.
        QVERIFY(topDialog());
        auto *close = topDialog()->findChild<AppButton *>(QStringLiteral("errorDialogClose"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!topDialog());
    }

    // Opens one dialog before the exit key is set and one after. The label changes from "FECHAR"
    // to "ESC - FECHAR", so the key text "escape" appears shortened.
    void closeButtonShowsExitKey()
    {
        auto before = showErrorDialog(QStringLiteral("Falha"), QString());
        QTRY_VERIFY(topDialog());
        QVERIFY(buttons().contains(QStringLiteral("FECHAR")));
        closeTopDialog();
        QTRY_VERIFY(!topDialog());
        globalNotifier().setKeyboardKeys({{Keyboard::exit, QStringLiteral("escape")}});
        auto after = showErrorDialog(QStringLiteral("Falha"), QString());
        QTRY_VERIFY(topDialog());
        QVERIFY2(buttons().contains(QStringLiteral("ESC - FECHAR")), qPrintable(buttons().join('|')));
        closeTopDialog();
        QTRY_VERIFY(!topDialog());
        globalNotifier().clearKeyboardKeys();
    }

    // The first row leaves the new store without a base URL and must lead to "/initial/"; a saved
    // one leads to "/login/".
    void goToStart_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("page");
        QTest::newRow("no server saved") << QString() << "/initial/";
        QTest::newRow("server saved") << "http://127.0.0.1:1" << "/login/";
    }
    void goToStart()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, page);
        if (!baseUrl.isEmpty())
            test::waitFor(ClientMemory::write(ClientKeys::baseUrl, baseUrl));
        auto pending = start(loadingWrapper(job(10ms, std::make_exception_ptr(std::runtime_error("x")))));
        QTRY_VERIFY(topDialog());
        QTest::mouseClick(topDialog()->findChild<AppButton *>(QStringLiteral("errorDialogGoToStart")), Qt::LeftButton);
        // The button also has to end the wrapper, which is waiting for the dialog at this moment.
        QTRY_VERIFY(pending->done);
        // A single route shows that the stack was replaced: the old page, the overlay and the
        // dialog are all gone, and the new page was not merely pushed on top.
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
        QCOMPARE(m_nav->topRoute()->name(), page);
    }

    // Calls the static handler directly, without building an async widget, so only the link from a
    // failure to the dialog is under test.
    void asyncBuilderDetailsOpenTheDialog()
    {
        installErrorDetailsHandler();
        QVERIFY(AppAsyncBuilderBase::errorDetailsHandler());
        AppAsyncBuilderBase::errorDetailsHandler()(
            AsyncFailure{std::make_exception_ptr(std::runtime_error("carga falhou")), QStringLiteral("carga falhou"),
                         QStringLiteral("pilha")});
        QTRY_VERIFY(topDialog());
        QCOMPARE(topDialog()->header()->titleText()->text(), QStringLiteral("Erro detectado"));
        QCOMPARE(dialogText("errorDialogTrace"), QStringLiteral("carga falhou \n\n pilha"));
        closeTopDialog();
        QTRY_VERIFY(!topDialog());
    }
};

// Creates a QApplication, which the widgets and the clipboard need. The moc file is included after
// the class because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLoadingWrapper)
#include "tst_loading_wrapper.moc"
