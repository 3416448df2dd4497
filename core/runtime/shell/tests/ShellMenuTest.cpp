#include "core/runtime/shell/ShellMenu.h"

#include "core/runtime/shell/ShellDropTarget.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>

using namespace korr;
using korr::testing::pathText;
namespace fs = std::filesystem;

namespace {

// Chooses a command by verb and stands in for the clipboard.
class FakeHost : public ShellMenuHost
{
public:
    int trackMenu(wxWindow*, const ShellMenu& menu, int, int) override
    {
        shown = menu;
        for (const ShellMenuItem& item : menu.items)
            if (!item.isSeparator() && item.verb == choose)
                return item.command;
        return 0;
    }
    void setClipboardText(const String& t) override { clipboardText = t; }
    bool clipboardFiles(std::vector<String>& paths, bool& isCut) override
    {
        paths = files;
        isCut = cut;
        return !files.empty();
    }
    void showMessage(wxWindow*, const String& caption, const String& t) override
    {
        messages.push_back(caption + ": " + t);
    }

    std::string choose;
    ShellMenu shown;
    String clipboardText;
    std::vector<String> files;
    bool cut = false;
    std::vector<String> messages;
};

struct Renamer : IRename
{
    void rename(int item) override { renamed.push_back(item); }
    std::vector<int> renamed;
};

class ShellMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(home / "src" / "sub");
        fs::create_directories(home / "dst");
        std::ofstream(home / "src" / "a.txt") << "a";
        locations.emplace([this] {
            return std::vector<ShellLocation>{{"home", "Home", pathText(home), "user-home"}};
        });
        menuHost.emplace(&host);
    }
    void TearDown() override
    {
        menuHost.reset();
        locations.reset();
    }

    ShellNode node(const fs::path& p) { return ShellPath::fromPath(pathText(p)).node(); }

    // The enabled state of each verb of a menu; absent verbs are left out.
    static std::map<std::string, bool> states(const ShellMenu& menu)
    {
        std::map<std::string, bool> out;
        for (const ShellMenuItem& item : menu.items)
            if (!item.isSeparator())
                out[item.verb] = item.enabled;
        return out;
    }

    korr::testing::TempDir dir;
    fs::path home = dir / "home";
    FakeHost host;

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
    std::optional<ShellMenuHostHook::Scope> menuHost;
};

using States = std::map<std::string, bool>;

} // namespace

