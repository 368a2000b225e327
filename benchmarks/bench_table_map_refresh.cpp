// What one refresh of a 500-table map costs, from one reply of the fake back office on
// loopback to the new grid on screen.
//
// Run: build/benchmarks/bench_table_map_refresh   (offscreen; a RelWithDebInfo or Release build)
//      add --benchmark_repetitions=5 to compare medians on a busy machine
//
//   BM_FetchTables500   the request and reading 300 open sales into 500 table models
//   BM_MapRefresh500/0  the map's refresh tick: the same fetch, the chips and a new grid
//                       whose visible tiles are built and painted (1280 x 820 window)
//   BM_MapRefresh500/1  the same, until the 200 ms cross-fade from the loading view ends

#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/products/product_pricing.h"
#include "app/data/tables/tables_controller.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/molecules/responsive_grid.h"
#include "screen_benchmark_main.h"
#include "support/async_wait.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace vorda;
using fakes::Json;

constexpr int kTables = 500;
constexpr int kOpenSales = 300;

// A signed-in station whose back office has 300 open sales on tables 1..300 of 500.
struct Station : test::SignInStation
{
    Station()
    {
        signIn(QStringLiteral("1234"), 1);
        Json sales = Json::array();
        for (int n = 1; n <= kOpenSales; ++n) {
            char number[8];
            std::snprintf(number, sizeof number, "%03d", n);
            sales.push_back(Json{{"id", 10000 + n}, {"empresaId", 1}, {"tipoPedido", 5}, {"numeroMesa", number},
                                 {"situacao", 1}, {"situacaoBloqueio", n % 7 == 0 ? 2 : 1},
                                 {"clienteNome", n % 3 == 0 ? "Maria Aparecida Souza" : "CONSUMIDOR FINAL"},
                                 {"dataEmissao", "2026-12-17T19:02:11"}, {"horaEmissao", "19:02"},
                                 {"valorLiquido", 12.5 * n}});
        }
        office->state()["vendas"] = sales;
        test::waitFor(Memory1::write(Keys::totalTables, Json(kTables)));
    }
};

// Made on first use and let go before the application, which it needs.
std::unique_ptr<Station> g_station;

Station &station()
{
    if (!g_station)
        g_station = std::make_unique<Station>();
    return *g_station;
}

void BM_FetchTables500(benchmark::State &state)
{
    station();
    for (auto _ : state) {
        const std::vector<TableModel> tables = test::waitFor(TablesController::fetchTables());
        benchmark::DoNotOptimize(tables.data());
        if (tables.size() != size_t(kTables))
            state.SkipWithError("wrong number of tables");
        station().office->clearRequests();
    }
}
BENCHMARK(BM_FetchTables500)->Unit(benchmark::kMillisecond);

void BM_MapRefresh500(benchmark::State &state)
{
    station();
    UpdateStream stream([]() -> QCoro::Task<records::Json> { co_return records::Json(100000); });
    TablesPage::Options options;
    options.stream = &stream;
    TablesPage page(options);
    page.resize(1280, 820);
    page.show();
    auto *content = page.findChild<AppAsyncBuilderBase *>(QStringLiteral("tableContent"));
    if (!QTest::qWaitFor([&] { return content->state() == AppAsyncBuilderBase::State::data; }, 10000)) {
        state.SkipWithError("the map never loaded");
        return;
    }
    // Arg 0: without the 200 ms cross-fade (the work alone); 1: as on screen.
    if (state.range(0) == 0)
        content->setFadeDuration(0);
    for (auto _ : state) {
        // Guarded: without the fade the old grid goes at once and the new one can take
        // its address, so a plain pointer would never see the change.
        QPointer<QWidget> before = content->shown();
        page.refresh();
        // The loading view comes first; the refresh is done when the new grid is on show.
        if (!QTest::qWaitFor([&] {
                return content->state() == AppAsyncBuilderBase::State::data && content->shown() != before.data()
                    && !content->isFading();
            }, 10000)) {
            state.SkipWithError("the map never refreshed");
            return;
        }
        page.repaint();
        station().office->clearRequests();
    }
    auto *grid = page.findChild<ResponsiveGrid *>();
    state.counters["columns"] = grid ? grid->metrics().columns : 0;
    state.counters["tilesBuilt"] = grid ? grid->builtIndices().size() : 0;
}
BENCHMARK(BM_MapRefresh500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runScreenBenchmarks(argc, argv, [] { g_station.reset(); });
}
