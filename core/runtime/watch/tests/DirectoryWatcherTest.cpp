#include "core/runtime/watch/DirectoryWatcher.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "platform/event/WakeEvent.h"
#include "platform/inotify/FolderChanges.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <vector>

using namespace korr;
namespace fs = std::filesystem;

using korr::testing::pumpUntil;
using korr::testing::waitUntil;

namespace {

std::size_t pendingDelegates()
{
    return MessageDelegateServer::instance().pendingCount();
}

// inotify instances open in this process: the watcher's change handles.
int openChangeHandles()
{
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        count += fs::read_symlink(fd.path(), ec).string() == "anon_inode:inotify";
    }
    return count;
}

void touch(const fs::path& file)
{
    korr::testing::writeFile(file, "x");
}

// Records every path a watcher is told about.
struct Calls
{
    std::function<void(const String&)> slot()
    {
        return [this](const String& path) { paths.push_back(path); };
    }
    std::vector<String> paths;
};

class DirectoryWatcherTest : public ::testing::Test
{
protected:
    String folder(const std::string& name)
    {
        fs::create_directories(dir / name);
        return String((dir / name).string());
    }

    // Watches a folder of its own whose changes tell when the watcher thread
    // has taken every change made before them. The thread serves the lowest
    // ready handle of its wait first, and this folder's handle comes after the
    // handles of every folder watched before it; so by the time the thread
    // posts the barrier's call, the earlier changes were taken and their calls
    // posted ahead of it.
    void watchBarrier() { watcher.watch(folder("barrier"), barrier.slot()); }

    // Makes a folder in the barrier folder: a single event, so one call.
    void touchBarrier() { fs::create_directory(dir / "barrier" / std::to_string(++barriers_)); }

    // Runs the main thread until the calls of every change made so far have
    // arrived.
    bool settle()
    {
        const std::size_t seen = barrier.paths.size();
        touchBarrier();
        return pumpUntil([&] { return barrier.paths.size() > seen; });
    }

    korr::testing::TempDir dir;
    DirectoryWatcher watcher;
    Calls barrier;

private:
    int barriers_ = 0;
};

} // namespace

TEST_F(DirectoryWatcherTest, ReportsChangesInTheFolderAndBelowIt)
{
    const String data = folder("data");
    fs::create_directories(dir / "data/old/deep");
    Calls calls;
    ASSERT_FALSE(watcher.watch(data, calls.slot()).isNull());
    watchBarrier();

    // The folder itself is watched when watch() returns; the folders below
    // it once the thread has read them, which the first settle() waits for.
    const std::vector<std::function<void()>> changes = {
        [&] { touch(dir / "data/file.txt"); },
        [&] { touch(dir / "data/old/deep/file.txt"); },
        [&] { fs::create_directory(dir / "data/new"); },
        // A folder made after the watch began is watched as well.
        [&] { touch(dir / "data/new/file.txt"); },
        [&] { fs::remove(dir / "data/file.txt"); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        ASSERT_TRUE(pumpUntil([&] { return !calls.paths.empty(); }));
        EXPECT_EQ(calls.paths.front(), data);
        // The rest of this change's calls arrive before the next change.
        ASSERT_TRUE(settle());
        calls.paths.clear();
    }
}

TEST_F(DirectoryWatcherTest, AWatchDroppedBeforeItsFolderWasReadIsClosed)
{
    // Enough folders that the thread is likely still reading them when the
    // watch is dropped and its handle handed back.
    for (int i = 0; i < 300; ++i)
        fs::create_directories(dir / "big" / std::to_string(i) / "below");
    const String big = String((dir / "big").string());
    Calls calls;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto connection = watcher.watch(big, calls.slot());
        ASSERT_FALSE(connection.isNull());
        connection.disconnect();
        // The next watch drops the unwatched folder.
        auto other = watcher.watch(folder("other"), calls.slot());
        EXPECT_EQ(watcher.thread()->entryCount(), 1u);
        other.disconnect();
    }
    watchBarrier();
    ASSERT_TRUE(pumpUntil([&] { return openChangeHandles() == 1; }));
    touch(dir / "big/7/below/file.txt");
    touch(dir / "big/file.txt");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(calls.paths.empty());
}