TEST_F(ShellMenuTest, ItemMenusOfferWhatTheItemsAllow)
{
    ShellNode desktop;
    desktop.setDesktop();
    const ShellNode file = node(home / "src" / "a.txt");
    const ShellNode location = node(home);
    struct Case
    {
        std::vector<ShellNode> items;
        bool canRename;
        States expected;
    };
    const Case cases[] = {
        {{file},
         true,
         {{"open", true},
          {"showinfolder", true},
          {"copypath", true},
          {"rename", true},
          {"delete", true}}},
        // Rename needs a view that renames, and one item.
        {{file},
         false,
         {{"open", true}, {"showinfolder", true}, {"copypath", true}, {"delete", true}}},
        {{file, node(home / "src")},
         true,
         {{"open", true}, {"showinfolder", true}, {"copypath", true}, {"delete", true}}},
        // A location can be opened but neither renamed nor deleted.
        {{location},
         true,
         {{"open", true},
          {"showinfolder", true},
          {"copypath", true},
          {"rename", false},
          {"delete", false}}},
        {{file, location},
         false,
         {{"open", true}, {"showinfolder", true}, {"copypath", true}, {"delete", false}}},
        // The root has no path.
        {{desktop},
         false,
         {{"open", false}, {"showinfolder", false}, {"copypath", false}, {"delete", false}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(states(itemMenu(cases[i].items, cases[i].canRename)), cases[i].expected)
            << "case " << i;
    // No separator leads, trails or doubles.
    const ShellMenu menu = itemMenu({file}, true);
    ASSERT_FALSE(menu.items.empty());
    EXPECT_FALSE(menu.items.front().isSeparator());
    EXPECT_FALSE(menu.items.back().isSeparator());
    for (std::size_t i = 1; i < menu.items.size(); ++i)
        EXPECT_FALSE(menu.items[i].isSeparator() && menu.items[i - 1].isSeparator());
}

TEST_F(ShellMenuTest, RenameGoesToTheViewAndNotToTheFileSystem)
{
    Renamer renamer;
    host.choose = "rename";
    const ShellNode file = node(home / "src" / "a.txt");
    EXPECT_FALSE(showItemMenu(nullptr, {file}, 10, 20, &renamer, 7));
    EXPECT_EQ(renamer.renamed, (std::vector<int>{7}));
    EXPECT_TRUE(fs::exists(home / "src" / "a.txt"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ShellMenuTest, ChosenCommandsRunAndFailuresAreReported)
{
    const ShellNode file = node(home / "src" / "a.txt");
    const ShellNode folder = node(home / "src");

    host.choose = "copypath";
    EXPECT_TRUE(showItemMenu(nullptr, {file, folder}, 0, 0, nullptr, 0));
    EXPECT_EQ(host.clipboardText, pathText(home / "src" / "a.txt") + "\n" + pathText(home / "src"));

    // Nothing chosen, no items, no host.
    host.choose.clear();
    EXPECT_FALSE(showItemMenu(nullptr, {file}, 0, 0, nullptr, 0));
    EXPECT_FALSE(showItemMenu(nullptr, {}, 0, 0, nullptr, 0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.back(), "Message: GetUIObjectOf failed. hr = 80004005");

    // The file goes between showing the menu and running the command.
    fs::remove(home / "src" / "a.txt");
    host.choose = "copypath";
    host.clipboardText.clear();
    EXPECT_FALSE(itemMenu({file}, false).items.front().enabled);
    EXPECT_FALSE(showItemMenu(nullptr, {file}, 0, 0, nullptr, 0)); // now disabled
    EXPECT_TRUE(invokeVerb(nullptr, folder, "copypath", 0, 0));
    EXPECT_FALSE(invokeVerb(nullptr, file, "copypath", 0, 0));
    EXPECT_FALSE(invokeVerb(nullptr, folder, "frobnicate", 0, 0));
    EXPECT_FALSE(invokeVerb(nullptr, ShellNode(), "copypath", 0, 0));

    const ShellMenuHostHook::Scope noHost(nullptr);
    EXPECT_FALSE(showItemMenu(nullptr, {folder}, 0, 0, nullptr, 0));
}

TEST_F(ShellMenuTest, MoveToTrashTakesEveryItemOrNone)
{
    // The trash of the user's data folder, here inside the test's folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    fs::create_directories(dir / "data");

    host.choose = "delete";
    // A location in the selection disables the command for all.
    EXPECT_FALSE(
        showItemMenu(nullptr, {node(home / "src" / "a.txt"), node(home)}, 0, 0, nullptr, 0));
    EXPECT_FALSE(invokeVerb(nullptr, node(home), "delete", 0, 0));
    EXPECT_TRUE(fs::exists(home / "src" / "a.txt"));

    EXPECT_TRUE(showItemMenu(nullptr, {node(home / "src" / "a.txt"), node(home / "dst")}, 0, 0,
                             nullptr, 0));
    EXPECT_FALSE(fs::exists(home / "src" / "a.txt"));
    EXPECT_FALSE(fs::exists(home / "dst"));
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "a.txt"));
    EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "dst"));
    EXPECT_TRUE(host.messages.empty());

    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(ShellMenuTest, BackgroundMenuPastesCopiesMovesAndLinks)
{
    const ShellNode dst = node(home / "dst");
    EXPECT_EQ(
        states(backgroundMenu(dst)),
        (States{
            {"paste", false}, {"pastelink", false}, {"newfolder", true}, {"properties", true}}));

    host.files = {pathText(home / "src" / "a.txt"), pathText(home / "src" / "sub")};
    EXPECT_EQ(pasteEffects(dst), shellPasteCopy | shellPasteMove | shellPasteLink);
    host.choose = "paste";
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    EXPECT_TRUE(fs::is_regular_file(home / "dst" / "a.txt"));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "sub"));
    // Pasting again keeps the first copies.
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    EXPECT_TRUE(fs::is_regular_file(home / "dst" / "a (1).txt"));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "sub (1)"));

    host.choose = "pastelink";
    host.files = {pathText(home / "src" / "a.txt")};
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    // A link file each time, the second under a free name.
    EXPECT_EQ(resolveShellLink(pathText(home / "dst" / "a.txt.desktop")),
              pathText(home / "src" / "a.txt"));
    EXPECT_EQ(resolveShellLink(pathText(home / "dst" / "a (1).txt.desktop")),
              pathText(home / "src" / "a.txt"));

    host.choose = "paste";
    host.cut = true;
    EXPECT_TRUE(showBackgroundMenu(nullptr, node(home), 0, 0));
    EXPECT_TRUE(fs::is_regular_file(home / "a.txt"));
    EXPECT_FALSE(fs::exists(home / "src" / "a.txt"));
    EXPECT_TRUE(host.messages.empty());

    host.choose = "newfolder";
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    EXPECT_TRUE(showBackgroundMenu(nullptr, dst, 0, 0));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "New Folder"));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "New Folder (1)"));
}

