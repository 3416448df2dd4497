// User value formats: 10 million values formatted by each kind of format
// (decimal with decimals, decimal with rounding, hexadecimal, binary, time
// and date, placeholder, and a text that failed to compile) beside
// snprintf("%.7g") of the same values as doubles, the general form a view
// would show without a format. Both write into a buffer that outlives the
// loop; the ratios are printed at the end of the run.
#include "analysis/logs/UserFormatEngine.h"
#include "bench/RatioReporter.h"

#include "core/foundation/values/TypedNumber.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::int64_t kValues = 10'000'000;

struct Kind
{
    const char* name;
    const char* format;
};

const Kind kKinds[] = {
    {"decimal", "-##.##"}, {"rounding", "##5#"},  {"hexadecimal", "x"},    {"binary", "b"},
    {"time", "HMSFFYZ"},   {"placeholder", "vS"}, {"not compiled", "#,#"},
};

// The i-th value of a kind, cheap to make so that both loops spend their
// time formatting.
korr::TypedNumber valueAt(std::size_t kind, std::uint64_t i)
{
    const std::uint64_t mixed = i * 0x9E3779B97F4A7C15ull;
    switch (kind) {
    case 0:
    case 6:
        return korr::TypedNumber::fromDouble(double(mixed >> 44) / 1024.0 - 400.0);
    case 1:
        return korr::TypedNumber::fromInt64(std::int64_t(mixed >> 40) - 5000000);
    case 3:
        return korr::TypedNumber(mixed >> 48, 0x02);
    case 4:
        // 23:59:59.99 on the 31st at most, a month of 1 to 12.
        return korr::TypedNumber((i % 60) | (i % 24) << 8 | (i % 100) << 16 | (i % 60) << 24 |
                                     (1 + i % 31) << 32 | (1 + i % 12) << 40 | (i % 100) << 48,
                                 0x08);
    default:
        return korr::TypedNumber(mixed >> 16, 0x08);
    }
}

void BM_UserFormat(benchmark::State& state)
{
    const std::size_t kind = std::size_t(state.range(0));
    lumo::UserFormatEngine engine;
    engine.parse(kKinds[kind].format);
    std::string text;
    text.reserve(64);
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::int64_t i = 0; i < kValues; ++i) {
            const korr::TypedNumber value = valueAt(kind, std::uint64_t(i));
            engine.formatTo(text, value.value, value.type);
            total += text.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel(kKinds[kind].name);
}

void BM_Snprintf(benchmark::State& state)
{
    const std::size_t kind = std::size_t(state.range(0));
    char buffer[64];
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::int64_t i = 0; i < kValues; ++i) {
            const korr::TypedNumber value = valueAt(kind, std::uint64_t(i));
            total += std::size_t(std::snprintf(buffer, sizeof buffer, "%.7g", value.toDouble()));
            benchmark::DoNotOptimize(buffer);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetLabel(kKinds[kind].name);
}

void kinds(benchmark::internal::Benchmark* b)
{
    for (std::size_t k = 0; k < std::size(kKinds); ++k)
        b->Arg(std::int64_t(k));
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_UserFormat)->Apply(kinds);
BENCHMARK(BM_Snprintf)->Apply(kinds);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    std::printf("\nTime for %lld values against snprintf(\"%%.7g\") of the same values:\n",
                static_cast<long long>(kValues));
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        const std::string ours = "BM_UserFormat/" + std::to_string(k) + "/iterations:1";
        const std::string base = "BM_Snprintf/" + std::to_string(k) + "/iterations:1";
        if (!s.count(ours) || !s.count(base))
            continue;
        const double ratio = s[ours] / s[base];
        std::printf("  %-13s %-8s %6.2f   aim < 2   %s\n", kKinds[k].name, kKinds[k].format, ratio,
                    ratio < 2.0 ? "met" : "missed");
    }
    return 0;
}
