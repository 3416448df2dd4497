// Reading a whole log channel by channel, as a log viewer scrolling through
// every channel does: each data channel of a log of about 200 MB read from
// its first sample to its last through LogChannel::readSamples in blocks of
// 4096 samples (the layout the sample cursor builds from the channel's
// description; times where the cursor asks for them: every rate but a fixed
// one), beside a plain read of the same file in 1 MiB reads, in one run.
// Three logs: a PC log (".qlo", 500 channels), an STF file (8 channels,
// opened inactive so the reads go to the file as on a first scroll) and an
// ITLog file (20 channels). Each log is generated into a temporary folder
// (in $TMPDIR, else /tmp) and copied there, since a freshly written file's
// pages read back more slowly than a copy's; reads find the copies in the
// page cache, after the statistics scans of the opens have ended. The folder is removed at exit.
// The ITLog file is also read with every channel in step through
// LogDataSource::readChannels (one pass over its records), beside a floor
// that is a plain one-pass loop over a mapping of the file. The PC log and
// the STF file have floors too: plain loops over the file's bytes read in
// order that decode every value into the reads' elements and write every
// time once.
// Times are wall times; at the end each read's ratio to the plain read is printed beside the aim
// (at most 3).
#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "bench/RatioReporter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using korr::testing::pathText;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRequest = 4096;

enum Format
{
    kQlo,
    kStf,
    kITLog,
    kFormats
};
const char* const kNames[kFormats] = {"qlo", "stf", "itlog"};

fs::path scratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
}

