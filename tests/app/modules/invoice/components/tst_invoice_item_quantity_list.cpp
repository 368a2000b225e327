// The quantity chooser of sent items: the buttons and the typed field keep every chosen
// quantity between 0 and what the item has, report it to the caller and draw the row
// from the caller's numbers.

#include "app/modules/invoice/components/invoice_item_quantity_list.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/theme/tavro_theme.h"
#include "records/json_record.h"
#include "support/real_look.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace vorda;
using records::Json;

// Makes Json usable as a test table column, for addColumn and QFETCH; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Items are built through the JSON reader, so leaving a key out of a case exercises the list's
// fallback for it.
InvoiceItemRecord record(const Json &item)
{
    return InvoiceItemRecord{OrcamentoItem::fromJson(item), std::nullopt};
}

// The caller of the list: keeps the chosen quantities and what was reported.
struct Caller {
    // Keyed by the item's position in the list, not by its id. Declared before the window, so it
    // is destroyed after it and stays valid for the callbacks while the list is torn down.
    ItemQuantities quantities;
    // Holds each report in order, so a repeated or extra report shows up as well as a wrong value.
    QList<double> reported;
    std::unique_ptr<QWidget> window;
    // Created with the window as its parent, so the window deletes it.
    InvoiceItemQuantityList *list = nullptr;

    // Both callbacks capture this, so a Caller must stay where it was constructed; moving it would
    // leave the list calling into the old object.
    explicit Caller(std::vector<InvoiceItemRecord> items, ItemQuantities start = {})
        : quantities(std::move(start))
    {
        window = std::make_unique<QWidget>();
        list = new InvoiceItemQuantityList(
            std::move(items),
            [this](int index) {
                // No entry means 0 chosen. Reading with operator[] instead would insert a 0 and
                // spoil the comparison of whole maps in rowsAreIndependent().
                const auto found = quantities.find(index);
                return found == quantities.end() ? 0.0 : found->second;
            },
            [this](int index, double quantity) {
                quantities[index] = quantity;
                reported << quantity;
            },
            QColor::fromRgba(0xFF7C3AED), window.get());
        list->setGeometry(0, 0, 720, 400);
        window->resize(720, 400);
        window->show();
    }
};

} // namespace

