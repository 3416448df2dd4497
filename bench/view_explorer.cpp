// The view explorer's first display of a 20,000-object definition (5,000
// each of channels, options, tables and maps), beside the plain
// StandardItemModel of the catalogue's benchmark (bench/view_catalogue: the
// same names and folders as rows, filled and read as a tree view reads its
// first display). The explorer's display: a new panel in a frame is given
// the session and its catalogue, expands its default rows (the definition,
// "Categorised", "All"; no state file), lays out and reads the texts of the
// rows it shows. Measured with the catalogue's build, as the plain model is
// filled (what the user waits for after loading a calibration; aim 1.5 x
// the plain model or less), and over a catalogue built before (the panel's
// own part). The panel is closed outside the timing (it saves its state
// file then).
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/models/model/StandardItemModel.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

using korr::String;

constexpr int kPerKind = 5000;

struct Definition
{
    Definition()
    {
        vdf.setName(String("Bench"));
        for (int i = 0; i < kPerKind; ++i) {
            const std::string stem = "Group" + std::to_string(i / 10) + " item" + std::to_string(i);
            vdf.createParameter()->setName(String("P" + stem));
            vdf.createOption()->setName(String("O" + stem));
            vdf.createTable()->setName(String("T" + stem));
            vdf.createMap()->setName(String("M" + stem));
        }
        for (int i = 0; i < vdf.parameterCount(); ++i)
            names.push_back(vdf.parameterAt(i)->displayName());
        for (int i = 0; i < vdf.optionCount(); ++i)
            names.push_back(vdf.optionAt(i)->displayName());
        for (int i = 0; i < vdf.tableCount(); ++i)
            names.push_back(vdf.tableAt(i)->displayName());
        for (int i = 0; i < vdf.mapCount(); ++i)
            names.push_back(vdf.mapAt(i)->displayName());
    }
    vellora::Vdf vdf;
    std::vector<String> names;
};

Definition& definition()
{
    static Definition made;
    return made;
}

class BenchSession : public txcore::IViewSession
{
public:
    vellora::ICalibration* calibration() override { return &memory; }
    String definitionName() override { return definition().vdf.name(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    vellora::test::MemoryCalibration memory{0, 16, &definition().vdf};
};

// The texts of the rows the grid shows, as its paint reads them.
std::size_t shownTexts(txcore::ViewItemTreeGrid& grid)
{
    std::size_t read = 0;
    int first = 0;
    int last = -1;
    grid.visibleRows(first, last);
    for (int row = std::max(first, 0); row <= last && row < grid.rowCount(); ++row)
        read += grid.cellText(row, 0).length();
    return read;
}

class Explorer
{
public:
    Explorer() : frame_(new wxFrame(nullptr, wxID_ANY, "explorer", wxDefaultPosition,
                                    wxSize(320, 800)))
    {
        frame_->Show();
    }
    ~Explorer() { frame_->Destroy(); }

    // The first display of the catalogue in a new panel.
    std::size_t show(BenchSession& session, txcore::ViewItemModel& catalogue)
    {
        panel_ = new txcore::ViewsPanel(frame_);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        panel_->showSession(&session, &catalogue);
        frame_->Layout();
        return shownTexts(*panel_->mainGrid());
    }
    void close()
    {
        frame_->SetSizer(nullptr);
        panel_->Destroy();
        panel_ = nullptr;
    }

private:
    wxFrame* frame_;
    txcore::ViewsPanel* panel_ = nullptr;
};

void BM_ViewExplorerFirstDisplay(benchmark::State& state)
{
    txcore::registerViewCatalogueClasses();
    BenchSession session;
    txcore::ViewItemModel catalogue;
    catalogue.setSession(&session);
    Explorer explorer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(explorer.show(session, catalogue));
        state.PauseTiming();
        explorer.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewExplorerFirstDisplay)->Unit(benchmark::kMillisecond);

void BM_ViewExplorerWithCatalogue(benchmark::State& state)
{
    txcore::registerViewCatalogueClasses();
    BenchSession session;
    Explorer explorer;
    for (auto _ : state) {
        txcore::ViewItemModel catalogue;
        catalogue.setSession(&session);
        benchmark::DoNotOptimize(explorer.show(session, catalogue));
        state.PauseTiming();
        explorer.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewExplorerWithCatalogue)->Unit(benchmark::kMillisecond);

// The catalogue benchmark's baseline: the same rows in a plain model, read
// as a tree view reads its first display.
std::size_t firstDisplay(korr::Model& model)
{
    std::size_t read = 0;
    const int top = model.rowCount();
    for (int row = 0; row < top; ++row)
        read += model.text(model.index(row, 0), korr::DisplayRole).length();
    if (top == 0)
        return read;
    const korr::ModelIndex first = model.index(0, 0);
    const int rows = model.rowCount(first);
    for (int row = 0; row < rows; ++row) {
        const korr::ModelIndex at = model.index(row, 0, first);
        read += model.text(at, korr::DisplayRole).length();
        const int under = model.rowCount(at);
        for (int k = 0; k < under && k < 40; ++k)
            read += model.text(model.index(k, 0, at), korr::DisplayRole).length();
    }
    return read;
}

void fillPlain(korr::StandardItemModel& model)
{
    const Definition& made = definition();
    for (const char* folder : {"Bench", "All", "All (Grouped)", "Categorised", "User", "Views"})
        model.append(korr::makeRC<korr::StandardModelItem>(String(folder), 7));
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < made.names.size(); ++i) {
            if (pass == 1 && i % 10 == 0)
                model.append(korr::makeRC<korr::StandardModelItem>(made.names[i].mid(0, 6), 7));
            model.append(korr::makeRC<korr::StandardModelItem>(made.names[i], 7));
        }
    }
}

void BM_PlainStandardItemModel(benchmark::State& state)
{
    definition();
    for (auto _ : state) {
        korr::StandardItemModel model;
        fillPlain(model);
        benchmark::DoNotOptimize(firstDisplay(model));
    }
}
BENCHMARK(BM_PlainStandardItemModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The panels' state files go to a folder of the run's own.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("view_explorer_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    const korr::RoamingDataOverrideScope data(String(home.string()));
    const int result = runBenchmarksWithWxGui(argc, argv, "view_explorer", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double plain = reporter.seconds["BM_PlainStandardItemModel"];
        const double panel = reporter.seconds["BM_ViewExplorerFirstDisplay"];
        const double whole = reporter.seconds["BM_ViewExplorerWithCatalogue"];
        if (plain > 0 && whole > 0)
            std::printf("view_explorer: first display with the catalogue's build %.2f x the "
                        "plain model (%.1f ms, plain %.1f ms; aim 1.5 or less)\n",
                        whole / plain, whole * 1e3, plain * 1e3);
        if (plain > 0 && panel > 0)
            std::printf("view_explorer: the panel's own part %.2f x the plain model (%.1f ms)\n",
                        panel / plain, panel * 1e3);
    });
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
