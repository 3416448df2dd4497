#include "core/runtime/shell/ShellPath.h"

#include "core/runtime/shell/ShellLink.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

using namespace korr;
using korr::testing::pathText;
namespace fs = std::filesystem;

namespace {

std::vector<String> names(const std::vector<ShellPath>& crumbs)
{
    std::vector<String> out;
    for (const ShellPath& p : crumbs)
        out.push_back(p.displayName());
    return out;
}

// A namespace of its own: Home and Documents below a temporary folder, and
// the file system.
class ShellPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(docs / "a" / "b");
        std::ofstream(docs / "a" / "notes.txt") << "x";
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(home), "user-home"},
                {"documents", "Documents", pathText(docs), "folder-documents"},
                {"filesystem", "File System", "/", "drive-harddisk"},
            };
        });
    }
    void TearDown() override { locations.reset(); }

    korr::testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path docs = home / "Documents";

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
};

} // namespace

TEST_F(ShellPathTest, PathsLieUnderTheLocationThatHoldsThemMostClosely)
{
    const ShellPath file = ShellPath::fromPath(pathText(docs / "a" / "notes.txt"));
    ASSERT_TRUE(file.isValid());
    std::vector<ShellPath> crumbs;
    file.getBreadCrumbs(crumbs);
    EXPECT_EQ(names(crumbs), (std::vector<String>{"Documents", "a", "notes.txt"}));
    EXPECT_EQ(file.fileSystemPath(), pathText(docs / "a" / "notes.txt"));
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(crumbs[1].isFile());
    EXPECT_EQ(file.getDepth(), 3);
    EXPECT_EQ(file.getDisplayPathAddressBar(), "Documents/a/notes.txt");

    // A file URL, and a path with dots and a trailing separator, are the same item.
    const String url = "file://" + pathText(docs / "a" / "notes.txt");
    EXPECT_TRUE(ShellPath::fromPath(url).equals(file));
    EXPECT_TRUE(ShellPath::fromPath(pathText(docs / "a" / "b" / ".." / "notes.txt")).equals(file));
    EXPECT_TRUE(
        ShellPath::fromPath(pathText(docs) + "/").equals(ShellPath::specialFolder(csidlPersonal)));
}

TEST_F(ShellPathTest, OnlyWholeFolderNamesOfTheSameCaseMatchALocation)
{
    // On Linux "documents" and "Documents2" are folders of their own: placing
    // them under Documents would name files that are not theirs.
    fs::create_directories(home / "documents" / "x");
    fs::create_directories(home / "Documents2");
    for (const fs::path& p : {home / "documents" / "x", home / "Documents2"}) {
        const ShellPath path = ShellPath::fromPath(pathText(p));
        ASSERT_TRUE(path.isValid()) << p;
        std::vector<ShellPath> crumbs;
        path.getBreadCrumbs(crumbs);
        EXPECT_EQ(crumbs.front().displayName(), "Home") << p;
        EXPECT_EQ(path.fileSystemPath(), pathText(p));
    }
    EXPECT_FALSE(ShellPath::fromPath(pathText(docs / "missing")).isValid());
    EXPECT_FALSE(ShellPath::fromPath("relative/path").isValid());
    // Outside every user location: below the file system.
    const ShellPath outside = ShellPath::fromPath(pathText(dir.path()));
    std::vector<ShellPath> crumbs;
    outside.getBreadCrumbs(crumbs);
    ASSERT_FALSE(crumbs.empty());
    EXPECT_EQ(crumbs.front().displayName(), "File System");
    EXPECT_EQ(outside.fileSystemPath(), pathText(dir.path()));
}

