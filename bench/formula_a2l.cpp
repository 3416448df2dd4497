// A compiled A2L-syntax formula of ten instructions evaluated 1,000,000 times
// with a changing input, beside the same expression written in C++. Compare
// the items-per-second rates (or the times) of the two for the ratio.
#include "ecu/formula/FormulaA2L.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kEvaluations = 1000000;
// X1, 2, -, negate, 3, *, X2, 4, /, +
const char* const kFormula = "-(X1 - 2) * 3 + X2 / 4";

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
    vellora::FormulaCell& x1 = formula.inputs()[0];
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kEvaluations; ++i) {
            x1.number = double(i);
            sum += formula.evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_FormulaEvaluate)->Unit(benchmark::kMillisecond);

void BM_FormulaBaselineCpp(benchmark::State& state)
{
    volatile double second = 7;
    for (auto _ : state) {
        const double x2 = second;
        double sum = 0;
        for (int i = 0; i < kEvaluations; ++i) {
            double x1 = double(i);
            benchmark::DoNotOptimize(x1);
            sum += -(x1 - 2) * 3 + x2 / 4;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_FormulaBaselineCpp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
