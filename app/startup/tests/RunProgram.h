#pragma once
// Runs the program (or another of the build's programs) as a child with its
// user folders in a folder of the test's own, and gives back its exit code
// and what it wrote to stderr and stdout.
#include "testing/TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korr::testing {

struct ChildResult
{
    int exitCode = -1;
    std::string err;
    std::string out;
};

struct ProgramRun
{
    std::vector<std::string> arguments;
    std::filesystem::path dataHome;       // empty: <home>/data
    std::vector<std::string> environment; // more NAME=value entries
    bool display = false;                 // keep DISPLAY
    std::filesystem::path program;        // empty: the workbench
};

// The workbench the tests start: this build's, or the one
// "KORR_WALK_PROGRAM" names (the test command names its optimised build's,
// the program a user runs, so that the walks through the whole program cost
// a sanitized program's time only where they run in the test's own process).
inline std::string workbenchProgram()
{
    const char* other = std::getenv("KORR_WALK_PROGRAM");
    return other && *other ? std::string(other) : korr::testing::inBuildTree(KORR_TXV4_PATH);
}

inline std::vector<std::string> programEnvironment(const std::filesystem::path& home,
                                                   const ProgramRun& run)
{
    std::vector<std::string> environment = {
        "HOME=" + home.string(),
        "XDG_DATA_HOME=" + (run.dataHome.empty() ? home / "data" : run.dataHome).string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_STATE_HOME=" + (home / "state").string()};
    // The first entry of a name wins: the run's own replace this process's.
    const auto setByRun = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& own : run.environment)
            if (own.rfind(name, 0) == 0)
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            (run.display || entry.rfind("DISPLAY=", 0) != 0) && !setByRun(entry))
            environment.push_back(entry);
    }
    environment.insert(environment.end(), run.environment.begin(), run.environment.end());
    return environment;
}

// Starts it; the pid, or -1. Its standard output goes to `outPath`, or
// nowhere when that is empty.
inline pid_t startProgram(const std::filesystem::path& home, const ProgramRun& run,
                          const std::filesystem::path& errPath,
                          const std::filesystem::path& outPath = {})
{
    const std::string program = run.program.empty() ? workbenchProgram() : run.program.string();
    std::vector<std::string> arguments = run.arguments;
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = programEnvironment(home, run);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

inline int waitForProgram(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ChildResult runProgram(const std::filesystem::path& home, const ProgramRun& run)
{
    const std::filesystem::path errPath = home / "stderr.txt";
    const std::filesystem::path outPath = home / "stdout.txt";
    ChildResult result;
    result.exitCode = waitForProgram(startProgram(home, run, errPath, outPath));
    result.err = readFile(errPath);
    result.out = readFile(outPath);
    return result;
}

// Every trace log the runs in `home` wrote, in name order, joined.
inline std::string traceLogs(const std::filesystem::path& home)
{
    std::vector<std::filesystem::path> files;
    const auto folder = home / "data" / "KORR" / "TXv4" / "log";
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".log")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& f : files)
        text += readFile(f);
    return text;
}

// A workspace with the document panel alone, as a user leaves it who closed
// the tool windows a first start docks: the walks start on the whole frame
// and open the tool windows they use. Written into the user data folder of
// `home` (the data folder the test runs give the program).
inline bool writeDocumentOnlyWorkspace(const std::filesystem::path& dataFolder)
{
    std::error_code error;
    std::filesystem::create_directories(dataFolder, error);
    std::FILE* file = std::fopen((dataFolder / "workspace.xml").c_str(), "wb");
    if (!file)
        return false;
    static const char text[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
        "<workspace fullscreenopt=\"11\"><layout><component class=\"DockDocument\">"
        "<window class=\"MainDocumentPanel\"/></component><floating/></layout>"
        "<tool_windows virtual_potbox=\"0\"/></workspace>";
    const bool written = std::fwrite(text, 1, sizeof text - 1, file) == sizeof text - 1;
    return std::fclose(file) == 0 && written;
}


} // namespace korr::testing
