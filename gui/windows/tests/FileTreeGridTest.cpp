// The folder tree grid: selectPath reaching a deep folder level by level and
// keeping it selected, the selection kept over refreshes, the user's
// selection and goUp reported as paths, drops checked path by path with the
// drop highlight, and the selected folder dragged out as a file.
#include "gui/windows/FileTreeGrid.h"

#include "core/models/filetree/FileTreeModel.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/shell/ShellMenu.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/windows/FileDragDrop.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::pathText;
using korr::testing::pumpUntil;
namespace fs = std::filesystem;

namespace {

class FileTreeGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(home / "a" / "b" / "c" / "d" / "e" / "f");
        fs::create_directories(home / "m");
        fs::create_directories(home / "z");
        korr::testing::writeFile(home / "m" / "note.txt", "n");
        locations.emplace([this] {
            return std::vector<ShellLocation>{{"home", "Home", pathText(home), "user-home"}};
        });
        frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(400, 600));
        grid = new FileTreeGrid(frame);
        grid->SetSize(frame->GetClientSize());
        frame->Show();
        grid->pathChanged.connect([this](const ShellPath& p) { changes.push_back(p); });
        grid->pathText.connect([this](const String& s) { texts.push_back(s); });
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::pumpEvents();
        locations.reset();
    }

    ShellPath path(const fs::path& p) const { return ShellPath::fromPath(pathText(p)); }

    // Selects a folder and lets the tree read its way there.
    void reach(const fs::path& p, bool expand = false)
    {
        grid->selectPath(path(p), expand);
        ASSERT_TRUE(pumpUntil([&] { return !grid->selectionPending(); }));
        korr::testing::pumpEvents();
    }

    // The shown row of a folder; -1 when not shown.
    int rowOf(const fs::path& p) const
    {
        const ShellPath wanted = path(p);
        Model* view = grid->model();
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->treeModel()->shellPath(view->mapToRoot(view->index(row, 0))).equals(wanted))
                return row;
        return -1;
    }
    wxPoint at(int row) const
    {
        return grid->cellRectInViewport(row, 0).GetTopLeft() + wxPoint(25, 5);
    }
    bool selectedIs(const fs::path& p) const { return grid->selectedPath().equals(path(p)); }

    korr::testing::TempDir dir;
    fs::path home = dir / "home";
    wxFrame* frame = nullptr;
    FileTreeGrid* grid = nullptr;
    std::vector<ShellPath> changes;
    std::vector<String> texts;

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
};

} // namespace

TEST_F(FileTreeGridTest, SelectPathOpensOneLevelPerChangeAndSelectsTheFolderReached)
{
    const fs::path deep = home / "a" / "b" / "c" / "d" / "e";
    for (bool expand : {false, true}) {
        SCOPED_TRACE(expand ? "expanding" : "not expanding");
        // Each expansion with the change of the model it came from (0:
        // before any). The grid's own slot runs before ours, so an expansion
        // made while a change is emitted belongs to the next one we count.
        FileTreeModel* model = grid->treeModel();
        int changesSeen = 0;
        std::vector<std::pair<int, std::string>> opened;
        // Whether the folder was selected by the very change that reached it.
        bool pending = true;
        bool selectedWhenReached = false;
        SignalConnectionTemporary onChange =
            model->changed.connect([&](const ModelSelection&, const Model*) {
                ++changesSeen;
                if (pending && !grid->selectionPending())
                    selectedWhenReached = selectedIs(deep);
                pending = grid->selectionPending();
            });
        SignalConnectionTemporary onExpand =
            grid->expandedChanged.connect([&](const ModelIndex& index, bool expanded) {
                if (expanded)
                    opened.emplace_back(changesSeen + (model->emitDepth() > 0 ? 1 : 0),
                                        grid->cellText(index.row(), 0).ToStdString());
            });
        changes.clear();
        texts.clear();

        grid->selectPath(path(deep), expand);
        // The second run finds every level read already and selects at once.
        EXPECT_EQ(grid->selectionPending(), !expand);
        if (!grid->selectionPending()) {
            pending = false;
            selectedWhenReached = selectedIs(deep);
        }
        ASSERT_TRUE(pumpUntil([&] { return !grid->selectionPending(); }));
        EXPECT_TRUE(selectedWhenReached);
        // Later passes (checks, folders read elsewhere) keep the selection.
        korr::testing::pumpEvents();

        if (!expand) {
            // The first run opens every ancestor, one for each change.
            std::vector<std::string> names;
            for (std::size_t i = 0; i < opened.size(); ++i) {
                names.push_back(opened[i].second);
                if (i > 0) {
                    EXPECT_LT(opened[i - 1].first, opened[i].first) << opened[i].second;
                }
            }
            EXPECT_EQ(names, (std::vector<std::string>{"Computer", "Home", "a", "b", "c", "d"}));
        }
        EXPECT_TRUE(selectedIs(deep));
        EXPECT_GE(rowOf(deep), 0);
        EXPECT_EQ(grid->isExpandedRoot(
                      grid->treeModel()->indexOf(grid->treeModel()->findNode(path(deep)))),
                  expand);
        // Only the asked path is reported; the levels on the way are not.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_TRUE(changes.front().equals(path(deep)));
        EXPECT_EQ(texts, std::vector<String>{pathText(deep)});
        EXPECT_TRUE(grid->currentPath().equals(path(deep)));
        grid->setExpandedRoot(grid->treeModel()->indexOf(grid->treeModel()->rootNode()), false);
    }
}

