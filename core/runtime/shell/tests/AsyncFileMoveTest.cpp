/*
 * Moves real files with AsyncFileMove and checks the reported result, the error code and what is
 * left on disk. A Recorder is handed to the move, which calls it from its own thread; the test
 * waits for the finish before it reads what was recorded. Within one volume the move is expected
 * to be a rename with no chunk reports, while across volumes it copies in chunks and can be
 * cancelled from the progress callback. The cross-volume test is skipped where otherVolume finds
 * no second file system.
 */
#include "core/runtime/shell/AsyncFileMove.h"

#include "core/foundation/paths/Paths.h"
#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::readFile;
using korr::testing::writeFile;
namespace fs = std::filesystem;

namespace {

std::string randomBytes(std::size_t size)
{
    // The fixed seed gives the same bytes on every run, so a failed comparison can be repeated.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Records the callbacks, which arrive on the move's thread.
class Recorder : public SimpleAsyncFileOperation
{
public:
    using SimpleAsyncFileOperation::onFinished;

    void onProgress(double fraction) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        fractions.push_back(fraction);
        // Zero means never cancel. The equality makes the cancel happen once, at the chosen
        // report. cancel() runs with mutex_ held, so it must not call back into this recorder on
        // the same thread: std::mutex is not recursive.
        if (cancelAfterChunks > 0 && fractions.size() == cancelAfterChunks)
            cancel();
    }
    unsigned onStreamSwitch(std::uint64_t totalSize, std::uint64_t totalTransferred,
                            std::uint64_t streamSize, std::uint64_t streamTransferred,
                            std::uint32_t streamNumber, int source, int target) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Stores how many chunks came before the switch, so a 0 says that it preceded the first
        // chunk.
        streamSwitches.push_back(fractions.size());
        return SimpleAsyncFileOperation::onStreamSwitch(totalSize, totalTransferred, streamSize,
                                                        streamTransferred, streamNumber, source,
                                                        target);
    }
    void onFinished(bool ok, std::uint32_t code) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Kept as a list rather than a flag, so that a second finish recorded before the check
        // would show up.
        finishes.push_back({ok, code});
        done_.notify_all();
    }
    // Waits (at most ten seconds) for onFinished.
    bool waitForFinish()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is tested before the first wait, so a finish that came earlier is not
        // missed. Taking the mutex also makes the values recorded up to the finish visible to the
        // test's thread.
        return done_.wait_for(lock, std::chrono::seconds(10), [this] { return !finishes.empty(); });
    }

    std::size_t cancelAfterChunks = 0;
    std::vector<double> fractions;
    std::vector<std::size_t> streamSwitches; // chunks reported before each
    std::vector<std::pair<bool, std::uint32_t>> finishes;

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

// A folder on another file system than the temporary folder, or empty.
fs::path otherVolume(const fs::path& near)
{
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(shm, ec))
        return {};
    // A rename across file systems fails.
    const fs::path probe = shm / ("korr-probe-" + std::to_string(std::random_device()()));
    writeFile(probe, "x");
    fs::rename(probe, near / "probe", ec);
    // Must be read before the removal below, which overwrites ec. Other rename errors do not count
    // as a second volume.
    const bool separate = ec == std::errc::cross_device_link;
    // The probe lies in shared memory if the rename failed and in the near folder if it worked, so
    // neither place keeps a stray file.
    fs::remove(ec ? probe : near / "probe", ec);
    return separate ? shm : fs::path();
}

} // namespace

TEST(AsyncFileMove, AMoveWithinOneVolumeRenamesWithoutChunksAndReplacesTheTarget)
{
    korr::testing::TempDir dir;
    writeFile(dir / "log.bin", "new");
    fs::create_directory(dir / "sub");
    writeFile(dir / "sub/log.bin", "old contents");

    // Declared before the move, so it is destroyed after the move that holds its address.
    Recorder recorder;
    AsyncFileMove move(String((dir / "log.bin").string()), String((dir / "sub/log.bin").string()),
                       &recorder);
    EXPECT_FALSE(move.isDone());
    ASSERT_TRUE(move.start());
    // A move can be started once; a second call is refused whether or not the first has finished
    // by then.
    EXPECT_FALSE(move.start());
    ASSERT_TRUE(recorder.waitForFinish());

    EXPECT_EQ(recorder.finishes, (std::vector<std::pair<bool, std::uint32_t>>{{true, 0}}));
    EXPECT_TRUE(recorder.fractions.empty());
    EXPECT_TRUE(recorder.streamSwitches.empty());
    // Checked straight after the wait, so the move has to count as done by the time its finish
    // callback has been recorded.
    EXPECT_TRUE(move.isDone());
    EXPECT_TRUE(move.succeeded());
    EXPECT_FALSE(fs::exists(dir / "log.bin"));
    EXPECT_EQ(readFile(dir / "sub/log.bin"), "new");
}