TEST_F(ShellPathTest, TheRootHasNoParentAndNoDepth)
{
    const ShellPath desktop = ShellPath::specialFolder(csidlDesktop);
    ASSERT_TRUE(desktop.isValid());
    EXPECT_TRUE(desktop.isDesktop());
    EXPECT_EQ(desktop.getDepth(), 0);
    EXPECT_FALSE(desktop.parent().isValid());
    EXPECT_TRUE(desktop.fileSystemPath().empty());
    EXPECT_EQ(desktop.displayName(), "Computer");
    std::vector<ShellPath> crumbs;
    desktop.getBreadCrumbsReversed(crumbs);
    EXPECT_TRUE(crumbs.empty());

    // Walking up ends at the root, which no crumb list holds.
    const ShellPath b = ShellPath::fromPath(pathText(docs / "a" / "b"));
    EXPECT_TRUE(b.parent().parent().equals(ShellPath::specialFolder(csidlPersonal)));
    EXPECT_TRUE(b.parent().parent().parent().isDesktop());
    b.getBreadCrumbsReversed(crumbs);
    EXPECT_EQ(names(crumbs), (std::vector<String>{"b", "a", "Documents"}));

    const ShellPath invalid;
    EXPECT_FALSE(invalid.isValid());
    EXPECT_FALSE(invalid.parent().isValid());
    EXPECT_EQ(invalid.getDepth(), 0);
}

TEST_F(ShellPathTest, SpecialFoldersNeedALocation)
{
    EXPECT_EQ(ShellPath::specialFolder(csidlProfile).fileSystemPath(), pathText(home));
    EXPECT_EQ(ShellPath::specialFolder(csidlDrives).fileSystemPath(), "/");
    EXPECT_FALSE(ShellPath::specialFolder(csidlMyMusic).isValid());
    EXPECT_FALSE(ShellPath::specialFolder(0x1234).isValid());
    // A location whose folder has gone.
    fs::remove_all(docs);
    EXPECT_FALSE(ShellPath::specialFolder(csidlPersonal).isValid());
}

TEST_F(ShellPathTest, TheRootsItemsHaveTheirRelativeIdsAsAbsoluteIds)
{
    for (int csidl : {csidlProfile, csidlPersonal, csidlDrives, csidlNetwork}) {
        SCOPED_TRACE(csidl);
        ShellNode node;
        ASSERT_TRUE(node.locateSpecialFolder(csidl));
        EXPECT_TRUE(node.folder()->isRoot());
        EXPECT_EQ(node.absoluteId(), node.relativeId());
        EXPECT_EQ(node.absoluteId().itemCount(), 1u);
        // A node made from its folder and relative id works it out alike.
        EXPECT_EQ(ShellNode(ShellFolder::root(), node.relativeId()).absoluteId(),
                  node.relativeId());
    }
    ShellNode missing;
    ASSERT_TRUE(missing.setDesktop());
    EXPECT_FALSE(missing.locateSpecialFolder(csidlMyMusic));
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(ShellPathTest, TheNetworkFolderIsAnEmptyFolderOfTheRoot)
{
    const ShellPath network = ShellPath::networkRoot();
    ASSERT_TRUE(network.isValid());
    EXPECT_EQ(network.displayName(), "Network");
    EXPECT_EQ(network.getDepth(), 1);
    EXPECT_TRUE(network.parent().isDesktop());
    EXPECT_TRUE(network.fileSystemPath().empty());
    EXPECT_FALSE(network.isFile());
    std::uint32_t mask = shellAttrFolder | shellAttrFileSystem | shellAttrCanRename |
                         shellAttrCanDelete | shellAttrHasSubfolder;
    EXPECT_EQ(network.node().attributes(mask), shellOk);
    EXPECT_EQ(mask, std::uint32_t(shellAttrFolder));
    EXPECT_EQ(ShellNode::typeName(network.absoluteIdCopy()), "Folder");
    EXPECT_EQ(ShellNode::icon(network.absoluteIdCopy(), shellIconSmall).name(),
              "network-workgroup");
    EXPECT_EQ(network.node().dropTarget(), nullptr);

    const RCPtr<ShellFolder> folder = network.node().bindFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isNetwork());
    std::vector<ShellIdList> items{ShellIdList::fromItem("x")};
    EXPECT_TRUE(folder->enumerate(shellEnumFolders | shellEnumNonFolders | shellEnumHidden, items));
    EXPECT_TRUE(items.empty());
    // Nothing resolves inside it, not even a name of the file system.
    EXPECT_FALSE(network.child("tmp").isValid());
    const ShellPath inside(ShellIdList::fromItem("network") + ShellIdList::fromItem("tmp"));
    mask = shellAttrFolder;
    EXPECT_EQ(inside.node().attributes(mask), shellFailed);
    EXPECT_TRUE(inside.fileSystemPath().empty());

    // The root does not list it.
    ShellFolder::root()->enumerate(shellEnumFolders, items);
    for (const ShellIdList& item : items)
        EXPECT_NE(item.lastItem(), "network");
    EXPECT_TRUE(ShellPath::specialFolder(csidlDesktop).child("network").equals(network));
}

