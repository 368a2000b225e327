#include "app/core/values/order_types.h"
#include "app/data/tables/table_model.h"

#include <QTest>

using namespace vorda;

// One rule for a place's order type and the counter test, the sale header's: the sale's
// own type first, then the model's, else a table. The side panel, closing and the
// repositories read it from here, so they cannot disagree on a place whose two types differ.
class TestTableModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orderType_data()
    {
        QTest::addColumn<int>("saleType"); // -1: no sale, 0: a sale without a type
        QTest::addColumn<int>("modelType"); // -1: none
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("counter");
        QTest::newRow("nothing known: a table") << -1 << -1 << kOrderTypeTable << false;
        QTest::newRow("free counter") << -1 << kOrderTypeFastCash << kOrderTypeFastCash << true;
        QTest::newRow("counter sale") << kOrderTypeFastCash << kOrderTypeFastCash << kOrderTypeFastCash << true;
        QTest::newRow("the sale's type wins over the model's") << kOrderTypeTable << kOrderTypeFastCash
                                                               << kOrderTypeTable << false;
        QTest::newRow("a counter sale shown on a table model") << kOrderTypeFastCash << kOrderTypeTable
                                                                << kOrderTypeFastCash << true;
        QTest::newRow("a sale without a type takes the model's") << 0 << kOrderTypeCard << kOrderTypeCard << false;
        QTest::newRow("a card sale, no model type") << kOrderTypeCard << -1 << kOrderTypeCard << false;
    }
    void orderType()
    {
        QFETCH(int, saleType);
        QFETCH(int, modelType);
        QFETCH(int, expected);
        QFETCH(bool, counter);
        std::optional<Orcamento> sale;
        if (saleType >= 0) {
            sale = Orcamento{};
            sale->id = 40;
            if (saleType > 0)
                sale->tipoPedido = saleType;
        }
        const TableModel place(sale, TableStatus::busy, 0,
                               modelType >= 0 ? std::optional<int>(modelType) : std::nullopt);
        QCOMPARE(place.orderType(), expected);
        QCOMPARE(place.isCounter(), counter);
    }
};

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_table_model.moc"
