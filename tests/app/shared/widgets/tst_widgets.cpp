/*
 * Tests the asynchronous builder and the labelled button on real, shown widgets. The builder is
 * handed a coroutine that stays suspended until the test supplies a value or a failure, so the
 * waiting view can be inspected first and the state, the shown child and the fade afterwards. The
 * button takes its text prefix from a key map in the global notifier; its text, colour and clicks
 * are checked, and its drawing by reading pixels from a grab. That key map and the error details
 * handler are process-wide, so both are emptied after each test.
 */
#include "app/core/state/global_notifier.h"
#include "app/shared/widgets/app_async_builder.h"
#include "app/shared/widgets/app_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/loading_view.h"
#include "support/real_look.h"
#include "support/async_wait.h"

#include <QCoroTimer>
#include <QLabel>
#include <QTest>

#include <stdexcept>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// A load the test finishes by hand.
template <typename T>
struct ManualLoad {
    // Must be set before finished unless there is a failure, because task() dereferences it
    // without asking.
    std::optional<T> value;
    std::optional<QString> failure;
    bool finished = false;

    // Polls the flag from the event loop, so the test has to keep events running for the outcome
    // to arrive. The coroutine goes on reading this object after each sleep, so the object must
    // live until the task has ended.
    QCoro::Task<T> task()
    {
        while (!finished)
            co_await QCoro::sleepFor(5ms);
        // A failure takes precedence over a value. Its text travels as the exception's message,
        // which the failure test finds again in AsyncFailure::text.
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return *value;
    }
    // Like fail(), this only records the outcome. The builder hears of it when the next 5 ms sleep
    // ends, so checks that follow need a waiting macro.
    void succeed(T v) { value = std::move(v); finished = true; }
    void fail(const QString &text) { failure = text; finished = true; }
};

