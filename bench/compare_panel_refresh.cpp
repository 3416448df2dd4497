// A refresh of the compare panel over two calibrations of 20,000 objects
// (8,000 options, 8,000 tables of 16 elements, 4,000 maps of 8 x 8
// elements, 20 maps apart; none or 1,000 of the destination's options with a
// user scalar), shown in a frame with its first group selected,
// beside the calibration comparer's compare of the same pair alone (what the
// refresh adds: the user-scalar transfer, the groups and lists rebuilt, the
// selections restored, the grids laid out). Counters: "refresh_ms",
// "compare_ms", "ratio", and the aim of a refresh, "aim_ms". The two sides
// take turns at running first.
#include "WxBenchmarkMain.h"
#include "app/file_operations/ComparePanel.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "gui/graphics/AppGraphics.h"

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOptions = 8000;
constexpr int kTables = 8000;
constexpr int kTableLength = 16;
constexpr int kMaps = 4000;
constexpr int kMapSide = 8;
constexpr std::uint32_t kBase = 0x100000;
constexpr int kDifferences = 20;

korr::String name(const char* prefix, int i)
{
    return korr::String((prefix + std::to_string(i)).c_str());
}

std::shared_ptr<vellora::Vdf> benchDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("BENCHCMP");
    vdf->setVersion("1.00");
    vdf->setIdentity(vellora::EcuIdentity::legacy("BENCHCMP", "1.00"));
    std::uint32_t at = kBase;
    for (int i = 0; i < kOptions; ++i, ++at) {
        vellora::Option* o = vdf->createOption();
        o->setName(name("O", i));
        o->setDataType(11);
        o->setAddress(at, 1);
    }
    std::vector<vellora::Var> breakpoints;
    for (int i = 0; i < kTableLength; ++i)
        breakpoints.push_back(vellora::Var::ofDouble(i * 100));
    for (int i = 0; i < kTables; ++i, at += kTableLength) {
        vellora::Table* t = vdf->createTable();
        t->setName(name("T", i));
        t->setDataType(11);
        t->setAddress(at, 1);
        t->xAxis().setExplicitValues(breakpoints);
    }
    for (int i = 0; i < kMaps; ++i, at += kMapSide * kMapSide) {
        vellora::Map* m = vdf->createMap();
        m->setName(name("M", i));
        m->setDataType(11);
        m->setAddress(at, 1);
        m->axisObject(0).setCount(kMapSide);
        m->axisObject(1).setCount(kMapSide);
    }
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(kBase, at - kBase);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// Both calibrations hold the same pattern; the second differs in one element
// of each of kDifferences maps.
void fill(vellora::Calibration& cal, bool second)
{
    const vellora::Region* region = cal.vdf()->regionAt(0);
    std::vector<std::uint8_t> bytes(region->size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    if (second) {
        const std::size_t maps = kOptions + std::size_t(kTables) * kTableLength;
        for (int d = 0; d < kDifferences; ++d)
            bytes[maps + std::size_t(d) * 97 * kMapSide * kMapSide + 5] ^= 0x40;
    }
    vellora::EcuDataRef all;
    all.address = region->start();
    all.size = region->size();
    cal.writeBytes(all, bytes.data(), 0, 0);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ComparePanelRefreshVsCompare(benchmark::State& state)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // Each on a definition of its own, as a loaded file is.
    // The argument: how many of the destination's options carry a user
    // scalar (every eighth from the first), which the panel moves onto the
    // source.
    auto destinationDefinition = benchDefinition();
    if (const int scaled = int(state.range(0)); scaled > 0) {
        vellora::UserScalar* scalar = destinationDefinition->createUserScalar();
        scalar->setName("Load Scalar");
        scalar->setM(vellora::Var::ofDouble(0.5));
        scalar->setScaled(true);
        for (int i = 0; i < scaled && i * 8 < kOptions; ++i)
            destinationDefinition->optionAt(i * 8)->setUserScalarIndex(scalar->vdfIndex());
    }
    auto destination = std::make_shared<vellora::Calibration>(*destinationDefinition);
    auto source = std::make_shared<vellora::Calibration>(*benchDefinition());
    fill(*destination, false);
    fill(*source, true);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "compare", wxDefaultPosition, wxSize(1200, 800));
    auto* panel = new txcore::ComparePanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    vellora::ProfileSelection none;
    panel->setSources(none, none, source.get(), destination.get());
    panel->refresh();

    double refreshMs = 0, compareMs = 0;
    std::size_t groups = 0, found = 0;
    bool panelFirst = true;
    const auto runCompare = [&] {
        const auto start = Clock::now();
        vellora::CalibrationComparer comparer;
        comparer.snapNearest = true;
        vellora::CalibrationComparer::Result result;
        comparer.compare(*destination, *source, result);
        found = result.differences.size();
        compareMs += msSince(start);
    };
    for (auto _ : state) {
        if (!panelFirst)
            runCompare();
        const auto start = Clock::now();
        panel->refresh();
        groups = std::size_t(panel->groups().count());
        refreshMs += msSince(start);
        if (panelFirst)
            runCompare();
        panelFirst = !panelFirst;
    }
    // The differing maps and the region's checksum.
    if (found != kDifferences || groups != kDifferences + 1)
        state.SkipWithError("the panel and the comparer found different differences");
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["compare_ms"] = compareMs / n;
    state.counters["groups"] = double(groups);
    state.counters["ratio"] = compareMs > 0 ? refreshMs / compareMs : 0;
    // A refresh is to take at most 300 ms.
    state.counters["aim_ms"] = 300.0;
    panel->setSources(none, none, nullptr, nullptr);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(BM_ComparePanelRefreshVsCompare)
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "compare_panel_refresh",
                                  [] { benchmark::RunSpecifiedBenchmarks(); });
}
