// Late-bound calls of the automation objects, as a client that resolved the
// names once calls them, beside the direct calls of the same members in the
// same run: a property get (an ECU object's AxisCount) and a three-argument
// method (RawFromReal of a value at a site [3, 2] of a 4 x 3 map), 100,000
// calls each. Aim: 5x or less.
#include "app/automation/ComEcuObject.h"
#include "app/calmodel/testsupport/MapFixture.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using korr::DispParams;
using korr::automation::SafeArray;
using korr::automation::Variant;

// Calls made within one benchmark iteration. The main divides the reported time by the same
// constant to get the cost of a call: an iteration of 5 ms comes to 50 ns.
constexpr int kCalls = 100000;

// Both names are turned into ids once, in the constructor, so the timed loops dispatch by id and
// pay for no lookup. The object is built from maps.map, so maps has to stay declared before it.
struct Fixture
{
    korr::editors_test::MapFixture maps;
    korr::ComEcuObject* object = new korr::ComEcuObject(maps.map);
    korr::DISPID axisCount = 0;
    korr::DISPID rawFromReal = 0;
    Variant site = Variant::ofArray(SafeArray::ofVariants({Variant::ofI4(3), Variant::ofI4(2)}));

    Fixture()
    {
        const wchar_t* names[] = {L"AxisCount", L"RawFromReal"};
        // Each member needs its own lookup with a count of 1, because further names in one call
        // would stand for the parameters of the first.
        object->GetIDsOfNames(korr::IID_NULL, &names[0], 1, 0, &axisCount);
        object->GetIDsOfNames(korr::IID_NULL, &names[1], 1, 0, &rawFromReal);
    }
};

Fixture& fixture()
{
    // Made on first use and never deleted, so the four benchmarks share one object and one pair of
    // ids, and no destructor runs at exit.
    static auto* made = new Fixture;
    return *made;
}

void BM_LateBoundPropertyGet(benchmark::State& state)
{
    Fixture& f = fixture();
    DispParams none;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            Variant result;
            benchmark::DoNotOptimize(f.object->Invoke(f.axisCount, korr::IID_NULL, 0,
                                                      korr::DISPATCH_PROPERTYGET, &none, &result,
                                                      nullptr, nullptr));
            // Reads the 32-bit unsigned member, matching the std::uint32_t that the direct getter
            // fills.
            benchmark::DoNotOptimize(result.uintVal);
        }
}
BENCHMARK(BM_LateBoundPropertyGet)->Unit(benchmark::kMillisecond);

void BM_DirectPropertyGet(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            std::uint32_t count = 0;
            benchmark::DoNotOptimize(f.object->get_AxisCount(&count));
            benchmark::DoNotOptimize(count);
        }
}
BENCHMARK(BM_DirectPropertyGet)->Unit(benchmark::kMillisecond);

void BM_LateBoundMethod(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            // Invoke's order: the last argument first.
            Variant args[2] = {f.site, Variant::ofR8(12.0)};
            // Two positional arguments and no named ones: args[0] is the site, args[1] the value
            // 12.0. The third argument of the direct call, the output, travels as Invoke's result
            // pointer instead.
            DispParams params{args, nullptr, 2, 0};
            Variant raw;
            benchmark::DoNotOptimize(f.object->Invoke(f.rawFromReal, korr::IID_NULL, 0,
                                                      korr::DISPATCH_METHOD, &params, &raw,
                                                      nullptr, nullptr));
            benchmark::DoNotOptimize(raw.ulVal);
        }
}
BENCHMARK(BM_LateBoundMethod)->Unit(benchmark::kMillisecond);

void BM_DirectMethod(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            // The same argument copies the late-bound caller makes.
            Variant site = f.site;
            const Variant real = Variant::ofR8(12.0);
            Variant raw;
            benchmark::DoNotOptimize(f.object->RawFromReal(real, &site, &raw));
            benchmark::DoNotOptimize(raw.ulVal);
        }
}
BENCHMARK(BM_DirectMethod)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must equal the reported benchmark names. Adding Iterations(1) to a registration,
    // for example, appends "/iterations:1" to its name, and the key here has to follow.
    const auto ratio = [&](const char* what, const char* late, const char* direct) {
        const double l = reporter.seconds[late];
        const double d = reporter.seconds[direct];
        // Prints only when both times are positive, which also keeps d from being a zero divisor.
        // With 10 ms and 2.5 ms the line shows 4.00 x, 100.0 ns and 25.0 ns.
        if (l > 0 && d > 0)
            std::printf("%s: late-bound %.2f x direct (%.1f ns, direct %.1f ns a call; aim 5.0 or "
                        "less)\n",
                        what, l / d, l * 1e9 / kCalls, d * 1e9 / kCalls);
    };
    ratio("property get", "BM_LateBoundPropertyGet", "BM_DirectPropertyGet");
    ratio("three-argument method", "BM_LateBoundMethod", "BM_DirectMethod");
    benchmark::Shutdown();
    return 0;
}