TEST_F(FileTreeGridTest, ARefreshKeepsTheFolderSelectedWhileRowsComeAndGoAboveIt)
{
    reach(home / "z");
    ASSERT_TRUE(selectedIs(home / "z"));
    const int before = rowOf(home / "z");

    // Rows above it: the user opens a, and a new folder appears.
    grid->setExpandedRoot(grid->treeModel()->indexOf(grid->treeModel()->findNode(path(home / "a"))),
                          true);
    fs::create_directories(home / "k");
    grid->refresh();
    ASSERT_TRUE(pumpUntil([&] { return rowOf(home / "k") >= 0; }));
    korr::testing::pumpEvents();
    EXPECT_GT(rowOf(home / "z"), before);
    EXPECT_TRUE(selectedIs(home / "z"));
    EXPECT_EQ(changes.size(), 1u);

    // Folded away by the user, it stays folded over a refresh.
    const ModelIndex homeIndex =
        grid->treeModel()->indexOf(grid->treeModel()->findNode(path(home)));
    grid->setExpandedRoot(homeIndex, false);
    grid->refresh();
    korr::testing::pumpEvents();
    EXPECT_FALSE(grid->isExpandedRoot(homeIndex));
    EXPECT_LT(rowOf(home / "z"), 0);
    grid->setExpandedRoot(homeIndex, true);
    grid->selectRow(rowOf(home / "z"));
    ASSERT_TRUE(selectedIs(home / "z"));
    changes.clear();

    // The folder itself goes: its parent becomes current and is reported.
    fs::remove_all(home / "z");
    grid->refresh();
    ASSERT_TRUE(pumpUntil([&] { return rowOf(home / "z") < 0; }));
    korr::testing::pumpEvents();
    EXPECT_TRUE(selectedIs(home));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes.back().equals(path(home)));
}