TEST_F(ShellMenuTest, NothingIsPastedIntoItselfOrOutsideTheFileSystem)
{
    host.files = {pathText(home / "src")};
    // Copying a folder into itself would never end.
    EXPECT_EQ(pasteEffects(node(home / "src")), 0u);
    EXPECT_EQ(pasteEffects(node(home / "src" / "sub")), 0u);
    EXPECT_EQ(states(backgroundMenu(node(home / "src" / "sub")))["paste"], false);
    EXPECT_FALSE(invokeVerb(nullptr, node(home / "src" / "sub"), "paste", 0, 0));
    EXPECT_FALSE(fs::exists(home / "src" / "sub" / "src"));
    // Nor through a link that leads inside it.
    fs::create_directory_symlink(home / "src" / "sub", home / "toSub");
    const ShellDropTarget throughLink(pathText(home / "toSub"));
    EXPECT_EQ(throughLink.dragEnter(host.files, shellKeyControl, shellPasteCopy), 0u);
    EXPECT_FALSE(throughLink.drop(host.files, shellPasteCopy));
    EXPECT_FALSE(fs::exists(home / "src" / "sub" / "src"));

    ShellNode desktop;
    desktop.setDesktop();
    EXPECT_EQ(pasteEffects(desktop), 0u);
    EXPECT_EQ(states(backgroundMenu(desktop)),
              (States{{"paste", false}, {"pastelink", false}, {"properties", false}}));
    EXPECT_EQ(pasteEffects(node(home / "src" / "a.txt")), 0u);

    // A paste that fails is reported.
    host.files = {pathText(home / "missing.txt")};
    host.choose = "paste";
    EXPECT_TRUE(showBackgroundMenu(nullptr, node(home / "dst"), 0, 0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.back(), "Message: InvokeCommand failed. hr = 80070002");
}

TEST_F(ShellMenuTest, DropTargetsChooseTheEffectFromTheKeysHeld)
{
    const std::unique_ptr<ShellDropTarget> target = node(home / "dst").dropTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->folder(), pathText(home / "dst"));
    const std::vector<String> files{pathText(home / "src" / "a.txt")};
    constexpr unsigned all = shellPasteCopy | shellPasteMove | shellPasteLink;
    struct Case
    {
        unsigned keys;
        unsigned allowed;
        unsigned effect;
    } cases[] = {
        {0, all, shellPasteMove}, // the same file system
        {shellKeyControl, all, shellPasteCopy},
        {shellKeyShift, all, shellPasteMove},
        {shellKeyAlt, all, shellPasteLink},
        {shellKeyControl | shellKeyShift, all, shellPasteLink},
        {shellKeyControl, shellPasteMove, 0},
        {shellKeyAlt, shellPasteCopy | shellPasteMove, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target->dragEnter(files, c.keys, c.allowed), c.effect) << c.keys;
    EXPECT_EQ(target->dragEnter({}, shellKeyControl, all), 0u);
    EXPECT_EQ(target->dragEnter({pathText(home)}, shellKeyControl, all), 0u);

    // Only file-system folders take drops.
    EXPECT_FALSE(node(home / "src" / "a.txt").dropTarget());
    ShellNode desktop;
    desktop.setDesktop();
    EXPECT_FALSE(desktop.dropTarget());

    EXPECT_TRUE(target->drop(files, shellPasteMove));
    EXPECT_TRUE(fs::is_regular_file(home / "dst" / "a.txt"));
    EXPECT_FALSE(fs::exists(home / "src" / "a.txt"));
    EXPECT_FALSE(target->drop({pathText(home / "dst" / "a.txt")}, 0));
}

TEST_F(ShellMenuTest, ADroppedFolderIsCopiedWithItsLinksAsLinks)
{
    // A link back to the folder would never end, one to a folder outside
    // would copy what is not the folder's.
    fs::create_directories(home / "tree" / "inner");
    fs::create_directory_symlink(".", home / "tree" / "self");
    fs::create_directory_symlink(home / "src", home / "tree" / "out");
    const std::unique_ptr<ShellDropTarget> target = node(home / "dst").dropTarget();
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->drop({pathText(home / "tree")}, shellPasteCopy));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "tree" / "inner"));
    ASSERT_TRUE(fs::is_symlink(home / "dst" / "tree" / "self"));
    EXPECT_EQ(fs::read_symlink(home / "dst" / "tree" / "self"), ".");
    ASSERT_TRUE(fs::is_symlink(home / "dst" / "tree" / "out"));
    EXPECT_EQ(fs::read_symlink(home / "dst" / "tree" / "out"), home / "src");
    // A dropped link copies the folder it leads to.
    fs::create_directory_symlink(home / "tree", home / "treeLink");
    ASSERT_TRUE(target->drop({pathText(home / "treeLink")}, shellPasteCopy));
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(home / "dst" / "treeLink")));
    EXPECT_TRUE(fs::is_symlink(home / "dst" / "treeLink" / "self"));
    fs::remove(home / "treeLink");

    // A copy that fails part of the way leaves nothing behind.
    ASSERT_EQ(mkfifo((home / "tree" / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(target->drop({pathText(home / "tree")}, shellPasteCopy));
    EXPECT_FALSE(fs::exists(home / "dst" / "tree (1)"));
    EXPECT_TRUE(fs::is_directory(home / "dst" / "tree" / "inner"));
}

TEST_F(ShellMenuTest, NamesThatAreNoUtf8KeepTheirBytes)
{
    auto text = [](const fs::path& p) { return pathFromNativeBytes(p.native()); };
    auto nodeOf = [&](const fs::path& p) { return ShellPath::fromPath(text(p)).node(); };
    const fs::path src = home / "src\xfe";
    const fs::path dst = home / "dst\xff";
    fs::create_directories(src);
    fs::create_directories(dst);
    std::ofstream(src / "a\xff.cal") << "a";
    std::ofstream(src / "b\xed\xa0\x80.cal") << "b";

    host.choose = "paste";
    host.files = {text(src / "a\xff.cal")};
    EXPECT_TRUE(showBackgroundMenu(nullptr, nodeOf(dst), 0, 0));
    EXPECT_TRUE(fs::is_regular_file(dst / "a\xff.cal"));
    EXPECT_TRUE(fs::is_regular_file(src / "a\xff.cal"));

    host.cut = true;
    host.files = {text(src / "b\xed\xa0\x80.cal")};
    EXPECT_TRUE(showBackgroundMenu(nullptr, nodeOf(dst), 0, 0));
    EXPECT_TRUE(fs::is_regular_file(dst / "b\xed\xa0\x80.cal"));
    EXPECT_FALSE(fs::exists(src / "b\xed\xa0\x80.cal"));

    host.choose = "pastelink";
    host.cut = false;
    host.files = {text(src / "a\xff.cal")};
    EXPECT_TRUE(showBackgroundMenu(nullptr, nodeOf(dst), 0, 0));
    const fs::path link = dst / "a\xff.cal.desktop";
    EXPECT_TRUE(fs::is_regular_file(link));
    EXPECT_EQ(nativeBytesOfPath(resolveShellLink(text(link))), (src / "a\xff.cal").native());

    host.choose = "copypath";
    EXPECT_TRUE(showItemMenu(nullptr, {nodeOf(src / "a\xff.cal")}, 0, 0, nullptr, 0));
    EXPECT_EQ(host.clipboardText, displayPathText(text(src / "a\xff.cal")));

    host.choose = "newfolder";
    EXPECT_TRUE(showBackgroundMenu(nullptr, nodeOf(src), 0, 0));
    EXPECT_TRUE(fs::is_directory(src / "New Folder"));
    EXPECT_TRUE(host.messages.empty());

    // A symbolic link, dangling or not, resolves to the bytes it names.
    fs::create_symlink(src / "a\xff.cal", home / "to\xfe");
    fs::create_symlink("gone\xff", home / "dangling\xfe");
    EXPECT_EQ(nativeBytesOfPath(resolveShellLink(text(home / "to\xfe"))),
              (src / "a\xff.cal").native());
    EXPECT_EQ(nativeBytesOfPath(resolveShellLink(text(home / "dangling\xfe"))),
              (home / "gone\xff").native());
}
