// Saving and loading a calibration file beside writing and reading the same
// blocks through the store's own calls.
//
// The calibration has 16 data regions of 1 MiB (16 MiB of region data) and
// 2,000 log maps of 8 x 8 cells. The calibration side saves it to a file
// (through a new file renamed over the target) and loads it into a new
// calibration of the definition. The baseline builds a tree with the same
// data blocks (region bytes, masked and full states, log-map cells, states,
// targets and mod maps) with the ZP5_ calls, saves it to a path, opens it and
// reads every block back. Counter "ratio" is calibration time / baseline
// time, "aim_ratio" its aim; the save and load parts of each side are
// counted apart. The two sides take turns at running first. Files go to
// $TMPDIR.
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRegions = 16;
constexpr std::uint32_t kRegionSize = 1u << 20;
constexpr int kLogMaps = 2000;
constexpr int kCells = 64;

std::shared_ptr<vellora::Vdf> benchDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("BENCHCAL");
    vdf->setIdentity(vellora::EcuIdentity::legacy("BENCHCAL", "1.00"));
    for (int i = 0; i < kRegions; ++i) {
        vellora::Region* region = vdf->createRegion();
        region->setName(korr::String(("R" + std::to_string(i)).c_str()));
        region->setRange(0x1000000u + std::uint32_t(i) * kRegionSize, kRegionSize);
        region->setKind(0);
        region->setPresent(true);
    }
    vellora::Map* base = vdf->createMap();
    base->setName("Base");
    base->axisObject(0).setCount(8);
    base->axisObject(1).setCount(8);
    vellora::Parameter* logged = vdf->createParameter();
    logged->setName("Logged");
    logged->setDataType(11);
    for (int i = 0; i < kLogMaps; ++i) {
        vellora::LogMap* logMap = vdf->createLogMap();
        logMap->setName(korr::String(("LM" + std::to_string(i)).c_str()));
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(logged);
    }
    vdf->finishLoading();
    return vdf;
}

std::u16string u16(const std::string& text)
{
    return {text.begin(), text.end()};
}

ZP5_Item* append(ZP5_Item* parent, std::uint16_t tid)
{
    ZP5_appendItems(parent, tid, 1);
    return ZP5_getItem(parent, tid, ZP5_INDEX_LAST);
}

void insert(ZP5_Item* item, const std::vector<std::uint8_t>& data)
{
    ZP5_DataSource source{ZP5_DATA_MEMORY, data.size(), data.data(), nullptr};
    ZP5_insertData(item, &source, 0, 0);
}

std::uint64_t readBlock(ZP5_Item* item, std::vector<std::uint8_t>& into)
{
    into.resize(ZP5_getValueSize(item, 1063));
    return ZP5_getValue(item, 1063, into.data(), into.size());
}

// Milliseconds of the baseline's save and of its read-back, added up.
struct BaselineTimes
{
    double save = 0;
    double load = 0;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void baseline(const fs::path& path, BaselineTimes& times)
{
    const auto start = Clock::now();
    const std::vector<std::uint8_t> region(kRegionSize, 0x5A);
    const std::vector<std::uint8_t> cells(kCells * 8, 1), states(kCells, 2),
        target(kCells * 2, 3), mod(kCells * 4, 4);
    ZP5_Session* session = ZP5_newSession();
    ZP5_addRefCount(session);
    ZP5_Item* root = ZP5_getRoot(session);
    for (int i = 0; i < kRegions; ++i) {
        ZP5_Item* item = append(root, 146);
        insert(append(item, 135), region);
        insert(append(item, 167), region);
        insert(append(item, 123), region);
    }
    for (int i = 0; i < kLogMaps; ++i) {
        ZP5_Item* item = append(root, 168);
        insert(append(item, 135), cells);
        insert(append(item, 167), states);
        ZP5_Item* t = append(item, 169);
        insert(append(t, 135), target);
        insert(append(t, 167), mod);
    }
    const std::u16string wide = u16(path.string());
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_PATH;
    io.path = wide.c_str();
    if (ZP5_save(session, &io) != ZP5_OK)
        throw std::runtime_error("baseline save failed");
    ZP5_remRefCount(session);
    times.save += msSince(start);

    const auto loadStart = Clock::now();
    session = ZP5_newSession();
    ZP5_addRefCount(session);
    if (ZP5_open(session, &io) != ZP5_OK)
        throw std::runtime_error("baseline open failed");
    root = ZP5_getRoot(session);
    std::vector<std::uint8_t> buffer;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < ZP5_getItemCount(root, 146); ++i) {
        ZP5_Item* item = ZP5_getItem(root, 146, i);
        for (std::uint16_t tid : {135, 167, 123})
            total += readBlock(ZP5_getItem(item, tid, 0), buffer);
    }
    for (std::uint32_t i = 0; i < ZP5_getItemCount(root, 168); ++i) {
        ZP5_Item* item = ZP5_getItem(root, 168, i);
        total += readBlock(ZP5_getItem(item, 135, 0), buffer);
        total += readBlock(ZP5_getItem(item, 167, 0), buffer);
        ZP5_Item* t = ZP5_getItem(item, 169, 0);
        total += readBlock(ZP5_getItem(t, 135, 0), buffer);
        total += readBlock(ZP5_getItem(t, 167, 0), buffer);
    }
    benchmark::DoNotOptimize(total);
    ZP5_remRefCount(session);
    times.load += msSince(loadStart);
}

void BM_CalibrationFileVsStore(benchmark::State& state)
{
    const auto vdf = benchDefinition();
    auto cal = vellora::newCalibration(*vdf);
    const fs::path calPath = fs::temp_directory_path() / "bench_calibration.cal";
    const fs::path storePath = fs::temp_directory_path() / "bench_calibration_store.bin";
    double saveMs = 0, loadMs = 0;
    BaselineTimes store;
    // Whichever side runs first in a round pays for the memory the process
    // has not touched yet (page faults of fresh allocations, which dominate
    // here) and leaves freed memory to the other: the order alternates.
    bool calibrationFirst = true;
    for (auto _ : state) {
        if (!calibrationFirst)
            baseline(storePath, store);
        const auto start = Clock::now();
        std::vector<korr::String> warnings;
        if (cal->saveToPath(korr::String(calPath.string().c_str()), warnings) != 0)
            state.SkipWithError("save failed");
        saveMs += msSince(start);
        const auto loadStart = Clock::now();
        auto back =
            vellora::loadCalibrationFile(korr::String(calPath.string().c_str()), *vdf, warnings);
        benchmark::DoNotOptimize(back.get());
        loadMs += msSince(loadStart);
        back.reset();
        if (calibrationFirst)
            baseline(storePath, store);
        calibrationFirst = !calibrationFirst;
    }
    const double n = double(state.iterations());
    const double calMs = saveMs + loadMs;
    const double storeMs = store.save + store.load;
    state.counters["calibration_ms"] = calMs / n;
    state.counters["store_ms"] = storeMs / n;
    state.counters["save_ms"] = saveMs / n;
    state.counters["load_ms"] = loadMs / n;
    state.counters["store_save_ms"] = store.save / n;
    state.counters["store_load_ms"] = store.load / n;
    state.counters["ratio"] = storeMs > 0 ? calMs / storeMs : 0;
    // Loading and saving are to take at most 1.5 times the store alone.
    state.counters["aim_ratio"] = 1.5;
    fs::remove(calPath);
    fs::remove(storePath);
}
BENCHMARK(BM_CalibrationFileVsStore)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

BENCHMARK_MAIN();
