// Logger flash pages, in one run: 256 MB of data in pages of 2048 + 64 bytes
// (131072 pages, 276 MB raw) read through EccPageStream one page at a time,
// once clean and once with one flipped data bit per page (every page
// repaired, one message each), beside a plain read of the same bytes: each raw
// page read from the same memory stream into a buffer and its data bytes
// copied out, as the stream does without the check. The image is written
// once in memory; its flips are made and undone in place. Times are wall
// times; at the end the ratios and the aim are printed.
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kPageSize = 2048;
constexpr std::uint32_t kEccSize = 64;
constexpr std::uint32_t kPages = (256u << 20) / kPageSize;

struct Image
{
    std::vector<std::uint8_t> bytes;
    bool flipped = false;

    Image()
    {
        lumo::test::FlashImageWriter writer(kPageSize, kEccSize);
        std::mt19937_64 random(17);
        std::vector<std::uint8_t> page(kPageSize);
        for (std::uint32_t p = 0; p < kPages; ++p) {
            for (std::uint32_t i = 0; i < kPageSize; i += 8) {
                const std::uint64_t v = random();
                std::memcpy(page.data() + i, &v, 8);
            }
            writer.addPage(page);
        }
        bytes = writer.take();
    }

    // One data bit of every page, at a place that moves from page to page.
    void setFlipped(bool on)
    {
        if (on == flipped)
            return;
        const std::uint32_t raw = kPageSize + kEccSize;
        for (std::uint32_t p = 0; p < kPages; ++p)
            bytes[std::size_t{p} * raw + (p * 131u) % kPageSize] ^= 1u << (p % 8);
        flipped = on;
    }
};

Image& image()
{
    static Image instance;
    return instance;
}

struct CountingSink : korr::ECCStreamMessage
{
    std::uint64_t messages = 0;
    void message(const korr::String&) override { ++messages; }
};

void readThroughStream(benchmark::State& state, bool flipped)
{
    Image& im = image();
    im.setFlipped(flipped);
    std::vector<std::uint8_t> page(kPageSize);
    for (auto _ : state) {
        korr::TConstMemRefStream source(im.bytes.data(),
                                        static_cast<std::uint32_t>(im.bytes.size()));
        CountingSink sink;
        lumo::logger::EccPageStream stream(source, kPageSize, kEccSize, 0, &sink);
        for (std::uint32_t p = 0; p < kPages; ++p) {
            if (!stream.read(page.data(), kPageSize)) {
                state.SkipWithError("a page failed");
                return;
            }
            benchmark::DoNotOptimize(page.data());
        }
        if (sink.messages != (flipped ? kPages : 0)) {
            state.SkipWithError("unexpected page messages");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPages * kPageSize);
}

void BM_PlainRead(benchmark::State& state)
{
    Image& im = image();
    im.setFlipped(false);
    std::vector<std::uint8_t> raw(kPageSize + kEccSize), page(kPageSize);
    for (auto _ : state) {
        korr::TConstMemRefStream source(im.bytes.data(),
                                        static_cast<std::uint32_t>(im.bytes.size()));
        for (std::uint32_t p = 0; p < kPages; ++p) {
            source.read(raw.data(), kPageSize + kEccSize);
            std::memcpy(page.data(), raw.data(), kPageSize);
            benchmark::DoNotOptimize(page.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPages * kPageSize);
}

void BM_EccClean(benchmark::State& state)
{
    readThroughStream(state, false);
}

void BM_EccOneFlipPerPage(benchmark::State& state)
{
    readThroughStream(state, true);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EccClean)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EccOneFlipPerPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    image(); // written before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* plain = "BM_PlainRead/iterations:5/real_time";
    std::printf("\nRatios and aims:\n");
    for (const char* name :
         {"BM_EccClean/iterations:5/real_time", "BM_EccOneFlipPerPage/iterations:5/real_time"}) {
        if (s.count(name) && s.count(plain))
            std::printf("  %-44s / plain read %6.2f   aim < 2   %s\n", name, s[name] / s[plain],
                        s[name] / s[plain] < 2 ? "met" : "missed");
    }
    return 0;
}
