// The product tile: its badge (pending quantity, sold out), the faded picture, the
// promotional line and price, and what a tap, a long press and a right click do on a sale
// that accepts changes and on one that does not.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/values/formatters.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/product_item_tile.h"
#include "design/molecules/tavro_toast.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/screen_texts.h"

#include <QApplication>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using Json = records::Json;

// Lets Json be used as a test data column and read back by QFETCH. The macro specializes a Qt
// template and therefore has to stand outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Lays the given fields over a default product and builds it through ProductPricing, so that the
// prices are worked out by the app's own code. A field given as null replaces the default with
// null instead of removing it. product({}) has nothing to lay over and gives the default product
// 101.
Produto product(Json fields)
{
    Json json{{"id", 101}, {"descricao", "Feijoada Completa"}, {"unidadeId", 1}, {"valorVenda", 54.9}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        json[it.key()] = it.value();
    return ProductPricing::fromJson(json);
}

} // namespace

// Each test puts one tile on a page of its own, acts on it and reads back its texts, the calls
// noted in m_calls and the notices on the navigator. The sold-out flag, the value decimals and the
// pending list are shared by the whole process, so init() and cleanup() put them back.
class TestProductItemTile : public QObject {
    Q_OBJECT

    test::NavigatorWindow m_window;
    // Becomes null when the page destroys the tile, so a test cannot hold on to a dead one.
    QPointer<ProductItemTile> m_tile;
    QStringList m_calls;

    // Notes each callback as a short text, with -1 for a missing product or id. An add that also
    // carries an id or a scanned code gets " with code", so the expected "add 101" also states
    // that a tap sends the product alone.
    ProductPickActions recorder()
    {
        ProductPickActions a;
        a.onAddProduct = [this](AddProductRequest request) {
            m_calls << QStringLiteral("add ") + QString::number(request.product ? request.product->id.value_or(-1) : -1)
                    + (request.productId || request.codigoBarraScaneado ? QStringLiteral(" with code") : QString());
        };
        a.onRemoveProduct = [this](Produto p) { m_calls << QStringLiteral("remove ") + QString::number(p.id.value_or(-1)); };
        return a;
    }

