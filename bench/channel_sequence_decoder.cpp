// Compact decoding of logger pages, in one run: 100 channels at ten rates
// (every tick to every 50th) with samples of 1, 2 and 4 bytes, 200 frames of
// 1000 ticks (about 10 MB) handed to ChannelSequenceDecoderCompact in pages
// of 2048 bytes, beside a plain loop that walks the same precomputed schedule
// over the whole buffer and copies each sample to its channel: once into a
// byte array per channel, once appended to the sample store the record
// channels keep their samples in (vellora::DiskBufferedChannel), so that the
// second ratio shows what the decoding adds to the storing. All start from
// empty channels in every iteration; no channel grows past the size at which
// it would move to a temporary file. Times are wall times; at the end the
// ratios and the aim are printed.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/DataReader.h"
#include "analysis/logger/RecordTypes.h"
#include "bench/RatioReporter.h"
#include "ecu/logfiles/DiskBufferedChannel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using lumo::logger::ChannelSequenceDecoderCompact;
constexpr std::size_t kChannels = 100;
constexpr std::size_t kFrames = 200;
constexpr std::size_t kPageSize = 2048;

std::vector<ChannelSequenceDecoderCompact::Entry> entries()
{
    // Record types 0x10, 0x11 and 0x13: 1, 2 and 4 bytes a sample.
    const std::uint8_t types[] = {0x10, 0x11, 0x13};
    std::vector<ChannelSequenceDecoderCompact::Entry> list;
    for (std::size_t i = 0; i < kChannels; ++i)
        list.push_back({std::uint8_t(i % 10), std::uint16_t(types[i % 3] << 8 | i)});
    return list;
}

struct Data
{
    std::vector<std::uint8_t> bytes;
    // The plain loop's schedule: channel index and sample length per position.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> schedule;
    std::size_t frameSize = 0;

    Data()
    {
        lumo::logger::RecordChannelMap channels;
        ChannelSequenceDecoderCompact decoder(channels, entries());
        frameSize = decoder.frameSize();
        // The low byte of a record id is its channel's index in entries().
        for (const auto& entry : decoder.schedule())
            schedule.push_back({std::uint16_t(entry.channel->recordId() & 0xFF),
                                std::uint8_t(entry.channel->sampleLength())});
        bytes.resize(frameSize * kFrames);
        std::mt19937 random(5);
        for (auto& b : bytes)
            b = std::uint8_t(random());
    }
};

const Data& data()
{
    static const Data instance;
    return instance;
}

void BM_PlainScheduledCopy(benchmark::State& state)
{
    const Data& d = data();
    for (auto _ : state) {
        std::vector<std::vector<std::uint8_t>> channels(kChannels);
        const std::uint8_t* p = d.bytes.data();
        for (std::size_t frame = 0; frame < kFrames; ++frame) {
            for (const auto& [index, length] : d.schedule) {
                auto& channel = channels[index];
                channel.insert(channel.end(), p, p + length);
                p += length;
            }
        }
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * d.bytes.size()));
}

void BM_PlainScheduledAppend(benchmark::State& state)
{
    const Data& d = data();
    for (auto _ : state) {
        std::vector<std::unique_ptr<vellora::DiskBufferedChannel>> channels;
        for (std::size_t i = 0; i < kChannels; ++i)
            channels.push_back(std::make_unique<vellora::DiskBufferedChannel>(std::uint8_t(
                lumo::logger::recordDataLength(std::uint8_t(entries()[i].recordId >> 8)))));
        const std::uint8_t* p = d.bytes.data();
        for (std::size_t frame = 0; frame < kFrames; ++frame) {
            for (const auto& [index, length] : d.schedule) {
                channels[index]->append(p);
                p += length;
            }
        }
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * d.bytes.size()));
}

void BM_CompactDecoder(benchmark::State& state)
{
    const Data& d = data();
    const auto list = entries();
    for (auto _ : state) {
        lumo::logger::RecordChannelMap channels;
        ChannelSequenceDecoderCompact decoder(channels, list);
        for (std::size_t at = 0; at < d.bytes.size(); at += kPageSize) {
            lumo::logger::DataReader page(d.bytes.data() + at,
                                          std::min(kPageSize, d.bytes.size() - at));
            decoder.decode(page);
        }
        if (decoder.completedCycles() != kFrames) {
            state.SkipWithError("frames lost");
            return;
        }
        benchmark::DoNotOptimize(channels.begin()->second->value());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * d.bytes.size()));
}

BENCHMARK(BM_PlainScheduledCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlainScheduledAppend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CompactDecoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    data(); // made before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* decoder = "BM_CompactDecoder/iterations:10/real_time";
    std::printf("\nRatios and aims:\n");
    const std::pair<const char*, const char*> baselines[] = {
        {"BM_PlainScheduledCopy/iterations:10/real_time", "plain copy to byte arrays"},
        {"BM_PlainScheduledAppend/iterations:10/real_time", "plain append to sample stores"},
    };
    for (const auto& [name, text] : baselines)
        if (s.count(name) && s.count(decoder))
            std::printf("  compact decoder / %-30s %6.2f   aim < 2   %s\n", text,
                        s[decoder] / s[name], s[decoder] / s[name] < 2 ? "met" : "missed");
    return 0;
}
