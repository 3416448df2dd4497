#pragma once
// The main function of benchmarks whose code posts to the main-thread queue:
// wxWidgets is initialised (no window) before the benchmarks run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

inline int runBenchmarksWithWx(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
