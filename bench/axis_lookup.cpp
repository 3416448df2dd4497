// The axis lookup of a live input that did not change since the last ask,
// as every grid and graph asks on each live-data refresh, beside the bare
// comparison it stands for in the same run: the cached input against the
// new one and the two change counts against the ones seen. Aim: 2x or less.
#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// A 16-cell table whose axis takes its breakpoints from another table.
struct Fixture
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    std::unique_ptr<korr::MetaObjectModel> model;
    std::unique_ptr<korr::AxisLookup> lookup;

    Fixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        vellora::Table* breakpoints = vdf.createTable();
        breakpoints->setDataType(11);
        breakpoints->setAddress(0x100, 1);
        breakpoints->xAxis().setCount(16);
        vellora::Table* table = vdf.createTable();
        table->setDataType(11);
        table->setAddress(0x200, 1);
        table->xAxis().setCount(16);
        table->xAxis().setKind(vellora::Axis::kCodeIndirect);
        table->xAxis().setChannelIndex(breakpoints->vdfIndex());
        std::vector<std::uint8_t> values;
        for (int i = 0; i < 16; ++i)
            values.push_back(std::uint8_t(i * 10));
        cal.poke(0x100, values);
        model = std::make_unique<korr::MetaObjectModel>(table, &session);
        lookup = std::make_unique<korr::AxisLookup>(model.get(), 0);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CachedAxisLookup(benchmark::State& state)
{
    Fixture& f = fixture();
    const vellora::Var input = vellora::Var::ofDouble(74.0);
    int index = -1;
    double fraction = 0;
    if (!f.lookup->positionFromReal(input, &index, &fraction) || index != 7) {
        state.SkipWithError("the lookup does not find 74 at breakpoint 7");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.lookup->positionFromReal(input, &index, &fraction));
        benchmark::DoNotOptimize(index);
        benchmark::DoNotOptimize(fraction);
    }
}
BENCHMARK(BM_CachedAxisLookup);

// The same answer kept by hand: input, index, fraction and result, with the
// two counts read from plain memory.
struct BareCache
{
    vellora::Var input;
    int index = 0;
    double fraction = 0.0;
    bool result = false;
    std::uint32_t seenChanges = 0;
    std::int32_t seenRevision = 0;
};

void BM_BareComparison(benchmark::State& state)
{
    BareCache cache;
    cache.input = vellora::Var::ofDouble(74.0);
    cache.index = 7;
    cache.fraction = 0.4;
    cache.result = true;
    std::uint32_t changes = 0;
    std::int32_t revision = 0;
    const vellora::Var input = vellora::Var::ofDouble(74.0);
    int index = -1;
    double fraction = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(changes);
        benchmark::DoNotOptimize(revision);
        bool result = false;
        if (changes == cache.seenChanges && revision == cache.seenRevision &&
            input.isIdentical(cache.input)) {
            index = cache.index;
            fraction = cache.fraction;
            result = cache.result;
        }
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(index);
        benchmark::DoNotOptimize(fraction);
    }
}
BENCHMARK(BM_BareComparison);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_CachedAxisLookup"];
    const double bare = reporter.seconds["BM_BareComparison"];
    if (ours > 0 && bare > 0)
        std::printf("cached_axis_lookup: %.2f x the bare comparison (%.1f ns, bare %.1f ns; aim "
                    "2.0 or less)\n",
                    ours / bare, ours * 1e9, bare * 1e9);
    benchmark::Shutdown();
    return 0;
}
