// Listing a folder of 100,000 files for the file browser's list.
//
// BM_FileListFirstPaint: from setFolder until the list model holds every row,
// the rows are ordered by name through the list's sorting proxy with the
// model as its sort policy (as the list grid has it) and the cells of the
// first screen (40 rows: name, size, type, date) have been asked for: the
// time to the first painted list.
// BM_PlainReaddirLstatSort, the baseline: readdir, lstat of each entry and a
// sort by lower-cased name. The aim is at most twice the baseline. Neither
// times freeing its list (max_teardown_ms shows the model's).
//
// While the model lists, the main thread runs its pending events in a loop;
// the counter max_main_stall_ms is the longest time one turn of the main
// thread took, the aim at most 50 ms: the first turn is the setFolder call
// (which asks for the listing and starts watching the folder), the last the
// sort and the first screen's cells. max_open_folder_ms is the longest
// setFolder call alone (mostly the system adding the folder's watch, which
// in a folder of many cached entries takes milliseconds), max_teardown_ms
// the longest time the main thread spent destroying the model (its list is
// freed by a worker). The first pass watches the folder anew; later passes
// share the watch their predecessor released. The folder is
// generated once in $TMPDIR (else /tmp) and removed at exit. Wall times.
#include "WxBenchmarkMain.h"
#include "core/foundation/base/String.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/shell/ShellPath.h"
#include "core/runtime/threads/Thread.h"
#include "gui/windows/FileListModel.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100'000;

struct GeneratedFolder
{
    fs::path folder;

    GeneratedFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                 ("bench_file_list_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = (i % 3 == 0 ? "Log" : "cal") +
                                     std::to_string(i * 7919 % kEntries) +
                                     (i % 2 ? ".cal" : ".bin");
            std::ofstream(folder / name);
        }
    }
    ~GeneratedFolder()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const GeneratedFolder& generatedFolder()
{
    static GeneratedFolder folder;
    return folder;
}

void BM_PlainReaddirLstatSort(benchmark::State& state)
{
    const std::string folder = generatedFolder().folder.string();
    for (auto _ : state) {
        struct Entry
        {
            std::string sortName;
            struct stat info;
        };
        std::vector<Entry> entries;
        DIR* dir = ::opendir(folder.c_str());
        while (dirent* d = ::readdir(dir)) {
            if (d->d_name[0] == '.')
                continue;
            Entry e;
            e.sortName = d->d_name;
            ::lstat((folder + "/" + d->d_name).c_str(), &e.info);
            for (char& c : e.sortName)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            entries.push_back(std::move(e));
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.sortName < b.sortName; });
        benchmark::DoNotOptimize(entries.data());
        if (static_cast<int>(entries.size()) != kEntries)
            state.SkipWithError("the folder lost entries");
        // Freeing the list is no part of the time to the list.
        state.PauseTiming();
        std::vector<Entry>().swap(entries);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainReaddirLstatSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A job that sets a flag.
class SetFlag : public korr::Runnable
{
public:
    explicit SetFlag(std::atomic<bool>& flag) : flag_(flag) {}
    void run() override { flag_.store(true, std::memory_order_release); }

private:
    std::atomic<bool>& flag_;
};

void BM_FileListFirstPaint(benchmark::State& state)
{
    const korr::ShellPath folder =
        korr::ShellPath::fromPath(korr::testing::pathText(generatedFolder().folder));
    double worstStall = 0;
    double worstOpen = 0;
    double worstTeardown = 0;
    for (auto _ : state) {
        korr::RCPtr<korr::gui::wx::FileListModel> model(new korr::gui::wx::FileListModel(nullptr));
        model->setColumns({0, 1, 2, 3});
        const auto openStart = Clock::now();
        model->setFolder(folder);
        worstOpen = std::max(
            worstOpen, std::chrono::duration<double, std::milli>(Clock::now() - openStart).count());
        // setFolder's own turn counts as a stall as well.
        auto turnStart = openStart;
        bool painted = false;
        while (!painted) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            if (model->rowCount() == kEntries) {
                korr::ModelProxySort proxy;
                proxy.setSourceModel(model.get());
                proxy.setSortPolicy(model.get());
                proxy.setSort(0, korr::ModelSortMode::Ascending);
                if (proxy.rowCount() != kEntries)
                    state.SkipWithError("the proxy lost rows");
                for (int r = 0; r < 40; ++r)
                    for (int c = 0; c < 4; ++c)
                        benchmark::DoNotOptimize(
                            proxy.text(proxy.index(r, c), korr::DisplayRole));
                painted = true;
            }
            const auto now = Clock::now();
            worstStall = std::max(
                worstStall, std::chrono::duration<double, std::milli>(now - turnStart).count());
            turnStart = now;
            if (!painted)
                std::this_thread::yield();
        }
        // Freeing the list is no part of the time to the list.
        state.PauseTiming();
        const auto teardownStart = Clock::now();
        model.reset();
        worstTeardown = std::max(
            worstTeardown,
            std::chrono::duration<double, std::milli>(Clock::now() - teardownStart).count());
        // The worker that frees the list has finished before the next pass,
        // so that the two do not compete. It runs its jobs in order.
        std::atomic<bool> freed{false};
        korr::RunnableThread::shared().enqueue(std::make_unique<SetFlag>(freed));
        while (!freed.load(std::memory_order_acquire))
            std::this_thread::yield();
        state.ResumeTiming();
    }
    state.counters["max_main_stall_ms"] = worstStall;
    state.counters["max_open_folder_ms"] = worstOpen;
    state.counters["max_teardown_ms"] = worstTeardown;
}
BENCHMARK(BM_FileListFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    generatedFolder();
    return runBenchmarksWithWx(argc, argv);
}
