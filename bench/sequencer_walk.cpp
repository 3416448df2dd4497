// 100,000 Set Variable steps, each of which ends inside its own start, run
// through the controller as the view runs them: the walk hands itself to the
// main-thread queue every few milliseconds, and the queue is pumped as the
// main loop would until the run has ended. Beside it, a plain loop of the
// same trace and setVariable calls. The counter "nesting" is the deepest the
// walk's calls nested (1: no growth per step). The main prints the ratio
// (aim 3x or less, and the run within 1 s).
#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqItemSetVariable.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "bench/RatioReporter.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <wx/init.h>

namespace {

constexpr int kSteps = 100000;

struct Walk
{
    Walk()
    {
        controller.setModel(&model);
        for (int i = 0; i < kSteps; ++i) {
            auto* step = new txcore::SeqItemSetVariable(&model);
            step->setName("set");
            step->setVariableName("x");
            step->setValueText("5");
            model.appendItem(korr::ModelIndex::root(), step);
        }
    }

    txcore::SequencerEnv env;
    txcore::SequencerModel model{&env};
    txcore::SeqController controller;
};

void BM_ControllerSetVariable(benchmark::State& state)
{
    Walk walk;
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    std::size_t handovers = 0;
    for (auto _ : state) {
        walk.controller.runAll();
        while (walk.controller.isBusy()) {
            ++handovers;
            queue.emitQueuedSignals();
        }
    }
    if (walk.controller.state() != txcore::SeqItemState::Passed)
        state.SkipWithError("the run did not pass");
    state.counters["nesting"] = walk.controller.maxNesting();
    state.counters["handovers"] =
        static_cast<double>(handovers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ControllerSetVariable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSetVariable(benchmark::State& state)
{
    txcore::SequencerEnv env;
    const korr::String description = "Set x = 5";
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            env.trace(description);
            env.setVariable("x", korr::Variant(5.0));
        }
}
BENCHMARK(BM_PlainSetVariable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    korr::MainThreadQueue::instance().open();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double walk = reporter.seconds["BM_ControllerSetVariable/iterations:3"];
    const double plain = reporter.seconds["BM_PlainSetVariable/iterations:3"];
    if (walk > 0 && plain > 0)
        std::printf("%d Set Variable steps through the controller: %.1f ms; the plain loop "
                    "%.1f ms: %.2fx (aim 3x or less, within 1 s)\n",
                    kSteps, walk * 1e3, plain * 1e3, walk / plain);
    benchmark::Shutdown();
    return 0;
}
