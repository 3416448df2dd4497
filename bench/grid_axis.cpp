// Hit tests on a variable row axis of 1,000,000 rows of 12 to 40 pixels:
// cellAt and offsetFromCellEnd of the axis (a binary search over the rows'
// ends) beside the plain scan of the same ends for the same random positions
// (BM_CellAtLinear, BM_OffsetFromCellEndLinear), the way the axis answered
// before. The main prints how many times faster the search is; aim: at
// least 100x at this count (it measures about 1000x).
#include "RatioReporter.h"
#include "gui/grids/axes/GridAxisVariable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <span>
#include <vector>

namespace {

using korr::gui::GridAxisVariable;

constexpr int kRows = 1'000'000;
constexpr std::size_t kQueries = 1 << 12;

struct Fixture
{
    GridAxisVariable axis;
    std::vector<int> positions;

    Fixture()
    {
        std::mt19937 random(kRows);
        std::vector<int> sizes(kRows);
        for (int& size : sizes)
            size = 12 + static_cast<int>(random() % 29);
        axis.setCount(kRows);
        axis.setSizes(sizes.data(), kRows);
        positions.resize(kQueries);
        for (int& p : positions)
            p = static_cast<int>(random() % static_cast<unsigned>(axis.extent()));
    }
};

const Fixture& fixture()
{
    static const Fixture held;
    return held;
}

// The scan the binary search replaced: the first end above the position.
int linearCellAt(std::span<const std::int32_t> ends, int count, int p)
{
    if (p < 0)
        return -1;
    for (int i = 0; i < count; ++i)
        if (p < ends[i])
            return i;
    return count;
}

int linearOffsetFromCellEnd(std::span<const std::int32_t> ends, int count, int p)
{
    for (int i = 0; i < count; ++i)
        if (ends[i] > p)
            return p - ends[i];
    return count == 0 ? p : p - ends[count - 1];
}

template <class Lookup>
void run(benchmark::State& state, Lookup&& lookup)
{
    const Fixture& f = fixture();
    std::size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(f, f.positions[at]));
        at = (at + 1) & (kQueries - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_CellAtBinary(benchmark::State& state)
{
    run(state, [](const Fixture& f, int p) { return f.axis.cellAt(p); });
}

void BM_CellAtLinear(benchmark::State& state)
{
    run(state,
        [](const Fixture& f, int p) { return linearCellAt(f.axis.ends(), f.axis.count(), p); });
}

void BM_OffsetFromCellEndBinary(benchmark::State& state)
{
    run(state, [](const Fixture& f, int p) { return f.axis.offsetFromCellEnd(p); });
}

void BM_OffsetFromCellEndLinear(benchmark::State& state)
{
    run(state, [](const Fixture& f, int p) {
        return linearOffsetFromCellEnd(f.axis.ends(), f.axis.count(), p);
    });
}

} // namespace

BENCHMARK(BM_CellAtBinary);
BENCHMARK(BM_CellAtLinear);
BENCHMARK(BM_OffsetFromCellEndBinary);
BENCHMARK(BM_OffsetFromCellEndLinear);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    std::printf("\nRatios and aims (1,000,000 rows):\n");
    const struct
    {
        const char* what;
        const char* binary;
        const char* linear;
    } pairs[] = {
        {"cellAt            linear scan / binary search", "BM_CellAtBinary", "BM_CellAtLinear"},
        {"offsetFromCellEnd linear scan / binary search", "BM_OffsetFromCellEndBinary",
         "BM_OffsetFromCellEndLinear"},
    };
    for (const auto& pair : pairs)
        if (s.count(pair.binary) && s.count(pair.linear) && s[pair.binary] > 0)
            std::printf("  %s %10.1f   aim >= 100   %s\n", pair.what,
                        s[pair.linear] / s[pair.binary],
                        s[pair.linear] >= 100 * s[pair.binary] ? "met" : "missed");
    return 0;
}