TEST(AsyncFileMove, AMissingSourceFailsWithItsError)
{
    korr::testing::TempDir dir;
    Recorder recorder;
    AsyncFileMove move(String((dir / "missing").string()), String((dir / "target").string()),
                       &recorder);
    ASSERT_TRUE(move.start());
    ASSERT_TRUE(recorder.waitForFinish());
    EXPECT_EQ(recorder.finishes, (std::vector<std::pair<bool, std::uint32_t>>{
                                     {false, platform::ERROR_FILE_NOT_FOUND}}));
    EXPECT_FALSE(move.succeeded());
}

TEST(AsyncFileMove, AcrossVolumesCopiesInChunksAndCancelLeavesBothSidesAsTheyWere)
{
    korr::testing::TempDir dir;
    const fs::path other = otherVolume(dir.path());
    if (other.empty())
        GTEST_SKIP() << "no second file system";
    const fs::path source = other / ("korr-move-" + std::to_string(std::random_device()()));
    // Four full MiB and a rest of 12345 bytes: 4206649 bytes, which makes five chunks, the last
    // one short.
    const std::string bytes = randomBytes(4 * 0x100000 + 12345);

    struct Case
    {
        std::size_t cancelAfterChunks;
        bool succeeds;
    } const cases[] = {{0, true}, {1, false}, {5, false}}; // 5: the last chunk
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAfterChunks);
        // Both files are written afresh for each case, because a successful move takes the source
        // away and replaces the target.
        writeFile(source, bytes);
        fs::permissions(source, fs::perms(0640));
        writeFile(dir / "target", "previous");
        Recorder recorder;
        recorder.cancelAfterChunks = c.cancelAfterChunks;
        {
            AsyncFileMove move(String(source.string()), String((dir / "target").string()),
                               &recorder);
            ASSERT_TRUE(move.start());
            ASSERT_TRUE(recorder.waitForFinish());
        }
        // Exactly one stream switch, before any chunk, even when the move is cancelled later.
        EXPECT_EQ(recorder.streamSwitches, std::vector<std::size_t>{0});
        const std::uint32_t error =
            c.succeeds ? 0u : std::uint32_t(platform::ERROR_REQUEST_ABORTED);
        EXPECT_EQ(recorder.finishes,
                  (std::vector<std::pair<bool, std::uint32_t>>{{c.succeeds, error}}));
        if (c.succeeds) {
            // One chunk per MiB begun, rising to the whole.
            ASSERT_EQ(recorder.fractions.size(), 5u);
            EXPECT_TRUE(std::is_sorted(recorder.fractions.begin(), recorder.fractions.end()));
            EXPECT_DOUBLE_EQ(recorder.fractions.back(), 1.0);
            EXPECT_FALSE(fs::exists(source));
            EXPECT_EQ(readFile(dir / "target"), bytes);
            // A copy creates a new file, so the source's mode has to be carried over explicitly,
            // unlike with a rename.
            EXPECT_EQ(fs::status(dir / "target").permissions(), fs::perms(0640));
        } else {
            EXPECT_EQ(recorder.fractions.size(), c.cancelAfterChunks);
            EXPECT_EQ(readFile(source), bytes);
            // In the case of 5 all bytes have been reported when the cancel comes, yet the old
            // target must survive. The target may therefore be replaced only after the last
            // progress call has returned.
            EXPECT_EQ(readFile(dir / "target"), "previous");
        }
        // No partial copy is left beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
    std::error_code ec;
    // The last case is a cancelled one, so the source still exists, and it lies outside the
    // temporary folder that dir manages.
    fs::remove(source, ec);
}

TEST(AsyncFileMove, ANameThatIsNoUtf8KeepsItsBytes)
{
    korr::testing::TempDir dir;
    // The bytes 0xFF and 0xFE occur in no valid UTF-8 text, so a conversion that replaced bad
    // bytes would lose the name. That is why the paths below go through pathFromNativeBytes.
    writeFile(dir / "log\xff.bin", "data");
    fs::create_directory(dir / "sub\xfe");

    Recorder recorder;
    AsyncFileMove move(pathFromNativeBytes((dir / "log\xff.bin").native()),
                       pathFromNativeBytes((dir / "sub\xfe" / "log\xff.bin").native()), &recorder);
    ASSERT_TRUE(move.start());
    ASSERT_TRUE(recorder.waitForFinish());
    EXPECT_TRUE(move.succeeded());
    EXPECT_EQ(readFile(dir / "sub\xfe" / "log\xff.bin"), "data");
}
