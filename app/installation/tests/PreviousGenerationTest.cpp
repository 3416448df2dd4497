// The previous generation's registry key read into the calibration browser's
// switches, its calibration folder and the calibration copy, over a registry
// store and folders of the test's own.
#include "app/installation/PreviousGeneration.h"

#include "app/settings/CalBrowserSettings.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace txcore {
namespace {

using korr::String;
using korr::testing::pathText;
namespace fs = std::filesystem;

class PreviousGeneration : public ::testing::Test
{
protected:
    // Writes a value below the previous generation's key.
    void seed(const wchar_t* sub, const wchar_t* name, const korr::RegistryValue& value)
    {
        korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER);
        key.create(korr::RegistryKey::joinPath(kPreviousGenerationKey, sub));
        key.setValue(name, value);
    }
    static korr::RegistryValue dword(std::uint32_t n) { return korr::RegistryValue(n); }
    static korr::RegistryValue text(const wchar_t* t) { return korr::RegistryValue(String(t)); }

    korr::testing::TempDir dir;
    const korr::platform::RegistryFolderScope registry{(dir / "registry").string()};
    const korr::RoamingDataOverrideScope user{pathText(dir / "user")};
};

TEST_F(PreviousGeneration, CalibrationFolderComesFromDirCalOrTheOldDefault)
{
    const String fallback = korr::combinePath(previousGenerationDefaultFolder(), L"Calibrations");
    EXPECT_EQ(previousGenerationFolder(kPreviousCalibrationFolder), fallback);
    seed(L"Dir", L"Cal", dword(1)); // not a text: the default
    EXPECT_EQ(previousGenerationFolder(kPreviousCalibrationFolder), fallback);
    seed(L"Dir", L"Cal", text(L"/data/old cals"));
    EXPECT_EQ(previousGenerationFolder(kPreviousCalibrationFolder), L"/data/old cals");
    EXPECT_EQ(previousGenerationFolder(3), L"");
}