TEST_F(DirectoryWatcherTest, AWalkLeftForLaterFindsWhatChangedBelowBeforeItsFolderWasWatched)
{
    // Between the folder's own watch and the walk that watches its
    // sub-folders, changes below make no event: the walk must tell.
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"a file made in a sub-folder", [](const fs::path& d) { touch(d / "old/new.txt"); }, true},
        {"a file written deeper",
         [](const fs::path& d) { korr::testing::writeFile(d / "old/deep/file.txt", "more"); },
         true},
        {"a file's attributes",
         [](const fs::path& d) { ::chmod((d / "old/deep/file.txt").c_str(), 0600); }, true},
        {"a folder removed below", [](const fs::path& d) { fs::remove(d / "old/gone"); }, true},
        {"a file renamed below",
         [](const fs::path& d) { fs::rename(d / "old/deep/file.txt", d / "old/deep/moved.txt"); },
         true},
        // The folder's own watch reports these.
        {"a file in the folder itself", [](const fs::path& d) { touch(d / "top.txt"); }, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / ("tree" + std::to_string(++round));
        fs::create_directories(data / "old/deep");
        fs::create_directories(data / "old/gone");
        touch(data / "old/deep/file.txt");
        korr::testing::letTheFileClockPass(dir / "marker");
        auto handle = platform::FolderChangeHandle::open(data.string(), true, true);
        ASSERT_TRUE(handle);
        ASSERT_TRUE(handle->subtreePending());
        c.change(data);
        EXPECT_EQ(handle->watchSubtree(), c.changed);
        EXPECT_FALSE(handle->subtreePending());
        // Done once: a second call walks nothing.
        EXPECT_FALSE(handle->watchSubtree());
        // Once watched, a change below makes an event.
        ASSERT_TRUE(handle->rearm());
        touch(data / "old/deep/after.txt");
        pollfd ready{handle->fd(), POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 10000), 1);
    }
}

TEST_F(DirectoryWatcherTest, AFolderTreeThatAppearsIsWalkedLaterToo)
{
    // The watcher thread rearms under its lock: a large tree moved in must
    // not be walked there.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    auto handle = platform::FolderChangeHandle::open(data.string(), true, true);
    ASSERT_TRUE(handle);
    handle->watchSubtree();
    fs::create_directories(dir / "outside/inner/deeper");
    fs::rename(dir / "outside", data / "moved");
    ASSERT_TRUE(handle->rearm());
    EXPECT_TRUE(handle->subtreePending());
    handle->watchSubtree();
    EXPECT_FALSE(handle->subtreePending());
    touch(data / "moved/inner/deeper/file.txt");
    pollfd ready{handle->fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 10000), 1);
}