void settle(const fs::path& written, const fs::path& path)
{
    std::error_code ec;
    fs::copy_file(written, path, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::fprintf(stderr, "the log could not be copied: %s\n", ec.message().c_str());
    fs::remove(written, ec);
}

struct Logs
{
    fs::path folder;
    fs::path paths[kFormats];
    korr::RCPtr<lumo::LogDataSource> sources[kFormats];

    Logs()
    {
        folder = scratchFolder() / ("bench_log_channel_reads_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int f = 0; f < kFormats; ++f)
            paths[f] = folder / (std::string("log.") + kNames[f]);
        const fs::path written = folder / "written";

        lumo::test::QloGeneratorOptions qlo;
        qlo.seed = 200;
        qlo.channels = 500;
        qlo.samples = 64000;
        qlo.unclosedChannel = false;
        lumo::test::QloGeneratedLog generated = lumo::test::generateQlo(qlo);
        if (!lumo::test::writeQlo(generated, pathText(written)))
            std::fprintf(stderr, "the PC log could not be written\n");
        settle(written, paths[kQlo]);

        {
            constexpr std::size_t kSamples = 12'500'000; // per channel, 2 bytes each
            lumo::test::StfBuilder b(6);
            b.runTime(kSamples * 10).timeUnit(1, 1000);
            for (std::size_t c = 0; c < 8; ++c) {
                const korr::String name(std::string("C") + std::to_string(c));
                const lumo::test::StfItemBuilder source =
                    b.source(name)
                        .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 2)
                        .rate(lumo::test::StfRate{std::nullopt, 10000, std::nullopt});
                b.output(name).reference(lumo::test::kRefSource, source);
                std::vector<std::uint8_t> samples(kSamples * 2);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<std::uint8_t>(i * (c + 3));
                b.data(name, samples);
            }
            if (!b.save(pathText(written)))
                std::fprintf(stderr, "the STF file could not be written\n");
            settle(written, paths[kStf]);
        }

        lumo::test::ITLogGeneratorOptions itlog;
        itlog.records = 2'500'000; // 20 channels of 4 bytes
        itlog.valueChannels = 18;
        itlog.timeHighAt = 0;
        itlog.timeLowAt = 1;
        lumo::test::ITLogGenerator(itlog).write(pathText(written));
        settle(written, paths[kITLog]);

        sources[kQlo] = new lumo::LogDataSourceQlo(nullptr, nullptr);
        auto* stf = new lumo::LogDataSourceStf(nullptr, nullptr);
        stf->setStreamedReads(true);
        stf->setActive(false);
        sources[kStf] = stf;
        sources[kITLog] = new lumo::LogDataSourceITLog(nullptr, nullptr);
        for (int f = 0; f < kFormats; ++f) {
            if (!sources[f]->openFile(pathText(paths[f]), nullptr))
                std::fprintf(stderr, "the %s log does not open\n", kNames[f]);
            std::fprintf(stderr, "%s: %.1f MB, %zu channels\n", kNames[f],
                         double(fs::file_size(paths[f])) / 1e6,
                         sources[f]->channelsState()->data.size());
        }
        // The statistics scans that follow an open read every channel on the
        // processing queue's threads: let them end first, they would share
        // the time.
        lumo::ChannelProcessingQueue& queue = lumo::ChannelProcessingQueue::instance();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((!queue.queuedChannels().empty() || queue.busyWorkers() != 0) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Logs()
    {
        for (auto& source : sources) {
            if (source)
                source->closeFile();
            source.reset();
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Made by main and ended there, before the static objects of the analysis
// (its processing threads) end.
std::unique_ptr<Logs> heldLogs;

Logs& logs()
{
    if (!heldLogs)
        heldLogs = std::make_unique<Logs>();
    return *heldLogs;
}

// Every sample of the channel in request-sized blocks; the samples read.
std::uint64_t readChannel(lumo::LogChannel& channel, lumo::SampleBlock& block)
{
    const lumo::LogChannelInfoPtr description = channel.description();
    if (!description)
        return 0;
    lumo::FieldLayout layout;
    description->buildFieldLayout(layout);
    block.setLayout(layout);
    block.resize(kRequest);
    if (description->rate().kind != lumo::LogRate::Fixed)
        block.times.assign(kRequest, 0);
    else
        block.times.clear();
    std::uint64_t total = 0;
    std::int64_t next = 0;
    for (;;) {
        block.firstIndex = next;
        const std::int64_t read = channel.readSamples(block, next);
        if (read <= 0)
            break;
        total += static_cast<std::uint64_t>(read);
        benchmark::DoNotOptimize(block.raw.data());
    }
    return total;
}

void BM_EveryChannel(benchmark::State& state)
{
    lumo::LogDataSource& source = *logs().sources[state.range(0)];
    const lumo::LogDataSource::ChannelsState channels = source.channelsState();
    lumo::SampleBlock block;
    std::uint64_t samples = 0;
    for (auto _ : state)
        for (const lumo::LogChannelPtr& channel : channels->data)
            samples += readChannel(*channel, block);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.SetLabel(kNames[state.range(0)]);
}

// The baseline: the whole file by read() in 1 MiB reads.
void BM_PlainRead(benchmark::State& state)
{
    const fs::path& path = logs().paths[state.range(0)];
    std::vector<char> buffer(1 << 20);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            bytes += static_cast<std::uint64_t>(n);
            benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

// Every channel of the log read in step, each request of one first index
// for all channels at once through LogDataSource::readChannels, each
// channel into a block of its own: an ITLog file's records hold every
// channel side by side, and its source reads them in one pass.
void BM_EveryChannelInOnePass(benchmark::State& state)
{
    lumo::LogDataSource& source = *logs().sources[state.range(0)];
    const lumo::LogDataSource::ChannelsState channels = source.channelsState();
    std::vector<lumo::SampleBlock> blocks(channels->data.size());
    std::vector<lumo::LogDataSource::ChannelRead> reads;
    for (std::size_t c = 0; c < channels->data.size(); ++c) {
        const lumo::LogChannelInfoPtr description = channels->data[c]->description();
        if (!description)
            continue;
        lumo::FieldLayout layout;
        description->buildFieldLayout(layout);
        blocks[c].setLayout(layout);
        blocks[c].resize(kRequest);
        if (description->rate().kind != lumo::LogRate::Fixed)
            blocks[c].times.assign(kRequest, 0);
        reads.push_back({channels->data[c]->index(), &blocks[c], 0, 0});
    }
    std::uint64_t samples = 0;
    for (auto _ : state) {
        for (std::int64_t next = 0;;) {
            for (lumo::LogDataSource::ChannelRead& read : reads)
                read.block->firstIndex = next;
            source.readChannels(reads.data(), reads.size());
            std::int64_t most = 0;
            for (const lumo::LogDataSource::ChannelRead& read : reads) {
                samples += static_cast<std::uint64_t>(std::max<std::int64_t>(read.read, 0));
                most = std::max(most, read.read);
                benchmark::DoNotOptimize(read.block->raw.data());
            }
            if (most <= 0)
                break;
            next += most;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.SetLabel(kNames[state.range(0)]);
}

// A floor of any read of an ITLog file's every channel: one pass of a plain
// loop over a mapping of the file, in pieces that stay in the cache, that
// takes each record's time once and each of its values (every channel's,
// the time words' too, as the reads read every channel) as a double into
// the channel's array of the request's size: 8 bytes a value where the
// reads write entries of 9, and one array of times where the reads fill
// one a channel.
void BM_ITLogOnePassFloor(benchmark::State& state)
{
    const fs::path& path = logs().paths[kITLog];
    lumo::ITLogFileReader reader;
    reader.open(pathText(path));
    const int fd = ::open(path.c_str(), O_RDONLY);
    const std::size_t size = static_cast<std::size_t>(fs::file_size(path));
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        state.SkipWithError("the file does not map");
        ::close(fd);
        return;
    }
    const auto* data = static_cast<const std::uint8_t*>(mapped) + reader.dataStart();
    const std::uint32_t recordSize = reader.recordSize();
    const std::uint64_t records = reader.recordCount();
    const auto firstTime = static_cast<std::uint64_t>(reader.firstTime());
    std::vector<std::uint32_t> valueChannels;
    for (std::uint32_t channel = 0; channel < reader.channelCount(); ++channel)
        valueChannels.push_back(channel);
    std::vector<std::vector<double>> values(valueChannels.size(), std::vector<double>(kRequest));
    std::vector<std::int64_t> times(kRequest);
    // Pieces of 512 records (40 KiB) stay in the first level cache while
    // every channel takes its values from them.
    constexpr std::uint64_t kPiece = 512;
    for (auto _ : state) {
        for (std::uint64_t first = 0; first < records; first += kRequest) {
            const std::uint64_t n = std::min<std::uint64_t>(kRequest, records - first);
            for (std::uint64_t from = 0; from < n; from += kPiece) {
                const std::uint64_t m = std::min(kPiece, n - from);
                const std::uint8_t* piece = data + (first + from) * recordSize;
                const std::uint8_t* record = piece;
                for (std::uint64_t k = 0; k < m; ++k, record += recordSize) {
                    std::uint32_t high, low;
                    std::memcpy(&high, record + reader.timeHighOffset(), 4);
                    std::memcpy(&low, record + reader.timeLowOffset(), 4);
                    times[from + k] = static_cast<std::int64_t>(
                        (std::uint64_t(high) << 32 | low) * 100 - firstTime);
                }
                for (std::size_t c = 0; c < valueChannels.size(); ++c) {
                    double* out = values[c].data() + from;
                    record = piece + valueChannels[c] * 4;
                    for (std::uint64_t k = 0; k < m; ++k, record += recordSize) {
                        float value;
                        std::memcpy(&value, record, 4);
                        out[k] = value;
                    }
                }
            }
            for (const std::vector<double>& column : values)
                benchmark::DoNotOptimize(column.data());
            benchmark::DoNotOptimize(times.data());
        }
    }
    ::munmap(mapped, size);
    ::close(fd);
    reader.close();
}

// A file's bytes front to back in runs of up to kLargestRun bytes, each
// whole in one buffer, read by read() in pieces of kPiece as the plain read
// reads (the bytes come into the cache through the kernel's copy, as the
// readers' do); at the end it starts again from the front.
class FileRuns
{
public:
    static constexpr std::size_t kPiece = 256 * 1024;
    static constexpr std::size_t kLargestRun = 64 * 1024;

    explicit FileRuns(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY)), buffer_(kPiece + kLargestRun)
    {}
    ~FileRuns()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileRuns(const FileRuns&) = delete;
    FileRuns& operator=(const FileRuns&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The next n bytes (n at most kLargestRun); null when the file has
    // fewer than n bytes in all.
    const std::uint8_t* take(std::size_t n)
    {
        if (end_ - begin_ < n) {
            // The rest to the front, then the buffer filled behind it.
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            while (end_ < n) {
                const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
                if (got < 0)
                    return nullptr;
                if (got == 0) {
                    if (wrapped_)
                        return nullptr;
                    // From the front again; a run never spans the end.
                    wrapped_ = true;
                    ::lseek(fd_, 0, SEEK_SET);
                    end_ = 0;
                    continue;
                }
                wrapped_ = false;
                end_ += static_cast<std::size_t>(got);
            }
        }
        const std::uint8_t* run = buffer_.data() + begin_;
        begin_ += n;
        return run;
    }
    // From the front of the file again.
    void rewind()
    {
        ::lseek(fd_, 0, SEEK_SET);
        begin_ = end_ = 0;
        wrapped_ = false;
    }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool wrapped_ = false;
};

// A floor of the STF file's reads, a plain loop doing less than any read
// can: its samples of 2 bytes, most significant first, come into elements
// of 2 bytes (the width of the layout the cursor reads them with) least
// significant first, so the file's bytes are taken in order (no finding of
// the channel's data) by read() in pieces, and each request's samples
// byte-swapped into the elements, eight a step in vector registers.
void BM_StfReadAndSwap(benchmark::State& state)
{
    const fs::path& path = logs().paths[kStf];
    const std::uint64_t size = fs::file_size(path);
    FileRuns runs(path);
    std::vector<std::uint16_t> swapped(kRequest);
    for (auto _ : state) {
        runs.rewind();
        for (std::uint64_t at = 0; at + 2 <= size; at += kRequest * 2) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kRequest, (size - at) / 2));
            const std::uint8_t* p = runs.take(n * 2);
            if (!p)
                break;
            std::size_t k = 0;
#if defined(__SSE2__)
            for (; k + 8 <= n; k += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * k));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(swapped.data() + k),
                                 _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
            }
#endif
            for (; k < n; ++k)
                swapped[k] = static_cast<std::uint16_t>(p[2 * k] << 8 | p[2 * k + 1]);
            benchmark::DoNotOptimize(swapped.data());
        }
    }
}

// A floor of the PC log's reads, a plain loop doing less than any read can:
// for every channel as many bytes as its records hold are taken from the
// file in order by read() in pieces (not from the channel's own blocks:
// the floor counts the decoding, not the finding), each value copied into an
// element of the block's width and, where the read fills times, each time
// written once in nanoseconds, a multiplication from the record's offset;
// the record's widths are constants of the loop, as they are of the
// reader's.
template <unsigned N, unsigned S, unsigned K>
void spreadRecords(const std::uint8_t* p, std::uint64_t n, std::uint8_t* values,
                   std::int64_t* times, std::uint64_t firstTick, std::uint64_t nsPerTick)
{
    for (std::uint64_t k = 0; k < n; ++k, p += N + S) {
        std::uint8_t value[8] = {};
        std::memcpy(value, p + N, S);
        std::memcpy(values + k * K, value, K);
        if (times) {
            std::uint64_t offset = 0;
            std::memcpy(&offset, p, N);
            times[k] = static_cast<std::int64_t>((firstTick + offset) * nsPerTick);
        }
    }
}

using Spread = void (*)(const std::uint8_t*, std::uint64_t, std::uint8_t*, std::int64_t*,
                        std::uint64_t, std::uint64_t);

template <unsigned N, unsigned S>
Spread spreadForWidth(unsigned width)
{
    switch (width) {
    case 1:
        return spreadRecords<N, S, 1>;
    case 2:
        return spreadRecords<N, S, 2>;
    case 3:
        return spreadRecords<N, S, 3>;
    case 4:
        return spreadRecords<N, S, 4>;
    default:
        return spreadRecords<N, S, 8>;
    }
}

template <unsigned N>
Spread spreadForSize(unsigned size, unsigned width)
{
    switch (size) {
    case 1:
        return spreadForWidth<N, 1>(width);
    case 2:
        return spreadForWidth<N, 2>(width);
    case 3:
        return spreadForWidth<N, 3>(width);
    case 4:
        return spreadForWidth<N, 4>(width);
    default:
        return spreadForWidth<N, 8>(width);
    }
}

Spread spreadFor(unsigned offset, unsigned size, unsigned width)
{
    switch (offset) {
    case 0:
        return spreadForSize<0>(size, width);
    case 1:
        return spreadForSize<1>(size, width);
    case 2:
        return spreadForSize<2>(size, width);
    case 3:
        return spreadForSize<3>(size, width);
    case 4:
        return spreadForSize<4>(size, width);
    default:
        return spreadForSize<8>(size, width);
    }
}

void BM_QloReadAndSpread(benchmark::State& state)
{
    lumo::LogDataSource& source = *logs().sources[kQlo];
    auto& qlo = static_cast<lumo::LogDataSourceQlo&>(source);
    const lumo::LogDataSource::ChannelsState channels = source.channelsState();
    struct Channel
    {
        unsigned record = 0;
        bool timed = false;
        Spread spread = nullptr;
        std::uint64_t samples = 0;
    };
    std::vector<Channel> layout;
    lumo::SampleBlock block;
    for (std::size_t c = 0; c < channels->data.size(); ++c) {
        const lumo::QloReaderStream* stream = qlo.reader().stream(static_cast<std::int32_t>(c));
        if (!stream)
            continue;
        const std::uint64_t samples = readChannel(*channels->data[c], block);
        const unsigned width = block.layout().valueType == 72 ? 8 : block.recordSize();
        layout.push_back(
            {stream->recordSize(), !block.times.empty(),
             spreadFor(stream->header().offsetWidth(), stream->header().dataSize(), width),
             samples});
    }
    FileRuns runs(logs().paths[kQlo]);
    std::vector<std::uint8_t> values(kRequest * 8);
    std::vector<std::int64_t> times(kRequest);
    for (auto _ : state) {
        runs.rewind();
        for (const Channel& channel : layout) {
            for (std::uint64_t first = 0; first < channel.samples; first += kRequest) {
                const std::uint64_t n = std::min<std::uint64_t>(kRequest, channel.samples - first);
                const std::uint8_t* p = runs.take(static_cast<std::size_t>(n * channel.record));
                if (!p) {
                    state.SkipWithError("the file ends");
                    return;
                }
                channel.spread(p, n, values.data(), channel.timed ? times.data() : nullptr, first,
                               1000);
                benchmark::DoNotOptimize(values.data());
                benchmark::DoNotOptimize(times.data());
            }
        }
    }
}

} // namespace

BENCHMARK(BM_PlainRead)
    ->ArgName("format")
    ->DenseRange(0, kFormats - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_QloReadAndSpread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StfReadAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ITLogOnePassFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EveryChannel)
    ->ArgName("format")
    ->DenseRange(0, kFormats - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_EveryChannelInOnePass)
    ->ArgName("format")
    ->Arg(kITLog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    logs();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    std::printf("\nEvery channel through readSamples / a plain read of the file (aim <= 3):\n");
    for (int f = 0; f < kFormats; ++f) {
        const std::string read =
            "BM_EveryChannel/format:" + std::to_string(f) + "/iterations:3/real_time";
        const std::string plain =
            "BM_PlainRead/format:" + std::to_string(f) + "/iterations:5/real_time";
        if (s.count(read) == 0 || s.count(plain) == 0)
            continue;
        const double ratio = s[read] / s[plain];
        std::printf("  %-6s %8.1f ms / %6.1f ms  %6.2fx  %s\n", kNames[f], s[read] * 1e3,
                    s[plain] * 1e3, ratio, ratio <= 3 ? "met" : "missed");
    }
    const char* spread = "BM_QloReadAndSpread/iterations:3/real_time";
    const std::string pc = "BM_EveryChannel/format:0/iterations:3/real_time";
    const std::string pcPlain = "BM_PlainRead/format:0/iterations:5/real_time";
    if (s.count(spread) != 0 && s.count(pc) != 0 && s.count(pcPlain) != 0)
        std::printf("  qlo floor: the records' bytes read in order, each value into the block's "
                    "width, each time once, %.1f ms (%.2fx the plain read); the reads take "
                    "%.2fx the floor\n",
                    s[spread] * 1e3, s[spread] / s[pcPlain], s[pc] / s[spread]);
    const char* swapped = "BM_StfReadAndSwap/iterations:3/real_time";
    const std::string stf = "BM_EveryChannel/format:1/iterations:3/real_time";
    const std::string stfPlain = "BM_PlainRead/format:1/iterations:5/real_time";
    if (s.count(swapped) != 0 && s.count(stf) != 0 && s.count(stfPlain) != 0)
        std::printf("  stf floor: the bytes read in order, each sample byte-swapped into its "
                    "element, %.1f ms (%.2fx the plain read); the reads take %.2fx the floor\n",
                    s[swapped] * 1e3, s[swapped] / s[stfPlain], s[stf] / s[swapped]);
    const std::string onePass = "BM_EveryChannelInOnePass/format:2/iterations:3/real_time";
    const std::string itlogPlain = "BM_PlainRead/format:2/iterations:5/real_time";
    if (s.count(onePass) != 0 && s.count(itlogPlain) != 0) {
        const double ratio = s[onePass] / s[itlogPlain];
        std::printf("  itlog, every channel in one pass (readChannels) %.1f ms  %6.2fx  %s\n",
                    s[onePass] * 1e3, ratio, ratio <= 3 ? "met" : "missed");
    }
    const char* floor = "BM_ITLogOnePassFloor/iterations:3/real_time";
    if (s.count(floor) != 0 && s.count(onePass) != 0 && s.count(itlogPlain) != 0)
        std::printf("  itlog floor: one plain pass over the mapping, every value a double, each "
                    "time once, %.1f ms (%.2fx the plain read); the one-pass read takes %.2fx "
                    "the floor\n",
                    s[floor] * 1e3, s[floor] / s[itlogPlain], s[onePass] / s[floor]);
    heldLogs.reset();
    return 0;
}