TEST_F(ShellPathTest, ChildrenResolveByNameInTheirFolder)
{
    const ShellPath documents = ShellPath::specialFolder(csidlPersonal);
    const ShellPath a = documents.child("a");
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.fileSystemPath(), pathText(docs / "a"));
    EXPECT_FALSE(documents.child("missing").isValid());
    EXPECT_FALSE(documents.child("..").isValid());
    EXPECT_FALSE(a.child("notes.txt").child("x").isValid());
    EXPECT_FALSE(ShellPath().child("a").isValid());

    // A name of two levels is named by its own folder.
    const ShellPath b = documents.child("a/b");
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.displayName(), "b");
    EXPECT_TRUE(b.equals(a.child("b")));
    EXPECT_EQ(b.node().displayName(shellNameForParsing), pathText(docs / "a" / "b"));
    EXPECT_EQ(b.node().displayName(shellNameForParsing | shellNameInFolder), "a/b");

    // The root knows its locations by name and by absolute path.
    const ShellPath desktop = ShellPath::specialFolder(csidlDesktop);
    EXPECT_TRUE(desktop.child("Home").equals(ShellPath::specialFolder(csidlProfile)));
    EXPECT_TRUE(desktop.child("Documents/a").equals(a));
    EXPECT_TRUE(desktop.child(pathText(docs / "a")).equals(a));
}

TEST_F(ShellPathTest, NodesCompareByTheirAbsoluteIdentifiers)
{
    const ShellPath a1 = ShellPath::fromPath(pathText(docs / "a"));
    const ShellPath a2 = ShellPath::specialFolder(csidlPersonal).child("a");
    const ShellPath b = ShellPath::fromPath(pathText(docs / "a" / "b"));
    EXPECT_TRUE(a1.equals(a2));
    EXPECT_EQ(a1.node().compare(a2.node()), 0);
    EXPECT_FALSE(a1.equals(b));
    EXPECT_LT(a1.node().compare(b.node()), 0);
    EXPECT_GT(b.node().compare(a1.node()), 0);
    // The same folder reached through another location is another item.
    EXPECT_FALSE(a1.equals(ShellPath::specialFolder(csidlProfile).child("Documents/a")));

    EXPECT_EQ(ShellNode().compare(ShellNode()), 0);
    EXPECT_LT(ShellNode().compare(a1.node()), 0);
    EXPECT_GT(a1.node().compare(ShellNode()), 0);

    // Normalising keeps the item.
    ShellPath copy = b;
    copy.normalize();
    EXPECT_EQ(copy.node().relativeId().itemCount(), 1u);
    EXPECT_TRUE(copy.equals(ShellPath::fromPath(pathText(docs / "a" / "b"))));
}

TEST_F(ShellPathTest, ListsThatNameNothingGiveInvalidPaths)
{
    const auto list = [](std::initializer_list<const char*> items) {
        ShellIdList id;
        for (const char* item : items)
            id.append(item);
        return id;
    };
    EXPECT_TRUE(ShellPath(list({"documents", "a", "b"})).isValid());
    for (const ShellIdList& bad : {list({"nowhere", "a"}), list({"documents", "..", "a"}),
                                   list({"documents", "a/b", "c"}), list({"documents", "x", "y"})})
        EXPECT_FALSE(ShellPath(bad).isValid());
    // The last item is not looked at until the node is asked.
    const ShellPath gone(list({"documents", "gone"}));
    ASSERT_TRUE(gone.isValid());
    std::uint32_t mask = shellAttrFolder;
    EXPECT_EQ(gone.node().attributes(mask), shellFailed);
    EXPECT_TRUE(gone.fileSystemPath().empty());
    EXPECT_EQ(ShellNode().attributes(mask), shellNoResult);
}

