/*
 * Drives the dialog for choosing quantities of additionals the way a user would, with keys, clicks
 * and typed searches, and checks both what it shows and what it hands back. Each case starts the
 * awaitable dialog through open(), which leaves a coroutine waiting on it and returns a shared
 * record. The case then works on the content of the topmost route and closes the dialog by
 * confirming or leaving. The record turns done only after that, so the result is read behind a
 * QTRY_VERIFY on it. init() builds a new navigator window before each case and cleanup() destroys
 * it.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/values/formatters.h"
#include "app/core/values/text_controller.h"
#include "app/modules/invoice/components/addtionals_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/theme/tavro_theme.h"
#include "records/json_record.h"
#include "support/navigator_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace vorda;
using namespace std::chrono_literals;
using addtionals_detail::AddtionalRow;
using records::Json;

namespace {

// Shared by the test and the waiting coroutine. An empty value alone is ambiguous, since it means
// either still open or closed without a result; done tells the two apart.
struct PendingChoice {
    std::optional<AdditionalQuantities> value;
    bool done = false;
};

// Both parameters are taken by value so that they live in the coroutine frame; a reference could
// dangle once ask() returns. The value is stored before done is set, so a test that sees done can
// read it.
QCoro::Task<void> track(QCoro::Task<std::optional<AdditionalQuantities>> task, std::shared_ptr<PendingChoice> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

// Missing fields stay empty optionals, which lets a case check the fallback texts. Unit 1 is
// listed as UN and unit 2 as KG in rowTexts().
Adicional additional(qint64 id, std::optional<QString> descricao, std::optional<double> price,
                     std::optional<qint64> unit = 1)
{
    Adicional a;
    a.id = id;
    a.descricao = std::move(descricao);
    a.valorUnitario = price;
    a.unidadeId = unit;
    return a;
}

// The three additionals most cases use, in the order the back office sends them.
std::vector<Adicional> threeAdditionals()
{
    // The dialog lists these as alho, Azeitona, bacon, so cursor 0 is alho (2.00), 1 is Azeitona
    // (3.50) and 2 is bacon (4.00). The key sequences in the cases count on these positions.
    return {additional(1, QStringLiteral("bacon"), 4.0), additional(2, QStringLiteral("Azeitona"), 3.5),
            additional(3, QStringLiteral("alho"), 2.0)};
}

// "<description> x<quantity>" for each chosen entry, in order.
QStringList describe(const AdditionalQuantities &choice)
{
    QStringList out;
    for (const auto &[item, quantity] : choice)
        out << item.descricao.value_or(QStringLiteral("-")) + QStringLiteral(" x") + QString::number(quantity);
    return out;
}

} // namespace

class TestAddtionalsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    NavigatorState *m_nav = nullptr;

    // Looks the dialog up from the top route at each call, so a second dialog is found once it
    // opens. It is null when no dialog is on top, and the helpers below use it unchecked, so they
    // need an open one.
    AddtionalsDialogContent *content() const
    {
        Route *top = m_nav->topRoute();
        auto *shell = top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
        return shell ? shell->findChild<AddtionalsDialogContent *>() : nullptr;
    }
    AppDialogShell *shell() const
    {
        Route *top = m_nav->topRoute();
        return top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }

    // Starts the dialog without waiting for it to appear. The local task object is dropped on
    // return, but a QCoro task keeps running when its handle is destroyed, so track() still fills
    // the record later. The 1 ms delays keep the waits in open() and search() short.
    std::shared_ptr<PendingChoice> ask(std::vector<Adicional> list = threeAdditionals())
    {
        auto out = std::make_shared<PendingChoice>();
        [[maybe_unused]] auto runner =
            track(onAddAditionals(std::move(list), {.searchDebounce = 1ms, .searchFocusDelay = 1ms}), out);
        return out;
    }

    // Opens the dialog and waits until its search field has the focus.
    std::shared_ptr<PendingChoice> open(std::vector<Adicional> list = threeAdditionals())
    {
        auto out = ask(std::move(list));
        // QTRY_VERIFY expands to a bare return on failure, which a function returning a pointer
        // cannot contain, hence the lambda. A timeout leaves only the lambda, so open() still
        // returns the record.
        [&] { QTRY_VERIFY(content() && content()->searchField()->editor()->hasFocus()); }();
        return out;
    }

    // Keys go to whatever has the focus, as real typing does. After open() that is the search
    // field's editor, so the cases also exercise how the dialog takes keys ahead of it.
    QWidget *focusTarget() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : m_window.get();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focusTarget(), Qt::Key(key), modifiers);
    }
    // Types the search text and lets the list follow it.
    void search(const QString &text)
    {
        QLineEdit *editor = content()->searchField()->editor();
        editor->selectAll();
        // Typing an empty string sends no key at all, so clearing needs a Backspace on the
        // selected text.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        QCOMPARE(editor->text(), text);
        // Long enough for the 1 ms debounce to fire and the list to be filtered before the caller
        // looks at it.
        QTest::qWait(20);
    }
    // The titles of the rows shown, top to bottom.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int index : content()->shownIndexes()) {
            AddtionalRow *row = content()->rowOf(index);
            if (row->isVisible())
                titles << row->title();
        }
        return titles;
    }
    // Compares the stored description, not the row title, so a row titled N/A cannot be found this
    // way. The first of two twins wins, and -1 means no such entry.
    int indexOf(const QString &title) const
    {
        for (std::size_t i = 0; i < content()->additionals().size(); ++i) {
            if (content()->additionals()[i].descricao == title)
                return int(i);
        }
        return -1;
    }
    AddtionalRow *row(const QString &title) const { return content()->rowOf(indexOf(title)); }

private Q_SLOTS:
    // Runs before each test function and each data row. The theme is a process-wide singleton, so
    // its mode is set here rather than inherited from the previous case.
    void init()
    {
        TavroTheme::instance().setDarkMode(false);
        auto opened = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}});
        m_window = std::move(opened.window);
        m_nav = opened.navigator;
        // open() waits for keyboard focus, which a widget gets only in an active window.
        QVERIFY(test::activateWindow(m_window.get(), m_nav));
    }
    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
    }

    // Sorted by the lower-cased description in code-unit order; equal ones keep their order.
    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("case ignored") << QStringList{"bacon", "Azeitona", "alho"} << QStringList{"alho", "Azeitona", "bacon"};
        // Lower-cased "Água" begins with U+00E1, above "z" at U+007A, so it lands after "zebu"
        // though a dictionary would put it first.
        QTest::newRow("accents after plain letters") << QStringList{"Água", "azeite", "Zebu"}
                                                     << QStringList{"azeite", "Zebu", "Água"};
        // All three lower to "milho", so the sort must be stable to keep the given order.
        QTest::newRow("same but for case") << QStringList{"Milho", "milho", "MILHO"} << QStringList{"Milho", "milho", "MILHO"};
        QTest::newRow("no description first") << QStringList{"queijo", "<none>"} << QStringList{"N/A", "queijo"};
    }
    void sortOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, listed);
        std::vector<Adicional> list;
        for (const QString &name : given)
            list.push_back(additional(list.size() + 1, name == "<none>" ? std::nullopt : std::optional(name), 1.0));
        auto choice = open(list);
        QCOMPARE(shownTitles(), listed);
        press(Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
    }

    // The dialog's frame: title, subtitle, no close control, no footer of its own.
    void frame()
    {
        auto choice = open();
        QCOMPARE(shell()->header()->titleText()->text(), QStringLiteral("Adicionais"));
        QCOMPARE(shell()->header()->subtitleText()->text(), QStringLiteral("Escolha as quantidades e confirme"));
        QVERIFY(!shell()->closeButton());
        QCOMPARE(content()->leaveButton()->label(), QStringLiteral("Sem adicional"));
        QCOMPARE(content()->confirmButton()->label(), QStringLiteral("Confirmar"));
        QVERIFY(content()->searchField()->isVisible());
        QCOMPARE(content()->searchField()->editor()->placeholderText(), QStringLiteral("Buscar adicional"));
        QVERIFY(shell()->width() <= 720);
        press(Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
        QVERIFY(!choice->value);
    }

    // The cap of 99 holds for each way of adding: 99 presses of Right reach it on alho, then a
    // click on the plus button and the Plus key both leave it there.
    void plusStopsAt99()
    {
        auto choice = open();
        for (int i = 0; i < 99; ++i)
            press(Qt::Key_Right);
        QCOMPARE(content()->quantityOf(indexOf("alho")), 99.0);
        QTest::mouseClick(row("alho")->plusButton(), Qt::LeftButton);
        press(Qt::Key_Plus);
        QCOMPARE(content()->quantityOf(indexOf("alho")), 99.0);
        QCOMPARE(row("alho")->quantityText(), QStringLiteral("99"));
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), QStringList{"alho x99"});
    }

    // An entry that falls back to 0 leaves chosen() altogether instead of staying with a 0, and
    // the minus button is enabled only while there is something to take away.
    void minusFromOneRemovesTheEntry()
    {
        auto choice = open();
        QVERIFY(!row("alho")->minusButton()->isEnabled());
        QTest::mouseClick(row("alho")->plusButton(), Qt::LeftButton);
        QVERIFY(row("alho")->minusButton()->isEnabled());
        QCOMPARE(content()->chosen().size(), std::size_t(1));
        QTest::mouseClick(row("alho")->minusButton(), Qt::LeftButton);
        QVERIFY(content()->chosen().empty());
        QVERIFY(!row("alho")->minusButton()->isEnabled());
        QCOMPARE(row("alho")->quantityText(), QStringLiteral("0"));
        // "-" on a row at 0 stays at 0.
        press(Qt::Key_Minus);
        QVERIFY(content()->chosen().empty());
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        // Confirming with nothing chosen still counts as an answer: the optional is set and holds
        // an empty choice, whereas Escape leaves it unset.
        QVERIFY(choice->value);
        QVERIFY(choice->value->empty());
    }

    // Keys move the cursor within the shown list and adjust the cursor row.
    void keysMoveAndAdjust()
    {
        auto choice = open();
        // The cursor stops at both ends instead of wrapping: Up on row 0 stays at 0, and three
        // Downs over three rows end at 2.
        press(Qt::Key_Up);
        QCOMPARE(content()->cursor(), 0);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(content()->cursor(), 2);
        QVERIFY(row("bacon")->card()->border().second == TavroThemeContext::of(content()).colors().primary);
        // Right, Shift with Plus and the keypad Plus each add one, taking bacon to 3. Azeitona
        // then goes 1, 0, 1, and alho gets 1.
        press(Qt::Key_Right);
        press(Qt::Key_Plus, Qt::ShiftModifier);
        press(Qt::Key_Plus, Qt::KeypadModifier);
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        press(Qt::Key_Left);
        press(Qt::Key_Right);
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        // Chosen rows off the cursor are green.
        QCOMPARE(row("bacon")->card()->border().second, QColor::fromRgba(0xFF16A34A));
        // Entries come in the order they were chosen, not in row order: bacon was raised first
        // although it is the last row.
        QCOMPARE(describe(content()->chosen()), (QStringList{"bacon x3", "Azeitona x1", "alho x1"}));
        // A tap on a row moves the cursor there.
        QTest::mouseClick(row("bacon")->card(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(content()->cursor(), 2);
        // Going from 3 to 2 on bacon shows that the tap moved the cursor off alho without changing
        // a quantity.
        press(Qt::Key_Minus);
        QCOMPARE(content()->quantityOf(indexOf("bacon")), 2.0);
        // The arrows went to the dialog, not to the search field's caret or text.
        QCOMPARE(content()->searchField()->editor()->text(), QString());
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), (QStringList{"bacon x2", "Azeitona x1", "alho x1"}));
    }

    // A search that hides chosen rows keeps them in the choice, the count and the total.
    void searchKeepsHiddenQuantities()
    {
        auto choice = open();
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(content()->cursor(), 2);
        search(QStringLiteral("AL"));
        QCOMPARE(shownTitles(), QStringList{"alho"});
        // The cursor counts shown rows. "AL" matches "alho" regardless of case and leaves one row,
        // so position 2 no longer exists and the cursor returns to 0.
        QCOMPARE(content()->cursor(), 0);
        QCOMPARE(content()->selectedCount(), 2);
        // The count adds up quantities, not distinct entries: the hidden bacon x2 counts as 2 and
        // costs 2 × 4.00 = 8.00. One alho at 2.00 then makes it 3 and 10.00.
        QCOMPARE(content()->confirmButton()->label(), "Confirmar 2 · " + DoubleFormater::toMoney(8.0));
        press(Qt::Key_Right);
        QCOMPARE(content()->confirmButton()->label(), "Confirmar 3 · " + DoubleFormater::toMoney(10.0));
        search(QString());
        QCOMPARE(shownTitles(), (QStringList{"alho", "Azeitona", "bacon"}));
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), (QStringList{"bacon x2", "alho x1"}));
    }

    // Nothing matches: the empty view; Enter confirms what was chosen; the arrows and "-"
    // are left to the search field.
    void searchMatchingNothing()
    {
        auto choice = open();
        press(Qt::Key_Right);
        search(QStringLiteral("xyz"));
        QTRY_VERIFY(content()->emptyView()->isVisible());
        QCOMPARE(content()->emptyView()->title(), QStringLiteral("Nenhum adicional encontrado"));
        QVERIFY(shownTitles().isEmpty());
        // With no row to adjust, Left moves the caret from after "z" to before it, and the minus
        // is typed there, giving "xy-z".
        press(Qt::Key_Left);
        press(Qt::Key_Minus);
        QCOMPARE(content()->searchField()->editor()->text(), QStringLiteral("xy-z"));
        QCOMPARE(content()->quantityOf(indexOf("alho")), 1.0);
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), QStringList{"alho x1"});
    }

    // Escape drops the alho already chosen, even while the empty view is up; Return in the same
    // state would confirm it.
    void escapeWithNothingShownGivesNoResult()
    {
        auto choice = open();
        press(Qt::Key_Right);
        search(QStringLiteral("xyz"));
        QTRY_VERIFY(content()->emptyView()->isVisible());
        press(Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
        QVERIFY(!choice->value);
    }

    // Leaving by the button discards the quantity just added, the same as Escape does.
    void leaveButtonGivesNoResult()
    {
        auto choice = open();
        press(Qt::Key_Right);
        QTest::mouseClick(content()->leaveButton(), Qt::LeftButton);
        QTRY_VERIFY(choice->done);
        QVERIFY(!choice->value);
    }

    void confirmButtonText()
    {
        auto choice = open();
        QCOMPARE(content()->confirmButton()->label(), QStringLiteral("Confirmar"));
        press(Qt::Key_Down);
        press(Qt::Key_Right); // Azeitona 3,50
        press(Qt::Key_Down);
        press(Qt::Key_Right); // bacon 4,00
        QCOMPARE(content()->confirmButton()->label(), "Confirmar 2 · " + DoubleFormater::toMoney(7.5));
        // The literal pins the format itself, a non-breaking space after R$ and a decimal comma,
        // which the comparison through the formatter would not notice changing.
        QCOMPARE(content()->confirmButton()->label(), QStringLiteral("Confirmar 2 · R$\u00A07,50"));
        QTest::mouseClick(content()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), (QStringList{"Azeitona x1", "bacon x1"}));
    }

    // The price line falls back to "un" without a unit and to 0,00 without a price. The total part
    // appears once the row has a quantity: two bacon at 4.00 add a total of 8,00.
    void rowTexts()
    {
        auto choice = open({additional(1, QStringLiteral("bacon"), 4.0), additional(2, QStringLiteral("sem unidade"), 1.25, std::nullopt),
                            additional(3, QStringLiteral("sem preço"), std::nullopt, 2)});
        QCOMPARE(row("bacon")->priceLine(), QStringLiteral("+ R$\u00A04,00 / UN"));
        QCOMPARE(row("sem unidade")->priceLine(), QStringLiteral("+ R$\u00A01,25 / un"));
        QCOMPARE(row("sem preço")->priceLine(), QStringLiteral("+ R$\u00A00,00 / KG"));
        QTest::mouseClick(row("bacon")->plusButton(), Qt::LeftButton);
        QTest::mouseClick(row("bacon")->plusButton(), Qt::LeftButton);
        QCOMPARE(row("bacon")->priceLine(), QStringLiteral("+ R$\u00A04,00 / UN   ·   total R$\u00A08,00"));
        QCOMPARE(row("bacon")->quantityText(), QStringLiteral("2"));
        QCOMPARE(row("bacon")->minusButton()->toolTip(), QStringLiteral("Diminuir"));
        QCOMPARE(row("bacon")->plusButton()->toolTip(), QStringLiteral("Aumentar"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
    }

    // Held keys do nothing: only the first press of a key counts.
    void heldKeysAreIgnored()
    {
        auto choice = open();
        // QTest::keyClick sends presses that are not auto-repeats, so the event is built by hand;
        // the last argument marks it as a repeat.
        const auto held = [this](int key) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(focusTarget(), &repeat);
        };
        held(Qt::Key_Right);
        held(Qt::Key_Down);
        QVERIFY(content()->chosen().empty());
        QCOMPARE(content()->cursor(), 0);
        press(Qt::Key_Right);
        held(Qt::Key_Right);
        held(Qt::Key_Left);
        QCOMPARE(content()->quantityOf(indexOf("alho")), 1.0);
        held(Qt::Key_Escape);
        held(Qt::Key_Return);
        QVERIFY(!choice->done);
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), QStringList{"alho x1"});
    }

    // Entries of the choice are the additionals themselves: two alike stay two.
    void twinAdditionalsStayApart()
    {
        // Same id, description and price: a choice keyed by id would merge these into "ovo x3"
        // instead of keeping 1 and 2.
        auto choice = open({additional(9, QStringLiteral("ovo"), 2.0), additional(9, QStringLiteral("ovo"), 2.0)});
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        QTRY_VERIFY(choice->done);
        QCOMPARE(describe(*choice->value), (QStringList{"ovo x1", "ovo x2"}));
    }

    // A new dialog starts empty, even for the same list.
    void eachDialogStartsEmpty()
    {
        auto first = open();
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        QTRY_VERIFY(first->done);
        auto second = open();
        QVERIFY(content()->chosen().empty());
        QCOMPARE(content()->cursor(), 0);
        press(Qt::Key_Return);
        QTRY_VERIFY(second->done);
        QVERIFY(second->value && second->value->empty());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Writes pictures for a person to look at; the checks cover only that each file could be
    // saved.
    void screenshots()
    {
        QFETCH(bool, dark);
        TavroTheme::instance().setDarkMode(dark);
        auto choice = open({additional(1, QStringLiteral("Bacon crocante"), 4.0), additional(2, QStringLiteral("Azeitona"), 3.5),
                            additional(3, QStringLiteral("Alho frito"), 2.0), additional(4, QStringLiteral("Catupiry"), 6.0, 1),
                            additional(5, QStringLiteral("Queijo extra (porção de 100 g)"), 8.9, 2)});
        // Sorted, the rows are Alho frito, Azeitona, Bacon crocante, Catupiry, Queijo extra. The
        // keys give Alho 1 and Bacon 2 and leave the cursor on Catupiry at 0, so one picture holds
        // chosen rows, an unchosen cursor row and plain rows.
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QTest::qWait(50);
        // The macro must be a string literal, since it is joined to the file name at compile time.
        // The theme in the name keeps one data row from overwriting the other.
        const QString file = QStringLiteral(VORDA_TEST_BUILD_DIR "/addtionals_dialog_%1.png")
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(m_window->grab().save(file));
        search(QStringLiteral("xyz"));
        QTest::qWait(50);
        QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_BUILD_DIR "/addtionals_dialog_empty_%1.png")
                                          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        press(Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
        TavroTheme::instance().setDarkMode(false);
    }
};

QTEST_MAIN(TestAddtionalsDialog)
#include "tst_addtionals_dialog.moc"
