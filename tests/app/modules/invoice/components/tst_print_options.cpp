// The entries of "Opções de impressão" and how the dialog is driven: numbered cards, the
// arrows wrapping round, the digits of the first nine entries, Enter, Esc and a click.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/modules/invoice/components/print_options.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/atoms/app_card.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/navigator_window.h"
#include "support/real_look.h"

#include <QApplication>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// Sets the three fields the dialog's entries are made from and leaves the rest of the item at its
// defaults. The description is optional so that a test can pass none, which differs from passing
// an empty string.
ConfiguracaoRelatorioItem config(qint64 id, std::optional<QString> description, QString code)
{
    ConfiguracaoRelatorioItem item;
    item.id = id;
    item.descricaoRelatorio = std::move(description);
    item.codigoRelatorio = std::move(code);
    return item;
}

// Numbers the reports from 1 and their ids from 101: configs(2) gives 101 "Relatório 1" with code
// ORC1 and 102 "Relatório 2" with ORC2. A count of 0 never enters the loop and gives an empty
// list.
std::vector<ConfiguracaoRelatorioItem> configs(int count)
{
    std::vector<ConfiguracaoRelatorioItem> list;
    for (int n = 1; n <= count; ++n)
        list.push_back(config(100 + n, QStringLiteral("Relatório %1").arg(n), QStringLiteral("ORC%1").arg(n)));
    return list;
}

// Holds the outcome of one dialog. An empty value alone cannot tell a dialog still open from one
// closed without a choice, so done records the end separately.
struct Choice {
    std::optional<PrintOption> value;
    bool done = false;
};

// Awaits the dialog and copies its result out. The shared pointer is taken by value, so the
// coroutine keeps the Choice alive even when the test has already let go of it. The value is
// written before done, so whoever sees done may read the value.
QCoro::Task<void> track(QCoro::Task<std::optional<PrintOption>> task, std::shared_ptr<Choice> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

// "title | subtitle | badge" for each entry, as the dialog shows them.
QStringList shown(const PrintOptionsContent &content)
{
    QStringList out;
    const std::vector<PrintOption> &options = content.options();
    for (int index = 0; index < int(options.size()); ++index) {
        // A missing subtitle appears as "-", while an entry without a number keeps the last
        // separator and ends in " | ".
        out << options[std::size_t(index)].title + QStringLiteral(" | ")
                + options[std::size_t(index)].subtitle.value_or(QStringLiteral("-")) + QStringLiteral(" | ")
                + content.badgeOf(index);
    }
    return out;
}

} // namespace

// Each test opens the dialog with open(), sends keys or a click, waits for done and then reads the
// value. The window is built anew by init() and destroyed by cleanup(), so no route is carried
// from one test or data row to the next.
class TestPrintOptions : public QObject {
    Q_OBJECT

    test::NavigatorWindow m_window;

    // Looks the content up from the top route at every call, so no pointer outlives a closed
    // dialog. It gives null when there is no route or the top one is not a dialog shell, which
    // lets open() poll it.
    PrintOptionsContent *content() const
    {
        Route *top = m_window.navigator->topRoute();
        auto *shell = top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
        return shell ? shell->findChild<PrintOptionsContent *>() : nullptr;
    }

