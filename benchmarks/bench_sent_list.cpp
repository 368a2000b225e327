// How fast a big table opens: from the Enter key that opens table 7 on the table map to the
// sale screen's side panel settled on its sent items, at 1920 x 1080, with the back office
// on loopback holding 200 or 2,000 sent items on the table.
//
// Run: build/benchmarks/bench_sent_list   (offscreen; a RelWithDebInfo or Release build)
//
//   BM_OpenBusyTable/200    Enter in "Buscar mesa pelo número" with "7" until the first frame
//   BM_OpenBusyTable/2000   painted with the sent list's items on show (the cross-fade from
//                           the loading view then runs on for 200 ms); the screen is closed
//                           again between iterations
//
// Counters: settled_ms, the slowest opening; longest_ms, the longest the UI thread was busy
// at a stretch (a frame waiting) from the key to the end of the cross-fade; grown_mb, how
// much the process grew from before the key to after the fade (resident memory), the most
// of any iteration; tiles, the item tiles built. Goals: 200 items settled under 150 ms;
// 2,000 items with no frame waiting over 100 ms and under 60 MB of growth.

#include "ui_frame_clock.h"

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/modules/invoice/components/table_history_products.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/place_grid.h"
#include "design/molecules/responsive_grid.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/widgets/app_async_builder.h"
#include "app/startup/startup.h"
#include "design/molecules/app_search_field.h"
#include "screen_benchmark_main.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/signed_in_station.h"

#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorda;
using bench::FrameClock;
using fakes::Json;

constexpr qint64 kSale = 950;
const QSize kWindow(1920, 1080);

// Resident memory of the process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sent items as a busy evening leaves them: drinks and dishes, a promotion now and then,
// observations, a few cancelled.
Json sentItems(int count, double *total)
{
    struct Product
    {
        qint64 id;
        const char *name;
        double price;
    };
    static const Product products[] = {
        {101, "Feijoada Completa", 54.9},        {303, "Caipirinha de Limão", 22.0},
        {302, "Suco de Laranja Natural 500 ml", 12.0}, {305, "Cerveja Long Neck 355 ml", 11.5},
        {201, "Porção de Mandioca Frita", 32.0}, {401, "Pudim de Leite", 14.0},
    };
    Json items = Json::array();
    *total = 0;
    for (int i = 0; i < count; ++i) {
        const Product &product = products[i % std::size(products)];
        const double quantity = 1 + i % 3;
        const bool cancelled = i % 37 == 5;
        const double net = product.price * quantity;
        Json item{{"id", 100000 + i},          {"orcamentoId", kSale},        {"sequencia", i + 1},
                  {"produtoId", product.id},   {"unidadeId", 1},              {"descricao", product.name},
                  {"valorUnitario", product.price}, {"quantidade", quantity}, {"valorLiquido", net},
                  {"impresso", true},          {"cancelado", cancelled},      {"funcionarioId", 7},
                  {"data", "2026-12-17T00:00:00"}, {"hora", "20:15"},
                  {"observacao", i % 9 == 0 ? Json("Sem gelo, servir junto com o prato principal") : Json()}};
        if (product.id == 305)
            item["descontoPromocional"] = 1.4 * quantity;
        items.push_back(item);
        if (!cancelled)
            *total += net;
    }
    return items;
}

struct Map
{
    std::unique_ptr<test::SignInStation> station;
    std::unique_ptr<UpdateStream> stream;
    test::NavigatorWindow window;
    QPointer<TablesPage> page;
};

std::unique_ptr<Map> g_map;

Map *map()
{
    if (g_map)
        return g_map.get();
    auto made = std::make_unique<Map>();
    made->station = std::make_unique<test::SignInStation>();
    made->station->signInCashier();
    test::waitFor(Memory1::write(Keys::totalTables, Json(30)));
    test::useDefaultKeys();
    // The map opens the sale screen as the program does.
    wireStation();
    made->stream = test::quietStream();
    TablesPage::Options options;
    options.stream = made->stream.get();
    Map *raw = made.get();
    made->window = test::openNavigatorWindow({{QStringLiteral("/tables/"), [raw, options] {
                                                   auto *page = new TablesPage(options);
                                                   raw->page = page;
                                                   return page;
                                               }}},
                                             kWindow);
    QApplication::setActiveWindow(made->window.window.get());
    if (!QTest::qWaitForWindowActive(made->window.window.get()))
        return nullptr;
    g_map = std::move(made);
    return g_map.get();
}

