// The ECU definition's lookups and the general raw-to-real path, each beside
// a plain baseline in the same run:
// - name lookups in a definition of 20,000 parameters (exact, without regard
//   to case, by old name) beside a std::unordered_map of the same names;
// - the objects overlapping an address beside a binary search of a sorted
//   vector of the same ranges;
// - raw-to-real of 1,000,000 values through the general conversion path
//   beside a plain arithmetic loop.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kObjects = 20000;
constexpr int kQueries = 4096;

korr::String objectName(int i)
{
    return korr::String("Channel_") + korr::String(std::to_string(i));
}

korr::String oldName(int i)
{
    return korr::String("old_chan_") + korr::String(std::to_string(i));
}

struct Model
{
    vellora::Vdf vdf;
    std::unordered_map<korr::String, vellora::Parameter*> baseline;
    std::vector<korr::String> exact;
    std::vector<korr::String> upper;
    std::vector<korr::String> old;
    std::vector<std::uint32_t> addresses;
    // (start, end, object) sorted by start, for the baseline.
    struct Range
    {
        std::uint32_t start;
        std::uint32_t end;
        vellora::Parameter* object;
    };
    std::vector<Range> ranges;

    Model()
    {
        std::mt19937 rng(20000);
        for (int i = 0; i < kObjects; ++i) {
            vellora::Parameter* p = vdf.createParameter();
            p->setName(objectName(i));
            p->addOldName(oldName(i));
            // 4-byte objects, every tenth one of 8 bytes overlapping the next.
            p->setAddress(std::uint32_t(i) * 4, i % 10 == 0 ? 8 : 4);
            vdf.reindex(p);
            baseline.emplace(objectName(i), p);
            ranges.push_back(
                {std::uint32_t(i) * 4, std::uint32_t(i) * 4 + (i % 10 == 0 ? 8 : 4), p});
        }
        std::uniform_int_distribution<int> pick(0, kObjects - 1);
        for (int q = 0; q < kQueries; ++q) {
            const int i = pick(rng);
            exact.push_back(objectName(i));
            korr::String u = objectName(i);
            u.MakeUpper();
            upper.push_back(u);
            old.push_back(oldName(i));
            addresses.push_back(std::uint32_t(i) * 4 + 1);
        }
        // Build the indexes before timing.
        vdf.findParameter(exact[0]);
        vdf.objectsOverlapping({0, 1, 0});
    }
};

Model& model()
{
    static Model m;
    return m;
}

void BM_NameExact(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.vdf.findParameter(m.exact[q]));
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_NameExact);

void BM_NameWithoutCase(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.vdf.findParameter(m.upper[q], false));
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_NameWithoutCase);

void BM_NameOld(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.vdf.findParameter(m.old[q], true, true));
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_NameOld);

void BM_NameBaselineUnorderedMap(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.baseline.find(m.exact[q]));
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_NameBaselineUnorderedMap);

void BM_Overlapping(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.vdf.objectsOverlapping({m.addresses[q], 1, 0}));
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_Overlapping);

void BM_OverlappingBaselineSortedVector(benchmark::State& state)
{
    Model& m = model();
    std::size_t q = 0;
    for (auto _ : state) {
        const std::uint32_t address = m.addresses[q];
        // Ranges start before the address + 1; the longest is 8 bytes, so
        // only the last two can reach it.
        auto it =
            std::upper_bound(m.ranges.begin(), m.ranges.end(), address,
                             [](std::uint32_t a, const Model::Range& r) { return a < r.start; });
        std::vector<vellora::Parameter*> found;
        for (int back = 0; back < 2 && it != m.ranges.begin(); ++back) {
            --it;
            if (it->end > address)
                found.push_back(it->object);
        }
        std::reverse(found.begin(), found.end());
        benchmark::DoNotOptimize(found);
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(BM_OverlappingBaselineSortedVector);

constexpr int kValues = 1000000;

void BM_RawToRealGeneralPath(benchmark::State& state)
{
    vellora::Parameter p(korr::String("temp"), nullptr);
    p.setDataType(7);
    p.setAddress(0x100, 2);
    p.setScale(vellora::Var::ofDouble(0.1));
    p.setOffset(vellora::Var::ofDouble(-40.0));
    p.setFloatingPoint(true);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kValues; ++i)
            sum += p.realFromRaw(vellora::Var(std::uint64_t(i & 0xFFFF), 0x02)).asDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_RawToRealGeneralPath)->Unit(benchmark::kMillisecond);

void BM_RawToRealBaselineArithmetic(benchmark::State& state)
{
    volatile double m = 0.1;
    volatile double c = -40.0;
    for (auto _ : state) {
        const double mm = m;
        const double cc = c;
        double sum = 0;
        for (int i = 0; i < kValues; ++i)
            sum += double(i & 0xFFFF) * mm + cc;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_RawToRealBaselineArithmetic)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
