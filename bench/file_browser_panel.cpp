// The file browser panel over a folder of 20,000 calibration files.
//
// BM_BrowserPanelFirstList: from the panel's setFolder (coming from another
// folder, the list filtered to "*.cal") until the list holds every matching
// file and the cells of the first screen (40 rows of the shown columns)
// have been asked for: the time to the first painted list.
// BM_BrowserPanelFilterChange: the name field's filter typed and confirmed
// ("*.ECU1.*.cal", then "*.cal" again) until the list holds the new rows.
// BM_PlainReaddirLstatSort, the baseline of the same run: readdir, lstat of
// each entry and a sort by lower-cased name. The main prints both ratios
// (aim: 1.5 or less, and 300 ms or less each). Wall times; the folder is
// generated once in $TMPDIR (else /tmp) and removed at exit.
#include "app/file_browser/FileBrowserPanel.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileListModel.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using korr::String;

constexpr int kEntries = 20'000;
// Half are ECU1 files, a quarter ECU2 files, a quarter no calibrations.
constexpr int kCalFiles = kEntries * 3 / 4;
constexpr int kEcu1Files = kEntries / 2;

struct GeneratedFolder
{
    fs::path folder;
    fs::path other;

    GeneratedFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                              ("bench_file_browser_" + std::to_string(::getpid()));
        folder = base / "cals";
        other = base / "other";
        fs::create_directories(folder);
        fs::create_directories(other);
        for (int i = 0; i < kEntries; ++i) {
            const std::string stem = "base" + std::to_string(i * 7919 % kEntries);
            const std::string name = i % 2 == 0   ? stem + ".ECU1.v2.cal"
                                     : i % 4 == 1 ? stem + ".ECU2.v1.cal"
                                                  : stem + ".bin";
            std::ofstream(folder / name);
        }
    }
    ~GeneratedFolder()
    {
        std::error_code ec;
        fs::remove_all(folder.parent_path(), ec);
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
    }
}
BENCHMARK(BM_PlainReaddirLstatSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The panel in a shown frame, made once for the benchmarks.
struct Browser
{
    wxFrame* frame = nullptr;
    txcore::FileBrowserPanel* panel = nullptr;

    Browser()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        panel = new txcore::FileBrowserPanel(frame);
        txcore::FileBrowserPanel::Options options;
        options.showFolderTree = false;
        panel->setOptions(options);
        frame->Show();
    }
};

Browser& browser()
{
    static Browser b;
    return b;
}

// Runs the main thread's events until the list holds `rows` rows; false
// after ten seconds. Between events the thread waits in the event loop, as
// the program's does, instead of spinning: on one core a spinning main
// thread took half the processor from the listing threads.
bool waitForRows(korr::gui::wx::FileListGrid& list, int rows)
{
    const auto until = Clock::now() + std::chrono::seconds(10);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> own;
    if (!loop) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
    }
    const wxEventLoopActivator active(loop);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        if (list.fileModel()->rowCount() == rows)
            return true;
        if (Clock::now() > until)
            return false;
        loop->DispatchTimeout(5);
    }
}

void askFirstScreen(korr::gui::wx::FileListGrid& list)
{
    korr::Model* model = list.model();
    const int rows = std::min(40, model->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            benchmark::DoNotOptimize(model->text(model->index(r, c), korr::DisplayRole));
}

void BM_BrowserPanelFirstList(benchmark::State& state)
{
    Browser& b = browser();
    const String cals = korr::testing::pathText(generatedFolder().folder);
    const String other = korr::testing::pathText(generatedFolder().other);
    b.panel->setFilter(String("*.cal"));
    for (auto _ : state) {
        state.PauseTiming();
        b.panel->setFolder(other);
        waitForRows(*b.panel->fileList(), 0);
        state.ResumeTiming();
        b.panel->setFolder(cals);
        if (!waitForRows(*b.panel->fileList(), kCalFiles))
            state.SkipWithError("the list did not fill");
        askFirstScreen(*b.panel->fileList());
    }
}
BENCHMARK(BM_BrowserPanelFirstList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BrowserPanelFilterChange(benchmark::State& state)
{
    Browser& b = browser();
    b.panel->setFilter(String("*.cal"));
    b.panel->setFolder(korr::testing::pathText(generatedFolder().folder));
    waitForRows(*b.panel->fileList(), kCalFiles);
    bool narrow = true;
    for (auto _ : state) {
        b.panel->nameEdit()->ChangeValue(narrow ? "*.ECU1.*.cal" : "*.cal");
        b.panel->confirmName();
        if (!waitForRows(*b.panel->fileList(), narrow ? kEcu1Files : kCalFiles))
            state.SkipWithError("the list did not follow the filter");
        askFirstScreen(*b.panel->fileList());
        narrow = !narrow;
    }
}
BENCHMARK(BM_BrowserPanelFilterChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "file_browser_panel", [] {
        generatedFolder();
        const korr::gui::wx::ProgramGraphicsScope graphics;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double plain = reporter.seconds["BM_PlainReaddirLstatSort/iterations:5/real_time"];
        const double first = reporter.seconds["BM_BrowserPanelFirstList/iterations:5/real_time"];
        const double filter =
            reporter.seconds["BM_BrowserPanelFilterChange/iterations:6/real_time"];
        if (plain > 0)
            std::printf("first list: %.1f ms, %.2fx the plain listing (aim 1.5x, 300 ms)\n"
                        "filter change: %.1f ms, %.2fx the plain listing (aim 1.5x, 300 ms)\n",
                        first * 1e3, first / plain, filter * 1e3, filter / plain);
        if (browser().frame)
            browser().frame->Destroy();
    });
}
