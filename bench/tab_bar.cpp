// The tab bar with 50 and with 500 tabs in one run: one animation tick (every
// tab sliding) and one layout (every target set again), both on the real bar
// in a frame, and the same two steps of the pure row maths alone. The main
// prints the ratio 500 to 50 of each (aim: linear, 12x or less) and the tick
// at 500 tabs (aim: 1 ms or less).
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabBarLayout.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

struct BarFixture
{
    explicit BarFixture(int tabs)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(0, 0), wxSize(1000, 80));
        bar = new TabBar(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        for (int i = 0; i < tabs; ++i) {
            auto* page = new wxWindow(frame, wxID_ANY);
            bar->insert(TabPage::ofWindow(page), -1,
                        ClientTabInfo("Calibration page " + std::to_string(i)));
        }
        bar->animationTick(1000);
    }
    ~BarFixture() { frame->Destroy(); }

    wxFrame* frame;
    TabBar* bar;
};

// Alternates two widths, so that every layout gives every tab a new target.
void BM_TabBarLayout(benchmark::State& state)
{
    BarFixture f(static_cast<int>(state.range(0)));
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        f.bar->setNaturalWidths(narrow);
    }
}
BENCHMARK(BM_TabBarLayout)->Arg(50)->Arg(500);

// One tick of 16 ms while every tab slides (a new transition every 10 ticks).
void BM_TabBarTick(benchmark::State& state)
{
    BarFixture f(static_cast<int>(state.range(0)));
    bool narrow = false;
    int n = 0;
    for (auto _ : state) {
        if (n++ % 10 == 0) {
            state.PauseTiming();
            narrow = !narrow;
            f.bar->setNaturalWidths(narrow);
            state.ResumeTiming();
        }
        f.bar->animationTick(16);
    }
}
BENCHMARK(BM_TabBarTick)->Arg(50)->Arg(500);

// The row maths alone: layout with animation, then one tick.
void BM_TabRowMaths(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<TabMotion> motions(static_cast<std::size_t>(count));
    std::vector<TabMotion*> tabs;
    for (TabMotion& m : motions)
        tabs.push_back(&m);
    std::vector<int> narrow(motions.size(), 60), wide(motions.size(), 120);
    const TabMetrics metrics = TabMetrics::forDpi(100, false);
    TabRowLayout row{.areaLeft = 100, .areaRight = 900, .firstVisible = 3};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        layoutTabRow(tabs, flip ? narrow : wide, row, metrics);
        benchmark::DoNotOptimize(advanceTabRow(tabs, 0.08));
    }
}
BENCHMARK(BM_TabRowMaths)->Arg(50)->Arg(500);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "tab_bar", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const char* name : {"BM_TabBarLayout", "BM_TabBarTick", "BM_TabRowMaths"}) {
            const double small = reporter.seconds[std::string(name) + "/50"];
            const double large = reporter.seconds[std::string(name) + "/500"];
            if (small > 0 && large > 0)
                std::printf("%s: 500 tabs %.1f us, 50 tabs %.1f us, ratio %.2f (aim <= 12)\n", name,
                            large * 1e6, small * 1e6, large / small);
        }
        const double tick = reporter.seconds["BM_TabBarTick/500"];
        if (tick > 0)
            std::printf("tick at 500 tabs: %.3f ms (aim <= 1 ms)\n", tick * 1e3);
    });
}