TEST_F(DirectoryWatcherTest, AChangeBelowMadeBeforeTheThreadWatchedItsFolderIsReported)
{
    // Enough folders that the thread has likely not reached the last ones yet
    // when the change is made.
    for (int i = 0; i < 300; ++i)
        fs::create_directories(dir / "big" / std::to_string(i) / "below");
    const String big = String((dir / "big").string());
    Calls calls;
    ASSERT_FALSE(watcher.watch(big, calls.slot()).isNull());
    for (int i = 299; i >= 0; i -= 50)
        touch(dir / "big" / std::to_string(i) / "below/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !calls.paths.empty(); }));
    EXPECT_EQ(calls.paths.front(), big);
}

TEST_F(DirectoryWatcherTest, LinksToFoldersAreNotFollowed)
{
    const String data = folder("data");
    fs::create_directories(dir / "data/real");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "data/link");
    Calls calls;
    ASSERT_FALSE(watcher.watch(data, calls.slot()).isNull());
    watchBarrier();

    // data/real, made in the same tick of the clock as the watch, may count
    // as changed once the thread reads it.
    ASSERT_TRUE(settle());
    calls.paths.clear();
    touch(dir / "elsewhere/file.txt");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(calls.paths.empty());
    touch(dir / "data/real/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !calls.paths.empty(); }));
}

TEST_F(DirectoryWatcherTest, SpellingsOfOneFolderShareAnEntryAndCaseMatters)
{
    const String data = folder("data");
    const String upper = folder("Data");
    Calls first, second, other;
    watcher.watch(data, first.slot());
    watcher.watch(String((dir / "data/").string()), second.slot());
    watcher.watch(String((dir / "data/../data").string()), second.slot());
    watcher.watch(upper, other.slot());
    EXPECT_EQ(watcher.thread()->entryCount(), 2u);

    touch(dir / "data/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !first.paths.empty(); }));
    // Each delivered change calls every watcher once, with the spelling of
    // the first.
    EXPECT_EQ(second.paths.size(), 2 * first.paths.size());
    EXPECT_EQ(std::count(second.paths.begin(), second.paths.end(), data),
              std::ptrdiff_t(second.paths.size()));
    EXPECT_TRUE(other.paths.empty());
}

TEST_F(DirectoryWatcherTest, FoldersNamedWithBytesThatAreNoUtf8AreTheirOwn)
{
    // Both names would read as "d\uFFFD" if their bytes were not kept.
    fs::create_directories(dir / "d\xfe");
    fs::create_directories(dir / "d\xff");
    const String fe = pathFromNativeBytes((dir / "d\xfe").native());
    const String ff = pathFromNativeBytes((dir / "d\xff").native());
    Calls first, second;
    ASSERT_FALSE(watcher.watch(fe, first.slot()).isNull());
    ASSERT_FALSE(watcher.watch(ff, second.slot()).isNull());
    EXPECT_EQ(watcher.thread()->entryCount(), 2u);
    watchBarrier();

    touch(dir / "d\xff" / "file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !second.paths.empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(second.paths.front(), ff);
    EXPECT_TRUE(first.paths.empty());
}

TEST_F(DirectoryWatcherTest, ABurstBeforeTheMainThreadRunsGivesOneCall)
{
    const String data = folder("data");
    Calls calls;
    watcher.watch(data, calls.slot());
    watchBarrier();
    const std::size_t before = pendingDelegates();
    touch(dir / "data/f0");
    // The first change's call waits for the main thread; the rest of the
    // burst comes while it waits.
    ASSERT_TRUE(waitUntil([&] { return pendingDelegates() > before; }));
    for (int i = 1; i < 50; ++i)
        touch(dir / ("data/f" + std::to_string(i)));
    // Once the barrier's call is posted too, the thread has taken the whole
    // burst.
    touchBarrier();
    ASSERT_TRUE(waitUntil([&] { return pendingDelegates() >= before + 2; }));
    korr::testing::pumpEvents();
    EXPECT_EQ(calls.paths.size(), 1u);
    EXPECT_EQ(barrier.paths.size(), 1u);
}

TEST_F(DirectoryWatcherTest, ADeletedFolderIsDroppedAndItsHandleClosed)
{
    const String gone = folder("gone");
    const String kept = folder("kept");
    Calls goneCalls, keptCalls;
    watcher.watch(gone, goneCalls.slot());
    watcher.watch(kept, keptCalls.slot());
    DirectoryWatcherThread* thread = watcher.thread();
    ASSERT_EQ(openChangeHandles(), 2);

    fs::remove_all(dir / "gone");
    ASSERT_TRUE(pumpUntil([&] { return thread->entryCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return openChangeHandles() == 1; }));

    touch(dir / "kept/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !keptCalls.paths.empty(); }));
    EXPECT_EQ(keptCalls.paths.front(), kept);

    // The folder made again under the same name is a new watch.
    const String again = folder("gone");
    Calls againCalls;
    ASSERT_FALSE(watcher.watch(again, againCalls.slot()).isNull());
    touch(dir / "gone/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !againCalls.paths.empty(); }));
}

TEST_F(DirectoryWatcherTest, WhatCannotBeWatchedGivesAnEmptyConnectionAndNoEntry)
{
    touch(dir / "plain.txt");
    for (const char* name : {"missing", "plain.txt"}) {
        SCOPED_TRACE(name);
        Calls calls;
        EXPECT_TRUE(watcher.watch(String((dir / name).string()), calls.slot()).isNull());
        EXPECT_EQ(watcher.thread()->entryCount(), 0u);
    }
}

TEST_F(DirectoryWatcherTest, AFolderWithoutWatchersIsDroppedAtTheNextWatch)
{
    const String a = folder("a");
    const String b = folder("b");
    Calls calls;
    struct Receiver : GuardedObject
    {
        void onChanged(const String&) { ++count; }
        int count = 0;
    };
    auto receiver = std::make_unique<Receiver>();
    auto first = watcher.watch(a, calls.slot());
    watcher.watch(a, receiver.get(), &Receiver::onChanged);
    DirectoryWatcherThread* thread = watcher.thread();

    // One watcher disconnects and the other's receiver dies.
    first.disconnect();
    receiver.reset();
    EXPECT_EQ(thread->entryCount(), 1u);
    watcher.watch(b, calls.slot());
    EXPECT_EQ(thread->entryCount(), 1u);
    watchBarrier();
    ASSERT_TRUE(pumpUntil([&] { return openChangeHandles() == 2; }));

    touch(dir / "a/file.txt");
    touch(dir / "b/file.txt");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(calls.paths.empty());
    EXPECT_EQ(std::count(calls.paths.begin(), calls.paths.end(), b),
              std::ptrdiff_t(calls.paths.size()));
}

TEST_F(DirectoryWatcherTest, ARegisteredCallbackEndsWithItsReceiver)
{
    const String data = folder("data");
    struct Receiver : GuardedObject
    {};
    auto receiver = std::make_unique<Receiver>();
    Calls owned, kept;
    EXPECT_TRUE(watcher.addWatch(data, nullptr, receiver.get()).isNull());
    ASSERT_FALSE(watcher.addWatch(data, owned.slot(), receiver.get()).isNull());
    watcher.watch(data, kept.slot());
    watchBarrier();
    EXPECT_EQ(watcher.thread()->entryCount(), 2u);

    touch(dir / "data/one");
    // Both callbacks hear the change; on a loaded machine its calls may come
    // after the barrier's, so they are waited for before they are read.
    ASSERT_TRUE(pumpUntil([&] { return !owned.paths.empty() && !kept.paths.empty(); }));
    ASSERT_TRUE(settle());
    ASSERT_EQ(owned.paths.size(), kept.paths.size());
    ASSERT_FALSE(owned.paths.empty());
    EXPECT_EQ(owned.paths.front(), data);

    receiver.reset();
    const std::size_t ownedBefore = owned.paths.size();
    const std::size_t keptBefore = kept.paths.size();
    touch(dir / "data/two");
    // The kept callback hears the change (on a loaded machine it may come
    // after the barrier's); the ended one never does.
    ASSERT_TRUE(pumpUntil([&] { return kept.paths.size() > keptBefore; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(owned.paths.size(), ownedBefore);
    EXPECT_TRUE(watcher.addWatch(String((dir / "missing").string()), kept.slot(), watcher.thread())
                    .isNull());
}

TEST_F(DirectoryWatcherTest, TheSharedWatcherStartsOnFirstUse)
{
    DirectoryWatcher& shared = DirectoryWatcher::instance();
    EXPECT_EQ(&shared, &DirectoryWatcher::instance());
    EXPECT_EQ(shared.thread(), nullptr);
    Calls calls;
    ASSERT_FALSE(shared.watch(folder("shared"), calls.slot()).isNull());
    ASSERT_NE(shared.thread(), nullptr);
    touch(dir / "shared/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !calls.paths.empty(); }));
    shared.shutdown();
    EXPECT_EQ(shared.thread(), nullptr);
}

TEST_F(DirectoryWatcherTest, ANotificationAfterShutdownIsDropped)
{
    const String data = folder("data");
    Calls calls;
    watcher.watch(data, calls.slot());
    const std::size_t before = pendingDelegates();
    touch(dir / "data/file.txt");
    ASSERT_TRUE(waitUntil([&] { return pendingDelegates() > before; }));
    watcher.shutdown();
    EXPECT_EQ(watcher.thread(), nullptr);
    EXPECT_EQ(openChangeHandles(), 0);
    korr::testing::pumpEvents();
    EXPECT_TRUE(calls.paths.empty());
}

namespace {

class CollectLog : public logging::LoggerPolicy
{
public:
    void write(const std::string& line) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.push_back(line);
    }
    void flush() override {}
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace

TEST_F(DirectoryWatcherTest, AWaitThatKeepsFailingIsReportedOnceAndRecovers)
{
    auto policy = std::make_unique<CollectLog>();
    CollectLog* log = policy.get();
    std::optional<logging::ScopedGlobalLogger> logger;
    logger.emplace(std::make_unique<logging::Logger>(std::move(policy)));
    auto reports = [log] {
        int n = 0;
        for (const std::string& line : log->lines())
            n += line.find("keeps failing") != std::string::npos;
        return n;
    };

    std::optional<platform::WaitFailureHook::Scope> failWaits;
    failWaits.emplace(&platform::kFailWaits);
    const String data = folder("data");
    Calls calls;
    watcher.watch(data, calls.slot());
    const bool reported = pumpUntil([&] { return reports() == 1; });
    // Failures go on after the report, paused ever longer. A rate needs a
    // span of time: a wait that spun would fail many thousand times in half a
    // second even on a loaded machine, where the thread runs less and the
    // bound is only easier to keep.
    const unsigned long failuresBefore = platform::injectedWaitFailures();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const unsigned long failuresDuring = platform::injectedWaitFailures() - failuresBefore;
    // The report is not repeated, however often the wait fails again.
    const bool failedAgain =
        waitUntil([&] { return platform::injectedWaitFailures() >= failuresBefore + 3; });
    const int reportCount = reports();
    failWaits.reset();
    logger.reset();
    ASSERT_TRUE(reported);
    ASSERT_TRUE(failedAgain);
    EXPECT_EQ(reportCount, 1);
    EXPECT_LT(failuresDuring, 20u);

    // Waiting works again; a new watch ends the pause at once.
    Calls other;
    watcher.watch(folder("other"), other.slot());
    touch(dir / "data/file.txt");
    ASSERT_TRUE(pumpUntil([&] { return !calls.paths.empty(); }));
}

TEST_F(DirectoryWatcherTest, WhatACallbackEndsDuringADeliveryIsNeverCalledAgain)
{
    // Three watchers of one folder, called in the order they registered. The
    // first one's callback ends something while the change is being
    // delivered; what it ended must not be called, and the rest must be.
    struct Receiver : GuardedObject
    {};
    enum Ends
    {
        secondReceiver,
        ownReceiver,
        everyWatcherThenANewWatch,
        theWatcher,
    };
    struct Case
    {
        Ends ends;
        bool ownCalledAgain;
        bool secondCalled;
    };
    const Case cases[] = {
        {secondReceiver, true, false},
        {ownReceiver, false, true},
        // The folder's entry, whose signal is being emitted, is dropped.
        {everyWatcherThenANewWatch, false, false},
        {theWatcher, false, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends);
        const String data = folder("data" + std::to_string(++round));
        const fs::path dataPath = dir / ("data" + std::to_string(round));
        auto own = std::make_unique<Receiver>();
        auto second = std::make_unique<Receiver>();
        SignalConnectionTemporary third;
        int ownCalls = 0, secondCalls = 0, thirdCalls = 0;
        bool acted = false;
        const auto act = [&] {
            switch (c.ends) {
            case secondReceiver:
                second.reset();
                break;
            case ownReceiver:
                own.reset();
                break;
            case everyWatcherThenANewWatch:
                own.reset();
                second.reset();
                third.disconnect();
                watcher.watch(folder("elsewhere"), [](const String&) {});
                break;
            case theWatcher:
                watcher.shutdown();
                break;
            }
        };
        watcher.addWatch(
            data,
            [&](const String&) {
                ++ownCalls;
                if (!acted) {
                    acted = true;
                    act();
                }
            },
            own.get());
        watcher.addWatch(
            data, [&](const String&) { ++secondCalls; }, second.get());
        third = watcher.watch(data, [&](const String&) { ++thirdCalls; });
        watchBarrier();

        touch(dataPath / "one");
        ASSERT_TRUE(pumpUntil([&] { return acted; }));
        korr::testing::pumpEvents();
        EXPECT_EQ(secondCalls, c.secondCalled ? 1 : 0);
        if (watcher.thread()) {
            // A later change reaches only what is left.
            ASSERT_TRUE(settle());
            const int ownBefore = ownCalls, thirdBefore = thirdCalls;
            touch(dataPath / "two");
            ASSERT_TRUE(settle());
            EXPECT_EQ(ownCalls > ownBefore, c.ownCalledAgain);
            EXPECT_EQ(thirdCalls > thirdBefore, third.isConnected());
        }
        third.disconnect();
        // The next case starts with a watcher of its own.
        watcher.shutdown();
        korr::testing::pumpEvents();
    }
}
