// Named mutexes between processes: lock files held with flock.
#include "platform/process/NamedMutex.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using korr::platform::NamedMutex;

namespace {

// XDG_RUNTIME_DIR pointed at a fresh private folder for the scope.
struct RuntimeDirScope
{
    fs::path dir;
    RuntimeDirScope()
    {
        char pattern[] = "/tmp/namedmutex-XXXXXX";
        // mkdtemp fills in the pattern and makes the folder with mode 0700, which folder() accepts
        // as private.
        dir = mkdtemp(pattern);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~RuntimeDirScope()
    {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir);
    }
};

// A helper process that holds the mutex until told to end.
struct Holder
{
    pid_t pid = -1;
    int toChild = -1;

    explicit Holder(const std::string& name)
    {
        // The child reports over `up` that it holds the mutex; closing `down` tells it to end.
        int up[2], down[2];
        EXPECT_EQ(pipe(up), 0);
        EXPECT_EQ(pipe(down), 0);
        pid = fork();
        if (pid == 0) {
            close(up[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // the pipe close.
            close(down[1]);
            NamedMutex mutex(name);
            const char ok = mutex.valid() ? '1' : '0';
            if (write(up[1], &ok, 1) != 1)
                _exit(2);
            char c = 0;
            (void)!read(down[0], &c, 1);
            // Leaves without running destructors; the kernel drops the lock with the process.
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        toChild = down[1];
        char ok = 0;
        // Waits for the child's report, so the mutex is held by the time the constructor returns.
        EXPECT_EQ(read(up[0], &ok, 1), 1);
        EXPECT_EQ(ok, '1') << "the helper holds the mutex";
        close(up[0]);
    }
    void end()
    {
        close(toChild);
        int status = 0;
        // Once the child is reaped its lock is gone, so the checks that follow cannot race with
        // it.
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
    }
};

} // namespace

TEST(NamedMutex, HeldWhileAnyProcessHoldsIt)
{
    RuntimeDirScope scope;
    EXPECT_EQ(NamedMutex::folder(), scope.dir.string());
    EXPECT_FALSE(NamedMutex::exists("TXv4Mutex"));

    Holder other("TXv4Mutex");
    EXPECT_TRUE(NamedMutex::exists("TXv4Mutex"));
    EXPECT_FALSE(NamedMutex::exists("KORR_HELPGEN_AUTOMATED")) << "names are kept apart";
    {
        // A second instance is not refused.
        NamedMutex mine("TXv4Mutex");
        EXPECT_TRUE(mine.valid());
        // The helper goes while `mine` lives, which leaves this process as the only holder.
        other.end();
        EXPECT_TRUE(NamedMutex::exists("TXv4Mutex")) << "this process still holds it";
    }
    EXPECT_FALSE(NamedMutex::exists("TXv4Mutex")) << "the lock went with its holders";
}

TEST(NamedMutex, PlantedLinksAndBadNamesAreRefused)
{
    RuntimeDirScope scope;
    const fs::path target = scope.dir / "elsewhere";
    // The link dangles, so following it while creating the lock file would make the target appear.
    fs::create_symlink(target, scope.dir / "planted.lock");
    NamedMutex planted("planted");
    EXPECT_FALSE(planted.valid());
    EXPECT_FALSE(fs::exists(target)) << "the link is not followed";

    for (const char* name : {"", "../up", "a/b", ".hidden"}) {
        NamedMutex bad(name);
        EXPECT_FALSE(bad.valid()) << name;
        EXPECT_FALSE(NamedMutex::exists(name)) << name;
    }
}

TEST(NamedMutex, ARuntimeFolderOpenToOthersIsNotUsed)
{
    RuntimeDirScope scope;
    // Mode 0777 lets group and others write, which isPrivateFolder refuses.
    fs::permissions(scope.dir, fs::perms::all);
    const std::string folder = NamedMutex::folder();
    EXPECT_NE(folder, scope.dir.string());
    EXPECT_EQ(fs::path(folder).filename().string(), "korr-" + std::to_string(geteuid()));
    NamedMutex fallback("TXv4Mutex-test");
    EXPECT_TRUE(fallback.valid());
    EXPECT_TRUE(NamedMutex::exists("TXv4Mutex-test"));
}

TEST(NamedMutex, AnotherProbeIsNotTakenForAHolder)
{
    RuntimeDirScope scope;
    { NamedMutex made("TXv4Probe"); } // leaves its lock file, held by no one
    // This call also creates the probe file that is opened below.
    ASSERT_FALSE(NamedMutex::exists("TXv4Probe"));

    // Another process's probe in the middle of its check: its turn taken and
    // the exclusive lock of its test held.
    const std::string base = scope.dir.string() + "/TXv4Probe";
    const int turn = open((base + ".probe").c_str(), O_RDONLY);
    const int lock = open((base + ".lock").c_str(), O_RDONLY);
    ASSERT_GE(turn, 0);
    ASSERT_GE(lock, 0);
    // flock belongs to the open file, not the process, so these locks also block the thread's own
    // descriptors.
    ASSERT_EQ(flock(turn, LOCK_EX), 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    std::atomic<int> seen{-1};
    std::atomic<int> probeId{0};
    std::thread probe([&] {
        // Published so that the main thread can see when this one sleeps in flock.
        probeId = korr::testing::kernelThreadId();
        seen = NamedMutex::exists("TXv4Probe") ? 1 : 0;
    });
    // The probe waits for its turn.
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] { return probeId != 0 && korr::testing::threadWaitsIn(probeId, SYS_flock); }));
    // The test lock goes before the turn. In the other order the probe could get its turn while
    // the lock was still held and report a holder.
    close(lock);
    close(turn);
    probe.join();
    EXPECT_EQ(seen.load(), 0) << "the other probe's lock was taken for a holder";
}