    // Pushes a page with the tile and waits until it is visible. The outcome of the wait is not
    // returned: when no tile was built the result is null, which is why callers check it first.
    ProductItemTile *openTile(const Produto &shown, bool editable, bool selected = false)
    {
        const ProductPickActions actions = recorder();
        auto route = Route::page(QStringLiteral("tile"), [this, shown, editable, selected, actions] {
            auto *holder = new QWidget;
            // The tile is a child of the holder and is destroyed along with the page.
            auto *tile = new ProductItemTile(editable, shown, selected, std::nullopt, actions, holder);
            tile->setGeometry(20, 20, 190, 176);
            m_tile = tile;
            return holder;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        (void)QTest::qWaitFor([this] { return m_tile && m_tile->isVisible(); });
        return m_tile;
    }

    QStringList notices() const
    {
        return test::noticeTexts(m_window.navigator, test::NoticeForm::titleAlone);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_window = test::openNavigatorWindow({}, QSize(400, 300));
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
        m_calls.clear();
        // Rows of texts() change the number of decimals and rows of badge() the flag; without this
        // reset a row would depend on the one before it.
        globalNotifier().showSoldOutProducts().setValue(false);
        globalNotifier().setCasasDecimaisValor(2);
    }

    void cleanup()
    {
        // The window goes first: the tile follows the pending list and the flag, and should not
        // react to their being reset.
        m_window = {};
        localProducts().clearProductList();
        globalNotifier().showSoldOutProducts().setValue(false);
    }

    void badge_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QList<double>>("pending");
        QTest::addColumn<bool>("showSoldOut");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("faded");
        // Unit 2 is shown by weight, with three decimals and a suffix: 0.5 becomes "0,500 KG",
        // while the default unit 1 gives "2×".
        const Json kg{{"unidadeId", 2}};
        // Being sold out takes both fields here: a stock of 0 and stock control switched on.
        const Json soldOut{{"estoque", 0}, {"naoControlarEstoque", false}};
        QTest::newRow("nothing pending") << Json::object() << QList<double>() << true << QString() << false;
        QTest::newRow("two pending items sum to 2") << Json::object() << QList<double>{1, 1} << false
                                                    << QStringLiteral("2×") << false;
        QTest::newRow("half a kilo") << kg << QList<double>{0.5} << false << QStringLiteral("0,500 KG") << false;
        QTest::newRow("sold out shown") << soldOut << QList<double>() << true << QStringLiteral("Esgotado") << true;
        QTest::newRow("sold out while the flag is off") << soldOut << QList<double>() << false << QString() << false;
        // A stock below zero counts as sold out just like 0, here with the stock control field
        // left out.
        QTest::newRow("negative stock") << Json{{"estoque", -3}} << QList<double>() << true
                                        << QStringLiteral("Esgotado") << true;
        QTest::newRow("stock not controlled") << Json{{"estoque", 0}, {"naoControlarEstoque", true}} << QList<double>()
                                              << true << QString() << false;
        // Without a stock value the product must not look sold out, even with stock control on.
        QTest::newRow("no stock given counts as 1") << Json{{"naoControlarEstoque", false}} << QList<double>() << true
                                                    << QString() << false;
        // The pending quantity takes the place of the sold-out text, but the picture stays faded:
        // badge and fading are decided separately.
        QTest::newRow("pending wins over sold out") << soldOut << QList<double>{3} << true << QStringLiteral("3×")
                                                    << true;
    }
    void badge()
    {
        QFETCH(Json, fields);
        QFETCH(QList<double>, pending);
        QFETCH(bool, showSoldOut);
        QFETCH(QString, badge);
        QFETCH(bool, faded);
        const Produto shown = product(fields);
        ProductItemTile *tile = openTile(shown, true);
        QVERIFY(tile);
        // Nothing is pending yet and init() switched the flag off, so even a sold-out product
        // starts without a badge.
        QCOMPARE(tile->badgeText(), std::optional<QString>());
        // The badge follows the pending list and the flag as they change.
        globalNotifier().showSoldOutProducts().setValue(showSoldOut);
        // Four units of another product are pending in each row. If the tile counted them,
        // "nothing pending" would show "4×".
        localProducts().addProduct(product({{"id", 999}}), 4);
        for (double quantity : pending)
            localProducts().addProduct(shown, quantity);
        QCOMPARE(tile->badgeText().value_or(QString()), badge);
        QCOMPARE(tile->isFaded(), faded);
        // Undoing both causes must clear the badge and the fading on the same tile, without
        // building it again.
        globalNotifier().showSoldOutProducts().setValue(false);
        localProducts().clearProductList();
        QCOMPARE(tile->badgeText(), std::optional<QString>());
        QVERIFY(!tile->isFaded());
    }

    void texts_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("promo");
        QTest::addColumn<QString>("price");
        // The currency sign is followed by a no-break space; an ordinary space would look the same
        // and fail the comparison.
        const QString nbsp = QStringLiteral("\u00A0");
        QTest::newRow("catalogue price") << Json::object() << 2 << QStringLiteral("Feijoada Completa") << QString()
                                         << QStringLiteral("R$") + nbsp + QStringLiteral("54,90");
        QTest::newRow("promotion") << Json{{"valorPromocao", 49.9}} << 2 << QStringLiteral("Feijoada Completa")
                                   << QStringLiteral("PROMO · de R$") + nbsp + QStringLiteral("54,90")
                                   << QStringLiteral("R$") + nbsp + QStringLiteral("49,90");
        // A price from a table wins over the promotion: 45,00 is shown although 40.0 is lower, and
        // the promotional line stays empty.
        QTest::newRow("price table is no promotion") << Json{{"valorPromocao", 40.0}, {"valorTabelaPreco", 45.0}} << 2
                                                     << QStringLiteral("Feijoada Completa") << QString()
                                                     << QStringLiteral("R$") + nbsp + QStringLiteral("45,00");
        // Digits past the last decimal are cut, not rounded: 1.239 shows as 1,23 where rounding
        // would give 1,24.
        QTest::newRow("no description, truncated price") << Json{{"descricao", nullptr}, {"valorVenda", 1.239}} << 2
                                                         << QStringLiteral("N/A") << QString()
                                                         << QStringLiteral("R$") + nbsp + QStringLiteral("1,23");
        // With three decimals 1.2399 is cut to 1,239; rounding would give 1,240.
        QTest::newRow("three value decimals") << Json{{"valorVenda", 1.2399}} << 3 << QStringLiteral("Feijoada Completa")
                                              << QString() << QStringLiteral("R$") + nbsp + QStringLiteral("1,239");
    }
    void texts()
    {
        QFETCH(Json, fields);
        QFETCH(int, decimals);
        QFETCH(QString, description);
        QFETCH(QString, promo);
        QFETCH(QString, price);
        // Set before the tile is opened, so that its price is formatted with the row's decimals
        // from the start.
        globalNotifier().setCasasDecimaisValor(decimals);
        ProductItemTile *tile = openTile(product(fields), true);
        QVERIFY(tile);
        QCOMPARE(tile->descriptionText(), description);
        QCOMPARE(tile->promoText(), promo);
        QCOMPARE(tile->priceText(), price);
    }

