// The scanner's settings file: what a file reads as, and writing it back.
#include "app/file_operations/CalScannerSettings.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korr::String;
using korr::testing::pathText;
using txcore::CalScannerSettings;

TEST(CalScannerSettings, ReadsTheKeysOverTheDefaults)
{
    struct Case
    {
        const char* what;
        std::string xml;
        CalScannerSettings expected;
    };
    const CalScannerSettings defaults;
    const Case cases[] = {
        {"all three",
         "<settings><folder>/data/cals</folder><use_base_cal_folder>0</use_base_cal_folder>"
         "<recursive>0</recursive></settings>",
         {String("/data/cals"), false, false}},
        {"words for the switches",
         "<settings><use_base_cal_folder>false</use_base_cal_folder>"
         "<recursive>TRUE</recursive></settings>",
         {String(), false, true}},
        {"a switch that does not read keeps its default",
         "<settings><folder>x</folder><recursive>maybe</recursive></settings>",
         {String("x"), true, true}},
        {"no settings element", "<other><folder>x</folder></other>", defaults},
        {"not XML", "<settings><folder>x", defaults},
        {"empty", "", defaults},
        {"a folder past the limit",
         "<settings><folder>" + std::string(CalScannerSettings::kMaxFolderChars + 1, 'a') +
             "</folder><recursive>0</recursive></settings>",
         {String(), true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalScannerSettings read = CalScannerSettings::parse(String::fromUtf8(c.xml));
        EXPECT_EQ(read.folder, c.expected.folder);
        EXPECT_EQ(read.useBaseCalFolder, c.expected.useBaseCalFolder);
        EXPECT_EQ(read.recursive, c.expected.recursive);
    }
}

TEST(CalScannerSettings, WritesWhatItReadsBack)
{
    korr::testing::TempDir dir;
    const String path = pathText(dir / "calscanner_settings.xml");
    EXPECT_EQ(CalScannerSettings::read(path), CalScannerSettings()) << "missing file";

    const CalScannerSettings stored{String(L"/home/\u00e9mile/Cals & <old>"), false, false};
    stored.write(path);
    EXPECT_EQ(CalScannerSettings::read(path), stored);
    // The keys in their order under "settings".
    const std::string text = korr::testing::readFile(dir / "calscanner_settings.xml");
    const auto folder = text.find("<folder>");
    const auto base = text.find("<use_base_cal_folder>0</use_base_cal_folder>");
    const auto recursive = text.find("<recursive>0</recursive>");
    EXPECT_NE(text.find("<settings>"), std::string::npos);
    EXPECT_LT(folder, base);
    EXPECT_LT(base, recursive);
    EXPECT_NE(recursive, std::string::npos);

    // A file over the size limit is not read at all.
    korr::testing::writeFile(dir / "calscanner_settings.xml",
                             "<settings><recursive>0</recursive>" +
                                 std::string(CalScannerSettings::kMaxFileBytes, ' ') +
                                 "</settings>");
    EXPECT_EQ(CalScannerSettings::read(path), CalScannerSettings());
}

} // namespace
