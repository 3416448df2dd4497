// The simulated ECU's memory image beside a flat std::vector of the same
// bytes: reads and writes of 1, 4 and 64 bytes at addresses spread over a
// 64 KiB calibration region, in nanoseconds per operation. The image takes
// its lock, splits at page borders and, for writes, compares before copying
// and records the range for the main-thread notification (pumped every 1024
// writes, as the main thread would); the baseline is a bare memcpy. Writes
// alternate between two patterns so that every write really changes bytes.
// Read the ratio BM_SimMemory* / BM_FlatVector* of the same size.
#include "app/simulator/EcuSimCal.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include "bench/WxBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kBase = 0x10000;
constexpr std::uint32_t kSpan = 0x10000;

std::unique_ptr<vellora::Vdf> benchDefinition()
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("BENCHSIM");
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(kBase, kSpan);
    return vdf;
}

// Addresses that step through the region at an odd stride, so that some
// accesses straddle a page border.
std::uint32_t addressAt(std::uint64_t i, std::uint32_t size)
{
    return kBase + std::uint32_t((i * 4099) % (kSpan - size));
}

void pump(txcore::EcuSimCal& cal)
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
    cal.notifyChanges();
}

void BM_SimMemoryRead(benchmark::State& state)
{
    const auto size = std::uint32_t(state.range(0));
    auto vdf = benchDefinition();
    txcore::EcuSimCal cal;
    cal.setDefinition(vdf.get());
    std::vector<std::uint8_t> fill(kSpan, 0x5A);
    cal.write(kBase, fill.data(), kSpan);
    pump(cal);
    std::vector<std::uint8_t> out(size);
    std::uint64_t i = 0;
    for (auto _ : state) {
        cal.read(addressAt(i++, size), out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}

void BM_FlatVectorRead(benchmark::State& state)
{
    const auto size = std::uint32_t(state.range(0));
    std::vector<std::uint8_t> memory(std::size_t(kBase) + kSpan, 0x5A);
    std::vector<std::uint8_t> out(size);
    std::uint64_t i = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), memory.data() + addressAt(i++, size), size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}

void BM_SimMemoryWrite(benchmark::State& state)
{
    const auto size = std::uint32_t(state.range(0));
    auto vdf = benchDefinition();
    txcore::EcuSimCal cal;
    cal.setDefinition(vdf.get());
    const std::vector<std::uint8_t> a(size, 0xA5), b(size, 0x5A);
    std::uint64_t i = 0;
    for (auto _ : state) {
        cal.write(addressAt(i, size), ((i / 16) & 1) ? a.data() : b.data(), size);
        if ((++i & 1023) == 0)
            pump(cal);
    }
    pump(cal);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}

void BM_FlatVectorWrite(benchmark::State& state)
{
    const auto size = std::uint32_t(state.range(0));
    std::vector<std::uint8_t> memory(std::size_t(kBase) + kSpan, 0);
    const std::vector<std::uint8_t> a(size, 0xA5), b(size, 0x5A);
    std::uint64_t i = 0;
    for (auto _ : state) {
        std::memcpy(memory.data() + addressAt(i, size), ((i / 16) & 1) ? a.data() : b.data(), size);
        ++i;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}

BENCHMARK(BM_SimMemoryRead)->Arg(1)->Arg(4)->Arg(64);
BENCHMARK(BM_FlatVectorRead)->Arg(1)->Arg(4)->Arg(64);
BENCHMARK(BM_SimMemoryWrite)->Arg(1)->Arg(4)->Arg(64);
BENCHMARK(BM_FlatVectorWrite)->Arg(1)->Arg(4)->Arg(64);

} // namespace

int main(int argc, char** argv) { return runBenchmarksWithWx(argc, argv); }