// Gives an empty string for null and for a widget that is not a label, so it can be called on a
// builder that shows nothing.
QString labelText(QWidget *widget)
{
    auto *label = qobject_cast<QLabel *>(widget);
    return label ? label->text() : QString();
}

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If the look cannot be installed, QtTest runs none of the tests, which is right because they
    // compare sizes and colours.
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // QtTest calls this after a failed test too, where an early return would skip a reset written
    // at the end of the test. The handler set by the failure test captures a local by reference
    // and must not outlive it.
    void cleanup()
    {
        globalNotifier().clearKeyboardKeys();
        AppAsyncBuilderBase::setErrorDetailsHandler({});
    }

    // An empty list gives the empty state with or without an empty builder. The builder only
    // decides whether "Nada" or no widget at all is shown.
    void listLoadStates_data()
    {
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("withEmptyBuilder");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("state");
        QTest::newRow("data") << QStringList{"a", "b"} << true << "2 itens" << int(AppAsyncBuilderBase::State::data);
        QTest::newRow("empty with builder") << QStringList{} << true << "Nada" << int(AppAsyncBuilderBase::State::empty);
        QTest::newRow("empty without builder: empty box") << QStringList{} << false << ""
                                                          << int(AppAsyncBuilderBase::State::empty);
    }
    void listLoadStates()
    {
        QFETCH(QStringList, result);
        QFETCH(bool, withEmptyBuilder);
        QFETCH(QString, shown);
        QFETCH(int, state);
        // Counts calls of the data builder: one for the two-element list, none for an empty list.
        int dataCalls = 0;
        AppAsyncBuilder<QList<QString>> builder([&dataCalls](const QList<QString> &list) {
            ++dataCalls;
            return new QLabel(QStringLiteral("%1 itens").arg(list.size()));
        });
        if (withEmptyBuilder)
            builder.setEmptyBuilder([] { return new QLabel(QStringLiteral("Nada")); });
        builder.resize(300, 200);
        builder.show();
        ManualLoad<QList<QString>> load;
        // The loading view is expected as soon as this returns, with no event processing in
        // between.
        builder.setFuture(load.task());
        // While the load runs: the compact loading view without text.
        QCOMPARE(builder.shownKey(), QStringLiteral("loading"));
        auto *loading = qobject_cast<LoadingView *>(builder.shown());
        QVERIFY(loading);
        QCOMPARE(loading->message(), QString());
        QCOMPARE(loading->spinner()->diameter(), 26.0);
        load.succeed(result);
        QTRY_COMPARE(builder.shownKey(), QStringLiteral("done"));
        QCOMPARE(int(builder.state()), state);
        QCOMPARE(labelText(builder.shown()), shown);
        // labelText() reads a missing widget and a label without text alike; this line tells them
        // apart and demands that there is no widget.
        QCOMPARE(builder.shown() == nullptr, shown.isEmpty());
        QCOMPARE(dataCalls, state == int(AppAsyncBuilderBase::State::data) ? 1 : 0);
        // Only the change from waiting fades.
        if (builder.shown())
            QVERIFY(builder.isFading());
        QTRY_VERIFY(!builder.isFading());
    }

    // Separates an optional that holds an empty list from one that holds nothing. The first counts
    // as data even though an empty builder is set; the second gives the none state and goes to the
    // failure builder, if there is one.
    void nullableLoads()
    {
        std::optional<QList<int>> received;
        // The outer optional tells whether the failure builder was called, the inner one what it
        // was given. The expected end is a filled outer and an empty inner optional.
        std::optional<std::optional<AsyncFailure>> failureGiven;
        AppAsyncBuilder<std::optional<QList<int>>> builder([&received](const std::optional<QList<int>> &list) {
            // A missing list would be recorded as {-1}, which cannot be mistaken for the empty
            // list expected below.
            received = list.value_or(QList<int>{-1});
            return new QLabel(QStringLiteral("dados"));
        });
        builder.setEmptyBuilder([] { return new QLabel(QStringLiteral("Nada")); });
        builder.setFadeDuration(0);
        ManualLoad<std::optional<QList<int>>> empty;
        builder.setFuture(empty.task());
        empty.succeed(QList<int>{});
        QTRY_COMPARE(int(builder.state()), int(AppAsyncBuilderBase::State::data));
        QCOMPARE(received, std::optional<QList<int>>(QList<int>{}));
        QCOMPARE(labelText(builder.shown()), QStringLiteral("dados"));

        // None without a failure builder: an empty box.
        ManualLoad<std::optional<QList<int>>> none;
        builder.setFuture(none.task());
        none.succeed(std::nullopt);
        QTRY_COMPARE(int(builder.state()), int(AppAsyncBuilderBase::State::none));
        QVERIFY(!builder.shown());

        // None with one: it is given none.
        builder.setFailureBuilder([&failureGiven](const std::optional<AsyncFailure> &failure) {
            failureGiven = failure;
            return new QLabel(QStringLiteral("Sem resultado"));
        });
        // A ManualLoad is good for one outcome, as finished is not set back, so the new builder is
        // tried with a new load.
        ManualLoad<std::optional<QList<int>>> none2;
        builder.setFuture(none2.task());
        none2.succeed(std::nullopt);
        QTRY_COMPARE(labelText(builder.shown()), QStringLiteral("Sem resultado"));
        QVERIFY(failureGiven.has_value());
        QVERIFY(!failureGiven->has_value());
    }

    // Follows a failure from the thrown text to the details handler. The callout carries a general
    // sentence, while the thrown text is handed over when the button is clicked.
    void failureShowsErrorViewWithDetails()
    {
        std::optional<AsyncFailure> opened;
        AppAsyncBuilderBase::setErrorDetailsHandler([&opened](const AsyncFailure &f) { opened = f; });
        AppAsyncBuilder<int> builder([](const int &v) { return new QLabel(QString::number(v)); });
        builder.resize(500, 200);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        ManualLoad<int> load;
        builder.setFuture(load.task());
        load.fail(QStringLiteral("conexão recusada"));
        QTRY_COMPARE(int(builder.state()), int(AppAsyncBuilderBase::State::failed));
        auto *view = qobject_cast<AsyncErrorView *>(builder.shown());
        QVERIFY(view);
        auto *callout = view->findChild<AppCallout *>();
        QCOMPARE(callout->textLabel()->text(), QStringLiteral("Não foi possível carregar os dados."));
        auto *details = qobject_cast<AppTintedButton *>(view->detailsButton());
        QVERIFY(details);
        QCOMPARE(details->label(), QStringLiteral("Detalhes"));
        QVERIFY(details->isVisibleTo(&builder));
        // The first fade must be over here, or the last check of this test could not tell it from
        // a fade started by the retry.
        QTRY_VERIFY(!builder.isFading());
        QTest::mouseClick(view->detailsButton(), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(opened->text, QStringLiteral("conexão recusada"));

        // A new load keeps the failure on screen until it ends, then shows at once.
        ManualLoad<int> retry;
        builder.setFuture(retry.task());
        // The same pointer means that the error view was kept, not rebuilt.
        QCOMPARE(builder.shown(), view);
        retry.succeed(5);
        QTRY_COMPARE(labelText(builder.shown()), QStringLiteral("5"));
        QVERIFY(!builder.isFading());
    }

    // Two loads overlap and the newer one ends first. The late result, 1, must not replace the 2
    // already on screen.
    void olderLoadIsNotShown()
    {
        AppAsyncBuilder<int> builder([](const int &v) { return new QLabel(QString::number(v)); });
        builder.setFadeDuration(0);
        ManualLoad<int> old;
        ManualLoad<int> fresh;
        builder.setFuture(old.task());
        builder.setFuture(fresh.task());
        fresh.succeed(2);
        QTRY_COMPARE(labelText(builder.shown()), QStringLiteral("2"));
        old.succeed(1);
        // Nothing visible is expected to happen, so there is no condition to wait for. 30 ms spans
        // several 5 ms polls and lets the old load finish.
        QTest::qWait(30);
        QCOMPARE(labelText(builder.shown()), QStringLiteral("2"));
    }

    // The prefix is at most three characters of the key's name in capitals: "escape" gives "ESC",
    // while "f2" is short enough to stay whole. Without an entry for the key, the separator goes
    // too.
    void appButtonLabels_data()
    {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("text");
        QTest::newRow("escape is cut to three") << "escape" << "ESC - FECHAR";
        QTest::newRow("f2 keeps both") << "f2" << "F2 - FECHAR";
        QTest::newRow("empty map: no prefix") << "" << "FECHAR";
    }
    void appButtonLabels()
    {
        QFETCH(QString, keyName);
        QFETCH(QString, text);
        // The row with an empty name sets no map at all and relies on the keys cleared by
        // cleanup().
        if (!keyName.isEmpty())
            globalNotifier().setKeyboardKeys({{Keyboard::exit, keyName}});
        int presses = 0;
        AppButton button([&presses] { ++presses; }, Keyboard::exit, QStringLiteral("FECHAR"));
        QCOMPARE(button.text(), text);
        QCOMPARE(button.height(), 38);
        // No colour was passed, so this is the default one.
        QCOMPARE(button.color(), QColor::fromRgba(0xFF4F46E5));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
    }

    // With no arguments the button falls back to the text "Botão" and has no action. With a child
    // it has no text and takes ownership of the child.
    void appButtonWithoutLabel()
    {
        AppButton plain;
        QCOMPARE(plain.text(), QStringLiteral("Botão"));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(!plain.hasAction());
        QTest::mouseClick(&plain, Qt::LeftButton);
        // A press without an action ends like any other: no press look left behind.
        QVERIFY(!plain.isHeld());
        // "Botão" is drawn in white on the button's colour.
        const QImage image = plain.grab().toImage();
        // Counts nearly white pixels; more than 20 means the text was really painted. For
        // comparison, the colour 4F46E5 has a lightness of (229 + 70) / 2, about 149, far below
        // the limit of 240.
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y).lightness() > 240 ? 1 : 0;
        QVERIFY2(white > 20, qPrintable(QString::number(white)));
        // (The pointer still rests on it: the faint hover tint is allowed.)
        const QColor top = image.pixelColor(image.width() / 2, 3);
        QVERIFY2(qAbs(top.red() - plain.color().red()) <= 16 && qAbs(top.blue() - plain.color().blue()) <= 16,
                 qPrintable(top.name()));

        // Created without a parent. The button becomes its parent and deletes it, so the test must
        // not.
        auto *child = new QLabel(QStringLiteral("ícone"));
        AppButton withChild({}, std::nullopt, std::nullopt, child, QColor::fromRgba(0xFFDC2626));
        QCOMPARE(withChild.text(), QString());
        QCOMPARE(withChild.child(), child);
        QCOMPARE(child->parentWidget(), &withChild);
        QCOMPARE(withChild.color(), QColor::fromRgba(0xFFDC2626));
        withChild.show();
        QVERIFY(QTest::qWaitForWindowExposed(&withChild));
        // The child is shown whole inside the button, in its place of the label.
        QVERIFY(child->isVisible());
        QVERIFY(!child->size().isEmpty());
        QVERIFY(withChild.rect().contains(child->geometry()));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
