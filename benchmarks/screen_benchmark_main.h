#pragma once

// What the benchmarks of the station's screens share at their start and end: offscreen
// unless a platform is asked for, the real look installed, and the station they made on
// first use let go before the application it needs.

#include "support/real_look.h"

#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace vorda::bench {

template <typename Application = QApplication, typename Release>
int runScreenBenchmarks(int argc, char **argv, Release releaseStation)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (!test::installRealLook())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseStation();
    return 0;
}

} // namespace vorda::bench
