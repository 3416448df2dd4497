// Work pages read by the document panel to the first paint of the frame:
// 40 tabs of 25 views each, with "lazy_tab_loading" on (the current tab
// reads its views, the other 39 keep their content until first shown)
// beside off (every tab reads its views at once); and one loaded tab
// unloaded (its content kept as an archived element, its windows gone) and
// read again. The pages are the frame's work pages, made by the page
// factory the frame hands in, on the real panel in a frame; the layout is
// written by the panel itself. The main prints the ratio lazy to eager (aim
// <= 0.1) and the unload and reload time (aim <= 100 ms).
#include "app/workspace/WorkPage.h"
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

constexpr int kPages = 40;
constexpr int kViewsPerPage = 25;
constexpr panelbench::Shape kShape{kPages, kViewsPerPage, 5, 230, 140};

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

// A loaded tab that is not shown: unloaded, then read again.
void BM_UnloadAndReload(benchmark::State& state)
{
    fixture->panelHost.lazy = false;
    fixture->loadAndPaint();
    auto* page = dynamic_cast<txcore::WorkPage*>(
        txcore::IWorkPage::fromWindow(fixture->panel->pageAt(1).window()));
    if (!page || !page->isLoaded()) {
        state.SkipWithError("the second tab is no loaded work page");
        fixture->clear();
        return;
    }
    for (auto _ : state) {
        page->unload();
        page->loadLayout();
        state.PauseTiming();
        if (page->windows().size() != std::size_t(kViewsPerPage))
            state.SkipWithError("the tab did not read back");
        state.ResumeTiming();
    }
    fixture->clear();
}
BENCHMARK(BM_UnloadAndReload)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "workpage_loading", [] {
        PanelFixture shared(kShape, txcore::workPageFactory());
        fixture = &shared;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        fixture = nullptr;
        const double eager = reporter.seconds["BM_LoadTabs/0/iterations:5"];
        const double lazy = reporter.seconds["BM_LoadTabs/1/iterations:5"];
        const double reload = reporter.seconds["BM_UnloadAndReload/iterations:10"];
        if (eager > 0 && lazy > 0)
            std::printf("workpage_loading_ratio: %.3f (40 tabs of 25 views, lazy %.1f ms, all at "
                        "once %.1f ms; aim <= 0.1 and <= 300 ms)\n",
                        lazy / eager, lazy * 1e3, eager * 1e3);
        if (reload > 0)
            std::printf("workpage_unload_reload: %.1f ms (aim <= 100 ms)\n", reload * 1e3);
    });
}
