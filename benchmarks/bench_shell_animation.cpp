// How smoothly the home screen animates on the table map with 30 tiles at 1920 x 1080: the
// frames of the sidebar collapsing and expanding (a 300 ms animation) and of a theme switch
// (the 460 ms reveal of the new look), each from the click on its button.
//
// Run: build/benchmarks/bench_shell_animation   (offscreen; a RelWithDebInfo or Release build)
//      QT_QPA_PLATFORM=xcb DISPLAY=:1xx ... to watch it on an X server
//
//   BM_SidebarToggle   one click on the sidebar's toggle, collapsing and expanding in turn;
//                      the time is the click to the first frame painted at the final width
//   BM_ThemeSwitch     one click on the top bar's theme button, light and dark in turn; the
//                      time is the click to the first frame painted after the reveal
//
// Counters: longest_ms, the longest the UI thread was busy at a stretch (a frame waiting),
// over all iterations; frames, the frames painted per animation. Goals: longest under
// 16 ms, the sidebar's animation done within 350 ms of the click. Each iteration also
// prints its frame times.

#include "ui_frame_clock.h"

#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/modules/home/home_page.h"
#include "app/modules/home/tavro_sidebar.h"
#include "app/modules/tables/components/place_grid.h"
#include "design/molecules/responsive_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/theme_switch/theme_switch_host.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/theme/tavro_theme.h"
#include "screen_benchmark_main.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/signed_in_station.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorda;
using bench::FrameClock;
using fakes::Json;

constexpr int kTables = 30;
const QSize kWindow(1920, 1080);

struct Shell
{
    std::unique_ptr<test::SignInStation> station;
    std::unique_ptr<UpdateStream> stream;
    test::NavigatorWindow window;
    QPointer<HomePage> home;
    QPointer<ThemeSwitchHost> host;
};

std::unique_ptr<Shell> g_shell;

// Runs the loop for a while without sleeping between events as qWait does.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Shell *shell()
{
    if (g_shell)
        return g_shell.get();
    auto made = std::make_unique<Shell>();
    made->station = std::make_unique<test::SignInStation>();
    made->station->signInCashier();
    test::waitFor(Memory1::write(Keys::totalTables, Json(kTables)));
    test::waitFor(Memory1::write(Keys::sidebarExpanded, Json(true)));
    globalNotifier().setEnabledModules({Modules::fastCash, Modules::table, Modules::card});
    globalNotifier().updateDefaultStartTab(5);
    globalNotifier().setLastHomeBody(std::nullopt);
    // No refresh of the map while the frames are timed.
    made->stream = test::quietStream();
    HomePage::Options options;
    options.stream = made->stream.get();
    Shell *raw = made.get();
    made->window = test::openNavigatorWindow(
        {{QStringLiteral("/home/"), [raw, options] {
              auto *home = new HomePage(options);
              raw->home = home;
              return home;
          }}},
        kWindow);
    // As the program puts it over its shell.
    made->host = new ThemeSwitchHost(made->window.window.get());
    QApplication::setActiveWindow(made->window.window.get());
    if (!QTest::qWaitForWindowActive(made->window.window.get()))
        return nullptr;
    [[maybe_unused]] auto pushed = made->window.navigator->pushNamed(QStringLiteral("/home/"));
    const bool loaded = QTest::qWaitFor(
        [raw] {
            if (!raw->home)
                return false;
            auto *map = raw->home->findChild<TablesPage *>();
            auto *loader = map ? map->findChild<PlaceListLoader *>() : nullptr;
            return loader && loader->hasList() && !loader->isLoading()
                && raw->home->findChildren<TableCardWidget *>().size() == kTables;
        },
        15000);
    if (!loaded)
        return nullptr;
    spin(500);
    g_shell = std::move(made);
    return g_shell.get();
}

struct Worst
{
    double longest = 0;
    double settled = 0;
    int frames = 0;
};

void report(benchmark::State &state, const Worst &worst)
{
    state.counters["longest_ms"] = worst.longest;
    state.counters["settled_ms"] = worst.settled;
    state.counters["frames"] = benchmark::Counter(worst.frames, benchmark::Counter::kAvgIterations);
}

void BM_SidebarToggle(benchmark::State &state)
{
    Shell *s = shell();
    if (!s) {
        state.SkipWithError("the table map never loaded");
        return;
    }
    TavroSidebar *sidebar = s->home->sidebar();
    QWidget *toggle = sidebar->findChild<QWidget *>(QStringLiteral("sidebarToggle"));
    if (!toggle) {
        state.SkipWithError("no sidebar toggle");
        return;
    }
    Worst worst;
    for (auto _ : state) {
        const int target = sidebar->width() == TavroSidebar::kExpandedWidth ? TavroSidebar::kCollapsedWidth
                                                                              : TavroSidebar::kExpandedWidth;
        FrameClock &clock = FrameClock::instance();
        clock.start();
        clock.settleWhen([sidebar, target] { return sidebar->width() == target; });
        QTest::mouseClick(toggle, Qt::LeftButton);
        spin(700);
        clock.stop();
        if (!clock.settled()) {
            state.SkipWithError("the sidebar never reached its width");
            return;
        }
        state.SetIterationTime(clock.settledMs() / 1000);
        worst.longest = std::max(worst.longest, clock.longestMs());
        worst.settled = std::max(worst.settled, clock.settledMs());
        worst.frames += clock.frames();
        bench::printFrames(target == TavroSidebar::kCollapsedWidth ? "collapse" : "expand");
    }
    report(state, worst);
}
BENCHMARK(BM_SidebarToggle)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThemeSwitch(benchmark::State &state)
{
    Shell *s = shell();
    if (!s) {
        state.SkipWithError("the table map never loaded");
        return;
    }
    auto *button = s->home->findChild<ThemeToggleButton *>();
    if (!button) {
        state.SkipWithError("no theme button");
        return;
    }
    Worst worst;
    for (auto _ : state) {
        const bool dark = !TavroTheme::instance().isDark();
        FrameClock &clock = FrameClock::instance();
        clock.start();
        QPointer<ThemeSwitchHost> host = s->host;
        bool revealed = false;
        clock.settleWhen([host, dark, &revealed] {
            // The reveal showed, then went.
            revealed = revealed || (host && host->isVisible());
            return revealed && host && !host->isVisible() && TavroTheme::instance().isDark() == dark;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        spin(900);
        clock.stop();
        if (!clock.settled()) {
            state.SkipWithError("the reveal never ended");
            return;
        }
        state.SetIterationTime(clock.settledMs() / 1000);
        worst.longest = std::max(worst.longest, clock.longestMs());
        worst.settled = std::max(worst.settled, clock.settledMs());
        worst.frames += clock.frames();
        bench::printFrames(dark ? "to dark" : "to light");
    }
    report(state, worst);
}
BENCHMARK(BM_ThemeSwitch)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runScreenBenchmarks<bench::ClockedApplication>(argc, argv, [] { g_shell.reset(); });
}
