// A raw ECU internal log to an STF store, in one run: a type-5 log of about
// 100 MB (8 fast channels of 2 bytes, 8 slow channels of 1 byte, 138-byte
// frames at a base tick of 1000 us and log rate 1) processed into a store
// saved to a file, beside a raw read of the same file plus a store written
// with the same bytes (one data block inserted from the log file and saved).
// The log is written once before any timing, piece by piece. For each the
// peak resident memory above the start of the run is measured once and set
// against the file size. Times are wall times; at the end the ratios and the
// aims are printed (time within 3x the baseline, memory under 2x the file).
#include "analysis/logger/LogProcessor.h"
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "bench/RatioReporter.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kTargetBytes = 100ull << 20;
constexpr std::uint16_t kTag = 0x0100; // a linear log, run 1

std::vector<lumo::test::EcuLogChannel> channels()
{
    std::vector<lumo::test::EcuLogChannel> list;
    for (std::uint16_t c = 0; c < 8; ++c)
        list.push_back({std::uint16_t(0x2100 + c), 0, 1});
    for (std::uint16_t c = 0; c < 8; ++c)
        list.push_back({std::uint16_t(0x0200 + c), 0, 1});
    return list;
}

struct Files
{
    fs::path folder = fs::temp_directory_path() /
                      ("bench_ecu_log_process_" + std::to_string(std::random_device()()));
    fs::path log = folder / "log.bin";
    fs::path output = folder / "out.stf";
    std::uint64_t size = 0;
    std::uint64_t frames = 0;

    Files()
    {
        fs::create_directories(folder);
        lumo::test::EcuLogWriter writer(5, 1000, channels());
        writer.startTag(kTag);
        std::ofstream out(log, std::ios::binary);
        const std::uint64_t total = (kTargetBytes - 258) / writer.frameSize();
        while (frames < total) {
            for (int k = 0; k < 4096 && frames < total; ++k, ++frames)
                writer.frame(kTag);
            const auto piece = writer.take();
            out.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(piece.size()));
        }
        out.close();
        size = fs::file_size(log);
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

// Resident set size and its peak, in bytes, from /proc/self/status.
std::size_t statusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string name;
    while (in >> name) {
        if (name == key) {
            std::size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// Runs `run` once, with the peak resident memory it adds as a multiple of
// the file size.
template <class F>
double peakTimesFile(F&& run)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = statusBytes("VmRSS:");
    run();
    const std::size_t peak = statusBytes("VmHWM:");
    return double(peak > before ? peak - before : 0) / double(files().size);
}

std::map<std::string, double> peaks;

void BM_EcuLogToStf(benchmark::State& state)
{
    Files& f = files();
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("BENCHECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy("BENCHECU", "1.00"));
    vdf->finishLoading();
    vellora::Calibration calibration(vdf);
    bool ok = true;
    auto once = [&] {
        try {
            vellora::processLogFile(korr::String(f.log.string()), korr::String(f.output.string()),
                                    calibration, nullptr);
        } catch (const korr::Exception& e) {
            std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
            ok = false;
        }
        ok = ok && fs::exists(f.output);
        fs::remove(f.output);
    };
    for (auto _ : state) {
        if (!peaks.count("process"))
            peaks["process"] = peakTimesFile(once);
        else
            once();
        if (!ok) {
            state.SkipWithError("the log was not processed");
            return;
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(
        double(f.frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_x_file"] = peaks["process"];
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.size));
}

void BM_RawReadAndStoreWrite(benchmark::State& state)
{
    Files& f = files();
    std::vector<std::uint8_t> buffer(1 << 20);
    bool ok = true;
    auto once = [&] {
        korr::TFileStream in(korr::String(f.log.string()), korr::TFileStream::ModeRead);
        for (std::uint64_t left = in.size(); left > 0;) {
            const auto n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
            in.read(buffer.data(), n);
            benchmark::DoNotOptimize(buffer.data());
            left -= n;
        }
        Zephrin5::Session session;
        const Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(135);
        const std::u16string path = korr::String(f.log.string()).toUtf16();
        ZP5_DataSource source{};
        source.kind = ZP5_DATA_FILE;
        source.size = f.size;
        source.path = path.c_str();
        ok = ZP5_insertData(item.handle(), &source, 0, f.size) == ZP5_OK &&
             session.save(Zephrin5::Location::path(korr::String(f.output.string()).toUtf16())) ==
                 ZP5_OK;
        fs::remove(f.output);
    };
    for (auto _ : state) {
        if (!peaks.count("baseline"))
            peaks["baseline"] = peakTimesFile(once);
        else
            once();
        if (!ok) {
            state.SkipWithError("the store was not written");
            return;
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(
        double(f.frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_x_file"] = peaks["baseline"];
    state.SetBytesProcessed(std::int64_t(state.iterations() * f.size));
}

BENCHMARK(BM_RawReadAndStoreWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EcuLogToStf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
    const char* process = "BM_EcuLogToStf/iterations:3/real_time";
    if (s.count(baseline) && s.count(process) && s[process] > 0 && s[baseline] > 0) {
        const double ratio = s[process] / s[baseline];
        std::printf("\nRatios and aims (%.0f MB, %llu frames):\n", double(files().size) / 1e6,
                    static_cast<unsigned long long>(files().frames));
        std::printf("  log to STF / raw read + store write %6.2f   aim < 3   %s\n", ratio,
                    ratio < 3 ? "met" : "missed");
        std::printf("  log to STF %.0f frames/s, raw read + store write %.0f frames/s\n",
                    double(files().frames) / s[process], double(files().frames) / s[baseline]);
        const double peak = peaks["process"];
        std::printf("  peak memory of the processing %.2f x the file (baseline %.2f)   aim < 2   "
                    "%s\n",
                    peak, peaks["baseline"], peak < 2 ? "met" : "missed");
    }
    return 0;
}