TEST_F(FileTreeGridTest, TheUsersSelectionAndGoUpReportTheFolder)
{
    reach(home / "a" / "b");
    changes.clear();
    texts.clear();
    grid->selectRow(rowOf(home / "m"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes.back().equals(path(home / "m")));
    EXPECT_EQ(texts, std::vector<String>{pathText(home / "m")});
    EXPECT_EQ(grid->currentPathText(), pathText(home / "m"));

    grid->goUp();
    ASSERT_TRUE(pumpUntil([&] { return !grid->selectionPending(); }));
    EXPECT_TRUE(selectedIs(home));
    EXPECT_TRUE(changes.back().equals(path(home)));
    EXPECT_EQ(texts.back(), pathText(home));
}

TEST_F(FileTreeGridTest, DropsAreCheckedAndGoToTheHighlightedRow)
{
    reach(home / "a", true);
    korr::testing::writeFile(home / "loose.txt", "l");
    wxDropTarget* target = grid->viewport()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    auto* files = dynamic_cast<wxFileDropTarget*>(target);
    ASSERT_NE(files, nullptr);
    // Names from other programs are read keeping every byte.
    EXPECT_NE(dynamic_cast<FileNameDataObject*>(target->GetDataObject()), nullptr);

    // Over a row: it is highlighted, and a leave clears it.
    const int rowM = rowOf(home / "m");
    ASSERT_GE(rowM, 0);
    EXPECT_EQ(target->OnDragOver(at(rowM).x, at(rowM).y, wxDragMove), wxDragCopy);
    EXPECT_EQ(grid->dropHighlightRow(), rowM);
    target->OnLeave();
    EXPECT_EQ(grid->dropHighlightRow(), -1);

    struct Case
    {
        const char* label;
        std::vector<fs::path> dropped;
        fs::path onto; // empty: the root row (no file-system folder)
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a folder onto its own sub-folder", {home / "a"}, home / "a" / "b", false},
        {"a file and the target's ancestor",
         {home / "loose.txt", home / "a"},
         home / "a" / "b",
         false},
        {"onto the folder holding it", {home / "loose.txt"}, home, false},
        {"onto the root without a path", {home / "loose.txt"}, fs::path(), false},
        {"a file into another folder", {home / "loose.txt"}, home / "m", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int row = c.onto.empty() ? 0 : rowOf(c.onto);
        ASSERT_GE(row, 0);
        wxArrayString names;
        for (const fs::path& f : c.dropped)
            names.Add(pathText(f));
        target->OnDragOver(at(row).x, at(row).y, wxDragMove);
        EXPECT_EQ(files->OnDropFiles(at(row).x, at(row).y, names), c.moves);
        EXPECT_EQ(grid->dropHighlightRow(), -1);
        for (const fs::path& f : c.dropped)
            EXPECT_EQ(fs::exists(f), !c.moves) << f;
    }
    // A single file lands as a file in the folder, not wrapped in a folder of its name.
    EXPECT_TRUE(fs::is_regular_file(home / "m" / "loose.txt"));
    EXPECT_TRUE(fs::is_directory(home / "a" / "b"));
    // Below the last row there is no folder to drop into.
    EXPECT_FALSE(files->OnDropFiles(5, grid->viewport()->GetClientSize().y - 2,
                                    wxArrayString(1, pathText(home / "m" / "note.txt"))));
    EXPECT_TRUE(fs::exists(home / "m" / "note.txt"));
}

TEST_F(FileTreeGridTest, ADragOffersTheSelectedFolderAsAFile)
{
    reach(home / "m");
    std::vector<wxString> offered;
    const FileDragLoopHook::Scope dragLoop([&](wxWindow*, wxDataObject& data) {
        auto* fileData = dynamic_cast<wxFileDataObject*>(&data);
        if (fileData)
            for (const wxString& name : fileData->GetFilenames())
                offered.push_back(name);
        // Over the tree itself, then let go where nothing takes it.
        const wxPoint over = at(0);
        grid->viewport()->GetDropTarget()->OnDragOver(over.x, over.y, wxDragMove);
        return int(wxDragNone);
    });
    // A press on the selected row and a move past the drag threshold.
    const wxPoint p = at(rowOf(home / "m"));
    auto send = [&](wxEventType type, wxPoint where) {
        wxMouseEvent event(type);
        event.SetPosition(where);
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    };
    send(wxEVT_LEFT_DOWN, p);
    send(wxEVT_MOTION, p + wxPoint(0, 40));
    EXPECT_EQ(offered, std::vector<wxString>{pathText(home / "m")});
    EXPECT_EQ(grid->dropHighlightRow(), -1);
    EXPECT_FALSE(grid->viewport()->HasCapture());
    EXPECT_TRUE(selectedIs(home / "m"));

    // The root has no file-system path: nothing to drag.
    offered.clear();
    grid->selectRow(0);
    send(wxEVT_LEFT_DOWN, at(0));
    send(wxEVT_MOTION, at(0) + wxPoint(0, 40));
    send(wxEVT_LEFT_UP, at(0) + wxPoint(0, 40));
    EXPECT_TRUE(offered.empty());
}

TEST_F(FileTreeGridTest, TheColumnFillsTheWindowAndGrowsForAWideRow)
{
    reach(home);
    const int client = grid->GetClientSize().GetWidth();
    EXPECT_GE(grid->columnWidth(0), client);
    const std::string wide(120, 'w');
    fs::create_directories(home / "m" / wide);
    reach(home / "m", true);
    ASSERT_TRUE(pumpUntil([&] { return rowOf(home / "m" / wide) >= 0; }));
    EXPECT_GT(grid->columnWidth(0), client);
}

// However wide the deepest row makes the column, showing a folder keeps the
// tree at its left edge while the folder's label starts inside the view, so
// that every label starts whole; a tree too narrow for that moves sideways
// just far enough to show the start of the folder's label, and back again
// for a folder nearer the top.
TEST_F(FileTreeGridTest, ShowingAFolderKeepsTheLabelsStartsInView)
{
    const fs::path deep = home / "a" / "b" / "c" / "d" / "e" / "f";
    struct Case
    {
        int width;
        fs::path folder;
        bool atLeftEdge;
    };
    const Case cases[] = {
        {400, deep, true}, {130, deep, true}, {130, home / "a", true},
        {80, deep, false}, {80, home, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.folder.string());
        grid->SetSize(wxSize(c.width, 600));
        reach(c.folder, true);
        const int row = rowOf(c.folder);
        ASSERT_GE(row, 0);
        const int view = grid->viewport()->GetClientSize().x;
        const int labelStart = grid->cellRect(row, 0).x - grid->viewStart().x;
        if (c.atLeftEdge) {
            EXPECT_EQ(grid->viewStart().x, 0);
        } else {
            EXPECT_GT(grid->viewStart().x, 0);
            EXPECT_GE(labelStart, 0);
            EXPECT_LT(labelStart, view);
        }
        // The deepest row makes the column wider than the narrow views.
        if (c.width < 200) {
            EXPECT_GT(grid->columnWidth(0), view);
        }
    }
}

namespace {

// Chooses the menu's New Folder.
class NewFolderHost : public ShellMenuHost
{
public:
    int trackMenu(wxWindow*, const ShellMenu& menu, int, int) override
    {
        ++shown;
        for (const ShellMenuItem& item : menu.items)
            if (item.verb == "newfolder")
                return item.command;
        return 0;
    }
    void setClipboardText(const String&) override {}
    bool clipboardFiles(std::vector<String>&, bool&) override { return false; }
    void showMessage(wxWindow*, const String&, const String&) override {}

    int shown = 0;
};

} // namespace

TEST_F(FileTreeGridTest, TheFolderMenuRunsOnTheSelectedFolderAndTheTreeFollows)
{
    reach(home / "z", true);
    NewFolderHost host;
    const ShellMenuHostHook::Scope menuHost(&host);
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, grid->GetId(),
                             grid->viewport()->ClientToScreen(at(rowOf(home / "z"))));
    event.SetEventObject(grid->viewport());
    grid->viewport()->ProcessWindowEvent(event);
    EXPECT_EQ(host.shown, 1);
    ASSERT_TRUE(pumpUntil([&] {
        return grid->rowCount() > 0 && rowOf(home / "z") >= 0 &&
               grid->treeModel()->findNode(path(home / "z"))->childCount() == 1;
    }));
    EXPECT_TRUE(selectedIs(home / "z"));
}

TEST_F(FileTreeGridTest, WhenTheSelectedFolderGoesItsParentBecomesCurrentWhereverItsRowWas)
{
    for (const char* name : {"m", "a", "z"}) {
        SCOPED_TRACE(name);
        fs::create_directories(home / name);
        reach(home);
        grid->setExpandedRoot(grid->treeModel()->indexOf(grid->treeModel()->findNode(path(home))),
                              true);
        ASSERT_TRUE(pumpUntil([&] { return rowOf(home / name) >= 0; }));
        grid->selectRow(rowOf(home / name));
        ASSERT_TRUE(selectedIs(home / name));
        changes.clear();
        texts.clear();

        fs::remove_all(home / name);
        grid->refresh();
        ASSERT_TRUE(pumpUntil([&] { return rowOf(home / name) < 0; }));
        korr::testing::pumpEvents();
        EXPECT_TRUE(selectedIs(home));
        EXPECT_TRUE(grid->currentPath().equals(path(home)));
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_TRUE(changes.back().equals(path(home)));
        EXPECT_EQ(texts, std::vector<String>{pathText(home)});
    }
}

TEST_F(FileTreeGridTest, TheTreeGoesWhileItReadsItsWayToAFolder)
{
    grid->selectPath(path(home / "a" / "b" / "c" / "d"), true);
    ASSERT_TRUE(grid->selectionPending());
    grid->Destroy();
    grid = nullptr;
    // The reads queued for it find nobody.
    fs::create_directories(home / "a" / "late");
    korr::testing::pumpEvents();
    EXPECT_EQ(changes.size(), 1u);
}
