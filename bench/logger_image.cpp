// A logger image to an STF store, in one run: a combined log and setup file
// of a display logger holding 256 MB of log data (pages of 2048 + 64 bytes,
// checked and decoded by a record table of four channels, 22 bytes a frame)
// processed into a store saved to a file, beside a raw read of the same file
// plus a store written with the same amount of channel data: the same four
// data blocks, inserted from files and saved. The channels of the processor
// move to temporary files as they grow, and its store output inserts their
// data blocks from those files, as the baseline does. The image is written
// once before any timing, as 11-page pieces that each hold whole frames.
// Times are wall times; at the end the ratio and the aim are printed.
#include "analysis/logger/DisplayLoggerProcessor.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logger/testsupport/LoggerSetupWriter.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPageSize = 2048;
constexpr std::uint32_t kEccSize = 64;
// Record ids 0x1701 and 0x1703 take 8 bytes, 0x1302 4 and 0x1104 2, over
// two ticks.
const std::vector<std::uint16_t> kTable = {0x1701, 0x1302, 0x00FF, 0x1703, 0x1104, 0xFFFF};
const std::vector<std::uint64_t> kSampleSizes = {8, 4, 8, 2};
constexpr std::uint32_t kFrameSize = 22;
// A page holds 2032 frame bytes after its run id, data index and end word;
// 11 pages hold 1016 whole frames.
constexpr std::uint32_t kPiecePages = 11;
constexpr std::uint32_t kPieceFrames = 1016;
constexpr std::uint32_t kPieces = (256u << 20) / (kPageSize * kPiecePages);
constexpr std::uint64_t kDataBytes = std::uint64_t(kPieces) * kPiecePages * kPageSize;
constexpr std::uint64_t kFrames = std::uint64_t(kPieces) * kPieceFrames;

constexpr std::uint16_t kTidChannel = 135;

struct Files
{
    fs::path folder = fs::temp_directory_path() /
                      ("bench_logger_image_" + std::to_string(std::random_device()()));
    fs::path image = folder / "combined.bin";
    fs::path output = folder / "out.stf";
    std::vector<fs::path> blocks;

    Files()
    {
        fs::create_directories(folder);
        std::mt19937_64 random(29);
        std::vector<std::uint8_t> frames(std::size_t(kPieceFrames) * kFrameSize);
        for (auto& b : frames)
            b = std::uint8_t(random());
        lumo::test::FlashImageWriter piece(kPageSize, kEccSize);
        piece.addRunPages(1, frames, kFrameSize);
        if (piece.pageCount() != kPiecePages)
            throw std::logic_error("a piece is not 11 pages");
        lumo::test::DisplayLoggerSetupWriter setup(kTable);
        std::ofstream out(image, std::ios::binary);
        const std::vector<std::uint8_t> head = lumo::test::combinedLogFile(setup.image(), {});
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        for (std::uint32_t p = 0; p < kPieces; ++p)
            out.write(reinterpret_cast<const char*>(piece.bytes().data()),
                      std::streamsize(piece.bytes().size()));
        // The baseline's data blocks, as large as the channels grow.
        std::vector<char> zeros(1 << 20, 0);
        for (std::size_t c = 0; c < kSampleSizes.size(); ++c) {
            blocks.push_back(folder / ("block" + std::to_string(c)));
            std::ofstream block(blocks.back(), std::ios::binary);
            for (std::uint64_t left = kFrames * kSampleSizes[c]; left > 0;) {
                const auto n = std::min<std::uint64_t>(left, zeros.size());
                block.write(zeros.data(), std::streamsize(n));
                left -= n;
            }
        }
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

bool insertFromFile(const Zephrin5::Item& item, const std::u16string& path, std::uint64_t size)
{
    ZP5_DataSource source{};
    source.kind = ZP5_DATA_FILE;
    source.size = size;
    source.path = path.c_str();
    return ZP5_insertData(item.handle(), &source, 0, size) == ZP5_OK;
}

// One tid-135 item per output channel with its samples as the data block,
// inserted from the channel's temporary file.
class BenchStoreOutput : public lumo::logger::ILoggerStoreOutput
{
public:
    void writeRunBeacons(lumo::logger::LoggerProcessor&) override {}
    void writeChannels(lumo::logger::LoggerProcessor& processor) override
    {
        for (lumo::logger::RecordChannel* channel : processor.outputChannels()) {
            channel->finish();
            const Zephrin5::Item item = processor.loggerItem().appendChild(kTidChannel);
            const vellora::DiskBufferedChannel& samples = channel->samples();
            if (samples.fileName().empty() ||
                !insertFromFile(item, samples.fileName().toUtf16(), samples.byteCount()))
                failed = true;
        }
    }
    bool failed = false;
};

void BM_ImageToStf(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        lumo::DisplayLoggerProcessor processor;
        lumo::logger::LoggerInfo info;
        info.pageSize = kPageSize;
        info.eccSize = kEccSize;
        processor.setLoggerInfo(info);
        auto output = std::make_unique<BenchStoreOutput>();
        BenchStoreOutput* written = output.get();
        processor.setStoreOutput(std::move(output));
        korr::String lastMessage;
        processor.messageSignal.connect(
            [&](const korr::String& text, korr::logging::Level) { lastMessage = text; });
        if (!processor.processCombinedFile(korr::String(f.image.string()),
                                           korr::String(f.output.string())) ||
            written->failed || processor.totalCycles() != kFrames) {
            std::fprintf(stderr, "%s\n", lastMessage.toStdString().c_str());
            state.SkipWithError("the image was not processed");
            return;
        }
        fs::remove(f.output);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kDataBytes));
}

void BM_RawReadAndStoreWrite(benchmark::State& state)
{
    Files& f = files();
    std::vector<std::uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        korr::TFileStream in(korr::String(f.image.string()), korr::TFileStream::ModeRead);
        for (std::uint64_t left = in.size(); left > 0;) {
            const auto n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
            in.read(buffer.data(), n);
            benchmark::DoNotOptimize(buffer.data());
            left -= n;
        }
        Zephrin5::Session session;
        const Zephrin5::Item logger = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(23);
        bool inserted = true;
        for (std::size_t c = 0; c < f.blocks.size(); ++c)
            inserted &= insertFromFile(logger.appendChild(kTidChannel),
                                       korr::String(f.blocks[c].string()).toUtf16(),
                                       kFrames * kSampleSizes[c]);
        if (!inserted || session.save(Zephrin5::Location::path(
                             korr::String(f.output.string()).toUtf16())) != ZP5_OK) {
            state.SkipWithError("the store was not written");
            return;
        }
        fs::remove(f.output);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kDataBytes));
}

BENCHMARK(BM_RawReadAndStoreWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImageToStf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    files(); // written before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* baseline = "BM_RawReadAndStoreWrite/iterations:3/real_time";
    const char* image = "BM_ImageToStf/iterations:3/real_time";
    if (s.count(baseline) && s.count(image) && s[image] > 0 && s[baseline] > 0) {
        const double ratio = s[image] / s[baseline];
        std::printf("\nRatio and aim:\n  image to STF / raw read + store write %6.2f   aim < 3   "
                    "%s\n",
                    ratio, ratio < 3 ? "met" : "missed");
        std::printf("  image to STF %.0f MB/s, raw read + store write %.0f MB/s\n",
                    double(kDataBytes) / s[image] / 1e6, double(kDataBytes) / s[baseline] / 1e6);
    }
    return 0;
}
