// A compiled A2L-syntax formula of ten instructions evaluated 1,000,000 times
// with a changing input, beside the same expression written in C++. The
// formula benchmark also reports, measured in the same run (best of five
// passes each), its time per evaluation ("ns_per_eval"), its time as a ratio
// to the C++ expression ("x_cpp") and the ratio it aims at ("aim_x_cpp").
#include "bench/RatioReporter.h"
#include "ecu/formula/FormulaA2L.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kEvaluations = 1000000;
constexpr double kAimRatio = 10;
// X1, 2, -, negate, 3, *, X2, 4, /, +
const char* const kFormula = "-(X1 - 2) * 3 + X2 / 4";

double evaluateAll(vellora::FormulaA2L& formula)
{
    vellora::FormulaCell& x1 = formula.inputs()[0];
    double sum = 0;
    for (int i = 0; i < kEvaluations; ++i) {
        x1.number = double(i);
        sum += formula.evaluate();
    }
    return sum;
}

double computeAll(double x2)
{
    double sum = 0;
    for (int i = 0; i < kEvaluations; ++i) {
        double x1 = double(i);
        benchmark::DoNotOptimize(x1);
        sum += -(x1 - 2) * 3 + x2 / 4;
    }
    return sum;
}

void BM_FormulaEvaluate(benchmark::State& state)
{
    vellora::FormulaA2L formula;
    formula.inputs() = {vellora::FormulaCell::makeNumber(0), vellora::FormulaCell::makeNumber(7)};
    korr::parsers::ListReporter reporter;
    if (!formula.compile(kFormula, nullptr, &reporter) ||
        formula.program()->instructions().size() != 10) {
        state.SkipWithError("the formula did not compile to ten instructions");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateAll(formula));
    state.SetItemsProcessed(state.iterations() * kEvaluations);

    volatile double second = 7;
    const double x2 = second;
    const double evaluated = bestSeconds([&] { benchmark::DoNotOptimize(evaluateAll(formula)); });
    const double computed = bestSeconds([&] { benchmark::DoNotOptimize(computeAll(x2)); });
    state.counters["ns_per_eval"] = evaluated * 1e9 / kEvaluations;
    state.counters["x_cpp"] = evaluated / computed;
    state.counters["aim_x_cpp"] = kAimRatio;
}
BENCHMARK(BM_FormulaEvaluate)->Unit(benchmark::kMillisecond);

void BM_FormulaBaselineCpp(benchmark::State& state)
{
    volatile double second = 7;
    for (auto _ : state) {
        const double x2 = second;
        benchmark::DoNotOptimize(computeAll(x2));
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_FormulaBaselineCpp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
