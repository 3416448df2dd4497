// The fade of a 64 x 64 map's trails at 50 Hz: every update lowers each lit
// site by the time since the last over the trail time and lights the site
// the live point stands on, through the view's trail handler over a real
// map model with its axis channels. Beside it, a plain loop that lowers the
// same 4,096 floats by the same step. The main prints microseconds per
// update and the ratio (aim 1.5x or less).
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/object_views/TrailHandler.h"
#include "bench/RatioReporter.h"
#include "ecu/values/Var.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr std::uint64_t kStep = 20000; // 50 Hz, in microseconds
// Long enough that no site goes dark while the benchmark runs.
constexpr double kTrailSeconds = 1.0e6;

struct LitMap
{
    korr::editors_test::MapFixture f;
    std::unique_ptr<korr::MetaObjectModel> model = f.mapOf(kSide, kSide, 0x1000, true);
    korr::TrailHandler trails;
    std::uint64_t time = 0;

    LitMap()
    {
        trails.setSize(kSide, kSide);
        trails.setAxisLookups(model.get());
        trails.setInfinite(true);
        trails.setTrailTime(kTrailSeconds);
        // Every site lit once.
        trails.addSampleX(vellora::Var::ofUInt32(0), time);
        trails.addSampleY(vellora::Var::ofUInt32(0), time);
        for (std::uint32_t row = 0; row < kSide; ++row)
            for (std::uint32_t column = 0; column < kSide; ++column) {
                trails.addSampleX(vellora::Var::ofUInt32(column), time);
                trails.addSampleY(vellora::Var::ofUInt32(row), time);
            }
        trails.setInfinite(false);
    }
};

void BM_TrailUpdate(benchmark::State& state)
{
    LitMap map;
    std::uint32_t column = 0;
    for (auto _ : state) {
        map.time += kStep;
        column = (column + 7) % kSide;
        benchmark::DoNotOptimize(map.trails.addSampleX(vellora::Var::ofUInt32(column), map.time));
    }
    const auto& values = map.trails.values();
    if (std::count_if(values.begin(), values.end(), [](float v) { return v > 0.0f; }) !=
        kSide * kSide)
        state.SkipWithError("sites went dark");
}
BENCHMARK(BM_TrailUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlainFade(benchmark::State& state)
{
    std::vector<float> values(std::size_t(kSide) * kSide, 1.0f);
    const double fade = std::max(double(kStep) / (kTrailSeconds * 1e6), 1.0 / 8388608.0);
    for (auto _ : state) {
        for (float& v : values)
            if (v > 0.0f)
                v = std::max(0.0f, float(double(v) - fade));
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_PlainFade)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double update = reporter.seconds["BM_TrailUpdate"];
    const double plain = reporter.seconds["BM_PlainFade"];
    if (update > 0 && plain > 0)
        std::printf("a 64 x 64 trail update at 50 Hz: %.2f us; the plain fade %.2f us: %.2fx "
                    "(aim 1.5x or less)\n",
                    update * 1e6, plain * 1e6, update / plain);
    benchmark::Shutdown();
    return 0;
}
