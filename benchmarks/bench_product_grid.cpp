// What the sale screen's product grid costs to show a list: a reply of 100 products (the
// most one grid request returns) and a cached list shown again after a group switch.
//
// Run: build/benchmarks/bench_product_grid   (offscreen; a RelWithDebInfo or Release build)
//      add --benchmark_repetitions=5 to compare medians on a busy machine
//
//   BM_ReplyToGrid100/0  from the reply's arrival (the products read) to the grid laid out
//                        and painted, 1000 x 760 section, no list on show before
//   BM_ReplyToGrid100/1  the same with the request on loopback to the fake back office
//   BM_CachedGroupSwitch a group switch between two cached lists of 100: the cached list on
//                        show and painted (the fresh fetch that follows is not timed)
// The aim for the first and the last is one frame (16 ms).

#include "app/core/state/global_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_repository.h"
#include "app/modules/invoice/components/products_section.h"
#include "screen_benchmark_main.h"
#include "support/async_wait.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorda;
using fakes::Json;

constexpr int kProducts = ProductRepository::kListPageSize;

Json productList(int first, int group)
{
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i) {
        const int id = first + i;
        list.push_back(Json{{"id", id},
                            {"descricao", "Produto de teste com um nome comprido " + std::to_string(id)},
                            {"valorVenda", 10.0 + id % 13},
                            {"valorPromocao", id % 5 == 0 ? 8.5 : 0.0},
                            {"inativo", false},
                            {"grupoId", group},
                            {"unidadeId", id % 4 == 0 ? 2 : 1},
                            {"tipoMercadoria", 1},
                            {"estoque", id % 9 == 0 ? 0 : 10},
                            {"naoControlarEstoque", false},
                            {"codigoBarra", "789" + std::to_string(1000000 + id)}});
    }
    return list;
}

// A signed-in station whose back office sells 100 products in group 1 and 100 in group 2.
struct Station : test::SignInStation
{
    Station()
    {
        signIn(QStringLiteral("1234"), 1);
        Json products = productList(10000, 1);
        for (const Json &product : productList(20000, 2))
            products.push_back(product);
        office->state()["produtos"] = products;
        globalNotifier().showSoldOutProducts().setValue(true);
    }
};

std::unique_ptr<Station> g_station;

Station &station()
{
    if (!g_station)
        g_station = std::make_unique<Station>();
    return *g_station;
}

struct Screen
{
    QWidget window;
    ProductsSection *section;

    Screen()
        : section(new ProductsSection(TableModel(std::nullopt, TableStatus::open, 3, 5), ProductPickActions{}, &window))
    {
        window.resize(1000, 760);
        section->setGeometry(0, 0, 1000, 760);
        window.show();
    }

    bool waitForList(const std::function<bool()> &done)
    {
        return QTest::qWaitFor([&] { return section->bodyState() == ProductsSection::BodyState::list && done(); },
                               10000);
    }
};

void BM_ReplyToGrid100(benchmark::State &state)
{
    station();
    productNotifier().updateGroup(1);
    // The list as it arrives: the reply read into products, the way the repository hands it.
    const std::vector<Produto> arrived = test::waitFor(ProductRepository::getProductList(1));
    Screen screen;
    if (!screen.waitForList([] { return true; })) {
        state.SkipWithError("the grid never loaded");
        return;
    }
    ProductGrid *grid = screen.section->grid();
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing on show, nothing cached: a first load.
        grid->setProducts({});
        ProductRepository::clearCache();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (state.range(0) == 0) {
            grid->setProducts(arrived);
        } else {
            const std::vector<Produto> fetched = test::waitFor(ProductRepository::getProductList(1));
            grid->setProducts(fetched);
        }
        grid->repaint();
    }
    state.counters["columns"] = grid->columns();
    state.counters["tilesBuilt"] = grid->builtTiles().size();
}
BENCHMARK(BM_ReplyToGrid100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CachedGroupSwitch(benchmark::State &state)
{
    station();
    productNotifier().updateGroup(1);
    Screen screen;
    const auto firstIdIs = [&screen](qint64 id) {
        return [&screen, id] {
            return screen.section->products() && !screen.section->products()->empty()
                && screen.section->products()->front().id == id;
        };
    };
    productNotifier().updateGroup(2);
    if (!screen.waitForList(firstIdIs(20000))) {
        state.SkipWithError("group 2 never loaded");
        return;
    }
    productNotifier().updateGroup(1);
    if (!screen.waitForList(firstIdIs(10000))) {
        state.SkipWithError("group 1 never loaded");
        return;
    }
    ProductGrid *grid = screen.section->grid();
    int group = 1;
    for (auto _ : state) {
        group = group == 1 ? 2 : 1;
        // The cached list goes on show before the fresh request is even sent.
        productNotifier().updateGroup(group);
        grid->repaint();
        state.PauseTiming();
        if (!firstIdIs(group == 1 ? 10000 : 20000)()) {
            state.SkipWithError("the cached list was not on show");
            return;
        }
        // Let the fresh fetch end before the next switch.
        QTest::qWait(30);
        state.ResumeTiming();
    }
    state.counters["tilesBuilt"] = grid->builtTiles().size();
}
BENCHMARK(BM_CachedGroupSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runScreenBenchmarks(argc, argv, [] { g_station.reset(); });
}
