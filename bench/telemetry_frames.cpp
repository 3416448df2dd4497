// The serial telemetry frame decoder over 100 MB of recorded stream (frames
// of 13 data bytes after a header, one in 64 followed by a stray byte and
// one in 128 with a bad checksum), fed in reads of 4 KB as the reader feeds
// it, beside a plain loop that sums the same bytes frame by frame, in the
// same run. Aim: 3x or less; a second row takes every frame out of the
// decoder as the logger's reader does (its buffer swapped with a frame
// node's). The decoder also
// must not allocate once its buffer has held a frame: the allocations of
// the timed runs are counted and printed (aim: 0).
#include "app/telemetry_logger/FrameDecoder.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<std::size_t> gAllocations{0};

[[gnu::noinline]] void* allocate(std::size_t size)
{
    ++gAllocations;
    return std::malloc(size ? size : 1);
}

[[gnu::noinline]] void release(void* p)
{
    std::free(p);
}

constexpr std::uint32_t kCount = 13;
constexpr std::uint8_t kHeader = 0xA5;
constexpr std::size_t kBytes = std::size_t(100) << 20;

const korr::sdlm::StreamSetup kSetup{kCount, kHeader, false, false};

const std::vector<std::uint8_t>& recording()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out;
        out.reserve(kBytes + 64);
        std::uint32_t seed = 12345;
        std::size_t frame = 0;
        while (out.size() < kBytes) {
            const std::size_t start = out.size();
            out.push_back(kHeader);
            for (std::uint32_t i = 0; i < kCount; ++i) {
                seed = seed * 1103515245u + 12345u;
                out.push_back(std::uint8_t(seed >> 16));
            }
            std::uint8_t sum =
                korr::sdlm::FrameDecoder::checksumOf(kSetup, out.data() + start, kCount + 2);
            if (frame % 128 == 127)
                sum = std::uint8_t(sum + 1);
            out.push_back(sum);
            if (frame % 64 == 63)
                out.push_back(0x00);
            ++frame;
        }
        return out;
    }();
    return bytes;
}

// As the reader decodes: reads of 4 KB, the clock asked once a read.
constexpr std::size_t kRead = 4096;

// Frames taken out as the logger's reader takes them: each buffer swapped
// with one of a ring of frame nodes, and the decoder's buffer emptied.
struct Taker
{
    // A power of two: the next node by a mask.
    std::vector<std::vector<std::uint8_t>> ring = std::vector<std::vector<std::uint8_t>>(64);
    std::size_t next = 0;

    void take(korr::sdlm::FrameDecoder& decoder)
    {
        ring[next].swap(decoder.buffer());
        decoder.buffer().clear();
        next = (next + 1) & (ring.size() - 1);
    }
};

std::size_t decodeAll(korr::sdlm::FrameDecoder& decoder, const std::vector<std::uint8_t>& bytes,
                      Taker* taker = nullptr)
{
    std::size_t frames = 0;
    for (std::size_t read = 0; read < bytes.size(); read += kRead) {
        const std::uint8_t* data = bytes.data() + read;
        const std::size_t size = std::min(kRead, bytes.size() - read);
        const std::uint64_t now = decoder.elapsed();
        std::size_t at = 0;
        while (at < size) {
            at += decoder.decode(data + at, size - at, now);
            if (!decoder.complete())
                break;
            if (taker)
                taker->take(decoder);
            ++frames;
        }
    }
    return frames;
}

void BM_FrameDecoder(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = recording();
    korr::sdlm::FrameDecoder decoder(kSetup);
    // One frame first: the buffer has its size from then on.
    decodeAll(decoder, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 64));
    std::size_t frames = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = gAllocations.load();
        frames = decodeAll(decoder, bytes);
        allocations += gAllocations.load() - before;
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = double(frames);
    state.counters["allocations"] = double(allocations);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_FrameDecoder)->Unit(benchmark::kMillisecond);

// The same with every frame taken out of the decoder, as the reader does.
void BM_FrameDecoderTaken(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = recording();
    korr::sdlm::FrameDecoder decoder(kSetup);
    Taker taker;
    // Every node of the ring has held a frame before the timed runs.
    decodeAll(decoder, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4096), &taker);
    std::size_t frames = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = gAllocations.load();
        frames = decodeAll(decoder, bytes, &taker);
        allocations += gAllocations.load() - before;
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = double(frames);
    state.counters["allocations"] = double(allocations);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_FrameDecoderTaken)->Unit(benchmark::kMillisecond);

// The same bytes summed frame by frame at known places: what checking the
// frames costs at the least.
void BM_PlainChecksum(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = recording();
    for (auto _ : state) {
        std::size_t good = 0;
        const std::uint8_t* p = bytes.data();
        const std::uint8_t* end = p + bytes.size();
        while (end - p >= std::ptrdiff_t(kCount + 2)) {
            std::uint8_t sum = 0;
            for (std::uint32_t i = 1; i <= kCount; ++i)
                sum = std::uint8_t(sum + p[i]);
            good += p[0] == kHeader && sum == p[kCount + 1];
            p += kCount + 2;
            if (p < end && *p != kHeader)
                ++p;
        }
        benchmark::DoNotOptimize(good);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_PlainChecksum)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

int main(int argc, char** argv)
{
    recording();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_FrameDecoder"];
    const double taken = reporter.seconds["BM_FrameDecoderTaken"];
    const double plain = reporter.seconds["BM_PlainChecksum"];
    if (ours > 0 && plain > 0)
        std::printf("telemetry_frames: %.2f x the plain checksum loop (%.1f ms, plain %.1f ms for "
                    "100 MB; aim 3.0 or less)\n",
                    ours / plain, ours * 1e3, plain * 1e3);
    if (taken > 0 && plain > 0)
        std::printf("telemetry_frames taken out: %.2f x the plain checksum loop (%.1f ms)\n",
                    taken / plain, taken * 1e3);
    benchmark::Shutdown();
    return 0;
}
