#pragma once
// The main functions of benchmarks that need wxWidgets. runBenchmarksWithWx
// is for code that posts to the main-thread queue: wxWidgets is initialised
// (no window) before the benchmarks run. runBenchmarksWithWxGui is for code
// that makes windows and menus: the GUI application starts on the display,
// `run` runs the benchmarks (with a reporter of its own if it likes), and the
// application ends after them; without a display it says so and runs
// nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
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

inline int runBenchmarksWithWxGui(int argc, char** argv, const char* name,
                                  const std::function<void()>& run)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::printf("%s: no display, nothing measured\n", name);
        return 0;
    }
    wxTheApp->CallOnInit();
    run();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
