// The calibration checker over 20,000 byte parameters with extended limits:
// BM_CheckerByteChange changes one parameter's byte beyond its upper limit
// (flip 1: across the limit and back, so the row hides and shows again) and
// the ECU announces the changed range, so the checker rechecks the rows of
// that range; BM_CheckerRebuild lists
// and checks every object again, as a new calibration makes it do. The main
// prints the rows checked per byte change (counted by the checker itself)
// and the ratio of the two times (aim: 50 or more).
#include "app/workspace/panels/ValidateCalPane.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cstdio>
#include <string>
#include <memory>
#include <wx/frame.h>

namespace {

constexpr int kObjects = 20000;
constexpr std::uint32_t kBase = 0x1000;

struct Fixture
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{kBase, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    wxFrame* frame = nullptr;
    txcore::ValidateCalPane* pane = nullptr;
    vellora::Parameter* changed = nullptr;

    Fixture()
    {
        vellora::Region* region = vdf.createRegion();
        region->setName(korr::String("CAL"));
        region->setRange(kBase, 0x10000);
        region->setPresent(true);
        for (int i = 0; i < kObjects; ++i) {
            vellora::Parameter* p = vdf.createParameter();
            p->setName(korr::String::Format("Value %d", i));
            p->setDataType(11);
            p->setAddress(kBase + std::uint32_t(i), 1);
            p->setExtendedRawRange(0, 100);
            if (i == kObjects / 2)
                changed = p;
        }
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        frame = new wxFrame(nullptr, wxID_ANY, "checker");
        pane = new txcore::ValidateCalPane(frame);
        pane->setEcu(&ecu);
    }
};

Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

std::uint64_t checksPerChange = 0;

// `flip`: the value crosses the limit each time (the row is hidden and
// shown again, which resets the grid); else it stays beyond it.
void BM_CheckerByteChange(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool flip = state.range(0) != 0;
    int n = 0;
    std::uint64_t changes = 0;
    const std::uint64_t before = f.pane->checksRun();
    const std::vector<vellora::ChangeDetail> range{{f.changed->baseAddress(), 1}};
    for (auto _ : state) {
        // The byte changes as a write or a read of the ECU leaves it, and
        // the ECU announces the changed range.
        const bool odd = (n++ & 1) != 0;
        f.cal.poke(f.changed->baseAddress(), {std::uint8_t(odd ? (flip ? 50 : 160) : 150)});
        f.ecu.changed.emit(range);
        ++changes;
    }
    checksPerChange = changes ? (f.pane->checksRun() - before) / changes : 0;
}
BENCHMARK(BM_CheckerByteChange)->ArgName("flip")->Arg(0)->Arg(1)->Iterations(200);

void BM_CheckerRebuild(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        f.pane->rebuild();
}
BENCHMARK(BM_CheckerRebuild)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "calibration_checker", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double rebuild = reporter.seconds["BM_CheckerRebuild/iterations:10"];
        for (int flip : {0, 1}) {
            const double change = reporter.seconds["BM_CheckerByteChange/flip:" +
                                                   std::to_string(flip) + "/iterations:200"];
            if (change > 0 && rebuild > 0)
                std::printf("a byte change%s: %llu row(s) checked, %.3f ms; a rebuild of %d "
                            "objects %.1f ms: %.0f x (aim 50 or more)\n",
                            flip ? " that hides and shows its row" : "",
                            static_cast<unsigned long long>(checksPerChange), change * 1e3,
                            kObjects, rebuild * 1e3, rebuild / change);
        }
    });
}
