/*
 * Tests the folder tree against a temporary directory, which the fixture presents as two shell
 * locations, Home and Documents. The model reads nothing by itself: a test asks for a row count to
 * queue a folder, pumps the events so that the queued passes run, and only then looks at the
 * nodes. Some tests first add sub-folders, because the check marks a folder without any as known,
 * and such a folder is not queued again.
 */
#include "core/models/filetree/FileTreeModel.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/BusyCursor.h"
#include "core/runtime/shell/ShellMenu.h"
#include "core/runtime/threads/MainThreadQueue.h"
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

// Home (a (x), b, files.only (f.txt), hiddenOnly (.git)) and Documents.
class FileTreeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(home / "a" / "x");
        fs::create_directories(home / "b");
        fs::create_directories(home / "files.only");
        std::ofstream(home / "files.only" / "f.txt") << "f";
        fs::create_directories(home / "hiddenOnly" / ".git");
        fs::create_directories(docs);
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(home), "user-home"},
                {"documents", "Documents", pathText(docs), "folder-documents"},
            };
        });
        model = new FileTreeModel;
        keep = RefCountedGuardedPtr<FileTreeModel>(model);
        // A change with an empty selection stands for a reset of the views; changes that name rows
        // are not counted.
        model->changed.connect([this](const ModelSelection& selection) {
            if (selection.isEmpty())
                ++resets;
        });
    }
    void TearDown() override
    {
        // The model goes before the pump, so passes still queued run with their target gone, and
        // the location source is taken down last.
        keep = nullptr;
        korr::testing::pumpEvents();
        locations.reset();
    }

    ModelIndex rootIndex() const { return model->index(0, 0); }
    // The row of a child by name under a parent index; invalid when absent.
    ModelIndex child(const ModelIndex& parent, const char* name) const
    {
        // Under a parent not read yet this queues the folder, and the loop finds no rows until the
        // events are pumped.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const ModelIndex i = model->index(row, 0, parent);
            if (model->text(i, DisplayRole) == name)
                return i;
        }
        return ModelIndex();
    }
    std::vector<String> childNames(const FileTreeModelNode* n) const
    {
        // Walks the nodes directly instead of asking the model, so that looking at the names never
        // queues a folder.
        std::vector<String> out;
        for (const auto& c : n->children())
            out.push_back(c->value.name);
        return out;
    }
    // Loads the root and Home and lets every pass run.
    ModelIndex openHome()
    {
        // The answer is dropped, as the call only queues the root. The first pump is needed
        // because Home has no row before the root was read.
        model->rowCount(rootIndex());
        korr::testing::pumpEvents();
        const ModelIndex h = child(rootIndex(), "Home");
        model->rowCount(h);
        korr::testing::pumpEvents();
        return h;
    }

    // Declared before home and docs, which are built from it: members are initialised in this
    // order.
    korr::testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path docs = dir / "docs";
    FileTreeModel* model = nullptr;
    RefCountedGuardedPtr<FileTreeModel> keep;
    int resets = 0;

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
};

using Names = std::vector<String>;

} // namespace

TEST_F(FileTreeModelTest, TheRootIsTheOneRowAndLoadsWhenAsked)
{
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(model->hasChildren(ModelIndex()));
    const ModelIndex root = rootIndex();
    EXPECT_EQ(model->text(root, DisplayRole), "Computer");
    EXPECT_EQ(model->data(root, ImageRole).toIcon().name(), "computer");
    EXPECT_TRUE(model->hasChildren(root));
    EXPECT_TRUE(model->shellPath(root).isDesktop());
    EXPECT_FALSE(model->shellPath(ModelIndex()).isValid());

    // Nothing is read until the queue runs.
    EXPECT_EQ(model->rowCount(root), 0);
    EXPECT_EQ(model->rowCount(root), 0);
    EXPECT_EQ(resets, 0);
    korr::testing::pumpEvents();
    EXPECT_GE(resets, 1);
    // The order is that of the location source; by name, Documents would come first.
    EXPECT_EQ(childNames(model->rootNode()), (Names{"Home", "Documents"}));
    const ModelIndex h = child(root, "Home");
    EXPECT_EQ(model->data(h, ImageRole).toIcon().name(), "user-home");
    EXPECT_EQ(model->shellPath(h).fileSystemPath(), pathText(home));

    // Home's folders, by name, without hidden ones and files.
    model->rowCount(h);
    model->rowCount(h);
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(h)), (Names{"a", "b", "files.only", "hiddenOnly"}));
    const ModelIndex a = child(h, "a");
    EXPECT_EQ(model->data(a, ImageRole).toIcon().name(), "folder");
    EXPECT_EQ(model->data(a, SelectedImageRole).toIcon().name(), "folder-open");
}

