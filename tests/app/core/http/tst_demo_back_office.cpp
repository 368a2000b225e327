/*
 * Checks over real HTTP that the fake back office keeps its rights, prices and totals consistent.
 * Each test starts a new FakeBackOffice, points an HttpClient at its address and sends requests
 * through send(), which blocks and unwraps the reply. Results are compared both with the items
 * served over HTTP and with the office's own state(), so a stored total that drifts from its items
 * is caught. Sales 801 (table 3) and 805 (table 12) are the fixed starting points of the item,
 * transfer and join tests.
 */
#include "app/core/http/http_client.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"
#include "support/json_text.h"

#include <QTest>

#include <cmath>
#include <map>

using vorda::HttpClient;
using vorda::HttpFailure;
using vorda::HttpMethod;
using vorda::fakes::FakeBackOffice;
using vorda::fakes::Json;

// Needed for the "body" column, since QTest data travels as QVariant.
Q_DECLARE_METATYPE(Json)

namespace {

// The identification the README gives a newcomer.
const QString kIdentification = QStringLiteral("1234");

// Every routine the station guards with a right.
const QStringList kRoutines{
    QStringLiteral("FATVENDA"),          QStringLiteral("CANCITEMVENDA"),          QStringLiteral("LIBEMISSAONFE"),
    QStringLiteral("LIBEMISSAONFCE"),    QStringLiteral("LIBEXCORCAMENTO"),        QStringLiteral("ESTACIONARVENDAPDV"),
    QStringLiteral("RETOMARVENDAPDV"),   QStringLiteral("ESTVENDA"),               QStringLiteral("LIBACRESCIMOVENDA"),
    QStringLiteral("LIBDESCONTOVENDA"),  QStringLiteral("ALTVALORPRODVENDAACRESC"), QStringLiteral("ALTVALORPRODVENDADESC"),
};

// Missing, null and text values count as 0, so an item without additionals simply adds nothing.
// Integers are accepted as well as decimals.
double number(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// Allows half a cent, because sums of decimals such as 12.9 are not exact in a double. A real
// difference of one cent, 0.01, still fails.
bool sameMoney(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

// The demo back office tells the truth: the README's identification has every right, as
// operator and as supervisor; totals are the sums of their items, also after items are
// added, cancelled, moved and joined; promotions are priced as the station shows them.
class TestDemoBackOffice : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackOffice> m_office;
    // Declared after m_office and so destroyed before it, the same order that cleanup() follows.
    std::unique_ptr<HttpClient> m_client;

    // Blocks until the reply is there and returns only its "data" field. A refused request throws
    // HttpFailure out of this call, which transferOfTooMuchChangesNothing relies on.
    Json send(HttpMethod method, const QString &path, const Json &body = Json(), vorda::HttpQuery query = {})
    {
        vorda::HttpRequest request{
            .method = method, .path = path, .query = std::move(query), .headers = {{"Authorization", "Bearer demo"}}};
        // A default Json is null and means a request without a body; an empty object or array
        // would still be sent.
        if (!body.is_null())
            request.body = QByteArray::fromStdString(body.dump());
        const auto reply = vorda::test::waitFor(m_client->send(request));
        // Returned by value, so the result does not depend on the parsed temporary.
        return Json::parse(reply.body.toStdString())["data"];
    }

    // Refers into the office's state instead of copying it, so a later request may change what the
    // reference shows. A caller that needs the old value has to copy it first, as
    // replacingASaleKeepsItsTotal does.
    const Json &sale(qint64 id) const
    {
        for (const Json &sale : m_office->state()["vendas"]) {
            if (sale["id"] == id)
                return sale;
        }
        // Static, so that the reference for an unknown id stays valid after the return.
        static const Json none;
        return none;
    }

    // The sale's items as the station reads them.
    Json itemsOf(qint64 saleId)
    {
        return send(HttpMethod::get, QStringLiteral("/vendas/venda/%1/item").arg(saleId));
    }

    double sumOf(const Json &items)
    {
        double sum = 0;
        for (const Json &item : items) {
            // Only an explicit true excludes an item; a missing or null "cancelado" compares
            // unequal to true and the item counts.
            if (item.value("cancelado", Json()) != true)
                sum += number(item.value("valorLiquido", Json()));
        }
        return sum;
    }

    // Compares the table as text, so number must have the stored form, "007" and not "7". A sale
    // counts as open when its situacao is 1; null means the table has none of that order type.
    const Json *openSaleOn(const char *number, int orderType = 5)
    {
        for (const Json &sale : m_office->state()["vendas"]) {
            if (sale["situacao"] == 1 && sale["numeroMesa"] == number && sale["tipoPedido"] == orderType)
                return &sale;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Every data row gets its own office, so fixed figures such as the 86.50 of sale 801 hold
    // whatever ran before.
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        // The office must be listening before the client is built, because the client takes its
        // base URL from it. A zero result counts as failure.
        QVERIFY(m_office->listen() != 0);
        m_client = std::make_unique<HttpClient>(vorda::HttpClientOptions{.baseUrl = m_office->baseUrl()});
    }

    void cleanup()
    {
        m_client.reset();
        m_office.reset();
    }

    // The guarded steps of the README: the operator's own right suffices (granted, not
    // asking for confirmation), and the same identification authorises as a supervisor.
    void readmeIdentificationHasEveryRight_data()
    {
        QTest::addColumn<QString>("routine");
        // One row per routine, named after it, so a missing right is reported by name.
        for (const QString &routine : kRoutines)
            QTest::newRow(qPrintable(routine)) << routine;
    }
    void readmeIdentificationHasEveryRight()
    {
        QFETCH(QString, routine);
        const Json signedIn = send(HttpMethod::post, QStringLiteral("/autenticar/identificacao"),
                                   Json{{"conta", "demo"}, {"identificacao", kIdentification.toStdString()}});
        QVERIFY(signedIn.value("accessToken", Json()).is_string());
        // The default of -1 turns a missing group into a failure on the next line, before it could
        // become part of a path.
        const qint64 group = signedIn["usuario"].value("grupoUsuarioId", qint64(-1));
        QVERIFY(group >= 0);
        const Json rights = send(HttpMethod::get, QStringLiteral("/sistema/grupousuario/%1/permissoes").arg(group));
        // Points into rights, which is not changed afterwards, so the pointer stays valid. If a
        // routine were listed twice, the last entry would be the one checked.
        const Json *right = nullptr;
        for (const Json &entry : rights) {
            if (entry["objeto"] == routine.toStdString())
                right = &entry;
        }
        QVERIFY2(right, qPrintable(routine));
        // "liberar" must be exactly true, while "confirmar" fails only on an explicit true:
        // missing, null and false all pass.
        QVERIFY_SAME_JSON(right->value("liberar", Json()), Json(true));
        QVERIFY(right->value("confirmar", Json()) != true);

        const Json token = send(HttpMethod::post, QStringLiteral("/sistema/permissao/validarIdentificacao"),
                                Json{{"identificacao", kIdentification.toStdString()}, {"objeto", routine.toStdString()}});
        QVERIFY2(token.value("token", Json()).is_string(), token.dump().c_str());
    }

    // Every sale's net value is the sum of its items that are not cancelled, every item's
    // is its price times its quantity plus its additionals, and an open sale has items.
    void demoSalesAddUpTheirItems()
    {
        // A copy, so the loop does not depend on the state staying untouched while requests are
        // sent inside it.
        const Json sales = m_office->state()["vendas"];
        // With an empty list the loop would check nothing and the test would pass.
        QVERIFY(!sales.empty());
        for (const Json &sale : sales) {
            const qint64 id = sale["id"].get<qint64>();
            const Json items = itemsOf(id);
            const QByteArray where = QByteArray::number(id);
            QVERIFY2(sameMoney(sumOf(items), number(sale["valorLiquido"])), where.constData());
            // A sum of zero in an open sale would mean that it has no items or only cancelled
            // ones.
            if (sale["situacao"] == 1)
                QVERIFY2(sumOf(items) > 0, where.constData());
            for (const Json &item : items) {
                const double additionals = number(item.value("valorAdicionais", Json()));
                QVERIFY2(sameMoney(number(item["valorUnitario"]) * number(item["quantidade"]) + additionals,
                                   number(item["valorLiquido"])),
                         item.dump().c_str());
                // Nothing to add up for this item, so its additionals are not requested.
                if (additionals == 0)
                    continue;
                const QString itemId = QString::number(item["id"].get<qint64>());
                // The item id is sent twice, in the path and as a query value.
                const Json rows = send(HttpMethod::get, QStringLiteral("/vendas/venda/%1/item/%2/adicional").arg(id).arg(itemId),
                                       Json(), {{QStringLiteral("OrcamentoItemId"), itemId}});
                double sum = 0;
                for (const Json &row : rows)
                    sum += number(row["valorTotal"]);
                QVERIFY2(sameMoney(sum, additionals), item.dump().c_str());
            }
        }
    }

    // An item sent at the sale price is priced as the station's preview showed it; the
    // sale's total grows by the item's net value.
    void sentItemsArePricedAsShown_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<double>("unit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("net");

        // Only kind "M" sets the manual flag. The std::string is needed because comparing two char
        // pointers would compare addresses, not letters.
        const auto item = [](int product, double quantity, const char *kind, double price) {
            return Json{{"produtoId", product}, {"unidadeId", 1}, {"valorUnitario", price}, {"tipoPreco", kind},
                        {"precoAlteradoManualmente", std::string(kind) == "M"}, {"quantidade", quantity}};
        };
        QTest::newRow("sale price") << item(303, 2, "V", 22.0) << 22.0 << "V" << 0.0 << 44.0;
        // The station sends the sale price of 119.00; the office must answer with 109.00 and a
        // promotional discount of 10.00.
        QTest::newRow("promotion") << item(102, 1, "V", 119.0) << 109.0 << "P" << 10.0 << 109.0;
        // The discount is for the whole line, not per unit: 12.90 - 11.50 is 1.40, times 2 gives
        // 2.80, and the net value is 2 x 11.50 = 23.00.
        QTest::newRow("promotion beats wholesale below its quantity")
            << item(305, 2, "V", 12.9) << 11.5 << "P" << 2.8 << 23.0;
        // Same product, now with 12 units: the wholesale price of 10.90 is below the promotion's
        // 11.50, so the net value is 12 x 10.90 = 130.80 and no promotional discount is reported.
        QTest::newRow("wholesale beats a dearer promotion") << item(305, 12, "V", 12.9) << 10.9 << "A" << 0.0 << 130.8;
        QTest::newRow("wholesale from its quantity") << item(301, 6, "V", 7.5) << 6.5 << "A" << 0.0 << 39.0;
        // Product 102 again, whose promotion gives 109.00 in the row above. With kind "M" the
        // 100.00 that was sent is kept.
        QTest::newRow("a manual price stands") << item(102, 1, "M", 100.0) << 100.0 << "M" << 0.0 << 100.0;
        Json withAdditional = item(101, 2, "V", 54.9);
        withAdditional["listaAdicionais"] = Json::array({Json{{"orcamentoItemId", 801}, {"adicionalId", 61}, {"quantidade", 1}}});
        // 2 x 54.90 is 109.80, so the additional accounts for the other 6.00. The request names
        // only its id and quantity, so the price has to come from the office.
        QTest::newRow("additionals at the catalogue's price") << withAdditional << 54.9 << "V" << 0.0 << 115.8;
    }
    void sentItemsArePricedAsShown()
    {
        QFETCH(Json, body);
        QFETCH(double, unit);
        QFETCH(QString, kind);
        QFETCH(double, discount);
        QFETCH(double, net);
        const double before = number(sale(801)["valorLiquido"]);
        const Json added = send(HttpMethod::post, QStringLiteral("/vendas/venda/801/item"), body);
        QCOMPARE(added.size(), std::size_t(1));
        const Json &item = added[0];
        QCOMPARE(number(item["valorUnitario"]), unit);
        QCOMPARE(QString::fromStdString(item["tipoPreco"].get<std::string>()), kind);
        QVERIFY(sameMoney(number(item.value("descontoPromocional", Json())), discount));
        QVERIFY(sameMoney(number(item["valorLiquido"]), net));
        // Sale 801 starts with two items, so the new one is the third.
        QVERIFY_SAME_JSON(item["sequencia"], Json(3));
        // The stored total must have grown by exactly the new item and must also equal the sum of
        // the items as served.
        QVERIFY(sameMoney(number(sale(801)["valorLiquido"]), before + net));
        QVERIFY(sameMoney(number(sale(801)["valorLiquido"]), sumOf(itemsOf(801))));

        // Removing the item has to give back the old total, so the sale does not keep counting it.
        send(HttpMethod::del, QStringLiteral("/vendas/venda/801/item/%1").arg(item["id"].get<qint64>()));
        QVERIFY(sameMoney(number(sale(801)["valorLiquido"]), before));
    }

    // Table 3 holds a Filé (62.50) and two juices (2 x 12.00). Moving juices leaves the
    // rest on table 3 and puts them, marked as moved from its sale, on the destination.
    void transferMovesQuantitiesAndTotals_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("originTotal");
        QTest::addColumn<int>("originItems");
        QTest::addColumn<double>("destinationTotal");

        // Sale 801 starts at 62.50 + 24.00 = 86.50. One juice less leaves 74.50 and still two
        // lines, as the juice line only shrinks. With both juices gone the line disappears,
        // leaving 62.50 and one line. Table 12 already holds 254.40, to which the 24.00 are added.
        QTest::newRow("one juice to free table 7") << "7" << 1.0 << 74.5 << 2 << 12.0;
        QTest::newRow("both juices to busy table 12") << "12" << 2.0 << 62.5 << 1 << 254.4 + 24.0;
    }
    void transferMovesQuantitiesAndTotals()
    {
        QFETCH(QString, destination);
        QFETCH(double, quantity);
        QFETCH(double, originTotal);
        QFETCH(int, originItems);
        QFETCH(double, destinationTotal);
        Json juice;
        for (const Json &item : itemsOf(801)) {
            if (item["produtoId"] == 302)
                juice = item;
        }
        QVERIFY(juice.is_object());
        // The item is sent back as it was served, with its full quantity; this extra field says
        // how much of it moves.
        juice["qtdeTransferir"] = quantity;
        juice["observacao"] = "Transferido da mesa 3 - ";
        send(HttpMethod::post, QStringLiteral("/vendas/venda/801/transferirItensMesa"),
             Json{{"mesaOrigemId", 801}, {"numeroMesaDestino", destination.toStdString()}, {"usuarioId", 7},
                  {"empresaId", 1}, {"listaItens", Json::array({juice})}});

        const Json origin = itemsOf(801);
        QCOMPARE(int(origin.size()), originItems);
        // A line that was moved completely has to vanish and may not stay behind with quantity 0.
        for (const Json &item : origin)
            QVERIFY2(number(item["quantidade"]) > 0, item.dump().c_str());
        QVERIFY(sameMoney(number(sale(801)["valorLiquido"]), originTotal));
        QVERIFY(sameMoney(sumOf(origin), originTotal));

        // Sales store the table with three digits: "7" becomes "007" and "12" becomes "012".
        const std::string padded = QStringLiteral("%1").arg(destination.toInt(), 3, 10, QLatin1Char('0')).toStdString();
        const Json *target = openSaleOn(padded.c_str());
        QVERIFY(target);
        QVERIFY(sameMoney(number((*target)["valorLiquido"]), destinationTotal));
        const Json moved = itemsOf((*target)["id"].get<qint64>());
        QVERIFY(sameMoney(sumOf(moved), destinationTotal));
        // The moved item is expected at the end of the list. On table 7 it is the only one and has
        // sequence 1; on table 12 its number follows the items already there.
        const Json &last = moved.back();
        QVERIFY_SAME_JSON(last["produtoId"], Json(302));
        QCOMPARE(number(last["quantidade"]), quantity);
        QCOMPARE(number(last["qtdeTransferido"]), quantity);
        QVERIFY_SAME_JSON(last["orcamentoOrigemId"], Json(801));
        QVERIFY(sameMoney(number(last["valorLiquido"]), 12.0 * quantity));
        QVERIFY_SAME_JSON(last["observacao"], Json("Transferido da mesa 3 - "));
        QVERIFY_SAME_JSON(last["sequencia"], Json(qint64(moved.size())));
        // A table opened by the move is busy with a time, as any other.
        QVERIFY((*target)["dataEmissao"].is_string() && (*target)["horaEmissao"].is_string());
    }

    // A move that asks for more than the item holds changes nothing.
    void transferOfTooMuchChangesNothing()
    {
        // A copy of the entire state, so the comparison at the end also reveals a half-finished
        // move, such as a sale opened on table 7 without items.
        const Json before = m_office->state();
        Json juice = itemsOf(801).back();
        // The line holds two juices, so three is one more than it can give.
        juice["qtdeTransferir"] = 3.0;
        try {
            send(HttpMethod::post, QStringLiteral("/vendas/venda/801/transferirItensMesa"),
                 Json{{"mesaOrigemId", 801}, {"numeroMesaDestino", "7"}, {"usuarioId", 7}, {"empresaId", 1},
                      {"listaItens", Json::array({juice})}});
            QFAIL("the move was accepted");
        } catch (const HttpFailure &failure) {
            // The status is optional, and requiring 400 shows that the office refused the move,
            // not that the request failed in some other way.
            QCOMPARE(failure.status(), std::optional<int>(400));
        }
        QVERIFY(m_office->state() == before);
    }

    // Table 3 joined onto table 12: its items follow, numbered after table 12's own, and
    // table 12's total is both totals.
    void joinMovesItemsAndTotals()
    {
        const Json destinationItems = itemsOf(805);
        // Read before the join, because it sets the origin's total to 0. The sum is 254.40 + 86.50
        // = 340.90.
        const double expected = number(sale(805)["valorLiquido"]) + number(sale(801)["valorLiquido"]);
        send(HttpMethod::post, QStringLiteral("/vendas/venda/juncaoPedido"),
             Json{{"tipoPedido", 5}, {"mesaDestino", 12}, {"mesasOrigem", Json::array({3})}, {"empresaId", 1},
                  {"usuarioId", 7}});
        // The joined sale is no longer in situacao 1, so it does not count as an open sale on
        // table 3.
        QVERIFY_SAME_JSON(sale(801)["situacao"], Json(3));
        QCOMPARE(number(sale(801)["valorLiquido"]), 0.0);
        QVERIFY(itemsOf(801).empty());
        const Json joined = itemsOf(805);
        // Both lines of sale 801 arrive as lines of their own; they are not merged into existing
        // ones.
        QCOMPARE(joined.size(), destinationItems.size() + 2);
        QVERIFY(sameMoney(number(sale(805)["valorLiquido"]), expected));
        QVERIFY(sameMoney(sumOf(joined), expected));
        // Counts the items per sequence number. As many different numbers as items means that none
        // is used twice.
        std::map<qint64, int> sequences;
        for (const Json &item : joined)
            ++sequences[item["sequencia"].get<qint64>()];
        QCOMPARE(sequences.size(), joined.size());
    }

    // The station's copy of a sale never sets its total.
    void replacingASaleKeepsItsTotal()
    {
        // A changed total and a changed note go out in the same request: the note must be stored,
        // while the total stays at 86.50 and does not become 1.00.
        Json copy = sale(801);
        copy["valorLiquido"] = 1.0;
        copy["observacoes"] = "sem pressa";
        send(HttpMethod::put, QStringLiteral("/vendas/venda/801"), copy);
        QVERIFY_SAME_JSON(sale(801)["observacoes"], Json("sem pressa"));
        QCOMPARE(number(sale(801)["valorLiquido"]), 86.5);
    }
};

// No widget is used, so an application object without a GUI is enough for the event loop and the
// network.
QTEST_GUILESS_MAIN(TestDemoBackOffice)
#include "tst_demo_back_office.moc"
