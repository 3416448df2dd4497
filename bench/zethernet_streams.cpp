// Reading a 4 MiB file from an Ethernet ECU through the file input stream,
// against the in-test ECU on loopback UDP: in bursts (16 blocks per request)
// and block by block (one command per block, the stream's fallback), without
// loss and with 1% of the ECU's datagrams dropped. Blocks are 2048 bytes, the
// largest an ECU may announce (2048 blocks, 128 bursts). Reported as MB/s,
// and the bursts as the ratio to block by block under the same loss.
//
// The stream is driven as the comms engine drives it: reads of 4096 bytes,
// a failed read offered again. The block-by-block stream gets there the way
// a real one does, after its first bursts failed five times (the ECU drops
// them); that lead-in is not timed. It leaves the port's read time-out at the
// 500 ms of a first burst reply, so a lost block costs 300 ms; a second
// block-by-block row puts the port's default 100 ms back, the fairer baseline
// when datagrams get lost.
#include "core/ports/PortCanRunChecker.h"
#include "ecu/ethernet/ZEthernetPort.h"
#include "ecu/ethernet/ZEthernetPortFileChannel.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace vellora;

namespace {

constexpr std::size_t kSize = 4 * 1024 * 1024;
constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kChunk = 4096;
constexpr std::uint8_t kKind = 12;

// MB/s of block by block, by loss in percent and read time-out (0: as the
// fallback leaves it), for the ratios.
std::map<std::pair<int, int>, double>& blockRates()
{
    static std::map<std::pair<int, int>, double> rates;
    return rates;
}

struct Run
{
    double seconds = 0;
    std::size_t bytes = 0;
    int failedReads = 0;
    bool intact = false;
};

Run readFile(bool bursts, int lossPercent, std::uint32_t timeoutMs)
{
    test::ZEthernetEcu ecu;
    test::ZEthernetEcu::File file;
    file.bytes = test::ZEthernetEcu::patternBytes(kSize, kKind);
    file.blockSize = kBlock;
    ecu.setFile(kKind, file);

    auto port = std::make_shared<ZEthernetPort>(korr::String("127.0.0.1"), ecu.port());
    Run run;
    if (port->open() != 0)
        return run;
    auto channel = std::make_shared<ZEthernetPortFileChannel>(port);
    ZEthernetPortFileIStream stream(channel, kKind);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    if (stream.open(size, go) != 0 || size != kSize)
        return run;
    std::vector<std::uint8_t> out;
    out.reserve(kSize);
    std::vector<std::uint8_t> buffer(kChunk);
    std::uint32_t got = 0;
    if (!bursts) {
        ecu.dropNext(16); // the first burst never comes
        while (stream.mode() != ZEthernetPortFileIStream::BlockByBlock) {
            if (stream.read(buffer.data(), 1, got, go) == 0)
                return run;
        }
    }
    if (timeoutMs)
        channel->setTimeout(timeoutMs);
    if (lossPercent)
        ecu.setDropRate(lossPercent / 100.0, 7);
    const auto t0 = std::chrono::steady_clock::now();
    while (out.size() < kSize) {
        const EcuError e = stream.read(buffer.data(), kChunk, got, go);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (e != 0 && ++run.failedReads > 100000)
            break;
        if (e == 0 && got == 0)
            break;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.bytes = out.size();
    run.intact = out == file.bytes;
    port->close();
    return run;
}

void report(benchmark::State& state, const Run& run, bool bursts, int lossPercent, int timeoutMs)
{
    state.SetIterationTime(run.seconds);
    const double rate = run.seconds > 0 ? double(run.bytes) / run.seconds / 1e6 : 0;
    state.counters["MB_per_s"] = rate;
    state.counters["failed_reads"] = run.failedReads;
    state.counters["intact"] = run.intact ? 1 : 0;
    if (!run.intact)
        state.SkipWithError("the file read differs from the ECU's");
    if (!bursts) {
        blockRates()[{lossPercent, timeoutMs}] = rate;
        return;
    }
    for (const auto& [key, blockRate] : blockRates()) {
        if (key.first != lossPercent || blockRate <= 0)
            continue;
        state.counters[key.second ? "ratio_to_block_by_block_100ms" : "ratio_to_block_by_block"] =
            rate / blockRate;
    }
}

void BM_ZEthernetReadBlockByBlock(benchmark::State& state)
{
    const int loss = int(state.range(0));
    const int timeout = int(state.range(1));
    for (auto _ : state)
        report(state, readFile(false, loss, std::uint32_t(timeout)), false, loss, timeout);
}

void BM_ZEthernetReadBursts(benchmark::State& state)
{
    const int loss = int(state.range(0));
    for (auto _ : state)
        report(state, readFile(true, loss, 0), true, loss, 0);
}

} // namespace

// Block by block first under each loss, so that the bursts can report their ratio.
BENCHMARK(BM_ZEthernetReadBlockByBlock)
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_ZEthernetReadBursts)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_ZEthernetReadBlockByBlock)
    ->Args({1, 0})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_ZEthernetReadBursts)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

BENCHMARK_MAIN();
