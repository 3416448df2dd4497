// Lays out a two-level tree of box sizers at 1920 x 1080 in a windowless
// dock area: a vertical box of 10 rows, each a horizontal box sharing its
// width among its leaves (200 leaves, and 2,000 to show how it scales). The
// baseline is the GUI library's wxBoxSizer tree of the same shape with a
// stretching spacer per leaf (a plain sizer pass). One layout is the
// area's: the content takes the client rectangle and lays itself out.
// Aims: 200 leaves within 3x the wxBoxSizer tree; 2,000 leaves within 12x
// the 200-leaf time.
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include <cstdio>
#include <vector>
#include <wx/sizer.h>

namespace {

using namespace txcore;

constexpr int kRows = 10;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct DockTree
{
    korr::RefCountedGuardedPtr<WindowlessDockArea> area;
    korr::RefCountedGuardedPtr<DockVBoxSizer> root;
};

DockTree makeDockTree(int leaves)
{
    DockTree tree;
    tree.area =
        korr::RefCountedGuardedPtr<WindowlessDockArea>(new WindowlessDockArea(kWidth, kHeight));
    tree.root = korr::RefCountedGuardedPtr<DockVBoxSizer>(new DockVBoxSizer());
    tree.area->setContent(tree.root.get());
    for (int r = 0; r < kRows; ++r) {
        korr::RefCountedGuardedPtr<DockHBoxSizer> row(new DockHBoxSizer());
        for (int i = 0; i < leaves / kRows; ++i) {
            korr::RefCountedGuardedPtr<testing::TestLeaf> leaf(new testing::TestLeaf());
            row->addChild(leaf.get());
        }
        tree.root->addChild(row.get());
    }
    return tree;
}

void BM_DockBoxLayout(benchmark::State& state)
{
    const DockTree tree = makeDockTree(int(state.range(0)));
    for (auto _ : state) {
        tree.area->layout();
        benchmark::DoNotOptimize(tree.root->geometry().vert.contentEnd);
    }
}

void BM_WxBoxSizerLayout(benchmark::State& state)
{
    wxBoxSizer root(wxVERTICAL);
    for (int r = 0; r < kRows; ++r) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < state.range(0) / kRows; ++i)
            row->Add(0, 0, 1, wxEXPAND | wxLEFT, i == 0 ? 0 : 5);
        root.Add(row, 1, wxEXPAND | wxTOP, r == 0 ? 0 : 5);
    }
    for (auto _ : state) {
        root.SetDimension(wxPoint(0, 0), wxSize(kWidth, kHeight));
        benchmark::DoNotOptimize(root.GetSize());
    }
}

BENCHMARK(BM_DockBoxLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WxBoxSizerLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.seconds["BM_DockBoxLayout/200"];
    const double large = reporter.seconds["BM_DockBoxLayout/2000"];
    const double wxTree = reporter.seconds["BM_WxBoxSizerLayout/200"];
    if (ours > 0 && wxTree > 0)
        std::printf(
            "dock_layout_ratio: %.2f (200 leaves %.1f us, wxBoxSizer %.1f us; aim <= 3.0)\n",
            ours / wxTree, ours * 1e6, wxTree * 1e6);
    if (ours > 0 && large > 0)
        std::printf("dock_layout_scaling: %.2f (2,000 leaves %.1f us against 200; aim <= 12.0)\n",
                    large / ours, large * 1e6);
    return 0;
}
