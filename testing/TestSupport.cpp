/*
 * Implements the helpers on the standard library, wxWidgets' application object and Linux system
 * calls. The path helpers build on dataPath, which also gives sourceTree its first starting point,
 * and letTheFileClockPass makes its marker through writeFile. Both public waits share one polling
 * loop and differ only in whether it runs pending events between checks.
 */
#include "testing/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <wx/app.h>

namespace korr::testing {

std::filesystem::path dataPath(const std::string& name)
{
    const char* dir = std::getenv("KORR_TEST_DATA");
    std::filesystem::path base = dir ? dir : "data";
    // Joining an empty name would add a trailing separator, and parent_path would then give the
    // same folder again.
    return name.empty() ? base : base / name;
}

std::filesystem::path sourceTree()
{
    std::error_code error;
    for (std::filesystem::path start :
         {std::filesystem::absolute(dataPath(), error), std::filesystem::current_path(error)})
        for (std::filesystem::path at = start; !at.empty(); at = at.parent_path()) {
            if (std::filesystem::exists(at / "cmake" / "Layers.txt", error))
                return at;
            // The root is its own parent, so the walk up would not end there by itself.
            if (at == at.parent_path())
                break;
        }
    return {};
}

std::filesystem::path screenshotPath(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder =
        (error ? std::filesystem::current_path() : program.parent_path()) / "screenshots";
    std::filesystem::create_directories(folder, error);
    return folder / name;
}

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("korr-test-" + std::to_string(rd()));
        // False means the name is already taken, so another number is drawn; other failures throw.
        if (std::filesystem::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path)
{
    // In one piece: a byte at a time is slow in the sanitizer build.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    // A bare file name has no folder to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the check below also sees a failure of that
    // last write.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void letTheFileClockPass(const std::filesystem::path& marker)
{
    std::error_code ignored;
    // A marker that does not exist yet is no error here.
    std::filesystem::remove(marker, ignored);
    writeFile(marker, {});
    struct stat st
    {};
    if (::lstat(marker.c_str(), &st) != 0)
        throw std::runtime_error("cannot read the change time of " + marker.string());
    auto passed = [&] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Strictly later: a stamp of 10 s and 500 ns has not passed at 10 s and 500 ns, but has at
        // 11 s and 0 ns.
        return now.tv_sec > st.st_ctim.tv_sec ||
               (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec);
    };
    // The clock's tick is a few milliseconds.
    while (!passed())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void pumpEvents()
{
    // wxAppConsole, not wxTheApp: core code and its tests link only the base
    // library, where the GUI application class does not exist.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

void runPendingCalls(int rounds)
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        for (int i = 0; i < rounds; ++i) {
            // Pending calls go first, so that the idle step of the same round sees what they leave
            // behind.
            app->ProcessPendingEvents();
            app->ProcessIdle();
        }
}

namespace {

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound, bool pump)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        // Looked at only after a failed check, so the condition is tested at least once, even with
        // a bound of zero.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (pump)
            pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    return waitFor(condition, bound, false);
}

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    return waitFor(condition, bound, true);
}

int kernelThreadId()
{
    return static_cast<int>(::syscall(SYS_gettid));
}

bool threadWaitsIn(int kernelThreadId, long number)
{
    // The first field is the system call the thread sleeps in, "running"
    // while it runs, -1 while it is blocked outside one.
    std::ifstream in("/proc/self/task/" + std::to_string(kernelThreadId) + "/syscall");
    long current = -1;
    // For "running" or a file that cannot be opened the read fails and the comparison is skipped.
    // This matters because a failed number read can store 0, which may itself be a system call's
    // number.
    return in >> current && current == number;
}

} // namespace korr::testing
