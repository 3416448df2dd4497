// The scanner's walk without windows: what it lists, what matches, how it
// ends and what it posts.
#include "app/file_operations/CalScanner.h"

#include "app/file_operations/tests/ScanFiles.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using txcore::CalScanner;

using scanfiles::calibrationOf;
using scanfiles::definition;

class CalScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = definition("SCANECU", "1.0");
        unit = calibrationOf(*vdf, 0x5A, 0x11);
    }

    void save(vellora::Calibration& calibration, const fs::path& path)
    {
        scanfiles::save(calibration, path);
    }

    // Runs a scan to its end; the matches and the candidates as posted.
    void scan(const fs::path& folder, bool recursive, vellora::ICalibration* calibration)
    {
        found.clear();
        candidates.clear();
        ended = 0;
        scanner = std::make_unique<CalScanner>();
        scanner->resultFound.connect([this](const String& path) { found.push_back(path); });
        scanner->finished.connect([this](const std::vector<String>& all) {
            candidates = all;
            ++ended;
        });
        scanner->begin(pathText(folder), calibration, recursive);
        ASSERT_TRUE(korr::testing::pumpUntil([this] { return ended > 0; }));
    }

    std::set<String> foundSet() const { return {found.begin(), found.end()}; }

    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf;
    std::unique_ptr<vellora::Calibration> unit;
    std::unique_ptr<CalScanner> scanner;
    std::vector<String> found;
    std::vector<String> candidates;
    int ended = 0;
};

TEST_F(CalScannerTest, FindsTheFilesHoldingTheUnitsCalibrationData)
{
    const auto other = definition("OTHERECU", "2.0");
    save(*unit, dir / "first.SCANECU.1.0.cal");
    save(*unit, dir / "sub" / "deeper.SCANECU.1.0.cal");
    // Only the live region differs: still the same calibration.
    save(*calibrationOf(*vdf, 0x5A, 0x22), dir / "live.SCANECU.1.0.cal");
    save(*calibrationOf(*vdf, 0x5B, 0x11), dir / "changed.SCANECU.1.0.cal");
    // Another unit's file under this unit's name, a damaged one and one of
    // another name pattern.
    save(*calibrationOf(*other, 0x5A, 0x11), dir / "foreign.SCANECU.1.0.cal");
    korr::testing::writeFile(dir / "broken.SCANECU.1.0.cal", "not a calibration file");
    save(*unit, dir / "plain.cal");

    scan(dir.path(), true, unit.get());

    EXPECT_EQ(foundSet(), (std::set<String>{pathText(dir / "first.SCANECU.1.0.cal"),
                                            pathText(dir / "sub" / "deeper.SCANECU.1.0.cal"),
                                            pathText(dir / "live.SCANECU.1.0.cal")}));
    // The end carries every file checked, matching or not.
    EXPECT_EQ(std::set<String>(candidates.begin(), candidates.end()),
              (std::set<String>{pathText(dir / "first.SCANECU.1.0.cal"),
                                pathText(dir / "sub" / "deeper.SCANECU.1.0.cal"),
                                pathText(dir / "live.SCANECU.1.0.cal"),
                                pathText(dir / "changed.SCANECU.1.0.cal"),
                                pathText(dir / "foreign.SCANECU.1.0.cal"),
                                pathText(dir / "broken.SCANECU.1.0.cal")}));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(scanner->isFinished());
    EXPECT_EQ(scanner->progressValue(), CalScanner::kProgressFull);
    EXPECT_EQ(scanner->progress(), 1.0);
}

TEST_F(CalScannerTest, SubFoldersOnlyWhenRecursive)
{
    save(*unit, dir / "top.SCANECU.1.0.cal");
    save(*unit, dir / "sub" / "deeper.SCANECU.1.0.cal");
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        scan(dir.path(), recursive, unit.get());
        std::set<String> expected{pathText(dir / "top.SCANECU.1.0.cal")};
        if (recursive)
            expected.insert(pathText(dir / "sub" / "deeper.SCANECU.1.0.cal"));
        EXPECT_EQ(foundSet(), expected);
    }
}

TEST_F(CalScannerTest, FolderLinksAreNotEntered)
{
    const fs::path root = dir / "root";
    const fs::path outside = dir / "outside";
    save(*unit, root / "inside.SCANECU.1.0.cal");
    save(*unit, outside / "beyond.SCANECU.1.0.cal");
    // A loop back to the folder itself and a way out of it.
    fs::create_directory_symlink(root, root / "loop");
    fs::create_directory_symlink(outside, root / "out");

    scan(root, true, unit.get());
    EXPECT_EQ(found, std::vector<String>{pathText(root / "inside.SCANECU.1.0.cal")});
    EXPECT_EQ(candidates, found);
}

