// The sent items of a sale against the fake back office: what each tile shows for
// promotions, manual prices, cancelled items and parts of a split bill, when an item may
// be cancelled, the savings line, the quantity texts, overlapping reads, cancelling an
// item under authorisation, the item details, and grabs of both in both themes.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/values/formatters.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/item_promotion.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/product_details_content.h"
#include "app/modules/invoice/components/table_history_products.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/prompt_answers.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// Drives the real sent-items list against a fake back office held as JSON. A test seeds that state
// or scripts a reply, opens the list through a navigator window, waits until its async builder
// leaves the loading state, then compares what the tiles and dialogs show, and often which
// requests the office recorded. The metatypes declared first let the data tables carry JSON, table
// statuses and optional texts as columns. The helpers build items, parts and tables for one sale
// id, and the fixture rebuilds station, window and prompt around each data row, so seeding must
// come before the list is opened.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(TableStatus)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The sale the helpers seed. The request paths in the tests spell it out as 55, so changing it
// here means changing those strings too.
constexpr qint64 kSale = 55;

// Builds one sale item as the back office would send it: quantity 1 at 10.0, not cancelled, no
// extras. Ids are expected to start at 5001, since the sequence number is id minus 5000: item 5001
// gets sequence 1, which the details test reads back.
Json item(qint64 id, const char *name, Json extra = Json::object())
{
    Json value{{"id", id},          {"orcamentoId", kSale}, {"sequencia", id - 5000}, {"produtoId", 101},
               {"unidadeId", 1},    {"descricao", name},    {"valorUnitario", 10.0},  {"quantidade", 1.0},
               {"valorLiquido", 10.0}, {"cancelado", false}, {"valorAdicionais", 0.0}};
    // Keys in extra overwrite the defaults or add new ones. A null value is stored as null, not
    // dropped, which is why details() erases such keys afterwards.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        value[it.key()] = it.value();
    return value;
}

// Builds one part of a split bill holding only the ids of its items. The situation is passed
// through untouched, so the rows can try different spellings such as "FATURADO" and "Faturado".
Json part(qint64 id, const char *situacao, std::initializer_list<qint64> itemIds)
{
    Json items = Json::array();
    for (qint64 itemId : itemIds)
        items.push_back(Json{{"itemId", itemId}});
    return Json{{"id", id}, {"vendaId", kSale}, {"situacao", situacao}, {"itens", items}};
}

// The sale as the table holds it, separate from the JSON the office serves. reloads() changes its
// net value of 30.0 to make the list see a different sale.
Orcamento saleOf(qint64 id)
{
    Orcamento sale{.id = id, .valorLiquido = 30.0, .situacao = 1, .tipoPedido = 5};
    sale.situacaoBloqueio = 1;
    return sale;
}

// A table with the seeded sale on it. Two calls give equal content, which reloads() uses to show
// that setting the same table again triggers no read.
TableModel busyTable(TableStatus status = TableStatus::busy)
{
    return TableModel(saleOf(kSale), status, 7, 5);
}

// Expected amounts go through the same formatter as the application, so the rows do not depend on
// how the currency is written out.
QString money(double value)
{
    return DoubleFormater::toMoney(value);
}

// What a tile shows, in one line: "<title>[ struck]", then the promotion, "manual", the
// badge (with "+icon" when it has one) and "remove" when it offers the cancellation.
QString describe(InvoiceItemTile *tile)
{
    // The order of the pieces is fixed and the expected strings rely on it: title, promotion,
    // manual price, badge, remove. "struck" is appended to the last piece, so it has to be added
    // while the title is still the only one.
    QStringList parts{tile->title()->text()};
    // Both the title and the total must be struck out. A tile that strikes only one of them reads
    // as not struck and fails the comparison.
    if (tile->title()->style().strikeOut && tile->total()->style().strikeOut)
        parts.last() += QStringLiteral(" struck");
    if (tile->promotionLine())
        parts << tile->promotionLine()->text();
    if (tile->manualPriceLine())
        parts << tile->manualPriceLine()->text();
    if (StatusBadge *badge = tile->badge())
        parts << QStringLiteral("badge:") + badge->label() + (badge->showsIcon() ? QStringLiteral("+icon") : QString());
    if (tile->removeButton())
        parts << QStringLiteral("remove");
    return parts.join(QStringLiteral(" | "));
}

// Collects the themed texts at any depth under root, so a dialog's sentence can be found without
// knowing how the dialog nests its widgets.
QStringList textsIn(QWidget *root)
{
    QStringList out;
    for (ThemedText *text : root->findChildren<ThemedText *>())
        out << text->text();
    return out;
}

} // namespace

