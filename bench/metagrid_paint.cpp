// Painting a 64 x 64 map in a 1920 x 1080 window: the calibration grid on
// the toolkit's model grid (gradient cells through its cell renderer, the
// X and Y axis headers beside it) beside wxGrid drawing the same 64 x 64
// cell texts with its plain text renderer over the same area, both into
// off-screen buffers of the window's size (GTK 3 paints on its frame clock,
// so a paint event would time the clock, not the drawing). Each of the
// model grid's draws is a full one: its layout is marked invalid first. The
// main prints the ratio (aim: 1.5 or less).
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/grids/MetaGrid.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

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

void BM_MetaGridPaint(benchmark::State& state)
{
    const korr::ModelCreatorHook::Scope creator{korr::makeMetaObjectModel};
    MapHolder holder;
    korr::ModelManager manager(holder.session);
    holder.session.manager = &manager;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "MetaGrid");
    frame->SetClientSize(kClient);
    auto* grid = new korr::MetaGrid(frame);
    grid->setObjectModel(holder.model.get());
    frame->Show();
    grid->SetSize(frame->GetClientSize());
    grid->layoutNow();
    wxTheApp->Yield(true);
    wxBitmap bitmap(grid->GetClientSize());
    wxMemoryDC dc(bitmap);
    grid->draw(dc);
    for (auto _ : state) {
        grid->invalidateLayout();
        grid->draw(dc);
    }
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

BENCHMARK(BM_MetaGridPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WxGridPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "metagrid_paint", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_MetaGridPaint/iterations:20"];
        const double peer = reporter.seconds["BM_WxGridPaint/iterations:20"];
        if (ours > 0 && peer > 0)
            std::printf("64 x 64 map at 1920 x 1080: %.3f x wxGrid (%.1f ms, wxGrid %.1f ms; aim "
                        "1.5 or less)\n",
                        ours / peer, ours * 1e3, peer * 1e3);
    });
}
