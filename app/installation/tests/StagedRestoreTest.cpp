// The staged restore over real folders, with every change failed in turn:
// whatever change fails, the roots keep exactly what they held and nothing
// is left beside them; a link at a destination is replaced, not followed.
#include "app/installation/StagedRestore.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace txcore {
namespace {

using korr::String;
using korr::testing::pathText;
namespace fs = std::filesystem;

// The disk's operations, with the n-th change (a folder made, a file
// written, a rename) failing.
class FailingOperations : public RestoreFileOperations
{
public:
    bool createFolders(const String& path) override { return change() && disk.createFolders(path); }
    bool writeFile(const String& path, std::string_view bytes) override
    {
        return change() && disk.writeFile(path, bytes);
    }
    bool rename(const String& from, const String& to) override
    {
        return change() && disk.rename(from, to);
    }
    bool removeFolder(const String& path) override { return disk.removeFolder(path); }
    bool removeTree(const String& path) override { return disk.removeTree(path); }
    Kind kind(const String& path) override { return disk.kind(path); }
    bool flush(const String& folder) override { return change() && disk.flush(folder); }

    int failAt = 0; // 0: none fails
    int changes = 0;

private:
    bool change()
    {
        // Only the one: putting things back does not fail in its turn.
        return ++changes != failAt;
    }
    RestoreFileOperations& disk = diskFileOperations();
};

// Every file and link below a folder with its content (a link: its target).
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            files[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[relative] = korr::testing::readFile(it->path());
        else
            files[relative + "/"] = "";
    }
    return files;
}

class StagedRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        korr::testing::writeFile(user / "settings.xml", "old settings");
        korr::testing::writeFile(user / "layouts" / "a.qxt", "old a");
        korr::testing::writeFile(dir / "outside.txt", "not mine");
        fs::create_symlink(dir / "outside.txt", user / "linked.txt");
        fs::create_directories(store);
    }
    void fill(StagedRestore& restore)
    {
        restore.addBytes(pathText(user), L"settings.xml", "new settings");
        restore.addBytes(pathText(user), L"layouts/a.qxt", "new a");
        restore.addBytes(pathText(user), L"layouts/deep/b.qxt", "new b");
        restore.addBytes(pathText(user), L"linked.txt", "new linked");
        restore.addBytes(pathText(store) + L"/", L"unit.vdf", "definition");
    }
    std::vector<std::string> beside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    korr::testing::TempDir dir;
    const fs::path user = dir / "user";
    const fs::path store = dir / "store";
};

TEST_F(StagedRestoreTest, AllEntriesArriveAndALinkIsReplacedNotFollowed)
{
    StagedRestore restore;
    fill(restore);
    ASSERT_TRUE(restore.run()) << restore.error().utf8_string();
    EXPECT_EQ(snapshot(user), (std::map<std::string, std::string>{
                                  {"layouts/", ""},
                                  {"layouts/a.qxt", "new a"},
                                  {"layouts/deep/", ""},
                                  {"layouts/deep/b.qxt", "new b"},
                                  {"linked.txt", "new linked"},
                                  {"settings.xml", "new settings"},
                              }));
    EXPECT_EQ(korr::testing::readFile(store / "unit.vdf"), "definition");
    EXPECT_EQ(korr::testing::readFile(dir / "outside.txt"), "not mine");
    EXPECT_EQ(beside(), (std::vector<std::string>{"outside.txt", "store", "user"}));
}

TEST_F(StagedRestoreTest, AFailureAtAnyChangeLeavesTheRootsAsTheyWere)
{
    const auto userBefore = snapshot(user);
    const auto storeBefore = snapshot(store);
    const auto besideBefore = beside();
    FailingOperations counting;
    {
        StagedRestore restore(counting);
        fill(restore);
        ASSERT_TRUE(restore.run());
    }
    const int changes = counting.changes;
    ASSERT_GT(changes, 10);
    for (int n = 1; n <= changes; ++n) {
        SCOPED_TRACE("change " + std::to_string(n) + " of " + std::to_string(changes));
        // The roots as they were before the first run.
        fs::remove_all(user);
        fs::remove_all(store);
        SetUp();
        FailingOperations failing;
        failing.failAt = n;
        StagedRestore restore(failing);
        fill(restore);
        EXPECT_FALSE(restore.run());
        EXPECT_FALSE(restore.error().empty());
        EXPECT_EQ(snapshot(user), userBefore);
        EXPECT_EQ(snapshot(store), storeBefore);
        EXPECT_EQ(beside(), besideBefore);
        EXPECT_EQ(korr::testing::readFile(dir / "outside.txt"), "not mine");
    }
}

TEST_F(StagedRestoreTest, UnsafeNamesAndLinkedFoldersFailWithoutAChange)
{
    const auto before = snapshot(user);
    for (const wchar_t* name : {L"../escape.txt", L"/abs.txt", L"a\\b.txt", L"", L"a/./b"}) {
        SCOPED_TRACE(String(name).utf8_string());
        StagedRestore restore;
        restore.addBytes(pathText(user), L"fine.txt", "x");
        restore.addBytes(pathText(user), name, "x");
        EXPECT_FALSE(restore.run());
        EXPECT_EQ(snapshot(user), before);
    }
    // A folder part that is a link is not entered.
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", user / "redirect");
    const auto withLink = snapshot(user);
    StagedRestore restore;
    restore.addBytes(pathText(user), L"settings.xml", "new");
    restore.addBytes(pathText(user), L"redirect/x.txt", "x");
    EXPECT_FALSE(restore.run());
    EXPECT_EQ(snapshot(user), withLink);
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    EXPECT_EQ(beside(), (std::vector<std::string>{"elsewhere", "outside.txt", "store", "user"}));
}

TEST_F(StagedRestoreTest, AnExtractedFileIsRenamedOverTheInstalledOne)
{
    korr::testing::writeFile(store / "unit.vdf", "installed");
    korr::testing::writeFile(store / "unit.vdf.tmp", "stale");
    const String installed = pathText(store / "unit.vdf");
    EXPECT_FALSE(replaceWithExtracted(installed, [](const String& path) {
        korr::testing::writeFile(fs::path(path.utf8_string()), "half");
        return false;
    }));
    EXPECT_EQ(korr::testing::readFile(store / "unit.vdf"), "installed");
    EXPECT_FALSE(fs::exists(store / "unit.vdf.tmp"));

    String written;
    EXPECT_TRUE(replaceWithExtracted(installed, [&](const String& path) {
        written = path;
        return diskFileOperations().writeFile(path, "new");
    }));
    EXPECT_EQ(written, installed + L".tmp");
    EXPECT_EQ(korr::testing::readFile(store / "unit.vdf"), "new");
    EXPECT_FALSE(fs::exists(store / "unit.vdf.tmp"));
}

} // namespace
} // namespace txcore
