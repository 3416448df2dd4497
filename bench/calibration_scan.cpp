// The calibration scanner over a folder of 10,000 calibration files of one
// 64 KB calibration region each (100 of them hold the unit's data, the others
// differ in one byte), beside listing the folder, reading each file whole and
// comparing the region's bytes with memcmp. The scanner side is the whole scan as the
// dialog runs it: the walk of the folder on the scanner's thread, each file's
// region data read into the one calibration the scan keeps and compared
// region by region, the matches posted to the main thread. Counter "ratio" is scanner time /
// baseline time, "aim_ratio" its aim (1.5). The two sides take turns at
// running first; the files (made once, before the timing) go to $TMPDIR and
// are removed at the end. With KORR_BENCH_ONCE the folder holds 200 files.
#include "BenchOnce.h"
#include "WxBenchmarkMain.h"

#include "app/file_operations/CalScanner.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRegionSize = 64 * 1024;
constexpr int kMatchEvery = 100;

int fileCount()
{
    return korr::bench::runsOnce() ? 200 : 10000;
}

std::shared_ptr<vellora::Vdf> benchDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("SCANBNCH");
    vdf->setIdentity(vellora::EcuIdentity::legacy("SCANBNCH", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x100000, kRegionSize);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// The folder of files, the unit's calibration and where its region's bytes
// lie in a file.
struct ScanFolder
{
    fs::path folder;
    std::shared_ptr<vellora::Vdf> vdf;
    std::unique_ptr<vellora::Calibration> unit;
    std::vector<std::uint8_t> region;
    std::vector<fs::path> files;
    std::size_t offset = 0;
    std::uintmax_t fileBytes = 0;

    ScanFolder()
    {
        folder = fs::temp_directory_path() / ("bench_calibration_scan_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        vdf = benchDefinition();
        unit = std::make_unique<vellora::Calibration>(*vdf);
        std::mt19937 random(165);
        region.resize(kRegionSize);
        for (auto& byte : region)
            byte = std::uint8_t(random());
        unit->writeRegionBlock(0, region.data(), region.size());
        vellora::Calibration other(*vdf);
        for (int i = 0; i < fileCount(); ++i) {
            std::vector<std::uint8_t> bytes = region;
            if (i % kMatchEvery != 0)
                bytes[std::size_t(i) * 7919 % kRegionSize] ^= 0xFF;
            other.writeRegionBlock(0, bytes.data(), bytes.size());
            const fs::path path = folder / ("cal" + std::to_string(i) + ".SCANBNCH.1.00.cal");
            std::vector<korr::String> warnings;
            if (other.saveToPath(korr::String(path.string().c_str()), warnings) != 0)
                throw std::runtime_error("cannot write " + path.string());
            files.push_back(path);
        }
        // The region's place in a file: its bytes are random, so they occur
        // once.
        const std::vector<char> first = read(files.front());
        const auto found = std::search(first.begin(), first.end(), region.begin(), region.end(),
                                       [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
        if (found == first.end())
            throw std::runtime_error("the region's bytes are not in the file as written");
        offset = std::size_t(found - first.begin());
        fileBytes = fs::file_size(files.front());
    }
    ~ScanFolder()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    static std::vector<char> read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
};

ScanFolder* shared = nullptr;

// The plain side: the folder listed, every file of the unit's name read
// whole, its region compared.
int baseline(const ScanFolder& scan)
{
    int matches = 0;
    std::vector<char> bytes;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scan.folder))
        if (entry.is_regular_file() && entry.path().string().ends_with(".SCANBNCH.1.00.cal"))
            files.push_back(entry.path());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const auto size = std::size_t(in.tellg());
        in.seekg(0);
        bytes.resize(size);
        in.read(bytes.data(), std::streamsize(size));
        if (size >= scan.offset + kRegionSize &&
            std::memcmp(bytes.data() + scan.offset, scan.region.data(), kRegionSize) == 0)
            ++matches;
    }
    return matches;
}

// The scanner's side: one scan to its end, its notices taken on this
// (the main) thread.
int scanner(const ScanFolder& scan)
{
    txcore::CalScanner scanner;
    int matches = 0;
    bool ended = false;
    scanner.resultFound.connect([&](const korr::String&) { ++matches; });
    scanner.finished.connect([&](const std::vector<korr::String>&) { ended = true; });
    scanner.begin(korr::String(scan.folder.string().c_str()), scan.unit.get(), true);
    while (!ended) {
        if (!scanner.isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }
    return matches;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_CalibrationScanVsMemcmp(benchmark::State& state)
{
    const ScanFolder& scan = *shared;
    const int expected = (fileCount() + kMatchEvery - 1) / kMatchEvery;
    double scanMs = 0, plainMs = 0;
    bool scannerFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool theScanner = (side == 0) == scannerFirst;
            const auto start = Clock::now();
            const int matches = theScanner ? scanner(scan) : baseline(scan);
            (theScanner ? scanMs : plainMs) += msSince(start);
            if (matches != expected) {
                const std::string what = std::string(theScanner ? "the scanner" : "memcmp") +
                                         " found " + std::to_string(matches) + " of " +
                                         std::to_string(expected);
                state.SkipWithError(what.c_str());
            }
        }
        scannerFirst = !scannerFirst;
    }
    const double n = double(state.iterations());
    state.counters["scanner_ms"] = scanMs / n;
    state.counters["memcmp_ms"] = plainMs / n;
    state.counters["ratio"] = plainMs > 0 ? scanMs / plainMs : 0;
    state.counters["aim_ratio"] = 1.5;
    state.counters["files"] = double(scan.files.size());
    state.counters["file_bytes"] = double(scan.fileBytes);
}
BENCHMARK(BM_CalibrationScanVsMemcmp)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    ScanFolder scan;
    shared = &scan;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared = nullptr;
    return 0;
}