// The fixture keeps a station with its fake office, a navigator window, the list under test and
// the prompt's answers. init() and cleanup() run around each data row, so rows share no office
// state. Tests that open the list through openList() can then use loaded(), tileOf() and
// topDialog() on it.
class TestTableHistoryProducts : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // Owns the window that key presses are sent to and the navigator that pages and dialogs are
    // pushed on. Assigning an empty value in cleanup() lets go of both.
    test::NavigatorWindow m_window;
    // Becomes null by itself when the page holding the list is destroyed, so loaded() can test it
    // safely before use.
    QPointer<TableHistoryProducts> m_list;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Replaces the office's items; an open list does not notice until it reads again.
    void setItems(const Json &items) { office().state()["vendaItens"] = items; }
    void setParts(const Json &parts) { office().state()["fechamentosMesa"] = parts; }

    // Pushes a page holding the list and waits until the page has been built. The builder lambda
    // keeps its own copy of the table, because it may run after the caller's argument is gone.
    // Returns null if the page is not built within the wait.
    TableHistoryProducts *openList(TableModel table)
    {
        // Without this the wait below could be satisfied by a list left from an earlier call.
        m_list.clear();
        auto route = Route::page(QStringLiteral("history"), [this, table] {
            auto *holder = new QWidget;
            auto *list = new TableHistoryProducts(table, holder);
            // The size is fixed by hand, as the holder has no layout. The height of 760 also
            // bounds how many tiles fit in view, which the thousand-item test depends on.
            list->setGeometry(QRect(20, 20, 420, 760));
            m_list = list;
            return holder;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        (void)QTest::qWaitFor([this] { return !m_list.isNull(); });
        return m_list;
    }

    // True once the first read has ended, whatever the result: data, empty and failed all count.
    // Tests that care which one it was check the builder's state themselves.
    bool loaded() const
    {
        return m_list && m_list->builder()->state() != AppAsyncBuilderBase::State::loading;
    }

    // Looks among the tiles that exist right now. Null means either that the sale has no such item
    // or that its tile is scrolled too far away to be built. Reloading may replace the tiles, so
    // tests call this again instead of keeping the pointer.
    InvoiceItemTile *tileOf(qint64 itemId) const
    {
        for (InvoiceItemTile *tile : m_list->tiles()) {
            if (tile->item().item.id == itemId)
                return tile;
        }
        return nullptr;
    }

    AppDialogShell *topDialog() const
    {
        return test::topDialog(m_window.navigator);
    }

    // Counts the item requests since the last clearRequests(). One load of the list makes one such
    // request, so the difference between two calls tells how many loads ran.
    int itemReads() { return int(office().requestsTo("GET", QStringLiteral("/vendas/venda/55/item")).size()); }

private Q_SLOTS:
    // Runs once for the whole class. The look is therefore shared by the tests, and grabs() has to
    // put the light theme back after switching it.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    // The station comes first, because office() dereferences it and the later steps talk to the
    // office it owns. The sale is seeded before any list can ask for it.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, kSale, "007"));
        // The quantity decimals are global and quantityText() changes them, so they are set back
        // to 2 before each test.
        globalNotifier().setCasasDecimaisQuantidade(2);
        // A default answer for the authorisation prompt; removeItem() replaces it row by row.
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("cancelar")});
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); }}},
                                             QSize(1100, 820));
        QVERIFY(test::activateWindow(m_window));
        // Signing in and opening the window may have sent requests of their own. Clearing them
        // last lets the tests compare exact counts from zero.
        office().clearRequests();
    }

    // Takes things down roughly in reverse. The window, and the list in it, goes before the
    // notifiers are cleared, because a living list reads the sale again on a notification. The
    // station goes last, so the office is still there for whatever is being torn down.
    void cleanup()
    {
        m_prompt.reset();
        m_window = {};
        invoiceProductNotifier().clearState();
        generalInvoiceNotifier().clearState();
        m_station.reset();
    }

    // ---- the list

    void sentList_data()
    {
        // A free row has no sale at all: the table is built without one and the office's sales are
        // emptied. The tiles column holds describe() strings in list order.
        QTest::addColumn<bool>("free");
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<Json>("items");
        QTest::addColumn<Json>("parts");  // null: the parts request fails
        QTest::addColumn<QString>("savings");
        QTest::addColumn<QStringList>("tiles");

        const Json none = Json::array();
        const Json promo = Json{{"descontoPromocional", 1.5}};
        QTest::newRow("free table") << true << TableStatus::open << none << none << QString() << QStringList();
        // 1.5 from Feijoada and 2.0 from Suco give 3.5. The 5.0 on the cancelled Pudim is left
        // out, and its tile shows no promotion line either.
        QTest::newRow("savings of the items not cancelled")
            << false << TableStatus::busy
            << Json::array({item(5001, "Feijoada", promo), item(5002, "Suco", Json{{"descontoPromocional", 2.0}}),
                            item(5003, "Pudim", Json{{"descontoPromocional", 5.0}, {"cancelado", true}})})
            << none << QStringLiteral("Economia em promoções ") + money(3.5)
            << QStringList{QStringLiteral("Feijoada | Promoção − ") + money(1.5) + QStringLiteral(" | remove"),
                           QStringLiteral("Suco | Promoção − ") + money(2.0) + QStringLiteral(" | remove"),
                           QStringLiteral("Pudim struck | badge:Cancelado")};
        QTest::newRow("all cancelled: no savings")
            << false << TableStatus::busy
            << Json::array({item(5001, "Feijoada", Json{{"descontoPromocional", 4.0}, {"cancelado", true}})}) << none
            << QString() << QStringList{QStringLiteral("Feijoada struck | badge:Cancelado")};
        // The item's net value is 0 after a discount of 10, so the promotion line gains the gift
        // prefix. The saving still counts the full 10.
        QTest::newRow("gift")
            << false << TableStatus::busy
            << Json::array({item(5001, "Brigadeiro", Json{{"descontoPromocional", 10.0}, {"valorLiquido", 0.0}})})
            << none << QStringLiteral("Economia em promoções ") + money(10)
            << QStringList{QStringLiteral("Brigadeiro | Brinde · Promoção − ") + money(10) + QStringLiteral(" | remove")};
        // Cancelling hides the promotion line but not the manual price line, and the badge follows
        // it.
        QTest::newRow("manual price, also when cancelled")
            << false << TableStatus::busy
            << Json::array({item(5001, "Picanha", Json{{"precoAlteradoManualmente", true}}),
                            item(5002, "Costela", Json{{"precoAlteradoManualmente", true}, {"cancelado", true}})})
            << none << QString()
            << QStringList{QStringLiteral("Picanha | Preço manual | remove"),
                           QStringLiteral("Costela struck | Preço manual | badge:Cancelado")};
        // The same item on a busy table with no parts would offer removal; the closing status
        // alone takes the button away and puts no badge in its place.
        QTest::newRow("table in closing") << false << TableStatus::closing
                                          << Json::array({item(5001, "Feijoada")}) << none << QString()
                                          << QStringList{QStringLiteral("Feijoada")};
        // An open part locks only the items it lists: 5001 gets the payment badge and loses its
        // button, while 5002 stays removable.
        QTest::newRow("live part")
            << false << TableStatus::busy << Json::array({item(5001, "Feijoada"), item(5002, "Suco")})
            << Json::array({part(3, "Aberto", {5001})}) << QString()
            << QStringList{QStringLiteral("Feijoada | badge:Em pagamento"), QStringLiteral("Suco | remove")};
        // Item 5002 is in an open part and in a billed one, and billed wins although the open part
        // comes first. The upper-case spelling must count the same as the mixed-case one used
        // elsewhere.
        QTest::newRow("billed part")
            << false << TableStatus::busy << Json::array({item(5001, "Feijoada"), item(5002, "Suco")})
            << Json::array({part(3, "Aberto", {5002}), part(4, "FATURADO", {5001, 5002})}) << QString()
            << QStringList{QStringLiteral("Feijoada | badge:Pago+icon"), QStringLiteral("Suco | badge:Pago+icon")};
        QTest::newRow("cancelled part frees its items")
            << false << TableStatus::busy << Json::array({item(5001, "Feijoada")})
            << Json::array({part(3, "Cancelado", {5001})}) << QString()
            << QStringList{QStringLiteral("Feijoada | remove")};
        // A null parts column makes the request fail. The items are still listed, but with no
        // badge and no button, since an item that may already be in a part must not be offered for
        // removal.
        QTest::newRow("parts unknown: nothing to remove")
            << false << TableStatus::busy << Json::array({item(5001, "Feijoada"), item(5002, "Suco")}) << Json()
            << QString() << QStringList{QStringLiteral("Feijoada"), QStringLiteral("Suco")};
    }

    // Seeds the office, opens the list and compares it as a whole. The seeding and the scripted
    // failure have to be in place before openList(), because the list starts reading as soon as
    // its page is built.
    void sentList()
    {
        QFETCH(bool, free);
        QFETCH(TableStatus, status);
        QFETCH(Json, items);
        QFETCH(Json, parts);
        QFETCH(QString, savings);
        QFETCH(QStringList, tiles);

        setItems(items);
        if (parts.is_null())
            office().script("GET", QStringLiteral("/vendas/venda/55/fechamentos-mesa"),
                            FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        else
            setParts(parts);
        if (free)
            office().state()["vendas"] = Json::array();

        openList(free ? TableModel(std::nullopt, TableStatus::open, 7, 5) : busyTable(status));
        QTRY_VERIFY(loaded());

        // A table without a sale has nothing to ask the office about, so the test also checks that
        // no parts request went out. It returns here because the tile comparisons below need a
        // loaded list.
        if (free) {
            QCOMPARE(m_list->builder()->state(), AppAsyncBuilderBase::State::empty);
            auto *empty = qobject_cast<EmptyStateView *>(m_list->builder()->shown());
            QVERIFY(empty);
            QCOMPARE(empty->title(), QStringLiteral("Nenhum item lançado"));
            QCOMPARE(empty->message(), QStringLiteral("Os itens confirmados aparecem aqui."));
            QVERIFY(office().requestsTo("GET", QStringLiteral("/vendas/venda/55/fechamentos-mesa")).isEmpty());
            return;
        }
        // The savings line is absent, not blank, when nothing was saved. Absence is mapped to an
        // empty string so one column covers both cases.
        QCOMPARE(m_list->savingsLine() ? m_list->savingsLine()->text() : QString(), savings);
        QStringList shown;
        for (InvoiceItemTile *tile : m_list->tiles())
            shown << describe(tile);
        QCOMPARE(shown, tiles);
        // Tells a failed parts read from a sale that simply has no parts: an empty array counts as
        // known.
        QCOMPARE(m_list->partsKnown(), !parts.is_null());
    }

    // Checks the tile's plain texts on an item whose amounts add up: 3 at 20.0 is 60, plus extras
    // of 3.0 and 1.5, gives the net value of 64.5.
    void tileContent()
    {
        setItems(Json::array({item(5001, "X-Burguer", Json{{"quantidade", 3.0}, {"valorUnitario", 20.0},
                                                             {"valorLiquido", 64.5}, {"valorAdicionais", 4.5},
                                                             {"observacao", "sem cebola"}})}));
        // Extras are a separate collection in the office, tied to their item by orcamentoItemId.
        // The 4.5 in valorAdicionais is only their sum.
        office().state()["vendaItemAdicionais"] = Json::array(
            {Json{{"adicional", Json{{"id", 1}, {"descricao", "Bacon"}}}, {"orcamentoItemId", 5001}, {"adicionalId", 1},
                  {"quantidade", 2}, {"valorTotal", 3.0}, {"id", 7001}},
             Json{{"adicional", Json{{"id", 2}, {"descricao", "Queijo"}}}, {"orcamentoItemId", 5001}, {"adicionalId", 2},
                  {"quantidade", 0.5}, {"valorTotal", 1.5}, {"id", 7002}}});
        openList(busyTable());
        QTRY_VERIFY(loaded());
        InvoiceItemTile *tile = tileOf(5001);
        QVERIFY(tile);
        QCOMPARE(tile->objectName(), QStringLiteral("invoice-item-5001"));
        // A whole quantity drops its decimals on the chip even though the setting is 2, while the
        // extras below keep one decimal, as in "2.0×".
        QCOMPARE(tile->quantityChip()->text(), QStringLiteral("3 UN"));
        QCOMPARE(tile->unitPrice()->text(), QStringLiteral("Unitário ") + money(20));
        QCOMPARE(tile->total()->text(), money(64.5));
        QCOMPARE(tile->additionalRows(), (QStringList{QStringLiteral("2.0× |Bacon|") + money(3),
                                                      QStringLiteral("0.5× |Queijo|") + money(1.5)}));
        QVERIFY(tile->observationLine());
        QCOMPARE(tile->observationLine()->text(), QStringLiteral("sem cebola"));
        QVERIFY(tile->observationLine()->style().italic);
        QCOMPARE(tile->detailsButton()->toolTip(), QStringLiteral("Detalhes do item"));
        QCOMPARE(tile->removeButton()->toolTip(), QStringLiteral("Remover item"));
    }

    // Rows with unit 0 test the formatting function alone; the others go through a whole tile,
    // which adds the unit's name.
    void quantityText_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("decimals");   // the quantity decimals passed, or the setting for a unit
        QTest::addColumn<qint64>("unitId");  // 0: the function alone
        QTest::addColumn<QString>("expected");

        QTest::newRow("2, d 0") << 2.0 << 0 << qint64(0) << QStringLiteral("2");
        // Zero decimals does not cut off a fraction: 0.5 stays "0.5", while 2.0 in the row above
        // becomes "2".
        QTest::newRow("0.5, d 0") << 0.5 << 0 << qint64(0) << QStringLiteral("0.5");
        QTest::newRow("1.25, d 3") << 1.25 << 3 << qint64(0) << QStringLiteral("1.250");
        QTest::newRow("0.12345, d 0: four decimals at most") << 0.12345 << 0 << qint64(0) << QStringLiteral("0.1235");
        // A setting of 2 must not shorten a weighed quantity: 0.755 keeps its third decimal.
        QTest::newRow("0.755 KG, 2 quantity decimals") << 0.755 << 2 << qint64(2) << QStringLiteral("0.755 KG");
        QTest::newRow("3 UN") << 3.0 << 2 << qint64(1) << QStringLiteral("3 UN");
    }

    void quantityText()
    {
        QFETCH(double, quantity);
        QFETCH(int, decimals);
        QFETCH(qint64, unitId);
        QFETCH(QString, expected);
        // Unit 0 is only a marker in the data table. In that case the decimals are passed as an
        // argument, otherwise they go into the global setting the tile reads.
        if (unitId == 0) {
            QCOMPARE(InvoiceItemTile::_displayInvoiceQuantity(quantity, decimals), expected);
            return;
        }
        globalNotifier().setCasasDecimaisQuantidade(decimals);
        InvoiceItemRecord record{ItemPromotion::fromJson(item(5001, "Carne", Json{{"quantidade", quantity}, {"unidadeId", unitId}})),
                                 std::nullopt};
        // The tile stands alone, without list, parent or window, since only the text of its chip
        // is read.
        InvoiceItemTile tile(record, true, std::nullopt);
        QCOMPARE(tile.quantityChip()->text(), expected);
    }

    // A read started before an older one ends: the older answer's parts never reach the list.
    void olderReadDropped()
    {
        setItems(Json::array({item(5001, "Feijoada")}));
        // Only the first parts request gets this slow answer, which puts the item in an open part.
        // The second read is answered from the office's state, which holds no such part.
        office().script("GET", QStringLiteral("/vendas/venda/55/fechamentos-mesa"),
                        FakeScript{.reply = FakeReply::data(Json::array({part(3, "Aberto", {5001})})), .delay = 400ms});
        openList(busyTable());
        // The second read may start only once the first request has reached the office; otherwise
        // the slow answer could go to the wrong read.
        QTRY_COMPARE(office().requestsTo("GET", QStringLiteral("/vendas/venda/55/fechamentos-mesa")).size(), 1);
        m_list->_load();
        QTRY_VERIFY(loaded());
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/vendas/venda/55/fechamentos-mesa")).size(), 2);
        // The button shows that the list was built from the second read, while the first is still
        // on its way.
        QVERIFY(tileOf(5001)->removeButton());
        // The older answer comes in now.
        QTest::qWait(700);
        // 700 ms is well past the 400 ms delay. Had the late answer been taken, the item would now
        // carry the payment badge.
        QVERIFY(m_list->parts().isEmpty());
        QVERIFY(tileOf(5001));
        QVERIFY(!tileOf(5001)->badge());
    }

    // Walks through what makes an open list read again. The expected count rises by one at each
    // step that should trigger a read and stays at 2 for the step that should not.
    void reloads()
    {
        setItems(Json::array({item(5001, "Feijoada")}));
        openList(busyTable());
        QTRY_VERIFY(loaded());
        QCOMPARE(itemReads(), 1);

        // Every notification reads again, also one that changes nothing.
        invoiceProductNotifier().changeProductListTab(false);
        QTRY_VERIFY(loaded());
        QCOMPARE(itemReads(), 2);

        // The same sale, status, net value and number: nothing to read.
        m_list->setTable(busyTable());
        // Counts loads started rather than requests received, so it can be checked at once,
        // without waiting for a request that should not come.
        QCOMPARE(m_list->loads(), 2);
        // Only the net value differs, 40.0 instead of 30.0, and that is enough for a new read.
        Orcamento changed = saleOf(kSale);
        changed.valorLiquido = 40.0;
        m_list->setTable(TableModel(changed, TableStatus::busy, 7, 5));
        QTRY_VERIFY(loaded());
        QCOMPARE(itemReads(), 3);
        // Now only the status differs. Besides the fourth read, the new status must reach the
        // tiles, which lose their button.
        m_list->setTable(TableModel(changed, TableStatus::closing, 7, 5));
        QTRY_VERIFY(loaded());
        QCOMPARE(itemReads(), 4);
        QVERIFY(!tileOf(5001)->removeButton());
    }

    // Unlike a failing parts request, which still leaves the items listed, a failing item request
    // replaces the whole list with the error view.
    void itemsFail()
    {
        office().script("GET", QStringLiteral("/vendas/venda/55/item"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        openList(busyTable());
        QTRY_VERIFY(loaded());
        QCOMPARE(m_list->builder()->state(), AppAsyncBuilderBase::State::failed);
        QVERIFY(qobject_cast<AsyncErrorView *>(m_list->builder()->shown()));
    }

    // ---- cancelling an item

    void removeItem_data()
    {
        QTest::addColumn<bool>("ownRight");                   // the operator's right suffices
        QTest::addColumn<std::optional<QString>>("supervisor"); // the identification typed, none: cancelled
        QTest::addColumn<bool>("confirm");                    // "Remover item" is confirmed
        QTest::addColumn<bool>("deleteFails");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("errorTitle");              // a dialog shown by the flow
        // An empty list means no DELETE was sent. A list holding one empty string means one was
        // sent without a token, as in the row where the operator's own right suffices.
        QTest::addColumn<QStringList>("deleteTokens");        // one entry per DELETE
        QTest::addColumn<bool>("cancelled");

        const std::optional<QString> manager = QStringLiteral("9876");
        // The authorisation token the fake office is expected to hand out. A single entry proves
        // that one answer served both the flow and the deletion.
        const QStringList token{QStringLiteral("lib-CANCITEMVENDA-1")};
        QTest::newRow("one question for the flow and the deletion")
            << false << manager << true << false << 1 << QString() << token << true;
        // The supervisor column is filled although nobody is asked, because removeItem() takes a
        // missing supervisor to mean that the flow stops before the confirmation.
        QTest::newRow("own right asks nothing") << true << manager << true << false << 0 << QString()
                                                << QStringList{QString()} << true;
        QTest::newRow("prompt cancelled") << false << std::optional<QString>() << true << false << 1 << QString()
                                          << QStringList() << false;
        QTest::newRow("supervisor refused") << false << std::optional<QString>(QStringLiteral("0000")) << true << false
                                            << 1 << QStringLiteral("Operação inválida") << QStringList() << false;
        QTest::newRow("confirmation cancelled") << false << manager << false << false << 1 << QString() << QStringList()
                                                << false;
        // The token is still expected, since the DELETE was sent and only its answer failed. The
        // item stays as it was and the user sees no error dialog.
        QTest::newRow("deletion fails, nothing shown") << false << manager << true << true << 1 << QString() << token
                                                       << false;
    }

    // Clicks the remove button and follows the flow through prompt, confirmation and deletion as
    // far as the row lets it go. Afterwards it checks the prompts shown, the requests sent and the
    // tile that results.
    void removeItem()
    {
        QFETCH(bool, ownRight);
        QFETCH(std::optional<QString>, supervisor);
        QFETCH(bool, confirm);
        QFETCH(bool, deleteFails);
        QFETCH(int, asked);
        QFETCH(QString, errorTitle);
        QFETCH(QStringList, deleteTokens);
        QFETCH(bool, cancelled);

        if (ownRight) {
            // Iterates by reference so the change lands in the office's own state. With the
            // confirmation flag off, the operator's right is enough and no supervisor is asked
            // for.
            for (Json &right : office().state()["backoffice"]["permissoes"]["3"]) {
                if (right["objeto"] == "CANCITEMVENDA")
                    right["confirmar"] = false;
            }
        }
        // An empty optional stands for closing the prompt. Otherwise the typed identification is
        // sent, and whether it is accepted is up to the fake office.
        m_prompt->answer = supervisor ? std::optional<AuthorizationAnswer>(AuthorizationAnswer{*supervisor, QStringLiteral("erro")})
                              : std::nullopt;
        if (deleteFails)
            office().script("DELETE", QStringLiteral("/vendas/venda/55/item/5001"),
                            FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        setItems(Json::array({item(5001, "Feijoada"), item(5002, "Suco")}));
        openList(busyTable());
        QTRY_VERIFY(loaded());
        // Taken before the click, so that any read the flow triggers counts as new.
        const int readsBefore = itemReads();
        QVERIFY(tileOf(5001)->removeButton());
        QTest::mouseClick(tileOf(5001)->removeButton(), Qt::LeftButton);

        // The confirmation comes after the authorisation, so it appears only if someone answered
        // the prompt and the answer was not refused.
        const bool reachesQuestion = supervisor && errorTitle.isEmpty();
        if (reachesQuestion) {
            QTRY_VERIFY(topDialog() && topDialog()->options().title == QStringLiteral("Remover item"));
            QVERIFY(textsIn(topDialog()).contains(
                QStringLiteral("O item Feijoada será removido. As promoções dos demais itens serão recalculadas.")));
            // Escape is the way out of the question here, and must leave the item untouched.
            if (confirm)
                QTest::mouseClick(topDialog()->findChild<AppDialogPrimaryButton *>(), Qt::LeftButton);
            else
                QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        if (!errorTitle.isEmpty()) {
            QTRY_VERIFY(topDialog() && topDialog()->options().title == errorTitle);
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        // Whatever the outcome, the list reads the sale again, and nothing stays open.
        QTRY_VERIFY(itemReads() > readsBefore && loaded() && !topDialog()
                    && m_window.navigator->topRoute()->kind() != Route::Kind::Modal);

        QCOMPARE(m_prompt->asked.size(), asked);
        if (asked)
            QCOMPARE(m_prompt->asked.constFirst(), QStringLiteral("Remover Feijoada do orçamento"));
        // One entry per DELETE, its tokens joined with commas, so both a second request and a
        // second token would show up as a difference.
        QStringList tokens;
        for (const FakeRequest &request : office().requestsTo("DELETE", QStringLiteral("/vendas/venda/55/item/5001")))
            tokens << request.queryValues(QStringLiteral("Tokens")).join(QLatin1Char(','));
        QCOMPARE(tokens, deleteTokens);
        QVERIFY(office().requestsTo("DELETE", QStringLiteral("/vendas/venda/55/item/5002")).isEmpty());
        // The reload may have replaced the tiles, so the tile is looked up afresh instead of being
        // kept from before the click.
        QTRY_VERIFY(tileOf(5001));
        QCOMPARE(tileOf(5001)->isCancelled(), cancelled);
        QCOMPARE(describe(tileOf(5001)), cancelled ? QStringLiteral("Feijoada struck | badge:Cancelado")
                                                   : QStringLiteral("Feijoada | remove"));
    }

    // ---- the item details

    void details_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<Json>("parts");
        QTest::addColumn<bool>("personFails");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("personReads");
        QTest::addColumn<QString>("observation");

        const QString unit = QStringLiteral("Valor unitário=") + money(10);
        const QString total = QStringLiteral("Total=") + money(10);
        // The time comes without a leading zero and is shown as 09:05. With no employee id there
        // is nobody to look up, hence no read. The dialog writes the quantity as "1.0 UN", unlike
        // the tile's chip, which drops the decimals.
        QTest::newRow("no seller")
            << Json{{"funcionarioId", nullptr}, {"data", "2026-03-07T00:00:00"}, {"hora", "9:05:00"}} << Json::array()
            << false
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=- · N/A"),
                           QStringLiteral("Inserido em=07/03/2026 09:05"), QStringLiteral("Impressão=[Não impresso]")}
            << 0 << QString();
        // The time may also arrive as a full timestamp, of which only 21:40 is used; the day comes
        // from the other field.
        QTest::newRow("seller, printed, transferred, observation")
            << Json{{"funcionarioId", 7},      {"data", "2026-12-18T00:00:00"}, {"hora", "1900-01-01T21:40:10"},
                    {"impresso", true},        {"qtdeTransferido", 1},          {"orcamentoOrigemId", 55},
                    {"observacao", "bem passada"}}
            << Json::array() << false
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=7 · mariana"),
                           QStringLiteral("Inserido em=18/12/2026 21:40"), QStringLiteral("Impressão=[Impresso]"),
                           QStringLiteral("Transferência=1.0 UN vindos do orçamento 55")}
            << 1 << QStringLiteral("bem passada");
        // Neither value can be parsed, so both are shown raw with a space between them.
        QTest::newRow("unreadable date and time shown as they came")
            << Json{{"funcionarioId", nullptr}, {"data", "18/12/2026"}, {"hora", "2140"}} << Json::array() << false
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=- · N/A"),
                           QStringLiteral("Inserido em=18/12/2026 2140"), QStringLiteral("Impressão=[Não impresso]")}
            << 0 << QString();
        // Two different people, two reads. Without date and time the field shows a dash followed
        // by the separating space.
        QTest::newRow("cancelled by the manager")
            << Json{{"funcionarioId", 7}, {"cancelado", true}, {"funcionarioCancelamentoId", 8}} << Json::array()
            << false
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=7 · mariana"),
                           QStringLiteral("Inserido em=- "), QStringLiteral("Impressão=[Não impresso]"),
                           QStringLiteral("Cancelado por=8 · carlos.gerente")}
            << 2 << QString();
        QTest::newRow("in a part")
            << Json{{"funcionarioId", 7}} << Json::array({part(3, "Aberto", {5001})}) << false
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=7 · mariana"),
                           QStringLiteral("Inserido em=- "), QStringLiteral("Impressão=[Não impresso]"),
                           QStringLiteral("Pagar parte=Parte #3 · venda 55 · em pagamento")}
            << 1 << QString();
        // Only one request is expected although two names are missing. Both ids are still shown,
        // each with N/A in place of the name.
        QTest::newRow("a failing first read skips the second")
            << Json{{"funcionarioId", 7}, {"cancelado", true}, {"funcionarioCancelamentoId", 8}} << Json::array() << true
            << QStringList{QStringLiteral("Quantidade=1.0 UN"), unit, total, QStringLiteral("Inserido por=7 · N/A"),
                           QStringLiteral("Inserido em=- "), QStringLiteral("Impressão=[Não impresso]"),
                           QStringLiteral("Cancelado por=8 · N/A")}
            << 1 << QString();
    }

    void details()
    {
        QFETCH(Json, extra);
        QFETCH(Json, parts);
        QFETCH(bool, personFails);
        QFETCH(QStringList, fields);
        QFETCH(int, personReads);
        QFETCH(QString, observation);

        Json sent = item(5001, "Feijoada", extra);
        // item() copied the nulls from extra; here they are removed so the office sends no such
        // key at all. The loop walks extra and erases from sent, so its iterator stays valid.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().is_null())
                sent.erase(it.key());
        }
        setItems(Json::array({sent}));
        setParts(parts);
        if (personFails)
            office().script("GET", QStringLiteral("/v2/pessoas/pessoa"),
                            FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        openList(busyTable());
        QTRY_VERIFY(loaded());
        // From here on only the requests made by opening the dialog count, which is what
        // personReads is compared with.
        office().clearRequests();
        QTest::mouseClick(tileOf(5001)->detailsButton(), Qt::LeftButton);
        QTRY_VERIFY(topDialog());
        QCOMPARE(topDialog()->options().title, QStringLiteral("Dados do item"));
        QCOMPARE(topDialog()->options().subtitle, std::optional<QString>(QStringLiteral("Feijoada")));
        auto *content = topDialog()->findChild<ProductDetailsContent *>();
        QVERIFY(content);
        QCOMPARE(content->codeLine(), QStringLiteral("Código 101 · sequência 1"));
        // The fields are read without a further wait, so the names must already be there when the
        // dialog appears.
        QStringList shown;
        for (DetailField *field : content->fields()) {
            shown << field->label() + QLatin1Char('=')
                    + (field->badge() ? QLatin1Char('[') + field->badge()->label() + QLatin1Char(']') : field->valueText());
        }
        QCOMPARE(shown, fields);
        QCOMPARE(content->observation() ? content->observation()->text() : QString(), observation);
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/v2/pessoas/pessoa")).size(), personReads);

        // The dialog only informs: it has a single secondary button and no primary one, and that
        // button must close it.
        auto *close = topDialog()->findChild<AppDialogSecondaryButton *>();
        QVERIFY(close);
        QCOMPARE(close->label(), QStringLiteral("Fechar"));
        QVERIFY(!topDialog()->findChild<AppDialogPrimaryButton *>());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!topDialog());
    }

    // ---- the look

    void grabs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Saves pictures of the side panel and of the details dialog for looking at. Apart from the
    // number of tiles and the dialog opening, nothing about their appearance is compared.
    void grabs()
    {
        QFETCH(bool, dark);
        QVERIFY(test::installRealLook(dark));
        // Made taller than in init() so the panel, 1240 high from y 20, fits and all five tiles
        // are built at once.
        m_window.window->resize(1100, 1280);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        setItems(Json::array(
            {item(5001, "Feijoada Completa", Json{{"quantidade", 2.0}, {"valorLiquido", 109.8}, {"valorUnitario", 54.9},
                                                  {"funcionarioId", 7}, {"data", "2026-12-18T00:00:00"}, {"hora", "20:15:00"},
                                                  {"impresso", true}, {"observacao", "Sem farofa"}}),
             item(5002, "Caipirinha de Limão", Json{{"descontoPromocional", 4.0}, {"valorLiquido", 14.0}}),
             item(5003, "Brigadeiro", Json{{"descontoPromocional", 6.0}, {"valorLiquido", 0.0}}),
             item(5004, "Picanha na Chapa 400 g", Json{{"unidadeId", 2}, {"quantidade", 0.755}, {"precoAlteradoManualmente", true},
                                                       {"valorAdicionais", 3.0}}),
             item(5005, "Refrigerante Lata", Json{{"cancelado", true}, {"funcionarioCancelamentoId", 8}})}));
        office().state()["vendaItemAdicionais"] = Json::array(
            {Json{{"adicional", Json{{"id", 1}, {"descricao", "Farofa de bacon"}}}, {"orcamentoItemId", 5004},
                  {"adicionalId", 1}, {"quantidade", 2}, {"valorTotal", 3.0}, {"id", 7001}}});
        // Gives the pictures both badges: item 5001 is in an open part and 5002 in a billed one.
        setParts(Json::array({part(3, "Aberto", {5001}), part(4, "Faturado", {5002})}));

        QPointer<TableInfosSection> panel;
        // The lambda writes to a local by reference, so the page must be built before this
        // function returns; the wait on panel below takes care of that.
        auto route = Route::page(QStringLiteral("panel"), [&panel] {
            auto *holder = new QWidget;
            panel = new TableInfosSection(busyTable(), false, holder);
            panel->setGeometry(QRect(20, 20, 420, 1240));
            return holder;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        QTRY_VERIFY(panel);
        // Points the helpers at the panel's own list, so loaded() and tileOf() work without
        // openList().
        m_list = panel->tableProducts()->historyProducts();
        QTRY_VERIFY(loaded() && m_list->tiles().size() == 5);
        QTest::qWait(250);
        QVERIFY(test::saveGrab(panel, QStringLiteral("sent_items_") + theme + QStringLiteral(".png")));

        QTest::mouseClick(tileOf(5001)->detailsButton(), Qt::LeftButton);
        QTRY_VERIFY(topDialog());
        QTest::qWait(250);
        QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("sent_item_details_") + theme + QStringLiteral(".png")));
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!topDialog());
        // The theme outlives the test, so the light one is put back for those that follow.
        QVERIFY(test::installRealLook(false));
    }

    // A sale of a thousand items opens with only the tiles in view built: scrolling builds
    // the next ones and lets go of those far behind, the list keeping its order and its
    // place under the operator's eyes.
    void bigSaleBuildsOnlyTheTilesInView()
    {
        Json items = Json::array();
        // Names and observations vary so that tile heights differ: 5005 is divisible by 7 and by 5
        // and gets the long name and a note, 5001 gets neither. Equal heights would make positions
        // too easy to get right.
        for (qint64 id = 5001; id <= 6000; ++id)
            items.push_back(item(id, id % 7 == 0 ? "Feijoada Completa com farofa, couve refogada e torresmo" : "Caipirinha",
                                 id % 5 == 0 ? Json{{"observacao", "Sem gelo"}} : Json::object()));
        setItems(items);
        openList(busyTable());
        QTRY_VERIFY(loaded());
        LazyColumn *column = m_list->column();
        QVERIFY(column);
        QCOMPARE(column->itemCount(), 1000);
        const QList<InvoiceItemTile *> first = m_list->tiles();
        // The column knows all 1000 items, yet fewer than 40 tiles may exist. The actual number is
        // printed on failure.
        QVERIFY2(!first.isEmpty() && first.size() < 40, qPrintable(QString::number(first.size())));
        QCOMPARE(first.front()->item().item.id, std::optional<qint64>(5001));
        // Built in order, each right under the one before.
        for (int i = 1; i < first.size(); ++i) {
            QCOMPARE(first[i]->item().item.id, std::optional<qint64>(*first[i - 1]->item().item.id + 1));
            QVERIFY(first[i]->geometry().top() >= first[i - 1]->geometry().bottom());
        }

        const int firstTop = first.front()->geometry().top();
        // Index 999 is the last item, id 6000. Jumping there skips nearly all tiles, so the column
        // has to place it without having built those in between.
        column->ensureTileVisible(999);
        QTRY_VERIFY(column->tile(999));
        const QList<InvoiceItemTile *> last = m_list->tiles();
        QVERIFY(last.size() < 40);
        QCOMPARE(last.back()->item().item.id, std::optional<qint64>(6000));
        // The first tile must have been let go, not just moved out of sight.
        QVERIFY(!column->tile(0));
        // A tile's geometry is relative to the scrolled content, whose position is negative once
        // scrolled. Adding it gives viewport coordinates: a tile at 5200 in content placed at
        // -5000 sits at 200.
        const QRect shown = column->tile(999)->geometry().translated(column->widget()->pos());
        QVERIFY2(column->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));

        // Back at the top, the first tile is where it was.
        column->ensureTileVisible(0);
        QTRY_VERIFY(column->tile(0));
        // Building and dropping tiles on the way must not shift the content, so the rebuilt first
        // tile has the same top as before.
        QCOMPARE(column->tile(0)->geometry().top(), firstTop);
    }

    // The side panel's first tab is this list.
    void inTheSidePanel()
    {
        setItems(Json::array({item(5001, "Feijoada")}));
        auto *panel = new TableInfosSection(busyTable());
        std::unique_ptr<QWidget> owner(panel);
        TableHistoryProducts *list = panel->tableProducts()->historyProducts();
        QVERIFY(list);
        QTRY_VERIFY(list->builder()->state() == AppAsyncBuilderBase::State::data);
        QCOMPARE(list->tiles().size(), 1);
    }
};

// Supplies the main function that creates the application and runs the private slots. The class is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestTableHistoryProducts)
#include "tst_table_history_products.moc"