TEST_F(ShellPathTest, RebaseFindsTheSameFolderUnderAnotherBranch)
{
    const ShellPath b = ShellPath::fromPath(pathText(docs / "a" / "b"));
    const ShellPath viaHome = ShellPath::specialFolder(csidlProfile).child("Documents");
    const ShellPath rebased = b.rebase(viaHome);
    ASSERT_TRUE(rebased.isValid());
    EXPECT_EQ(rebased.fileSystemPath(), b.fileSystemPath());
    std::vector<ShellPath> crumbs;
    rebased.getBreadCrumbs(crumbs);
    EXPECT_EQ(names(crumbs), (std::vector<String>{"Home", "Documents", "a", "b"}));

    // Onto the crumb itself, onto nothing with a path, onto an unrelated folder.
    EXPECT_TRUE(b.rebase(ShellPath::fromPath(pathText(docs / "a" / "b")))
                    .equals(ShellPath::fromPath(pathText(docs / "a" / "b"))));
    EXPECT_FALSE(b.rebase(ShellPath::specialFolder(csidlDesktop)).isValid());
    EXPECT_FALSE(b.rebase(ShellPath()).isValid());
    // Home holds the folder on disk, but no crumb of the path is Home.
    EXPECT_FALSE(b.rebase(ShellPath::fromPath(pathText(home))).isValid());
}

TEST_F(ShellPathTest, WalksGiveUpBeyondTheirDepth)
{
    // Documents is one level; 255 folders below make 256, 256 make 257.
    fs::path deep = docs;
    for (int i = 0; i < 256; ++i)
        deep /= "d";
    fs::create_directories(deep);
    const ShellPath deepest = ShellPath::fromPath(pathText(deep));
    const ShellPath fits = deepest.parent();
    ASSERT_TRUE(fits.isValid());
    EXPECT_EQ(fits.getDepth(), ShellPath::kMaxDepth);
    std::vector<ShellPath> crumbs;
    fits.getBreadCrumbsReversed(crumbs);
    EXPECT_EQ(crumbs.size(), 256u);
    EXPECT_NO_THROW(fits.getDisplayPathAddressBar());

    struct Walk
    {
        const char* name;
        std::function<void()> run;
    };
    const Walk walks[] = {
        {"ShellPath::getDepth", [&] { deepest.getDepth(); }},
        {"ShellPath::getBreadCrumbsReversed",
         [&] {
             std::vector<ShellPath> out;
             deepest.getBreadCrumbsReversed(out);
         }},
        {"ShellPath::getDisplayPathAddressBar", [&] { deepest.getDisplayPathAddressBar(); }},
    };
    for (const Walk& walk : walks) {
        try {
            walk.run();
            ADD_FAILURE() << walk.name << " did not throw";
        } catch (const ShellException& e) {
            EXPECT_STREQ(e.what(), walk.name);
        }
    }
}