// The byte 0xff occurs in no valid UTF-8 text, so the shown name and the real one differ. The row
// is found by its shown text, while its path must still carry the exact byte.
TEST_F(FileTreeModelTest, ANameWithBytesThatAreNoUtf8IsShownAsTextAndKeptWhole)
{
    fs::create_directories(home / "c\xff");
    const ModelIndex h = openHome();
    const String exact = pathFromNativeBytes((home / "c\xff").native());
    const String shown = displayPathText(pathFromNativeBytes("c\xff"));
    ModelIndex c;
    for (int row = 0; row < model->rowCount(h); ++row)
        if (model->text(model->index(row, 0, h), DisplayRole) == shown)
            c = model->index(row, 0, h);
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(model->shellPath(c).fileSystemPath(), exact);
}

TEST_F(FileTreeModelTest, EachPassReadsTheFolderAskedForLast)
{
    // Without d the check would find Documents empty and mark it as known before the test asks for
    // it.
    fs::create_directories(docs / "d");
    const ModelIndex h = openHome();
    const ModelIndex a = child(h, "a");
    const ModelIndex docsRow = child(rootIndex(), "Documents");
    FileTreeModelNode* aNode = model->node(a);
    FileTreeModelNode* docsNode = model->node(docsRow);
    ASSERT_FALSE(aNode->value.childrenKnown);
    ASSERT_FALSE(docsNode->value.childrenKnown);

    // Each read queues a reset; at the first one only the folder asked for
    // last has been read.
    std::vector<std::pair<bool, bool>> seen; // (a known, Documents known) at each reset
    model->changed.connect([&](const ModelSelection& s) {
        if (s.isEmpty())
            seen.emplace_back(aNode->value.childrenKnown, docsNode->value.childrenKnown);
    });
    model->rowCount(a);
    model->rowCount(docsRow);
    model->rowCount(a); // already queued: stays behind Documents
    korr::testing::pumpEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(false, true));
    EXPECT_EQ(childNames(aNode), (Names{"x"}));
    EXPECT_EQ(childNames(docsNode), (Names{"d"}));
}

// openHome() lets the check run to its end. A plain file and a hidden folder do not count as
// sub-folders, so of the four only a, which holds x, keeps its expander.
TEST_F(FileTreeModelTest, FoldersWithoutSubfoldersLoseTheirExpanders)
{
    const ModelIndex h = openHome();
    struct Case
    {
        const char* name;
        bool expander;
    };
    const Case cases[] = {{"a", true}, {"b", false}, {"files.only", false}, {"hiddenOnly", false}};
    for (const Case& c : cases) {
        const ModelIndex i = child(h, c.name);
        EXPECT_EQ(model->hasChildren(i), c.expander) << c.name;
        EXPECT_TRUE(model->canExpand(i));
    }
    // a was not read: it keeps its expander and nothing below it is known.
    EXPECT_FALSE(model->node(child(h, "a"))->value.childrenKnown);
}

// 80 empty folders at no more than 32 per pass need at least three passes, such as 32, 32 and 16.
// The time limit can end a pass earlier, so the step between two resets has only an upper bound.
TEST_F(FileTreeModelTest, TheCheckTakesABoundedSliceOfNodesPerPass)
{
    for (int i = 0; i < 80; ++i)
        fs::create_directories(home / "many" / ("f" + std::to_string(i)));
    const ModelIndex h = openHome();
    const ModelIndex many = child(h, "many");
    FileTreeModelNode* manyNode = model->node(many);
    const auto known = [&] {
        int n = 0;
        for (const auto& c : manyNode->children())
            n += c->value.childrenKnown ? 1 : 0;
        return n;
    };
    std::vector<int> progress;
    model->changed.connect([&](const ModelSelection& s) {
        if (s.isEmpty())
            progress.push_back(known());
    });
    model->rowCount(many);
    korr::testing::pumpEvents();
    ASSERT_EQ(manyNode->childCount(), 80);
    EXPECT_EQ(known(), 80);
    // Every pass that found empty folders reported them; none took more than its slice.
    ASSERT_GE(progress.size(), 3u);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i] - progress[i - 1], FileTreeModel::kCheckNodesPerPass);
}