    // Shows the dialog and returns once its content has the focus, since keys sent earlier would
    // go elsewhere. The result arrives later in the returned Choice.
    std::shared_ptr<Choice> open(std::vector<PrintOption> options)
    {
        ConfirmationDialogOptions<PrintOption> dialog;
        dialog.subtitle = QStringLiteral("Orçamento 55");
        dialog.icon = AppIcon{QStringLiteral("print")};
        dialog.accentColor = QColor::fromRgba(0xFF2563EB);
        // With both dialog actions off, a value can come from the content alone: a card, a digit
        // or Enter.
        dialog.hasConfirmAction = false;
        dialog.hasCancelAction = false;
        dialog.widthRatio = 0.5;
        dialog.maxWidth = 760;
        // The lambda holds its own copy of the options and so does not depend on open()'s
        // parameter. The focus delay is cut to 1 ms to keep the tests short.
        dialog.contentWidget = [options]() -> QWidget * { return new PrintOptionsContent(options, {.focusDelay = 1ms}); };
        auto out = std::make_shared<Choice>();
        // The coroutine goes on after runner leaves scope at the end of open(); the tests depend
        // on this when they wait for done.
        [[maybe_unused]] auto runner =
            track(kShowConfirmationDialogWithReturn<PrintOption>(QStringLiteral("Opções de impressão"), dialog), out);
        // QTRY_VERIFY returns without a value when it fails, which does not compile in a function
        // that returns one. The lambda gives it a void function to return from.
        [&] { QTRY_VERIFY(content() && content()->hasFocus()); }();
        return out;
    }

private Q_SLOTS:
    // When this check fails, Qt Test skips the test functions, so nothing is compared under
    // another look.
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The theme is one shared instance and grabs() ends with the dark one set, so the light
        // theme is put back before each test.
        TavroTheme::instance().setDarkMode(false);
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}},
                                             QSize(1280, 820));
        QVERIFY(test::activateWindow(m_window));
    }

    void cleanup() { m_window.window.reset(); }

    void entries_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<bool>("hasNote");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing configured, no note")
            << 0 << false
            << QStringList{QStringLiteral("Gerar NFC-e | Emitir a nota fiscal desta venda | 1"),
                           QStringLiteral("Reimpressão de produção | Reimprimir itens na cozinha/bar | 2"),
                           QStringLiteral("Térmica padrão | Pedido na impressora térmica | 3")};
        QTest::newRow("a live note")
            << 0 << true
            << QStringList{QStringLiteral("NFC-e | Imprimir a nota fiscal emitida | 1"),
                           QStringLiteral("Reimpressão de produção | Reimprimir itens na cozinha/bar | 2"),
                           QStringLiteral("Térmica padrão | Pedido na impressora térmica | 3")};
        // Nine configured reports and the three fixed entries make twelve. Numbers stop at 9
        // because one digit key stands for one entry, so the last three end in an empty badge.
        QStringList twelve;
        // arg(n) replaces each %1 in the text, so n = 3 gives "Relatório 3 | ORC3 | 3".
        for (int n = 1; n <= 9; ++n)
            twelve << QStringLiteral("Relatório %1 | ORC%1 | %1").arg(n);
        twelve << QStringLiteral("Gerar NFC-e | Emitir a nota fiscal desta venda | ")
               << QStringLiteral("Reimpressão de produção | Reimprimir itens na cozinha/bar | ")
               << QStringLiteral("Térmica padrão | Pedido na impressora térmica | ");
        QTest::newRow("twelve entries: 10 to 12 unnumbered") << 9 << false << twelve;
    }

    void entries()
    {
        QFETCH(int, configured);
        QFETCH(bool, hasNote);
        QFETCH(QStringList, expected);
        auto choice = open(buildPrintOptions(configs(configured), hasNote));
        QCOMPARE(shown(*content()), expected);
        auto *hint = content()->findChild<ThemedText *>(QStringLiteral("printOptionsHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("↑ ↓ navegar   •   ENTER selecionar   •   ESC fechar"));
        // Esc ends the dialog without a choice: done becomes true while the value stays empty.
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
        QVERIFY(!choice->value);
    }

    void configuredReport()
    {
        // The first report has no description and the second an empty code and id 0, so both
        // fallbacks and the lowest id are covered in one list.
        const std::vector<PrintOption> options =
            buildPrintOptions({config(11, std::nullopt, QStringLiteral("ORC001")), config(0, QStringLiteral("Cupom"), {})},
                              false);
        // Two configured reports come first, followed by the three fixed entries.
        QCOMPARE(options.size(), std::size_t(5));
        QCOMPARE(options[0].id, 11);
        // Without a description the title falls back to "Relatório", and the code still serves as
        // the subtitle.
        QCOMPARE(options[0].title, QStringLiteral("Relatório"));
        QCOMPARE(options[0].subtitle, std::optional<QString>(QStringLiteral("ORC001")));
        QCOMPARE(options[0].color, QColor::fromRgba(0xFF2563EB));
        QVERIFY(options[0].config);
        QCOMPARE(options[1].id, 0);
        QCOMPARE(options[1].title, QStringLiteral("Cupom"));
        // The fixed entries have negative ids, which keeps them apart from configured reports,
        // even one with id 0.
        QCOMPARE(QList<int>({options[2].id, options[3].id, options[4].id}), QList<int>({-2, -3, -4}));
        QCOMPARE(QList<QColor>({options[2].color, options[3].color, options[4].color}),
                 QList<QColor>({QColor::fromRgba(0xFF16A34A), QColor::fromRgba(0xFF7C3AED), QColor::fromRgba(0xFF667085)}));
        QVERIFY(!options[3].config);
    }

    // Keys typed on the open dialog; the entry it closes with (-1 for none), or -2 when it
    // stays open with the highlight at `highlighted`.
    void keys_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("closesWith");
        QTest::addColumn<int>("highlighted");

        const int enter = Qt::Key_Return;
        QTest::newRow("Enter takes the first") << 3 << QList<int>{enter} << 0 << 0;
        QTest::newRow("Down Down Enter") << 3 << QList<int>{Qt::Key_Down, Qt::Key_Down, enter} << 2 << 2;
        // Moving up from index 0 of three lands on index 2.
        QTest::newRow("Up on the first wraps to the last") << 3 << QList<int>{Qt::Key_Up} << -2 << 2;
        QTest::newRow("Down on the last wraps to the first")
            << 3 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << -2 << 0;
        // Four entries, so that nothing wraps here: 0, 1, 2 and back to 1.
        QTest::newRow("Right and Left move too") << 4 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
                                                 << -2 << 1;
        // A digit both selects and closes, with no Enter needed: 2 stands for index 1.
        QTest::newRow("digit 2") << 3 << QList<int>{Qt::Key_2} << 1 << 0;
        QTest::newRow("digit 9 of twelve") << 12 << QList<int>{Qt::Key_9} << 8 << 0;
        QTest::newRow("0 is ignored") << 12 << QList<int>{Qt::Key_0} << -2 << 0;
        QTest::newRow("a digit past the entries is ignored") << 3 << QList<int>{Qt::Key_4} << -2 << 0;
        QTest::newRow("Esc closes with nothing") << 3 << QList<int>{Qt::Key_Down, Qt::Key_Escape} << -1 << 1;
    }

    void keys()
    {
        QFETCH(int, entries);
        QFETCH(QList<int>, keys);
        QFETCH(int, closesWith);
        QFETCH(int, highlighted);
        // buildPrintOptions adds three fixed entries, so 12 entries need 9 configured reports, and
        // a row may not ask for fewer than 3.
        auto choice = open(buildPrintOptions(configs(entries - 3), false));
        // Copied while the dialog is open, because the content can no longer be asked once a key
        // has closed it.
        const std::vector<PrintOption> options = content()->options();
        for (int key : keys)
            QTest::keyClick(m_window.window.get(), Qt::Key(key));
        if (closesWith == -2) {
            // Gives a close that is still under way the time to show up; without the wait, done
            // could be false merely because it was read too early.
            QTest::qWait(20);
            QVERIFY(!choice->done);
            QCOMPARE(content()->selected(), highlighted);
            // The highlighted card must have the thicker border and each other card must not, so
            // two highlights at once would fail too.
            for (int index = 0; index < entries; ++index)
                QCOMPARE(content()->cardOf(index)->border().first > 1.0, index == highlighted);
            // The dialog is closed before the test ends, so that its coroutine finishes while the
            // window still exists.
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
            QTRY_VERIFY(choice->done);
            return;
        }
        QTRY_VERIFY(choice->done);
        if (closesWith == -1) {
            QVERIFY(!choice->value);
            return;
        }
        QVERIFY(choice->value);
        QCOMPARE(choice->value->id, options[std::size_t(closesWith)].id);
        QCOMPARE(choice->value->title, options[std::size_t(closesWith)].title);
    }

    // A held key acts once: the repeats of Down move nothing further.
    void heldKeyActsOnce()
    {
        auto choice = open(buildPrintOptions({}, false));
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        // QTest::keyClick cannot mark a press as a repeat, so the events are built by hand and
        // sent to the focused widget.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QCOMPARE(content()->selected(), 1);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &repeat);
        QApplication::sendEvent(target, &repeat);
        // With three entries, two repeats acted upon would go from 1 to 2 and wrap to 0; staying
        // at 1 shows that both were dropped.
        QCOMPARE(content()->selected(), 1);
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
    }

    void clickChoosesTheCard()
    {
        auto choice = open(buildPrintOptions(configs(1), true));
        // Index 0 is the configured report and index 1 the NFC-e entry, which puts the reprint
        // entry at index 2.
        QTest::mouseClick(content()->cardOf(2), Qt::LeftButton);
        QTRY_VERIFY(choice->done);
        QVERIFY(choice->value);
        QCOMPARE(choice->value->id, PrintOption::kReprintId);
    }

    void grabs()
    {
        // The theme is set before the dialog opens, and each dialog is closed before the next one,
        // so that open() finds the new content on top.
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            auto choice = open(buildPrintOptions(configs(2), false));
            QTest::keyClick(m_window.window.get(), Qt::Key_Down);
            Route *top = m_window.navigator->topRoute();
            QVERIFY(test::saveGrab(top->content(), dark ? QStringLiteral("print_options_dark.png")
                                                        : QStringLiteral("print_options_light.png")));
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
            QTRY_VERIFY(choice->done);
        }
    }
};

QTEST_MAIN(TestPrintOptions)
#include "tst_print_options.moc"