TEST_F(ShellPathTest, FoldersListWhatTheyAreAskedFor)
{
    fs::create_directories(docs / "a" / "C");
    fs::create_directories(docs / "a" / ".hidden");
    std::ofstream(docs / "a" / "B.txt") << "x";
    const RCPtr<ShellFolder> a = ShellPath::fromPath(pathText(docs / "a")).node().bindFolder();
    ASSERT_TRUE(a);
    const auto list = [&](unsigned flags) {
        std::vector<ShellIdList> items;
        EXPECT_TRUE(a->enumerate(flags, items));
        std::vector<std::string> out;
        for (const ShellIdList& item : items)
            out.push_back(item.lastItem());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(list(shellEnumFolders), (Names{"b", "C"}));
    EXPECT_EQ(list(shellEnumNonFolders), (Names{"B.txt", "notes.txt"}));
    EXPECT_EQ(list(shellEnumFolders | shellEnumNonFolders | shellEnumHidden),
              (Names{".hidden", "b", "B.txt", "C", "notes.txt"}));
    // A hidden name is still reachable by name.
    EXPECT_TRUE(ShellPath::fromPath(pathText(docs / "a" / ".hidden")).isValid());

    std::vector<ShellIdList> roots;
    ASSERT_TRUE(ShellFolder::root()->enumerate(shellEnumFolders, roots));
    EXPECT_EQ(roots.size(), 3u);
    fs::remove_all(docs);
    ASSERT_TRUE(ShellFolder::root()->enumerate(shellEnumFolders, roots));
    EXPECT_EQ(roots.size(), 2u); // a location whose folder has gone is not shown
    std::vector<ShellIdList> items;
    EXPECT_FALSE(a->enumerate(shellEnumFolders, items));
}

TEST_F(ShellPathTest, AttributesSayWhatAnItemIs)
{
    fs::create_directories(docs / "onlyHidden" / ".git");
    struct Case
    {
        ShellPath path;
        std::uint32_t expected;
    };
    constexpr std::uint32_t all = shellAttrCanRename | shellAttrCanDelete |
                                  shellAttrFileSysAncestor | shellAttrFolder | shellAttrFileSystem |
                                  shellAttrHasSubfolder;
    constexpr std::uint32_t folder =
        shellAttrFolder | shellAttrFileSystem | shellAttrFileSysAncestor;
    constexpr std::uint32_t editable = shellAttrCanRename | shellAttrCanDelete;
    const Case cases[] = {
        {ShellPath::specialFolder(csidlDesktop),
         shellAttrFolder | shellAttrFileSysAncestor | shellAttrHasSubfolder},
        {ShellPath::specialFolder(csidlPersonal), folder | shellAttrHasSubfolder},
        {ShellPath::fromPath(pathText(docs / "a")), folder | editable | shellAttrHasSubfolder},
        {ShellPath::fromPath(pathText(docs / "a" / "b")), folder | editable},
        {ShellPath::fromPath(pathText(docs / "onlyHidden")), folder | editable},
        {ShellPath::fromPath(pathText(docs / "a" / "notes.txt")), shellAttrFileSystem | editable},
    };
    for (const Case& c : cases) {
        std::uint32_t mask = all;
        EXPECT_EQ(c.path.node().attributes(mask), shellOk) << c.path.fileSystemPath();
        EXPECT_EQ(mask, c.expected) << c.path.fileSystemPath();
    }
    // Only the bits asked for come back.
    std::uint32_t mask = shellAttrFolder;
    ShellPath::fromPath(pathText(docs / "a")).node().attributes(mask);
    EXPECT_EQ(mask, shellAttrFolder);
}

TEST_F(ShellPathTest, TypeNamesAndIcons)
{
    std::ofstream(docs / "Makefile") << "x";
    struct Case
    {
        ShellIdList id;
        const char* type;
        const char* icon;
        const char* openIcon;
    };
    const auto id = [&](const fs::path& p) {
        return ShellPath::fromPath(pathText(p)).absoluteIdCopy();
    };
    const Case cases[] = {
        {ShellIdList(), "Folder", "computer", "computer"},
        {ShellIdList::fromItem("documents"), "Folder", "folder-documents", "folder-documents"},
        {id(docs / "a"), "Folder", "folder", "folder-open"},
        {id(docs / "a" / "notes.txt"), "TXT File", "text-x-generic", "text-x-generic"},
        {id(docs / "Makefile"), "File", "text-x-generic", "text-x-generic"},
        {ShellIdList::fromItem("nowhere"), "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellNode::typeName(c.id), c.type) << c.icon;
        const ui::Icon small = ShellNode::icon(c.id, shellIconSmall);
        EXPECT_EQ(small.name(), c.icon);
        EXPECT_EQ(small.isEmpty(), *c.icon == 0);
        EXPECT_EQ(ShellNode::icon(c.id, shellIconSmall | shellIconOpen).name(), c.openIcon);
    }
}

TEST_F(ShellPathTest, ALinkKeepsItsTargetAndDescription)
{
    const String file = pathText(dir / "notes.desktop");
    ShellPath notes = ShellPath::fromPath(pathText(docs / "a" / "notes.txt"));
    notes.setDescription("Notes of the day");
    ASSERT_TRUE(notes.saveShellLink(file));
    EXPECT_EQ(notes.linkFile(), file);

    ShellPath loaded = ShellPath::fromPath(pathText(docs));
    ASSERT_TRUE(loaded.loadShellLink(file));
    EXPECT_TRUE(loaded.equals(notes));
    EXPECT_EQ(loaded.getDisplayPathAddressBar(), "Documents/a/notes.txt");
    EXPECT_EQ(loaded.description(), String("Notes of the day"));
    EXPECT_EQ(loaded.linkFile(), file);
    EXPECT_EQ(resolveShellLink(file), pathText(docs / "a" / "notes.txt"));

    // A folder links as well; a long description is cut on loading.
    ShellPath folder = ShellPath::fromPath(pathText(docs / "a" / "b"));
    folder.setDescription(String(std::wstring(300, L'd')));
    ASSERT_TRUE(folder.saveShellLink(file));
    ASSERT_TRUE(loaded.loadShellLink(file));
    EXPECT_TRUE(loaded.equals(folder));
    EXPECT_EQ(loaded.description(), String(std::wstring(ShellPath::kMaxDescription, L'd')));
}

TEST_F(ShellPathTest, CopiesDoNotShareWhatALinkLoadChanges)
{
    ShellPath target = ShellPath::fromPath(pathText(docs / "a" / "b"));
    target.setDescription("b");
    ASSERT_TRUE(target.saveShellLink(pathText(dir / "b.desktop")));

    const ShellPath original = ShellPath::fromPath(pathText(docs / "a"));
    ShellPath copy = original;
    ASSERT_TRUE(copy.loadShellLink(pathText(dir / "b.desktop")));
    EXPECT_EQ(copy.displayName(), "b");
    EXPECT_EQ(original.displayName(), "a");
    EXPECT_TRUE(original.description().empty());
    EXPECT_TRUE(original.linkFile().empty());

    ShellPath assigned;
    assigned = copy;
    ASSERT_TRUE(assigned.loadShellLink(pathText(dir / "b.desktop")));
    assigned.setDescription("changed");
    EXPECT_EQ(copy.description(), String("b"));
}

TEST_F(ShellPathTest, FailedLinkOperationsChangeNothing)
{
    // Nothing to link to: no file is written.
    ShellNode desktop;
    desktop.setDesktop();
    for (ShellPath path : {ShellPath(), ShellPath(desktop), ShellPath::networkRoot()}) {
        EXPECT_FALSE(path.saveShellLink(pathText(dir / "none.desktop")));
        EXPECT_TRUE(path.linkFile().empty());
    }
    EXPECT_FALSE(fs::exists(dir / "none.desktop"));
    ShellPath notes = ShellPath::fromPath(pathText(docs / "a" / "notes.txt"));
    EXPECT_FALSE(notes.saveShellLink(pathText(dir / "missing" / "x.desktop")));
    EXPECT_TRUE(notes.linkFile().empty());

    // Files that are no links, or links to nothing here.
    korr::testing::writeFile(dir / "gone.desktop",
                             "[Desktop Entry]\nType=Link\nComment=c\nURL=" +
                                 fileUrlOfPath(pathText(docs / "gone")).toUtf8() + "\n");
    korr::testing::writeFile(dir / "web.desktop",
                             "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    korr::testing::writeFile(dir / "app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    ShellPath path = ShellPath::fromPath(pathText(docs / "a"));
    path.setDescription("kept");
    for (const char* name : {"gone.desktop", "web.desktop", "app.desktop", "missing.desktop"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(path.loadShellLink(pathText(dir / name)));
        EXPECT_EQ(path.displayName(), "a");
        EXPECT_EQ(path.description(), String("kept"));
        EXPECT_TRUE(path.linkFile().empty());
    }
}

TEST_F(ShellPathTest, ResolvingFollowsLinkFilesAndSymbolicLinks)
{
    const fs::path notes = docs / "a" / "notes.txt";
    ShellPath::fromPath(pathText(notes)).saveShellLink(pathText(dir / "notes.desktop"));
    korr::testing::writeFile(dir / "web.desktop",
                             "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    korr::testing::writeFile(dir / "gone.desktop",
                             "[Desktop Entry]\nType=Link\nURL=file:///nonexistent/x\n");
    fs::create_symlink(notes, dir / "sym");
    fs::create_symlink("sym", dir / "chain");
    fs::create_symlink("nothing/here", dir / "dangling");
    fs::create_symlink("notes.desktop", dir / "to-link");

    const struct
    {
        fs::path file;
        String resolved;
    } cases[] = {
        {notes, pathText(notes)},
        {dir / "missing.txt", pathText(dir / "missing.txt")},
        {dir / "notes.desktop", pathText(notes)},
        {dir / "web.desktop", String()},
        {dir / "gone.desktop", "/nonexistent/x"},
        {dir / "sym", pathText(fs::canonical(notes))},
        {dir / "chain", pathText(fs::canonical(notes))},
        {dir / "dangling", pathText(dir / "nothing" / "here")},
        {dir / "to-link", pathText(notes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.native());
        EXPECT_EQ(resolveShellLink(pathText(c.file)), c.resolved);
    }
}