// The sale on table 7 with its items, and the map read again to show it.
bool seed(Map *m, int count)
{
    double total = 0;
    Json &state = m->station->office->state();
    const Json items = sentItems(count, &total);
    state["vendaItens"] = items;
    // The fake answers in this process, on the UI thread: its reply is made once here, so
    // the frames timed are the station's, as with a back office on another machine.
    const fakes::FakeReply reply = fakes::FakeReply::data(items);
    m->station->office->addRoute("GET", QStringLiteral("/vendas/venda/<id>/item"), [reply](const fakes::FakeRequest &request) {
        return request.params.value(QStringLiteral("id")) == QString::number(kSale) ? reply
                                                                                    : fakes::FakeReply::data(Json::array());
    });
    state["vendaItemAdicionais"] = Json::array();
    Json sales = Json::array();
    for (const Json &sale : state["vendas"]) {
        if (sale["id"] != kSale)
            sales.push_back(sale);
    }
    sales.push_back(Json{{"id", kSale}, {"empresaId", 1}, {"vendedorId", 7}, {"tipoPedido", 5}, {"numeroMesa", "007"},
                         {"situacao", 1}, {"situacaoBloqueio", 1}, {"cancelado", false}, {"valorLiquido", total},
                         {"valorInformado", 0}, {"dataEmissao", "2026-12-17T20:10:00"}, {"horaEmissao", "20:10"}});
    state["vendas"] = sales;
    if (m->window.navigator->topRoute() == nullptr || !m->page) {
        [[maybe_unused]] auto pushed = m->window.navigator->pushNamed(QStringLiteral("/tables/"));
    }
    if (!QTest::qWaitFor([m] { return !m->page.isNull(); }, 5000))
        return false;
    m->page->refresh();
    auto *loader = m->page->findChild<PlaceListLoader *>();
    return loader && QTest::qWaitFor([loader] { return loader->hasList() && !loader->isLoading(); }, 10000);
}

InvoicePage *saleScreen(Map *m)
{
    Route *top = m->window.navigator->topRoute();
    return top ? qobject_cast<InvoicePage *>(top->content()) : nullptr;
}

TableHistoryProducts *sentList(Map *m)
{
    InvoicePage *page = saleScreen(m);
    if (!page || !page->sidePanel() || !page->sidePanel()->tableProducts())
        return nullptr;
    return page->sidePanel()->tableProducts()->historyProducts();
}

void BM_OpenBusyTable(benchmark::State &state)
{
    const int count = int(state.range(0));
    Map *m = map();
    if (!m || !seed(m, count)) {
        state.SkipWithError("the table map never loaded");
        return;
    }
    QLineEdit *editor = m->page->searchField()->editor();
    double slowest = 0;
    double longest = 0;
    double grown = 0;
    int tiles = 0;
    for (auto _ : state) {
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("7"));
        spin(100);
        const double before = residentMb();
        FrameClock &clock = FrameClock::instance();
        clock.start();
        clock.settleWhen([m] {
            TableHistoryProducts *list = sentList(m);
            return list && list->builder()->state() == AppAsyncBuilderBase::State::data;
        });
        QTest::keyClick(editor, Qt::Key_Return);
        for (int waited = 0; !clock.settled() && waited < 30000; waited += 20)
            spin(20);
        TableHistoryProducts *list = sentList(m);
        // The cross-fade from the loading view, and what follows it.
        for (int waited = 0; list && list->builder()->isFading() && waited < 2000; waited += 20)
            spin(20);
        spin(100);
        clock.stop();
        if (!clock.settled()) {
            state.SkipWithError("the sent list never settled");
            return;
        }
        const double after = residentMb();
        state.SetIterationTime(clock.settledMs() / 1000);
        slowest = std::max(slowest, clock.settledMs());
        longest = std::max(longest, clock.longestMs());
        grown = std::max(grown, after - before);
        tiles = list ? int(list->tiles().size()) : 0;
        std::printf("%d items: settled at %.0f ms, longest busy stretch %.1f ms (%.1f before it settled), "
                    "grew %.1f MB, %d tiles built\n",
                    count, clock.settledMs(), clock.longestMs(), clock.longestUntilSettledMs(), after - before, tiles);

        m->window.navigator->pop();
        QTest::qWaitFor([m] { return saleScreen(m) == nullptr; }, 5000);
        spin(300);
    }
    state.counters["settled_ms"] = slowest;
    state.counters["longest_ms"] = longest;
    state.counters["grown_mb"] = grown;
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_OpenBusyTable)->Arg(200)->Arg(2000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runScreenBenchmarks<bench::ClockedApplication>(argc, argv, [] { g_map.reset(); });
}