    void actions_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("notices");
        const QStringList refused{QStringLiteral("Esse orçamento não permite edição / Verifique o status antes de editar")};
        QTest::newRow("editable tap adds") << true << QStringLiteral("tap") << QStringList{QStringLiteral("add 101")}
                                           << QStringList();
        QTest::newRow("editable long press removes") << true << QStringLiteral("long")
                                                     << QStringList{QStringLiteral("remove 101")} << QStringList();
        QTest::newRow("editable right click removes") << true << QStringLiteral("right")
                                                      << QStringList{QStringLiteral("remove 101")} << QStringList();
        QTest::newRow("not editable tap") << false << QStringLiteral("tap") << QStringList() << refused;
        QTest::newRow("not editable right click") << false << QStringLiteral("right") << QStringList() << refused;
        // Unlike a tap or a right click, a long press on a sale that cannot be edited gives
        // neither a call nor a notice.
        QTest::newRow("not editable long press") << false << QStringLiteral("long") << QStringList() << QStringList();
    }
    void actions()
    {
        QFETCH(bool, editable);
        QFETCH(QString, gesture);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, notices);
        ProductItemTile *tile = openTile(product({}), editable);
        QVERIFY(tile);
        const QPoint at(60, 40);
        if (gesture == QLatin1String("tap")) {
            QTest::mouseClick(tile, Qt::LeftButton, {}, at);
        } else if (gesture == QLatin1String("right")) {
            QTest::mouseClick(tile, Qt::RightButton, {}, at);
        } else {
            // Press and release are sent apart, with a hold of 650 ms between them, to make a long
            // press. Its release must not count as a tap as well, which the single expected
            // "remove 101" checks.
            QTest::mousePress(tile, Qt::LeftButton, {}, at);
            QTest::qWait(650);
            QTest::mouseRelease(tile, Qt::LeftButton, {}, at);
        }
        // The fetched column hides the method of the same name, hence this->.
        QTRY_COMPARE(this->notices(), notices);
        // When no notice is expected the comparison above passes at once. The pause and the second
        // comparison catch a notice that comes late.
        QTest::qWait(50);
        QCOMPARE(m_calls, calls);
        QCOMPARE(this->notices(), notices);
    }

    // A sale that becomes editable (reopened) takes taps again.
    void editableFollowsTheSale()
    {
        // The tile is built for a sale that cannot be edited and then switched in place, so the
        // change must reach an existing tile.
        ProductItemTile *tile = openTile(product({}), false);
        QVERIFY(tile);
        tile->setEditable(true);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(60, 40));
        QCOMPARE(m_calls, QStringList{QStringLiteral("add 101")});
        QCOMPARE(notices(), QStringList());
    }
};

QTEST_MAIN(TestProductItemTile)
#include "tst_product_item_tile.moc"
