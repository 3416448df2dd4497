#include "app/settings/CalBrowserSettings.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korr {
namespace {

class CalBrowserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = temp_.path();
        path_ = String((folder_ / "calbrowser_settings.xml").string());
    }
    void write(const std::string& text) { std::ofstream(path_.toStdString()) << text; }
    std::string read() const
    {
        std::ifstream in(path_.toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    korr::testing::TempDir temp_;
    std::filesystem::path folder_;
    String path_;
};

TEST_F(CalBrowserSettingsTest, MissingMeansOn)
{
    struct Case
    {
        const char* file; // null: no file
        bool ecu;
        bool version;
    };
    const Case cases[] = {
        {nullptr, true, true},
        {"<other/>", true, true},
        {"not xml at all", true, true},
        {"<settings><use_ecu_folders>0</use_ecu_folders></settings>", false, true},
        {"<settings><use_version_folders>false</use_version_folders></settings>", true, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path_.toStdString());
        if (c.file)
            write(c.file);
        EXPECT_EQ(CalBrowserSettings::useEcuFolders(path_), c.ecu) << (c.file ? c.file : "none");
        EXPECT_EQ(CalBrowserSettings::useVersionFolders(path_), c.version)
            << (c.file ? c.file : "none");
    }
}

TEST_F(CalBrowserSettingsTest, SettersKeepTheOtherKeys)
{
    write("<settings><show_places>1</show_places><geometry>1 2 3 4</geometry></settings>");
    CalBrowserSettings::setUseEcuFolders(path_, false);
    EXPECT_FALSE(CalBrowserSettings::useEcuFolders(path_));
    EXPECT_TRUE(CalBrowserSettings::useVersionFolders(path_));
    CalBrowserSettings::setUseVersionFolders(path_, false);
    EXPECT_FALSE(CalBrowserSettings::useVersionFolders(path_));
    const std::string text = read();
    EXPECT_NE(text.find("1 2 3 4"), std::string::npos) << text;
    EXPECT_NE(text.find("show_places"), std::string::npos) << text;
}

TEST_F(CalBrowserSettingsTest, HelpGenerationOverridesForTheRunOnly)
{
    write("<settings><use_ecu_folders>1</use_ecu_folders></settings>");
    const std::string before = read();
    {
        CalBrowserFolderOverrideHook::Scope run(CalBrowserSettings::helpGenerationOverride());
        EXPECT_FALSE(CalBrowserSettings::useEcuFolders(path_));
        EXPECT_FALSE(CalBrowserSettings::useVersionFolders(path_));
        CalBrowserSettings::setUseEcuFolders(path_, true);
        EXPECT_EQ(read(), before); // the user's file is left alone
    }
    EXPECT_TRUE(CalBrowserSettings::useEcuFolders(path_));
    EXPECT_TRUE(CalBrowserSettings::useVersionFolders(path_));
}

} // namespace
} // namespace korr
