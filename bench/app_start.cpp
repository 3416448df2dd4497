// Start-up cost: `txv4 -embedding` from exec to its first idle time and exit,
// beside a minimal wxWidgets program (this one, started with "--minimal")
// that does the same. One run of each on the display given; the ratio of the
// two is printed (aim: at most 2).
#include "RatioReporter.h"
#include "app/settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>

namespace fs = std::filesystem;

namespace {

// Ends its main loop at the first idle time, like the program does until it
// has a main frame.
class MinimalApp : public wxApp
{
public:
    bool OnInit() override
    {
        Bind(wxEVT_IDLE, [this](wxIdleEvent&) { ExitMainLoop(); });
        return true;
    }
};

std::string selfPath;
fs::path home;

// Runs the program with the user folders in `home`; its exit code.
int runChild(const char* path, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"HOME=" + home.string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "XDG_CONFIG_HOME=" + (home / "config").string(),
                                            "XDG_STATE_HOME=" + (home / "state").string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_", 4) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runOnce(benchmark::State& state, const char* path, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        if (runChild(path, args) != 0)
            state.SkipWithError("the program did not exit 0");
    }
}

void BM_ProgramEmbedding(benchmark::State& state)
{
    runOnce(state, KORR_TXV4_PATH, {"-embedding"});
}
BENCHMARK(BM_ProgramEmbedding)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MinimalWxProgram(benchmark::State& state)
{
    runOnce(state, selfPath.c_str(), {"--minimal"});
}
BENCHMARK(BM_MinimalWxProgram)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0) {
        wxApp::SetInstance(new MinimalApp);
        int wxArgc = 1;
        return wxEntry(wxArgc, argv);
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("app_start: no display, nothing measured\n");
        return 0;
    }
    selfPath = fs::canonical("/proc/self/exe").string();
    char folder[] = "/tmp/bench_app_start.XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    home = folder;
    // The update check stays off: the runs never reach the network.
    {
        const fs::path settingsFolder = home / "data" / "KORR" / "TXv4";
        fs::create_directories(settingsFolder);
        korr::UserSettings settings;
        settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
        settings.saveTo(korr::String((settingsFolder / "user_settings.xml").string()));
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double program = reporter.seconds["BM_ProgramEmbedding/iterations:1/real_time"];
    const double minimal = reporter.seconds["BM_MinimalWxProgram/iterations:1/real_time"];
    if (program > 0 && minimal > 0)
        std::printf("txv4 -embedding / minimal wx program: %.2f (aim at most 2)\n",
                    program / minimal);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
