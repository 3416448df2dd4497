// The document panel reading a layout of 50 work pages, each with 8 views
// of a few labels, to the first paint of the frame: with "lazy_tab_loading"
// on (the current page reads its views, the other 49 keep their content
// until first shown) beside off (every page reads its views at once). Both
// run in one process on the real panel in a frame, the layout written by the
// panel itself. The main prints the ratio on to off (aim <= 0.25).
#include "bench/DocumentPanelLoading.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using panelbench::PanelFixture;

constexpr int kPages = 50;
constexpr int kViewsPerPage = 8;
constexpr panelbench::Shape kShape{kPages, kViewsPerPage, 4, 290, 340};

PanelFixture* fixture = nullptr;

void BM_LoadTabs(benchmark::State& state)
{
    fixture->panelHost.lazy = state.range(0) != 0;
    for (auto _ : state) {
        fixture->loadAndPaint();
        state.PauseTiming();
        if (fixture->panel->pageCount() != kPages)
            state.SkipWithError("the layout did not read back");
        fixture->clear();
        state.ResumeTiming();
    }
}
// 0: every page reads at once; 1: lazy loading.
BENCHMARK(BM_LoadTabs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "tab_loading", [] {
        PanelFixture shared(kShape);
        fixture = &shared;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        fixture = nullptr;
        const double eager = reporter.seconds["BM_LoadTabs/0/iterations:5"];
        const double lazy = reporter.seconds["BM_LoadTabs/1/iterations:5"];
        if (eager > 0 && lazy > 0)
            std::printf("tab_loading_ratio: %.3f (50 pages, lazy %.1f ms, all at once %.1f ms; "
                        "aim <= 0.25)\n",
                        lazy / eager, lazy * 1e3, eager * 1e3);
    });
}
