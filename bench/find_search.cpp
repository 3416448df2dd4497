// The search in ECU definitions over a folder of 200 definition files of
// 5,000 objects each, by name, as the find window runs it (the walk on the
// search thread, each file loaded and searched, its records posted to the
// main thread and taken there), beside only loading the same files one after
// the other. Counter "ratio" is search time / loading time, "aim_ratio" its
// aim (1.3). While the search runs the main thread turns its loop as the
// program's would and sends itself a ping each turn: "max_ping_ms" is the
// longest a ping waited, "aim_ping_ms" its aim (50). The two sides take
// turns at running first; the files (made once, before the timing) go to
// $TMPDIR and are removed at the end. With KORR_BENCH_ONCE the folder holds
// 10 files.
#include "BenchOnce.h"

#include "app/calibration_tools/FindQuery.h"
#include "app/calibration_tools/FindThread.h"
#include "app/calmodel/FindModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Option.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = 5000;
// Every 100th object's name holds "Fuel": 50 found in each file.
constexpr int kMatchEvery = 100;

int fileCount()
{
    return korr::bench::runsOnce() ? 10 : 200;
}

struct DefinitionFolder
{
    fs::path folder;

    DefinitionFolder()
    {
        folder = fs::temp_directory_path() / ("bench_find_search_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        vellora::Vdf vdf;
        vdf.setName("FINDBNCH");
        vdf.setVersion("1.00");
        for (int i = 0; i < kObjects; ++i) {
            vellora::Option* option = vdf.createOption();
            const std::string name = (i % kMatchEvery == 0 ? "Fuel Trim " : "Spark Advance ") +
                                     std::to_string(i);
            option->setName(korr::String::fromUtf8(name));
            option->setDataType(11);
            option->setAddress(0x10000 + 2 * std::uint32_t(i), 2);
        }
        vdf.finishLoading();
        const fs::path first = folder / "def0.vdf";
        vellora::saveVdfFile(vdf, korr::String(first.string().c_str()), 35);
        for (int i = 1; i < fileCount(); ++i)
            fs::copy_file(first, folder / ("def" + std::to_string(i) + ".vdf"));
    }
    ~DefinitionFolder()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

DefinitionFolder* shared = nullptr;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Only loading: every file of the folder, one after the other.
int loadOnly(const DefinitionFolder& folder)
{
    int objects = 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.folder))
        if (entry.is_regular_file() && entry.path().extension() == ".vdf")
            files.push_back(entry.path());
    for (const fs::path& path : files)
        if (auto vdf = txcore::loadFoundDefinition(korr::String(path.string().c_str())))
            objects += kObjects / kMatchEvery;
    return objects;
}

// The search to its end, with the main loop turning and pinging itself.
int search(const DefinitionFolder& folder, double& maxPingMs)
{
    auto query = std::make_unique<txcore::FindQuery>();
    query->set(korr::String("fuel"), korr::String(), korr::String(), false, false,
               korr::String(), korr::String());
    txcore::FindThread thread({korr::String(folder.folder.string().c_str())}, std::move(query));
    int found = 0;
    bool ended = false;
    thread.records.connect([&](korr::RCPtr<korr::FindRecords> records, korr::String) {
        for (const auto& file : records->records)
            found += file->childCount();
    });
    thread.finished.connect([&] { ended = true; });
    thread.start();
    while (!ended) {
        const Clock::time_point sent = Clock::now();
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
            [sent, &maxPingMs] { maxPingMs = std::max(maxPingMs, msSince(sent)); }));
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
    return found;
}

void BM_FindByNameVsLoading(benchmark::State& state)
{
    const DefinitionFolder& folder = *shared;
    const int expected = fileCount() * (kObjects / kMatchEvery);
    double searchMs = 0, loadMs = 0, maxPingMs = 0;
    bool searchFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool theSearch = (side == 0) == searchFirst;
            const auto start = Clock::now();
            const int found = theSearch ? search(folder, maxPingMs) : loadOnly(folder);
            (theSearch ? searchMs : loadMs) += msSince(start);
            if (found != expected) {
                const std::string what = std::string(theSearch ? "the search" : "loading") +
                                         " came to " + std::to_string(found) + " of " +
                                         std::to_string(expected);
                state.SkipWithError(what.c_str());
            }
        }
        searchFirst = !searchFirst;
    }
    const double n = double(state.iterations());
    state.counters["search_ms"] = searchMs / n;
    state.counters["load_ms"] = loadMs / n;
    state.counters["ratio"] = loadMs > 0 ? searchMs / loadMs : 0;
    state.counters["aim_ratio"] = 1.3;
    state.counters["max_ping_ms"] = maxPingMs;
    state.counters["aim_ping_ms"] = 50;
    state.counters["files"] = fileCount();
}
BENCHMARK(BM_FindByNameVsLoading)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    DefinitionFolder folder;
    shared = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared = nullptr;
    return 0;
}