TEST_F(PreviousGeneration, FolderSwitchesTakeTheOldValuesOrKeepTheirOwn)
{
    struct Case
    {
        const char* name;
        std::optional<korr::RegistryValue> ecu, version;
        bool ecuBefore, versionBefore;
        bool ok, ecuAfter, versionAfter;
    };
    const Case cases[] = {
        {"no key", std::nullopt, std::nullopt, false, false, true, false, false},
        {"ECU folders off keeps the version switch", dword(0), dword(0), true, true, true, false,
         true},
        {"ECU folders off ignores a bad version value", dword(0), text(L"x"), true, false, true,
         false, false},
        {"both on", dword(7), dword(1), false, false, true, true, true},
        {"ECU on, version off", dword(1), dword(0), false, true, true, true, false},
        {"ECU on without a version value", dword(1), std::nullopt, false, false, true, true, false},
        {"a text for ECU folders", text(L"1"), dword(1), false, true, false, false, true},
        {"a text for version folders", dword(1), text(L"0"), false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::RegistryKey(korr::registry::HKEY_CURRENT_USER).create(L"Software");
        korr::platform::regDeleteKey(korr::platform::HKEY_CURRENT_USER,
                                     L"Software\\KORR\\Vellora\\Defaults");
        korr::platform::regDeleteKey(korr::platform::HKEY_CURRENT_USER, L"Software\\KORR\\Vellora");
        if (c.ecu)
            seed(L"Defaults", L"UseECUDirectories", *c.ecu);
        if (c.version)
            seed(L"Defaults", L"UseVersionDirectories", *c.version);
        korr::CalBrowserSettings::setUseEcuFolders(c.ecuBefore);
        korr::CalBrowserSettings::setUseVersionFolders(c.versionBefore);
        EXPECT_EQ(importPreviousFolderSettings(), c.ok);
        EXPECT_EQ(korr::CalBrowserSettings::useEcuFolders(), c.ecuAfter);
        EXPECT_EQ(korr::CalBrowserSettings::useVersionFolders(), c.versionAfter);
    }
}

TEST_F(PreviousGeneration, CalibrationsKeepTheirSubFoldersBelowTheDestination)
{
    const fs::path old = dir / "old";
    korr::testing::writeFile(old / "a.cal", "A");
    korr::testing::writeFile(old / "engine" / "v2" / "b.CAL", "B");
    korr::testing::writeFile(old / "notes.txt", "-");
    const String source = pathText(old) + L"\\"; // as the old generation stored it
    std::vector<FileCopy> copies = calibrationCopies(source, pathText(dir / "new"));
    std::sort(copies.begin(), copies.end(),
              [](const FileCopy& a, const FileCopy& b) { return a.from < b.from; });
    EXPECT_EQ(copies, (std::vector<FileCopy>{
                          {pathText(old / "a.cal"), pathText(dir / "new" / "a.cal")},
                          {pathText(old / "engine" / "v2" / "b.CAL"),
                           pathText(dir / "new" / "engine" / "v2" / "b.CAL")},
                      }));
    EXPECT_TRUE(calibrationCopies(pathText(dir / "missing"), pathText(dir / "new")).empty());
}

// Answers from a script and records what it was told.
class ScriptedCopyHost : public FileCopyHost
{
public:
    bool progress(std::size_t index, std::size_t, const FileCopy&) override
    {
        shown.push_back(index);
        return index != abortAt;
    }
    ExistingFileAnswer askExisting(const FileCopy& file) override
    {
        asked.push_back(file.to);
        return answer;
    }
    void failed(const FileCopy& file) override { failures.push_back(file.to); }

    ExistingFileAnswer answer = ExistingFileAnswer::Replace;
    std::size_t abortAt = ~std::size_t(0);
    std::vector<std::size_t> shown;
    std::vector<String> asked;
    std::vector<String> failures;
};

TEST_F(PreviousGeneration, CopyAsksAboutExistingFilesAndWritesBesideThem)
{
    struct Case
    {
        const char* name;
        ExistingFileAnswer answer;
        bool ok;
        const char* target;   // content of the existing destination after the copy
        const char* numbered; // content of "b (1).cal"; null: none
    };
    const Case cases[] = {
        {"replace", ExistingFileAnswer::Replace, true, "new b", nullptr},
        {"keep both", ExistingFileAnswer::KeepBoth, true, "old b", "new b"},
        {"skip", ExistingFileAnswer::Skip, true, "old b", nullptr},
        {"cancel", ExistingFileAnswer::Cancel, false, "old b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = dir / c.name;
        korr::testing::writeFile(run / "from" / "a.cal", "new a");
        korr::testing::writeFile(run / "from" / "b.cal", "new b");
        korr::testing::writeFile(run / "from" / "c.cal", "new c");
        korr::testing::writeFile(run / "to" / "b.cal", "old b");
        const std::vector<FileCopy> files = {
            {pathText(run / "from" / "a.cal"), pathText(run / "to" / "deep" / "a.cal")},
            {pathText(run / "from" / "b.cal"), pathText(run / "to" / "b.cal")},
            {pathText(run / "from" / "c.cal"), pathText(run / "to" / "c.cal")},
        };
        ScriptedCopyHost host;
        host.answer = c.answer;
        EXPECT_EQ(copyFilesAsking(files, host), c.ok);
        EXPECT_EQ(host.asked, (std::vector<String>{pathText(run / "to" / "b.cal")}));
        EXPECT_EQ(korr::testing::readFile(run / "to" / "deep" / "a.cal"), "new a");
        EXPECT_EQ(korr::testing::readFile(run / "to" / "b.cal"), c.target);
        EXPECT_EQ(fs::exists(run / "to" / "b (1).cal"), c.numbered != nullptr);
        if (c.numbered)
            EXPECT_EQ(korr::testing::readFile(run / "to" / "b (1).cal"), c.numbered);
        EXPECT_EQ(fs::exists(run / "to" / "c.cal"), c.ok);
        // Nothing but the calibrations is left in the destination.
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(run / "to"))
            entries += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(entries, 1u + (c.numbered ? 1 : 0) + (c.ok ? 1 : 0));
    }
}

TEST_F(PreviousGeneration, CopyStopsWhenAbortedAndReplacesALinkInsteadOfFollowingIt)
{
    korr::testing::writeFile(dir / "from" / "a.cal", "new a");
    korr::testing::writeFile(dir / "from" / "b.cal", "new b");
    korr::testing::writeFile(dir / "elsewhere.cal", "keep me");
    fs::create_directories(dir / "to");
    fs::create_symlink(dir / "elsewhere.cal", dir / "to" / "a.cal");
    const std::vector<FileCopy> files = {
        {pathText(dir / "from" / "a.cal"), pathText(dir / "to" / "a.cal")},
        {pathText(dir / "from" / "b.cal"), pathText(dir / "to" / "b.cal")},
    };
    ScriptedCopyHost host;
    host.abortAt = 1;
    EXPECT_FALSE(copyFilesAsking(files, host));
    EXPECT_EQ(host.shown, (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(fs::is_symlink(dir / "to" / "a.cal"));
    EXPECT_EQ(korr::testing::readFile(dir / "to" / "a.cal"), "new a");
    EXPECT_EQ(korr::testing::readFile(dir / "elsewhere.cal"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "to" / "b.cal"));

    // A source that cannot be read is reported and the copy goes on.
    ScriptedCopyHost second;
    second.answer = ExistingFileAnswer::Skip;
    EXPECT_FALSE(copyFilesAsking(
        {{pathText(dir / "from" / "gone.cal"), pathText(dir / "to" / "g.cal")}, files[1]}, second));
    EXPECT_EQ(second.failures, (std::vector<String>{pathText(dir / "to" / "g.cal")}));
    EXPECT_EQ(korr::testing::readFile(dir / "to" / "b.cal"), "new b");
}

} // namespace
} // namespace txcore
