// The definition search over a store of 5,000 installed definitions whose
// only match comes last.
//
// BM_DefinitionSearch: the search thread from start until its body has
// returned, with its one match: one listing of the folder for the
// definitions and the archives, then each definition read and tested
// against the identity. The pause the search makes before
// each folder so that its status shows (10 ms) is set to 0: it is no work.
// BM_PlainIdentityLoop, the baseline: one listing of the folder and a plain
// loop of identitiesOfFile and matching over the definition files. The aim
// is at most 1.2 times the baseline.
//
// BM_GetAllVdfFiles: the installed-ECU panel's scan of the same store, from
// the call until it has returned with 5,000 definitions: the listing, each
// file's identities read into the map by ECU name, the worker thread and
// the progress dialog it runs under. BM_PlainScanLoop, its baseline: one
// listing of the folder and a plain loop of identitiesOfFile filing each
// identity into the same map. BM_ScanDefinitionFolder, for reading the two:
// the scan the call runs on its worker, without the thread and the dialog.
// BM_GetAllVdfFiles needs the display; without one it is left out.
//
// The store is generated once in $TMPDIR (else /tmp) and removed at exit.
// Wall times.
#include "RatioReporter.h"
#include "app/installation/InstallEcuSearch.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {

namespace fs = std::filesystem;

constexpr int kDefinitions = 5'000;

vellora::EcuIdentity identityOf(int i)
{
    // Every definition but the last is of another ECU; the last is the match.
    const std::string name = i == kDefinitions - 1 ? "KX9" : "ECU" + std::to_string(i);
    vellora::EcuIdentity id = vellora::EcuIdentity::legacy(korr::String::fromUtf8(name), "1.00");
    id.setString("ModelBuildID", "1");
    return id;
}

struct GeneratedStore
{
    fs::path folder;

    GeneratedStore()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                 ("bench_definition_search_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < kDefinitions; ++i) {
            vellora::Vdf vdf;
            const vellora::EcuIdentity id = identityOf(i);
            vdf.setName(korr::String::fromUtf8(id.name()));
            vdf.setIdentity(id);
            vdf.createParameter()->setName("RPM");
            char name[32];
            std::snprintf(name, sizeof name, "ecu-%05d.vdf", i);
            vellora::saveVdfFile(vdf, korr::testing::pathText(folder / name), 35);
        }
    }
    ~GeneratedStore()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const GeneratedStore& store()
{
    static GeneratedStore generated;
    return generated;
}

void BM_DefinitionSearch(benchmark::State& state)
{
    const korr::String folder = korr::testing::pathText(store().folder);
    const vellora::EcuIdentity wanted = identityOf(kDefinitions - 1);
    for (auto _ : state) {
        txcore::InstallEcuSearch search;
        search.setFolderPause(std::chrono::milliseconds(0));
        search.start(folder, wanted, false);
        while (search.isRunning())
            std::this_thread::yield();
        state.PauseTiming();
        if (search.results().size() != 1)
            state.SkipWithError("the search did not find its one match");
        // The posted signals go with the search; drop them unseen.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DefinitionSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PlainIdentityLoop(benchmark::State& state)
{
    const vellora::EcuIdentity wanted = identityOf(kDefinitions - 1);
    for (auto _ : state) {
        std::vector<korr::String> matches;
        for (const fs::directory_entry& entry : fs::directory_iterator(store().folder)) {
            const korr::String path = korr::testing::pathText(entry.path());
            if (!vellora::isVdfFile(path))
                continue;
            for (const vellora::EcuIdentity& own : vellora::identitiesOfFile(path))
                if (vellora::EcuIdentity::matches(own, wanted)) {
                    matches.push_back(path);
                    break;
                }
        }
        if (matches.size() != 1)
            state.SkipWithError("the loop did not find its one match");
    }
}
BENCHMARK(BM_PlainIdentityLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GetAllVdfFiles(benchmark::State& state)
{
    vellora::EcuInstallHandler handler(korr::testing::pathText(store().folder));
    for (auto _ : state) {
        txcore::InstalledEcuMap found;
        const bool ok = txcore::InstalledEcuPanel::getAllVdfFiles(
            nullptr, found, txcore::EcuFilterOptions::fromBits(txcore::kAllEcuFilterBits),
            &handler);
        if (!ok || found.size() != std::size_t(kDefinitions))
            state.SkipWithError("the scan did not list every definition");
    }
}

void BM_PlainScanLoop(benchmark::State& state)
{
    for (auto _ : state) {
        txcore::InstalledEcuMap found;
        for (const fs::directory_entry& entry : fs::directory_iterator(store().folder)) {
            const korr::String path = korr::testing::pathText(entry.path());
            if (!vellora::isVdfFile(path))
                continue;
            for (const vellora::EcuIdentity& own : vellora::identitiesOfFile(path)) {
                vellora::InstalledEcu installed(path);
                installed.identity = own;
                found[own.name()][path.toUtf8()] = installed;
            }
        }
        if (found.size() != std::size_t(kDefinitions))
            state.SkipWithError("the loop did not list every definition");
    }
}
BENCHMARK(BM_PlainScanLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ScanDefinitionFolder(benchmark::State& state)
{
    const korr::String folder = korr::testing::pathText(store().folder);
    for (auto _ : state) {
        txcore::InstalledEcuMap found;
        if (!txcore::scanDefinitionFolder(
                folder, txcore::EcuFilterOptions::fromBits(txcore::kAllEcuFilterBits), found) ||
            found.size() != std::size_t(kDefinitions))
            state.SkipWithError("the scan did not list every definition");
    }
}
BENCHMARK(BM_ScanDefinitionFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void printRatio(RatioReporter& reporter, const char* name, const char* baseline, const char* what)
{
    const double measured = reporter.seconds[std::string(name) + "/iterations:3/real_time"];
    const double loop = reporter.seconds[std::string(baseline) + "/iterations:3/real_time"];
    if (measured > 0 && loop > 0)
        std::printf("%s: %.2f (%.1f ms, loop %.1f ms; aim at most 1.2)\n", what, measured / loop,
                    measured * 1e3, loop * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The scan shows its progress dialog: it needs the GUI application.
    // Without a display the toolkit would abort rather than fail: the
    // console start serves then.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    const char* display = std::getenv("DISPLAY");
    bool gui = false;
    if (display && *display) {
        wxApp::SetInstance(new wxApp);
        gui = wxEntryStart(wxArgc, wxArgv);
    }
    std::optional<wxInitializer> console;
    if (gui) {
        wxTheApp->CallOnInit();
        benchmark::RegisterBenchmark("BM_GetAllVdfFiles", &BM_GetAllVdfFiles)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    } else {
        std::printf("definition_search: no display, getAllVdfFiles not measured\n");
        console.emplace();
        if (!console->IsOk())
            return 2;
    }
    store();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "BM_DefinitionSearch", "BM_PlainIdentityLoop", "search_over_loop");
    if (gui)
        printRatio(reporter, "BM_GetAllVdfFiles", "BM_PlainScanLoop",
                   "get_all_vdf_files_over_loop");
    printRatio(reporter, "BM_ScanDefinitionFolder", "BM_PlainScanLoop", "scan_only_over_loop");
    benchmark::Shutdown();
    if (gui) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return 0;
}
