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
// is at most 1.2 times the baseline. The store is generated once in $TMPDIR
// (else /tmp) and removed at exit. Wall times.
#include "RatioReporter.h"
#include "app/installation/InstallEcuSearch.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    store();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double search = reporter.seconds["BM_DefinitionSearch/iterations:3/real_time"];
    const double loop = reporter.seconds["BM_PlainIdentityLoop/iterations:3/real_time"];
    if (search > 0 && loop > 0)
        std::printf("search_over_loop: %.2f (search %.1f ms, loop %.1f ms; aim at most 1.2)\n",
                    search / loop, search * 1e3, loop * 1e3);
    benchmark::Shutdown();
    return 0;
}
