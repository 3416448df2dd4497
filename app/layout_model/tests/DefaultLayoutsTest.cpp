// The installed and working layouts' lists without a window: the files of an
// ECU, the order of version texts, the row chosen for an ECU, and the worker
// that reads the files and answers on the main thread.
#include "app/layout_model/DefaultLayouts.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace defaultlayoutstest {

using korr::String;
using txcore::LayoutFileInfo;
namespace fs = std::filesystem;

// Sets only the fields that the choosing functions are tested on here; no file stands behind such
// a row.
LayoutFileInfo row(const char* ecu, const char* version, std::uint64_t timestamp = 0)
{
    LayoutFileInfo info;
    info.ecuName = String(ecu);
    info.ecuVersion = String(version);
    info.timestamp = timestamp;
    return info;
}

TEST(DefaultLayouts, VersionTextsOrderByTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Numbers compare by value, so V1r10 is above V1r9 although its text sorts lower. Texts that
    // are not wholly a version, such as "V1r05x", rank below real ones and compare as text among
    // themselves.
    const Case cases[] = {
        {"V1r04", "V1r05", -1},
        {"V1r10", "V1r9", 1},
        {"V2r00", "V1r99", 1},
        {"V1r05", "V1r05", 0},
        {"V1.05", "V1r05", -1}, // the separator's code
        {"junk", "V0r01", -1},
        {"abc", "abd", -1},
        {"V1r05x", "V1r05", -1},
        // Digits beyond any integer saturate instead of wrapping.
        {"V99999999999999999999999r1", "V1r1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(txcore::compareLayoutVersions(String(c.a), String(c.b)), c.order);
        // The swapped call must give the opposite sign; an order that disagreed with itself could
        // not be used for sorting.
        EXPECT_EQ(txcore::compareLayoutVersions(String(c.b), String(c.a)), -c.order);
    }
}

TEST(DefaultLayouts, TheInstalledListChoosesTheVersionOrTheNearestBelowOrAbove)
{
    // The first row has exactly the version asked for below but belongs to another ECU, so it must
    // not win. The padded " ECU " must still match "ECU".
    const std::vector<LayoutFileInfo> rows = {row("Other", "V1r04"), row("ECU", "V1r02"),
                                              row(" ECU ", "V1r05"), row("ECU", "V2r00")};
    struct Case
    {
        const char* version;
        int chosen;
    };
    // V1r04 is not there for this ECU, so the nearest below, V1r02 in row 1, is taken. Nothing
    // lies below V0r01, so the nearest above is taken, again row 1. V3r00 falls back to V2r00 in
    // row 3, and an empty version gives the lowest.
    const Case cases[] = {{"V1r04", 1}, {"V0r01", 1}, {"V1r05", 2}, {"V3r00", 3}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(txcore::chooseInstalledLayout(rows, String("ECU"), String(c.version)), c.chosen);
    }
    EXPECT_EQ(txcore::chooseInstalledLayout(rows, String("None"), String("V1r04")), -1);
    // Working layouts: the latest of the ECU.
    const std::vector<LayoutFileInfo> working = {row("ECU", "V1r02", 5), row("ECU", "V1r05", 9),
                                                 row("Other", "V1r02", 20)};
    // The timestamp 20 belongs to another ECU and is passed over; among the rows of this one, 9
    // beats 5.
    EXPECT_EQ(txcore::chooseWorkingLayout(working, String("ECU")), 1);
    EXPECT_EQ(txcore::chooseWorkingLayout(working, String("None")), -1);
}

TEST(DefaultLayouts, TheFilesOfAnEcuAreListedByTheirPatterns)
{
    korr::testing::TempDir dir;
    for (const char* name : {"default.ECU.V1r05.qxt", "default.ECU.qxt", "ECU.V2r00.qxt",
                             "default.ECU2.V1r05.qxt", "notes.txt", "default.ecu.V1R01.QXT"})
        std::ofstream(dir / name) << "<template/>";
    // A folder whose name fits the first pattern must not be listed as a file.
    fs::create_directories(dir / "folder.ECU.V1r05.qxt");
    // A "*" version asks for names that carry some version, an empty one for names without any.
    // Each call gives two patterns, with and without a leading part before the ECU, and the blanks
    // around the name are dropped.
    const String patterns = txcore::ecuFilePattern(String(" ECU "), String("*"), String(".qxt")) +
                            String(";") +
                            txcore::ecuFilePattern(String("ECU"), String(), String(".qxt"));
    EXPECT_EQ(patterns, "*.ECU.*.qxt;ECU.*.qxt;*.ECU.qxt;ECU.qxt");
    std::vector<std::string> names;
    for (const String& path :
         txcore::listLayoutFiles(korr::testing::pathText(dir.path()), patterns))
        names.push_back(fs::path(path.toUtf8()).filename().string());
    // Matching ignores case, while the order goes by character code: capital "ECU" comes before
    // "default", and "default.ECU" before "default.ecu".
    EXPECT_EQ(names, (std::vector<std::string>{"ECU.V2r00.qxt", "default.ECU.V1r05.qxt",
                                               "default.ECU.qxt", "default.ecu.V1R01.QXT"}));
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(
        txcore::listLayoutFiles(korr::testing::pathText(dir / "missing"), patterns).empty());
}

TEST(DefaultLayouts, TheWorkerReadsEachFileAndAnswersOnTheMainThread)
{
    korr::testing::TempDir dir;
    std::ofstream(dir / "Fuel.M1.V2r00.qxt")
        << "<template timestamp=\"132000000000000000\"><identity>{\"Name\":\"M1\",\"Version\":"
           "\"V2r00\"}</identity><notes>idle</notes><tabs/></template>";
    // Broken: listed with what its name says.
    std::ofstream(dir / "Spark.M2.V1r01.qxt") << "<template><tab";
    // The third path is never created, yet it must still get a row.
    const std::vector<String> paths = {korr::testing::pathText(dir / "Fuel.M1.V2r00.qxt"),
                                       korr::testing::pathText(dir / "Spark.M2.V1r01.qxt"),
                                       korr::testing::pathText(dir / "Gone.M3.qxt")};
    // The 7 comes back as the answer's generation, which lets a receiver tell which request it
    // belongs to.
    txcore::DefaultLayoutEnumeratorThread worker(paths, 7);
    std::shared_ptr<txcore::EnumeratedLayouts> got;
    bool finished = false;
    bool onMain = false;
    worker.result.connect([&](std::shared_ptr<txcore::EnumeratedLayouts> r) {
        onMain = korr::isMainThread();
        got = r;
    });
    // Turns true only if the result has already arrived, so the wait below also proves that
    // finished comes after result.
    worker.finished.connect([&] { finished = got != nullptr; });
    worker.start();
    // An assertion that ends the test, since the lines below read through got.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return finished; }, std::chrono::seconds(20)));
    EXPECT_TRUE(onMain);
    ASSERT_EQ(got->layouts.size(), 3u);
    EXPECT_EQ(got->generation, 7u);
    EXPECT_EQ(got->layouts[0].notes, "idle");
    EXPECT_EQ(got->layouts[0].ecuName, "M1");
    EXPECT_NE(got->layouts[0].timestamp, 0u);
    EXPECT_EQ(got->layouts[1].ecuName, "M2");
    EXPECT_EQ(got->layouts[1].ecuVersion, "V1r01");
    // Rows keep the order of the paths given, whether or not a file could be read.
    EXPECT_EQ(got->layouts[2].path, paths[2]);

    // A worker destroyed before the main thread takes its answer: the
    // answer and the end it posted are dropped.
    bool late = false;
    {
        txcore::DefaultLayoutEnumeratorThread gone(paths, 9);
        gone.result.connect([&](std::shared_ptr<txcore::EnumeratedLayouts>) { late = true; });
        gone.finished.connect([&] { late = true; });
        gone.start();
        // The destructor waits for the worker, which has posted by then.
    }
    // Runs what is still queued for the main thread after the worker is gone. The flag lives
    // outside the inner block, so a handler that did run would be noticed.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(late);

    // A stop requested before the first file: every row as its name says.
    std::atomic<bool> cancelled{true};
    const auto early = txcore::DefaultLayoutEnumeratorThread::enumerate(paths, 8, &cancelled);
    ASSERT_EQ(early->layouts.size(), 3u);
    // Read normally, this file gives the notes "idle"; empty notes show that it was not opened.
    EXPECT_TRUE(early->layouts[0].notes.empty());
}

} // namespace defaultlayoutstest