TEST_F(CalScannerTest, EndsAtOnceWithoutFilesOrCalibration)
{
    save(*unit, dir / "a.SCANECU.1.0.cal");
    struct Case
    {
        const char* what;
        fs::path folder;
        bool withCalibration;
    };
    const Case cases[] = {
        {"no candidates", dir / "empty", true},
        {"missing folder", dir / "missing", true},
        {"no calibration", dir.path(), false},
    };
    fs::create_directories(dir / "empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanner = std::make_unique<CalScanner>();
        int endings = 0;
        scanner->finished.connect([&](const std::vector<String>& all) {
            EXPECT_TRUE(all.empty());
            ++endings;
        });
        scanner->resultFound.connect([&](const String&) { ADD_FAILURE() << "a match"; });
        scanner->begin(pathText(c.folder), c.withCalibration ? unit.get() : nullptr, true);
        // The end is posted, never emitted inside begin.
        EXPECT_EQ(endings, 0);
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return endings > 0; }));
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(scanner->progressValue(), CalScanner::kProgressFull);
    }
}

// The snapshot is the unit's data when the scan begins: what the unit does
// afterwards does not change what matches.
TEST_F(CalScannerTest, ComparesWithTheDataAsTheScanBegan)
{
    save(*unit, dir / "a.SCANECU.1.0.cal");
    found.clear();
    ended = 0;
    scanner = std::make_unique<CalScanner>();
    scanner->resultFound.connect([this](const String& path) { found.push_back(path); });
    scanner->finished.connect([this](const std::vector<String>&) { ++ended; });
    scanner->begin(pathText(dir.path()), unit.get(), true);
    const std::vector<std::uint8_t> changed(64, 0x00);
    unit->writeRegionBlock(0, changed.data(), changed.size());
    ASSERT_TRUE(korr::testing::pumpUntil([this] { return ended > 0; }));
    EXPECT_EQ(found, std::vector<String>{pathText(dir / "a.SCANECU.1.0.cal")});
}

// A scan that was replaced, or whose scanner went, is not heard of again.
TEST_F(CalScannerTest, ReplacedScansPostNothingMore)
{
    save(*unit, dir / "a.SCANECU.1.0.cal");
    std::vector<String> heard;
    int endings = 0;
    scanner = std::make_unique<CalScanner>();
    scanner->resultFound.connect([&](const String& path) { heard.push_back(path); });
    scanner->finished.connect([&](const std::vector<String>&) { ++endings; });

    // The first scan ends on its thread, but its notices are still queued
    // when the second begins over an empty folder.
    scanner->begin(pathText(dir.path()), unit.get(), true);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return scanner->isFinished(); }));
    fs::create_directories(dir / "empty");
    scanner->begin(pathText(dir / "empty"), unit.get(), true);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return endings > 0; }));
    korr::testing::pumpEvents();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(endings, 1);

    // Destroyed with its notices queued.
    scanner->begin(pathText(dir.path()), unit.get(), true);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return scanner->isFinished(); }));
    scanner.reset();
    korr::testing::pumpEvents();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(endings, 1);
}

TEST(CalScannerPattern, NamesTheDefinitionsCalibrationFiles)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* pattern;
    };
    const Case cases[] = {
        {"GEN4", "1.05", "*.GEN4.1.05.cal"},
        {"GEN4", "", "*.GEN4.cal"},
        {"", "", "*.cal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        vellora::Vdf vdf;
        vdf.setIdentity(vellora::EcuIdentity::legacy(c.name, c.version));
        EXPECT_EQ(CalScanner::searchPattern(vdf), String(c.pattern));
    }
}

TEST(CalScannerProgress, ShareOfTheFilesChecked)
{
    struct Case
    {
        std::size_t done, count;
        std::int32_t value;
    };
    const Case cases[] = {
        {0, 3, 0},
        {1, 3, 715827882},
        {2, 3, 1431655764},
        {3, 3, 2147483647},
        {1, 10000, 214748},
        {9999, 10000, 2147268898},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.count));
        EXPECT_EQ(CalScanner::progressAfter(c.done, c.count), c.value);
    }
}

} // namespace