class TestInvoiceItemQuantityList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole class, so a case that changed the theme would change it for the ones
    // after it.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        TavroTheme::instance().setDarkMode(false);
    }

    // Each step is "plus", "minus", "all" or "type:<text>" on the first row.
    void steps_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<double>>("reported");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("minusEnabled");
        QTest::addColumn<bool>("plusEnabled");
        QTest::addColumn<bool>("allActive");
        QTest::addColumn<bool>("selected");

        const Json two{{"id", 1}, {"sequencia", 1}, {"descricao", "Suco"}, {"quantidade", 2.0}};
        QTest::newRow("nothing chosen: minus off") << two << QStringList{} << QList<double>{} << "0" << false
                                                   << true << false << false;
        QTest::newRow("plus once") << two << QStringList{"plus"} << QList<double>{1} << "1" << true << true << false
                                   << true;
        // At 2 of 2 the plus button goes off and "Tudo" counts as active, whether the limit was
        // reached by steps, by "Tudo" or by typing.
        QTest::newRow("plus up to what there is") << two << QStringList{"plus", "plus"} << QList<double>{1, 2} << "2"
                                                  << true << false << true << true;
        // steps() skips a click on a disabled button, so the third plus leaves just two reports.
        QTest::newRow("plus past the end does nothing more")
            << two << QStringList{"plus", "plus", "plus"} << QList<double>{1, 2} << "2" << true << false << true << true;
        QTest::newRow("minus back to 0") << two << QStringList{"plus", "minus"} << QList<double>{1, 0} << "0" << false
                                         << true << false << false;
        QTest::newRow("Tudo") << two << QStringList{"all"} << QList<double>{2} << "2" << true << false << true << true;
        QTest::newRow("typing 0 deselects") << two << QStringList{"plus", "type:0"} << QList<double>{1, 0} << "0"
                                            << false << true << false << false;
        // The report is clamped to 2 while the field keeps the typed "5", so the text is not
        // rewritten under the user's hands.
        QTest::newRow("typing above what there is") << two << QStringList{"type:5"} << QList<double>{2} << "5" << true
                                                    << false << true << true;
        // The letter replaces the selected "0" and is filtered out: an empty field reads 0.
        QTest::newRow("letters are filtered out") << two << QStringList{"type:a1"} << QList<double>{0, 1} << "1"
                                                  << true << true << false << true;
        // The 5 was stored as 2, so minus goes from 2 to 1 and the field swaps the typed text for
        // the stored number.
        QTest::newRow("plus after a typed excess writes the clamped value")
            << two << QStringList{"type:5", "minus"} << QList<double>{2, 1} << "1" << true << true << false << true;
        // Without quantidade the item counts as one, so a single plus already reaches the limit.
        const Json noQuantity{{"id", 2}, {"descricao", "Pudim"}};
        QTest::newRow("no quantidade: one available") << noQuantity << QStringList{"plus"} << QList<double>{1} << "1"
                                                      << true << false << true << true;
        // The exact 0.35 is reported although the field shows it rounded to "0". The buttons go by
        // the stored number, so minus is on and plus is off.
        const Json weighed{{"id", 3}, {"descricao", "Picanha"}, {"quantidade", 0.35}, {"unidadeId", 2}};
        QTest::newRow("a fraction chosen whole with Tudo, shown rounded")
            << weighed << QStringList{"all"} << QList<double>{0.35} << "0" << true << false << true << true;
    }

    void steps()
    {
        QFETCH(Json, item);
        QFETCH(QStringList, steps);
        QFETCH(QList<double>, reported);
        QFETCH(QString, field);
        QFETCH(bool, minusEnabled);
        QFETCH(bool, plusEnabled);
        QFETCH(bool, allActive);
        QFETCH(bool, selected);

        Caller caller({record(item)});
        InvoiceItemQuantityList *list = caller.list;
        for (const QString &step : steps) {
            if (step == QLatin1String("plus")) {
                // A disabled button takes no click, so the limits are checked through the reports
                // and the enabled flags at the end.
                if (list->plusOf(0)->isEnabled())
                    QTest::mouseClick(list->plusOf(0), Qt::LeftButton);
            } else if (step == QLatin1String("minus")) {
                if (list->minusOf(0)->isEnabled())
                    QTest::mouseClick(list->minusOf(0), Qt::LeftButton);
            } else if (step == QLatin1String("all")) {
                QTest::mouseClick(list->allOf(0), Qt::LeftButton);
            } else {
                // With everything selected, the first key replaces the old number. Keys arrive one
                // by one and can each cause a report: "a1" gives 0 and then 1. mid(5) cuts off the
                // "type:" prefix.
                auto *editor = list->fieldOf(0)->editor();
                editor->setFocus();
                editor->selectAll();
                QTest::keyClicks(editor, step.mid(5));
            }
        }
        QCOMPARE(caller.reported, reported);
        QCOMPARE(list->fieldOf(0)->text(), field);
        QCOMPARE(list->minusOf(0)->isEnabled(), minusEnabled);
        QCOMPARE(list->plusOf(0)->isEnabled(), plusEnabled);
        QCOMPARE(list->allActive(0), allActive);
        // A selected card draws the accent border.
        QCOMPARE(list->cardOf(0)->border() == std::make_pair(qreal(1.5), QColor::fromRgba(0xFF7C3AED)), selected);
    }

    // A negative quantity from the back office leaves nothing to choose: every step
    // reports 0, never the negative number.
    void aNegativeQuantityLeavesNothingToChoose()
    {
        // Typing 5 and "Tudo" both aim at the available amount, so a limit taken straight from the
        // item would report -2.
        Caller caller({record(Json{{"id", 4}, {"descricao", "Suco"}, {"quantidade", -2.0}})});
        InvoiceItemQuantityList *list = caller.list;
        auto *editor = list->fieldOf(0)->editor();
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("5"));
        QTest::mouseClick(list->allOf(0), Qt::LeftButton);
        if (list->plusOf(0)->isEnabled())
            QTest::mouseClick(list->plusOf(0), Qt::LeftButton);
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!caller.reported.isEmpty());
        for (double quantity : caller.reported)
            QCOMPARE(quantity, 0.0);
    }

    void rowTexts_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");

        QTest::newRow("sequence, unit and price")
            << Json{{"id", 1}, {"sequencia", 7}, {"descricao", "Suco de laranja"}, {"quantidade", 2.0},
                    {"unidadeId", 1}, {"valorUnitario", 12.5}}
            << 0 << "7" << "Suco de laranja" << QStringLiteral("Disponível: 2 UN   •   R$\u00A012,50");
        // Without sequencia the badge is the row's position counted from 1, so position 2 gives
        // "3".
        QTest::newRow("no sequence: its position")
            << Json{{"id", 2}, {"descricao", "Água"}, {"quantidade", 3.0}, {"unidadeId", 1}, {"valorUnitario", 4.0}}
            << 2 << "3" << "Água" << QStringLiteral("Disponível: 3 UN   •   R$\u00A04,00");
        // Several fallbacks at once: position 1 gives badge "2", the title is N/A, one is
        // available and the price is 0,00. The missing unit leaves its separating space behind, so
        // four spaces stand before the bullet.
        QTest::newRow("nothing but an id") << Json{{"id", 3}} << 1 << "2" << "N/A"
                                           << QStringLiteral("Disponível: 1    •   R$\u00A00,00");
        // The available amount is shown without decimals, so 1.5 reads as 2.
        QTest::newRow("weighed quantity rounded")
            << Json{{"id", 4}, {"sequencia", 4}, {"descricao", "Picanha"}, {"quantidade", 1.5}, {"unidadeId", 2},
                    {"valorUnitario", 89.9}}
            << 0 << "4" << "Picanha" << QStringLiteral("Disponível: 2 KG   •   R$\u00A089,90");
    }

    void rowTexts()
    {
        QFETCH(Json, item);
        QFETCH(int, position);
        QFETCH(QString, badge);
        QFETCH(QString, title);
        QFETCH(QString, detail);

        std::vector<InvoiceItemRecord> items;
        // The tested item sits among fillers whose sequences run from 100 to 102, so a badge taken
        // from the wrong row cannot match the expected one.
        for (int at = 0; at < 3; ++at)
            items.push_back(at == position ? record(item) : record(Json{{"id", 100 + at}, {"sequencia", 100 + at}}));
        Caller caller(std::move(items));
        QCOMPARE(caller.list->badgeTextOf(position), badge);
        QCOMPARE(caller.list->titleOf(position), title);
        QCOMPARE(caller.list->detailOf(position), detail);
    }

    // The fields start from the caller's quantities, and a change on one row leaves the
    // others as they are.
    void rowsAreIndependent()
    {
        std::vector<InvoiceItemRecord> items{record(Json{{"id", 1}, {"quantidade", 3.0}}),
                                             record(Json{{"id", 2}, {"quantidade", 3.0}}),
                                             record(Json{{"id", 3}, {"quantidade", 3.0}})};
        // Only row 2 starts with a quantity, 3 of its 3, so its "Tudo" is active from the
        // beginning.
        Caller caller(std::move(items), {{2, 3.0}});
        QCOMPARE(caller.list->fieldOf(0)->text(), QStringLiteral("0"));
        QCOMPARE(caller.list->fieldOf(2)->text(), QStringLiteral("3"));
        QVERIFY(caller.list->allActive(2));
        QTest::mouseClick(caller.list->plusOf(1), Qt::LeftButton);
        // Row 0 has no entry: building the rows and changing row 1 report nothing for it.
        QCOMPARE(caller.quantities, (ItemQuantities{{1, 1.0}, {2, 3.0}}));
        QCOMPARE(caller.list->fieldOf(0)->text(), QStringLiteral("0"));
        QCOMPARE(caller.list->fieldOf(1)->text(), QStringLiteral("1"));
        QVERIFY(!caller.list->minusOf(0)->isEnabled());
        QVERIFY(caller.list->minusOf(1)->isEnabled());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included at the end.
QTEST_MAIN(TestInvoiceItemQuantityList)
#include "tst_invoice_item_quantity_list.moc"
