// The description page of a channel that 100 maps refer to ("Referenced
// By" lists them, found by asking each of the definition's 20,000 objects
// for its dependencies) beside the page of a map that nothing refers to, in
// one run. Aim: the page with "Referenced By" in 50 ms or less.
#include "app/workspace/description/DescriptionPage.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/ObjectKindNames.h"
#include "ecu/objects/Parameter.h"

#include "bench/BenchOnce.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// 10,000 channels and 10,000 maps; the first 100 maps take their name from
// the first channel.
struct Fixture
{
    vellora::Vdf vdf;
    vellora::Parameter* referenced = nullptr;
    vellora::Map* lonely = nullptr;

    Fixture()
    {
        vellora::registerObjectKindNames();
        const int half = korr::bench::runsOnce() ? 500 : 10000;
        for (int i = 0; i < half; ++i) {
            vellora::Parameter* p = vdf.createParameter();
            p->setName(korr::String(("Channel " + std::to_string(i)).c_str()));
            p->setAddress(0x10000 + 4 * std::uint32_t(i), 2);
            p->setDescription("Speed of <zparam>Channel 1</zparam>, filtered.");
        }
        for (int i = 0; i < half; ++i) {
            vellora::Map* m = vdf.createMap();
            m->setName(korr::String(("Map " + std::to_string(i)).c_str()));
            m->setAddress(0x80000 + 256 * std::uint32_t(i), 1);
            if (i < 100)
                m->setDynamicNameSource(0);
        }
        referenced = vdf.parameterAt(0);
        lonely = vdf.mapAt(half - 1);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PageWithReferencedBy(benchmark::State& state)
{
    Fixture& f = fixture();
    const txcore::DescriptionColours colours;
    const korr::String page = txcore::buildDescriptionPage(f.referenced, colours);
    if (page.find("Referenced By") == wxString::npos) {
        state.SkipWithError("the channel's page lists no referring maps");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(txcore::buildDescriptionPage(f.referenced, colours));
}
BENCHMARK(BM_PageWithReferencedBy)->Unit(benchmark::kMillisecond);

void BM_PageWithoutReferencedBy(benchmark::State& state)
{
    Fixture& f = fixture();
    const txcore::DescriptionColours colours;
    if (txcore::buildDescriptionPage(f.lonely, colours).find("Referenced By") != wxString::npos) {
        state.SkipWithError("the map's page lists referring objects");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(txcore::buildDescriptionPage(f.lonely, colours));
}
BENCHMARK(BM_PageWithoutReferencedBy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.seconds["BM_PageWithReferencedBy"];
    const double without = reporter.seconds["BM_PageWithoutReferencedBy"];
    if (with > 0 && without > 0)
        std::printf("description_page: %.2f x the page without \"Referenced By\" (%.2f ms, "
                    "without %.2f ms; aim 50 ms or less)\n",
                    with / without, with * 1e3, without * 1e3);
    benchmark::Shutdown();
    return 0;
}
