// What one scanned barcode costs on the counter's sale screen, from the Enter key in the
// search field to the pending item on the redrawn screen, with the back office on loopback.
//
// Run: build/benchmarks/bench_scan_to_pending   (offscreen; a RelWithDebInfo or Release build)
//      add --benchmark_repetitions=5 to compare medians on a busy machine
//
//   BM_ScanToPending/0   Enter with a barcode in the search field until the item is on the
//                        pending list: the barcode lookup over HTTP, the product's
//                        additionals (asked once, then cached), the loading overlay pushed
//                        and the item appended
//   BM_ScanToPending/1   the same, then the overlay taken away and the 1440 x 900 window
//                        painted with the item

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/invoice_page.h"
#include "design/molecules/app_search_field.h"
#include "screen_benchmark_main.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorda;
using namespace std::chrono_literals;
using fakes::Json;

// The can of soda of the fixtures, with no additionals.
const QString kBarcode = QStringLiteral("7894900011517");

// Made on first use and let go before the application, which it needs.
std::unique_ptr<test::SignInStation> g_station;

void BM_ScanToPending(benchmark::State &state)
{
    if (!g_station) {
        g_station = std::make_unique<test::SignInStation>();
        g_station->signInCashier();
    }
    const auto stream = test::quietStream();
    test::NavigatorWindow window = test::openNavigatorWindow({}, QSize(1440, 900));
    QApplication::setActiveWindow(window.window.get());
    if (!QTest::qWaitForWindowActive(window.window.get())) {
        state.SkipWithError("the window never became active");
        return;
    }
    QPointer<InvoicePage> page;
    InvoicePage::Options options;
    options.stream = stream.get();
    options.focusDelay = 10ms;
    const TableModel counter(std::nullopt, TableStatus::open, 0, 2, 0.0);
    [[maybe_unused]] auto pushed = window.navigator->push(Route::page(QStringLiteral("sale"), [&] {
        page = new InvoicePage(counter, false, std::nullopt, options);
        return page.data();
    }));
    if (!QTest::qWaitFor([&] { return page && page->isLoaded(); }, 10000)) {
        state.SkipWithError("the sale screen never loaded");
        return;
    }
    QLineEdit *editor = page->header()->searchField()->editor();

    for (auto _ : state) {
        state.PauseTiming();
        localProducts().clearProductList();
        editor->setFocus();
        if (!QTest::qWaitFor([] { return InvoiceControls::searchFocusNode().hasFocus(); }, 2000)) {
            state.SkipWithError("the search field never took the focus");
            return;
        }
        InvoiceControls::searchController().setText(kBarcode);
        QApplication::processEvents();
        state.ResumeTiming();

        // Waited for on an event loop of its own: qWaitFor sleeps between its checks.
        QEventLoop loop;
        QObject::connect(&localProducts(), &LocalProductListNotifier::changed, &loop, &QEventLoop::quit);
        QTimer::singleShot(10s, &loop, &QEventLoop::quit);
        QTest::keyClick(editor, Qt::Key_Return);
        if (localProducts().items().empty())
            loop.exec();
        if (localProducts().items().size() != 1) {
            state.SkipWithError("the item never reached the pending list");
            return;
        }
        // Arg 1: the overlay goes and the lists take the item as the events that follow run,
        // then the window is painted; arg 0: the item on the list only.
        if (state.range(0) == 1) {
            QApplication::processEvents();
            window.window->repaint();
        }
    }
    localProducts().clearProductList();
    g_station->office->clearRequests();
}
BENCHMARK(BM_ScanToPending)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runScreenBenchmarks(argc, argv, [] { g_station.reset(); });
}
