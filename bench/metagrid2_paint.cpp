// Painting a 64 x 64 map in a 1920 x 1080 grid window: the custom-drawn
// calibration grid (gradient colours, axis row and column, title strips,
// position box) beside wxGrid drawing the same 64 x 64 cell texts with its
// plain text renderer over the same area, both into an off-screen bitmap of
// the window's size (GTK 3 paints on its frame clock, so a paint event would
// time the clock, not the drawing). The main prints the ratio (aim: 1.0 or
// less).
//
// Live data: one second of 1,000 samples of the two axis channels through
// the ECU's data listeners, with the shared timer's ticks at its default
// rate in between; the counters give the samples, the ticks and the repaints
// requested (at most one per tick).
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/grids/MetaGrid2.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/AnimTimer.h"

#include <cstdio>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

constexpr int kSize = 64;
const wxSize kClient(1920, 1080);

using vellora::Var;

struct MapHolder
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    std::unique_ptr<korr::MetaObjectModel> model;

    MapHolder()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        vellora::Parameter* channels[2];
        for (int n = 0; n < 2; ++n) {
            channels[n] = vdf.createParameter();
            channels[n]->setName(n ? "Load" : "RPM");
            channels[n]->setDataType(11);
            channels[n]->setScale(Var::ofDouble(1.0));
            channels[n]->setAddress(0x20 + std::uint32_t(n), 1);
        }
        vellora::Map* map = vdf.createMap();
        map->setDataType(11);
        map->setAddress(0x1000, 1);
        for (int n = 0; n < 2; ++n) {
            std::vector<Var> breakpoints;
            for (int i = 0; i < kSize; ++i)
                breakpoints.push_back(Var::ofDouble(i * 4));
            map->axisObject(n).setCount(kSize);
            map->axisObject(n).setExplicitValues(breakpoints);
            map->axisObject(n).setChannelIndex(channels[n]->vdfIndex());
        }
        std::vector<std::uint8_t> bytes(kSize * kSize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t((i * 37) % 251);
        cal.poke(0x1000, bytes);
        model = std::make_unique<korr::MetaObjectModel>(map, &session);
    }
};

class Table : public wxGridTableBase
{
public:
    explicit Table(korr::IMetaObjectModel& model) : model_(model) {}
    int GetNumberRows() override { return kSize; }
    int GetNumberCols() override { return kSize; }
    wxString GetValue(int row, int column) override
    {
        return model_.getValueText(model_.makeIndex(row, column));
    }
    void SetValue(int, int, const wxString&) override {}

private:
    korr::IMetaObjectModel& model_;
};

void BM_MetaGrid2Paint(benchmark::State& state)
{
    MapHolder holder;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "MetaGrid2");
    frame->SetClientSize(kClient);
    auto* grid = new korr::MetaGrid2(frame);
    grid->setObjectModel(holder.model.get());
    grid->setAutoFontSize(false);
    frame->Show();
    grid->SetSize(frame->GetClientSize());
    grid->layoutNow();
    wxTheApp->Yield(true);
    wxBitmap bitmap(grid->GetClientSize());
    wxMemoryDC dc(bitmap);
    grid->draw(dc);
    for (auto _ : state)
        grid->draw(dc);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxTheApp->Yield(true);
}

void BM_WxGridPaint(benchmark::State& state)
{
    MapHolder holder;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wxGrid");
    frame->SetClientSize(kClient);
    auto* grid = new wxGrid(frame, wxID_ANY, wxPoint(0, 0), kClient);
    grid->SetTable(new Table(*holder.model), true);
    grid->SetDefaultRowSize(kClient.y / (kSize + 1), true);
    grid->SetDefaultColSize(kClient.x / (kSize + 1), true);
    grid->SetDefaultRenderer(new wxGridCellStringRenderer);
    frame->Show();
    wxTheApp->Yield(true);
    wxBitmap bitmap(grid->GetGridWindow()->GetClientSize());
    wxMemoryDC dc(bitmap);
    const wxGridCellCoordsArray cells =
        grid->CalcCellsExposed(wxRegion(wxRect(grid->GetGridWindow()->GetClientSize())));
    // The cells with their backgrounds and texts (wxGrid draws its lines
    // into the window itself, so they are left out of its share).
    for (auto _ : state)
        grid->DrawGridCellArea(dc, cells);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxTheApp->Yield(true);
}

void BM_LiveSamplesPerSecond(benchmark::State& state)
{
    MapHolder holder;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "live");
    frame->SetClientSize(wxSize(800, 600));
    auto* grid = new korr::MetaGrid2(frame);
    grid->setObjectModel(holder.model.get());
    grid->trails().setTrailMode(korr::TrailMode::Enabled);
    grid->trails().setInfinite(false);
    grid->setFollowMode(korr::FollowMode::Soft);
    frame->Show();
    grid->SetSize(frame->GetClientSize());
    grid->layoutNow();
    wxTheApp->Yield(true);
    const int rate = korr::gui::wx::AnimTimer::defaultFrameRate();
    std::int64_t repaints = 0;
    std::int64_t ticks = 0;
    std::int64_t samples = 0;
    std::uint64_t time = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            time += 1000;
            const std::uint8_t x = std::uint8_t((i * 7) % 250);
            const std::uint8_t y = std::uint8_t((i * 3) % 250);
            auto& listeners = holder.ecu.commsApi().dataListeners();
            listeners.dispatch({0x20, 1, 0}, &x, std::uint32_t(time), 0);
            listeners.dispatch({0x21, 1, 0}, &y, std::uint32_t(time + 1), 0);
            samples += 2;
            if (rate > 0 && i % (1000 / rate) == 0) {
                ++ticks;
                if (grid->repaintNeeded())
                    ++repaints;
                grid->onTick();
                // The refresh the tick asked for, painted at once.
                wxBitmap bitmap(grid->GetClientSize());
                wxMemoryDC dc(bitmap);
                grid->draw(dc);
            }
        }
    }
    state.counters["samples"] = double(samples);
    state.counters["ticks"] = double(ticks);
    state.counters["repaints"] = double(repaints);
    state.counters["repaints_per_tick"] = ticks ? double(repaints) / double(ticks) : 0.0;
    frame->Destroy();
    wxTheApp->Yield(true);
}

BENCHMARK(BM_MetaGrid2Paint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WxGridPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LiveSamplesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "metagrid2_paint", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_MetaGrid2Paint/iterations:20"];
        const double peer = reporter.seconds["BM_WxGridPaint/iterations:20"];
        if (ours > 0 && peer > 0)
            std::printf("64 x 64 map at 1920 x 1080: %.3f x wxGrid (%.1f ms, wxGrid %.1f ms; aim "
                        "1.0 or less)\n",
                        ours / peer, ours * 1e3, peer * 1e3);
    });
}