TEST_F(FileTreeModelTest, RefreshKeepsWhatIsStillThereAndDropsWhatWent)
{
    const ModelIndex h = openHome();
    const ModelIndex a = child(h, "a");
    model->rowCount(a);
    korr::testing::pumpEvents();
    model->setExpandedState(a, true);
    FileTreeModelNode* aNode = model->node(a);
    // The counted reference keeps the old node alive. Were it freed, a new node could land at the
    // same address and the comparison below would pass by accident.
    RCPtr<FileTreeModelNode> keepA(aNode);

    fs::remove_all(home / "b");
    // a was read before, so the refresh reads it anew as well and y turns up without being asked
    // for.
    fs::create_directories(home / "a" / "y");
    model->refreshAll();
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(h)), (Names{"a", "files.only", "hiddenOnly"}));
    EXPECT_EQ(model->node(child(h, "a")), aNode);
    EXPECT_TRUE(model->expandedState(child(h, "a")));
    EXPECT_EQ(childNames(aNode), (Names{"x", "y"}));

    // Removing alone also tells the views.
    fs::remove_all(home / "hiddenOnly");
    resets = 0;
    model->refreshAll();
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(h)), (Names{"a", "files.only"}));
    EXPECT_GE(resets, 1);
}

// Here a is queued and then read by two reloads that do not wait for the queue. The queued pass
// meets a folder already read, and x must still appear once.
TEST_F(FileTreeModelTest, FoldersAreNeverReadTwiceIntoTheTree)
{
    const ModelIndex h = openHome();
    const ModelIndex a = child(h, "a");
    // Queued, then read at once by a reload before the queue runs.
    model->rowCount(a);
    model->reload(model->node(a));
    model->reload(model->node(a));
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(a)), (Names{"x"}));
    model->reload(model->node(h));
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(h)), (Names{"a", "b", "files.only", "hiddenOnly"}));
}

// A search reads nothing, so its answer grows with the tree: for home/a/x/deep it is a while a is
// unread, and x once a was read.
TEST_F(FileTreeModelTest, FindNodeStopsAtTheDeepestReadFolder)
{
    fs::create_directories(home / "a" / "x" / "deep");
    const ModelIndex h = openHome();
    const auto find = [&](const fs::path& p) {
        return model->findNode(ShellPath::fromPath(pathText(p)));
    };
    EXPECT_EQ(find(home / "a" / "x" / "deep"), model->node(child(h, "a")));
    model->rowCount(child(h, "a"));
    korr::testing::pumpEvents();
    EXPECT_EQ(find(home / "a" / "x" / "deep")->value.name, "x");
    EXPECT_EQ(find(home), model->node(h));
    EXPECT_EQ(find(docs)->value.name, "Documents");
    EXPECT_EQ(model->findNode(ShellPath()), model->rootNode());
    EXPECT_EQ(model->findNode(ShellPath::specialFolder(csidlDesktop)), model->rootNode());

    // Home is one level; 256 folders below it make one more than the shell
    // walks follow.
    fs::path deep = home / "a";
    for (int i = 0; i < 255; ++i)
        deep /= "d";
    fs::create_directories(deep);
    ASSERT_TRUE(ShellPath::fromPath(pathText(deep)).isValid());
    // a is a known row on this path, so getting the root shows that the depth limit comes before a
    // partial match.
    EXPECT_EQ(find(deep), model->rootNode());
}

// Drops the model while a load and the work of a refresh may still be queued. The test passes if
// pumping the events does not reach for the destroyed model.
TEST_F(FileTreeModelTest, ADestroyedModelCancelsItsPasses)
{
    model->rowCount(rootIndex());
    model->refreshAll();
    // From here on the raw pointer dangles; TearDown() touches only keep, which may be cleared
    // twice.
    keep = nullptr; // the last reference
    korr::testing::pumpEvents();
    SUCCEED();
}

