#pragma once
// Small helpers shared by the test suites: test data and temporary folders,
// whole-file reads and writes, the application's pending events and idle
// time, and bounded waits for a condition. The waits are for the test's main
// thread (waitUntil also for others); the file helpers may be called from
// any thread. A test waits for what it needs (an event, a count, a state)
// with these, never for a fixed time.
#include "testing/BuildTree.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korr::testing {

// Folder of the test data that sits beside the suite (tests/data).
std::filesystem::path dataPath(const std::string& name = {});

// The source tree the test runs from: the first folder holding
// cmake/Layers.txt above the test data folder, else above the working
// folder (CTest runs a suite in its tests folder); empty when neither has
// one. Never the compiler's name of a source file: the compiler cache may
// hand out an object built from another checkout of the same sources.
std::filesystem::path sourceTree();

// Where a test writes a picture for a reviewer to look at (a screenshot of
// a window): the folder "screenshots" beside the test program, in the build
// tree, made when needed.
std::filesystem::path screenshotPath(const std::string& name);

// A fresh, empty temporary folder removed again at the end of the scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it is missing or cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces a file with these bytes, creating its folder when needed; throws
// std::runtime_error when the file cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Waits until the file system's clock has moved past everything made so far,
// so that none of it counts as changed after a folder watch that begins now
// (the watch counts a change in the clock's current tick as a change, as the
// stamps are coarse). The marker, outside what is watched, is made afresh
// last and so has the latest change time: stamps may be finer than the
// clock, which then has to catch up. Throws std::runtime_error when the
// marker cannot be made.
void letTheFileClockPass(const std::filesystem::path& marker);

// Runs the pending events of the application object (the main-thread queue).
void pumpEvents();
// Rounds of the pending calls and then the idle time (which deletes
// destroyed frames and runs deferred layouts): what a test runs after a call
// that posts work. Nothing here waits for the display: the GUI tests' waits
// for it are in gui/graphics/testsupport/Settle.h.
void runPendingCalls(int rounds = 3);

// How long a wait for an event lasts at most. Generous: a loaded machine may
// stall a thread for seconds, and a wait that succeeds returns at once.
inline constexpr std::chrono::milliseconds kEventWait = std::chrono::seconds(20);

// Checks the condition about every millisecond until it holds; false when it
// still does not after `bound`.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = kEventWait);

// As waitUntil, running the pending main-thread events between checks (for
// events posted to the main thread).
bool pumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = kEventWait);

// The kernel's id of the calling thread.
int kernelThreadId();

// Whether a thread of this process sleeps in the system call `number`
// (SYS_futex for a lock or a condition variable, SYS_flock for a file lock;
// <sys/syscall.h>): what a test waits for before it checks that a thread is
// held up where it is to be, instead of giving the thread time to get there.
// Linux only (it reads /proc/self/task/<id>/syscall); false for a thread that
// has ended.
bool threadWaitsIn(int kernelThreadId, long number);

} // namespace korr::testing
