// The calibration data matcher with 10,000 patterns of 7 partials each
// (70,000 partials) over 700 objects of 1 to 4 bytes, 100 patterns to an
// object range, each with its own expected values. One change notification
// touches 10 of the ranges; the baseline answers the same question by
// comparing every pattern's bytes with the calibration. The main prints the
// ratio (aim: a notification within 50 us, at least 100x faster).
#include "bench/RatioReporter.h"
#include "ecu/calibration/DataMatcher.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

using vellora::ChangeDetail;

constexpr int kPatterns = 10000;
constexpr int kPartialsPerPattern = 7;
constexpr int kObjects = 700;

struct Fixture
{
    vellora::test::MemoryCalibration calibration{0, 0x10000};
    std::vector<ChangeDetail> objects;
    vellora::DataMatcher matcher;
    std::vector<std::vector<ChangeDetail>> changes;

    Fixture()
    {
        std::mt19937 random(5);
        for (int i = 0; i < kObjects; ++i)
            objects.push_back(ChangeDetail{std::uint32_t(i * 8), std::uint32_t(1 + i % 4), 0});
        for (int p = 0; p < kPatterns; ++p) {
            auto pattern = std::make_unique<vellora::Pattern>("aspect " + std::to_string(p));
            for (int k = 0; k < kPartialsPerPattern; ++k) {
                const ChangeDetail& where =
                    objects[std::size_t((p % 100) * kPartialsPerPattern + k)];
                std::vector<std::uint8_t> bytes(where.size);
                for (auto& b : bytes)
                    b = std::uint8_t(random());
                pattern->addPartial(where, std::move(bytes));
            }
            matcher.addPattern(std::move(pattern));
        }
        matcher.setSource(&calibration);
        // Notifications of 10 ranges each, over the objects in turn.
        for (int n = 0; n < 64; ++n) {
            std::vector<ChangeDetail> list;
            for (int r = 0; r < 10; ++r)
                list.push_back(objects[std::size_t((n * 10 + r) % kObjects)]);
            changes.push_back(list);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DataMatcherNotify(benchmark::State& state)
{
    Fixture& f = fixture();
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& list = f.changes[n++ % f.changes.size()];
        // The bytes change too, so that patterns turn matched and unmatched.
        const ChangeDetail& first = list.front();
        std::uint8_t bytes[4];
        std::memset(bytes, int(n & 0xFF), sizeof bytes);
        f.calibration.writeBytes({first.address, first.size}, bytes, 0, 0);
        f.matcher.notifyChanged(list);
        benchmark::DoNotOptimize(f.matcher.stateChanges()->size());
    }
}
BENCHMARK(BM_DataMatcherNotify)->Unit(benchmark::kMicrosecond);

// Every pattern's bytes compared with the calibration's, pattern by pattern.
void BM_CompareEveryPattern(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<const vellora::Pattern*> patterns;
    for (int p = 0; p < kPatterns; ++p)
        patterns.push_back(f.matcher.findPattern("aspect " + std::to_string(p))->pattern.get());
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        int matched = 0;
        for (const vellora::Pattern* pattern : patterns) {
            bool all = true;
            for (const auto& partial : pattern->partials()) {
                const auto& iv = partial->interval();
                const auto width = std::uint32_t(iv.high - iv.low + 1);
                buffer.resize(width);
                vellora::EcuDataRef ref;
                ref.address = std::uint32_t(iv.low);
                ref.size = width;
                f.calibration.readBytes(ref, buffer.data());
                if (std::memcmp(buffer.data(), partial->expected().data(), width) != 0) {
                    all = false;
                    break;
                }
            }
            matched += all;
        }
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_CompareEveryPattern)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double notify = reporter.seconds["BM_DataMatcherNotify"];
    const double scan = reporter.seconds["BM_CompareEveryPattern"];
    if (notify > 0 && scan > 0)
        std::printf("matcher_speedup: %.1f (notification of 10 ranges %.2f us, every pattern "
                    "compared %.1f us; aim 100, notification at most 50 us)\n",
                    scan / notify, notify * 1e6, scan * 1e6);
    benchmark::Shutdown();
    return 0;
}
