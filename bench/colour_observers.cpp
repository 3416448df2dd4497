// A colour change told to 10,000 observers of one smart colour
// (BM_SmartColourChange) against a plain loop of the same virtual call over
// 10,000 observer pointers (BM_VirtualCallLoop): the cost of the observer
// list's walk. Aim: at most 2x.
#include "RatioReporter.h"
#include "core/foundation/ui/SmartColour.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

using korr::ColourRgba;
using korr::gui::wx::IColourObserver;
using korr::gui::wx::IColourSource;
using korr::gui::wx::SmartColour;

// Both rows loop over this many observers and multiply their item count by it, so items per second
// means observer calls per second in each.
constexpr int kObservers = 10000;

// The increment gives each virtual call an effect in memory, so the calls can't be dropped as dead
// code.
class Counter : public IColourObserver
{
public:
    void onColourChanged(IColourSource*) override { ++count; }
    void onColourSourceReplaced(IColourSource*, IColourSource*) override {}
    long count = 0;
};

void BM_SmartColourChange(benchmark::State& state)
{
    // Sized once and never grown: the colour keeps pointers to these elements, and a reallocation
    // would leave them dangling.
    std::vector<Counter> counters(kObservers);
    SmartColour colour(ColourRgba{0, 0, 0, 255});
    for (Counter& c : counters)
        colour.addObserver(&c);
    // Wraps from 255 to 0, so each colour set differs from the one before it, starting with 1
    // against the initial 0.
    std::uint8_t red = 0;
    for (auto _ : state)
        colour.setColour(ColourRgba{++red, 0, 0, 255});
    for (Counter& c : counters)
        colour.removeObserver(&c);
    benchmark::DoNotOptimize(counters.front().count);
    state.SetItemsProcessed(state.iterations() * kObservers);
}

void BM_VirtualCallLoop(benchmark::State& state)
{
    std::vector<Counter> counters(kObservers);
    std::vector<IColourObserver*> observers;
    for (Counter& c : counters)
        observers.push_back(&c);
    SmartColour colour(ColourRgba{0, 0, 0, 255});
    // Lets the pointer array escape, so that together with the clobber below the compiler must
    // reload the pointers on each pass and can't resolve the calls in advance.
    benchmark::DoNotOptimize(observers.data());
    for (auto _ : state) {
        for (IColourObserver* observer : observers)
            observer->onColourChanged(&colour);
        // Forces the counts out to memory after each pass; otherwise the increments of several
        // passes could be merged.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters.front().count);
    state.SetItemsProcessed(state.iterations() * kObservers);
}

} // namespace

BENCHMARK(BM_SmartColourChange);
BENCHMARK(BM_VirtualCallLoop);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* ours = "BM_SmartColourChange";
    const char* loop = "BM_VirtualCallLoop";
    std::printf("\nRatios and aims:\n");
    // A benchmark filter can leave out either row, and then there is no ratio to print. With 30 us
    // against 20 us this prints 1.50 and "met".
    if (s.count(ours) && s.count(loop))
        std::printf(
            "  colour change to 10,000 observers / virtual call loop %6.2f   aim <= 2   %s\n",
            s[ours] / s[loop], s[ours] <= 2 * s[loop] ? "met" : "missed");
    // A missed aim is only printed; the exit code stays 0.
    return 0;
}
