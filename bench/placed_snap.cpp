// Moves one of 200 windows placed in a grid on a placed dock area of
// 1600 x 1000 pixels: one motion event of the drag of an area's own window
// (the new position kept in the client area, snapped on four edges against
// the client and the 199 other windows, the rectangle set and its fractions
// recorded, the window laid out). The windows are leaves without windows of
// their own, so the time is the area's. The baseline is a plain loop over
// the 200 rectangles computing the distances of the four edges to each
// rectangle's lines, what any snapping must at least do. Aim: the motion
// event within 2x the loop.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/widgets/DragInfo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

using namespace txcore;

constexpr int kWindows = 200;
constexpr int kColumns = 20;
constexpr int kCell = 80;

DockRect cellRect(int i)
{
    return DockRect{(i % kColumns) * kCell, (i / kColumns) * kCell, kCell - 6, kCell - 6};
}

void BM_PlacedMotionEvent(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "placed_snap", wxPoint(0, 0), wxSize(1640, 1040));
    auto area = PlacedDockArea::create(frame);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(area->hostWindow(), 1, wxEXPAND);
    frame->SetSizer(box);
    frame->SetClientSize(1600, 1000);
    frame->Layout();
    area->setStretchMode(false);
    std::vector<korr::RefCountedGuardedPtr<testing::TestLeaf>> leaves;
    for (int i = 0; i < kWindows; ++i) {
        korr::RefCountedGuardedPtr<testing::TestLeaf> leaf(new testing::TestLeaf());
        area->insertChild(leaf.get(), i);
        const DockRect r = cellRect(i);
        leaf->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
        leaves.push_back(leaf);
    }
    testing::OfferingSource source;
    source.offered.emplace_back(leaves[kWindows / 2].get());
    korr::gui::wx::DragInfo info;
    info.source = &source;
    info.button = 1;
    info.startPosition = wxPoint(500, 500);
    info.position = info.startPosition;
    area->onDragStart(&info);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 60 pixels: some positions snap, most do not.
        step = (step + 1) % 60;
        info.position = info.startPosition + wxPoint(step - 30, (step * 7) % 60 - 30);
        info.moved = true;
        area->onDragMove(&info);
        benchmark::DoNotOptimize(leaves[kWindows / 2]->geometry().horz.position);
    }
    area->onDragEnd(true, &info);
    leaves.clear();
    area.reset();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void BM_EdgeDistanceLoop(benchmark::State& state)
{
    std::vector<DockRect> rects;
    for (int i = 0; i < kWindows; ++i)
        rects.push_back(cellRect(i));
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 60;
        const DockRect m{cellRect(kWindows / 2).x + step - 30,
                         cellRect(kWindows / 2).y + (step * 7) % 60 - 30, kCell - 6, kCell - 6};
        int best = 1 << 30;
        for (const DockRect& r : rects) {
            const int fx = r.x + r.width - 2;
            const int fy = r.y + r.height - 2;
            const int right = m.x + m.width - 1;
            const int bottom = m.y + m.height - 1;
            best = std::min({best, std::abs(r.y - m.y), std::abs(fy - m.y), std::abs(r.x - m.x),
                             std::abs(fx - m.x), std::abs(r.x - right), std::abs(fx - right),
                             std::abs(r.y - bottom), std::abs(fy - bottom)});
        }
        benchmark::DoNotOptimize(best);
    }
}

BENCHMARK(BM_PlacedMotionEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EdgeDistanceLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "placed_snap", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double motion = reporter.seconds["BM_PlacedMotionEvent"];
        const double loop = reporter.seconds["BM_EdgeDistanceLoop"];
        if (motion > 0 && loop > 0)
            std::printf("placed_snap_ratio: %.2f (motion event %.2f us, edge loop %.2f us over "
                        "200 windows; aim <= 2.0)\n",
                        motion / loop, motion * 1e6, loop * 1e6);
    });
}