// The host plays the user: it answers with the command of the New Folder item instead of showing a
// menu, so the folder is really created and the reread has a new row to find.
TEST_F(FileTreeModelTest, AMenuCommandReadsTheTreeAnew)
{
    struct Host : ShellMenuHost
    {
        int trackMenu(wxWindow*, const ShellMenu& menu, int, int) override
        {
            const ShellMenuItem* item = menu.find(shellCommandNewFolder);
            return item && item->verb == "newfolder" ? item->command : 0;
        }
        void setClipboardText(const String&) override {}
        bool clipboardFiles(std::vector<String>&, bool&) override { return false; }
        void showMessage(wxWindow*, const String&, const String&) override {}
    } host;
    const ShellMenuHostHook::Scope menuHost(&host);
    const ModelIndex h = openHome();
    EXPECT_FALSE(model->showContextMenu(ModelIndex(), nullptr, 0, 0));
    EXPECT_TRUE(model->showContextMenu(h, nullptr, 0, 0));
    korr::testing::pumpEvents();
    EXPECT_EQ(childNames(model->node(h)),
              (Names{"a", "b", "files.only", "hiddenOnly", "New Folder"}));
}

TEST_F(FileTreeModelTest, FoldersAreReadUnderTheBusyCursor)
{
    int depth = 0;
    int shown = 0;
    {
        // Counts the changes from no cursor to one: a cursor opened inside another raises depth
        // but not shown.
        const ui::BusyCursorHook::Scope cursor(ui::BusyCursor::Functions{[&] {
                                                                             if (depth++ == 0)
                                                                                 ++shown;
                                                                         },
                                                                         [&] { --depth; }});
        openHome();
    }
    // The root and Home were each read under a cursor of their own, and
    // every one was taken down again.
    EXPECT_GE(shown, 2);
    EXPECT_EQ(depth, 0);
}

TEST_F(FileTreeModelTest, QueuedFoldersAreReadOncePerPassTheLastAskedFirst)
{
    // Folders with sub-folders, which the check leaves unread.
    fs::create_directories(home / "b" / "y");
    fs::create_directories(docs / "d");
    const ModelIndex h = openHome();
    std::vector<FileTreeModelNode*> nodes = {model->node(child(h, "a")), model->node(child(h, "b")),
                                             model->node(child(rootIndex(), "Documents"))};
    for (FileTreeModelNode* n : nodes)
        ASSERT_FALSE(n->value.childrenKnown);

    // Which of the three are read, each time a read ends.
    using Known = std::vector<bool>;
    std::vector<Known> reads;
    // A read ends with its busy cursor, so the second function notes the state there. Equal
    // neighbours are dropped, leaving one entry for each change.
    std::optional<ui::BusyCursorHook::Scope> cursor(
        std::in_place, ui::BusyCursor::Functions{[] {},
                                                 [&] {
                                                     Known known;
                                                     for (FileTreeModelNode* n : nodes)
                                                         known.push_back(n->value.childrenKnown);
                                                     if (reads.empty() || reads.back() != known)
                                                         reads.push_back(known);
                                                 }});

    // Asking again, or asking for more, posts no second pass.
    const std::size_t before = MainThreadQueue::instance().waitingCount();
    for (FileTreeModelNode* n : {nodes[0], nodes[0], nodes[1], nodes[2], nodes[2]})
        model->rowCount(model->indexOf(n));
    EXPECT_EQ(MainThreadQueue::instance().waitingCount(), before + 1);
    korr::testing::pumpEvents();
    cursor.reset();

    // Each entry reads (a, b, Documents). They were asked for in that order, so Documents is read
    // first and a last, one more turning true each time.
    EXPECT_EQ(reads,
              (std::vector<Known>{{false, false, true}, {false, true, true}, {true, true, true}}));
    // A folder that was read is not queued again.
    const std::size_t after = MainThreadQueue::instance().waitingCount();
    model->rowCount(model->indexOf(nodes[0]));
    EXPECT_EQ(MainThreadQueue::instance().waitingCount(), after);
}
