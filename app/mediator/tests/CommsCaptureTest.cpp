// The process-wide comms capture: records reach its file through its logger,
// clearing starts a fresh capture, the file lies in the run's private
// temporary folder, a name that cannot be had fails the construction, and
// every caller of instance() gets the one capture.
#include "app/mediator/CommsCapture.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/files/TempFiles.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace txcore {
namespace {

std::filesystem::path fsPath(const korr::String& path)
{
    return std::filesystem::path(path.toUtf8());
}

void logText(korr::qcap::Logger& logger, const char* text)
{
    korr::qcap::RecordInfo info;
    info.type = korr::qcap::TypeInfo;
    info.dataKind = korr::qcap::KindText;
    // The length leaves out the terminating null, so the payload read back holds just the
    // characters.
    const korr::qcap::Chunk chunk{text, std::uint32_t(std::strlen(text))};
    logger.write(info, &chunk, 1);
}

TEST(CommsCaptureTest, RecordsReachTheFileAndClearStartsAfresh)
{
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "capture.qcap");
    // The supplier fixes the file name, which would otherwise lie in the run's temporary folder.
    CommsCapture capture([&] { return path; });
    EXPECT_EQ(capture.path(), path);
    ASSERT_TRUE(capture.file() && capture.logger());
    EXPECT_TRUE(capture.logger()->isRunning());

    logText(*capture.logger(), "one");
    logText(*capture.logger(), "two");
    // A written record need not be in the file when write() returns, so the count is polled.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return capture.file()->count() == 2; }));

    capture.clear();
    // Checked without waiting: the file has to be empty by the time clear() returns.
    EXPECT_EQ(capture.file()->count(), 0u);
    logText(*capture.logger(), "three");
    ASSERT_TRUE(korr::testing::waitUntil([&] { return capture.file()->count() == 1; }));
    // One record is left, so reading it back as "three" shows that neither "one" nor "two"
    // survived the clearing.
    korr::qcap::Span span;
    capture.file()->read({0, 1}, span);
    ASSERT_EQ(span.size(), 1u);
    const korr::qcap::Record record = span.record(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.payload()), record.payloadSize()),
              "three");
}

TEST(CommsCaptureTest, TheFileStaysInTheRunsTemporaryFolderAndGoesWithTheCapture)
{
    // Declared outside the block so that the path is still known once the capture has been
    // destroyed.
    std::filesystem::path file;
    {
        CommsCapture capture;
        file = fsPath(capture.path());
        const std::filesystem::path folder = fsPath(korr::tempFolder());
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CommsCaptureTest, ANameThatCannotBeHadFailsTheConstruction)
{
    try {
        CommsCapture capture([]() -> korr::String {
            throw korr::Exception(korr::String("Failed to generate temporary file name"));
        });
        // Reached only if the constructor swallows the supplier's exception.
        FAIL() << "constructed";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("Failed to generate temporary file name"));
    }
}

TEST(CommsCaptureTest, EveryThreadGetsTheOneCapture)
{
    // Sized before the threads start: each thread writes its own element, so no lock is needed and
    // no reference is invalidated by growth.
    std::vector<CommsCapture*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &CommsCapture::instance(); });
    // The joins make the written pointers visible here, and destroying a thread that is still
    // joinable would end the process.
    for (std::thread& thread : threads)
        thread.join();
    for (CommsCapture* capture : seen)
        EXPECT_EQ(capture, &CommsCapture::instance());
    EXPECT_EQ(fsPath(CommsCapture::instance().path()).parent_path(), fsPath(korr::tempFolder()));
}

} // namespace
} // namespace txcore
