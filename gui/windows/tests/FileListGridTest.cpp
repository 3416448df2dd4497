// The file list grid: its columns and first sort orders, the default
// extension of a filter, the checks of a drop of files, a selection kept
// over a refresh, a new folder selected once listed, the drop highlight and
// the selected rows dragged out as files.
#include "gui/windows/FileListGrid.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/shell/FileListThread.h"
#include "core/runtime/shell/ShellFolder.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/HeaderView.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileListModel.h"
#include "gui/windows/ModalLoop.h"

#include "testing/KeyEvents.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include "gui/grids/GridViewport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::pathText;
using korr::testing::pumpUntil;
namespace fs = std::filesystem;

namespace {

// The fixture puts a real frame and grid over a temporary tree: root holds a.cal, b.cal and sub,
// and sub holds c.cal and deeper. The row counts that the tests pass to show() follow from this,
// so root lists 3 rows and sub lists 2. Another entry in SetUp would change those numbers
// throughout.
class FileListGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(root / "sub" / "deeper");
        korr::testing::writeFile(root / "a.cal", "a");
        korr::testing::writeFile(root / "b.cal", "b");
        korr::testing::writeFile(root / "sub" / "c.cal", "c");
        // The hook is in place before the grid is built, so whatever asks for shell locations gets
        // this one entry, pointing into the temporary folder, instead of the real places of the
        // machine running the test.
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(dir.path()), "user-home"},
            };
        });
        frame = new wxFrame(nullptr, wxID_ANY, "files", wxPoint(0, 0), wxSize(600, 400));
        grid = new FileListGrid(frame);
        grid->SetSize(frame->GetClientSize());
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred by wxWidgets, so the events are pumped to let
        // the frame and its grid really go. The location hook is released only after that, so that
        // it still stands while they are being taken down.
        frame->Destroy();
        korr::testing::pumpEvents();
        locations.reset();
    }

    String p(const fs::path& path) const { return pathText(path); }

    // Setting the folder starts a listing whose rows arrive later, through the event loop. Waiting
    // for an exact count keeps a test from working on an empty or half-filled model; the caller
    // must pass the number of entries the folder holds at that moment.
    void show(const fs::path& folder, int rows)
    {
        grid->setFolder(ShellPath::fromPath(p(folder)));
        ASSERT_TRUE(pumpUntil([&] { return grid->fileModel()->rowCount() == rows; }));
    }

    // Gives a row of the source model, which is what rename() and dropFiles() take. Points on the
    // screen and the drop highlight use the shown row instead; see shownRowOf(). The result is -1
    // when the name is not listed, which the waiting loops below use as "not yet".
    int rowOf(const char* name) const
    {
        FileListModel* model = grid->fileModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->item(row)->name == name)
                return row;
        return -1;
    }

    // The shown row of a name (the grid shows the sorted proxy).
    int shownRowOf(const char* name) const
    {
        return grid->sortProxy()->mapFromSource(grid->fileModel()->index(rowOf(name), 0)).row();
    }
    // A point a little inside the first cell of a shown row, in the viewport's own coordinates, so
    // the header's height does not enter into it. The offset keeps it off the cell's edge, where
    // the neighbouring row could be hit.
    wxPoint at(int shownRow) const
    {
        return grid->cellRectInViewport(shownRow, 0).GetTopLeft() + wxPoint(25, 5);
    }
    void send(wxEventType type, wxPoint where, int modifiers = 0)
    {
        wxMouseEvent event(type);
        event.SetPosition(where);
        // The button counts as held for a press and for a motion alike, so a wxEVT_MOTION sent
        // through here reads as a drag and not as plain hovering.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.SetEventObject(grid->viewport());
        // The event is handled before this returns, without the real pointer and without a turn of
        // the event loop, so a test can check the outcome on the next line.
        grid->viewport()->ProcessWindowEvent(event);
    }
    void click(int shownRow, int modifiers = 0)
    {
        send(wxEVT_LEFT_DOWN, at(shownRow), modifiers);
        send(wxEVT_LEFT_UP, at(shownRow), modifiers);
    }

    korr::testing::TempDir dir;
    // Built from dir, so dir has to stay declared before it: members are initialised in the order
    // of their declaration.
    fs::path root = dir / "root";
    wxFrame* frame = nullptr;
    // Owned by its parent frame, which deletes it. A test that destroys the grid itself sets this
    // to null so that nothing reaches for it later.
    FileListGrid* grid = nullptr;

private:
    std::optional<ShellLocationSourceHook::Scope> locations;
};

} // namespace

TEST_F(FileListGridTest, StartsWithFourColumnsSortedByName)
{
    FileListModel* model = grid->fileModel();
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->columnTitle(0), "Name");
    EXPECT_EQ(model->columnTitle(1), "Size");
    EXPECT_EQ(model->columnTitle(2), "Type");
    EXPECT_EQ(model->columnTitle(3), "Date Modified");
    EXPECT_EQ(grid->sortProxy()->sortColumn(), 0);
    EXPECT_EQ(grid->sortProxy()->sortMode(), ModelSortMode::Ascending);
    HeaderView* header = grid->headerView();
    // The header counts orders as numbers: 1 goes with the proxy's Ascending and 2 with
    // Descending, as the clicks in the next test show. The current order is set for the name
    // column, while the default order says how a column sorts when it is first clicked.
    EXPECT_EQ(header->sortOrder(0), 1);
    EXPECT_EQ(header->defaultSortOrder(0), 1);
    EXPECT_EQ(header->defaultSortOrder(1), 2);
    EXPECT_EQ(header->defaultSortOrder(2), 1);
    EXPECT_EQ(header->defaultSortOrder(3), 2);
    EXPECT_GT(grid->columnWidth(0), grid->columnWidth(1));
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid->alignmentForColumn(column), column == 1 ? 2 : 0) << column;
}

TEST_F(FileListGridTest, AFirstClickOnTheSizeOrADateSortsDescending)
{
    // Two columns more than the grid starts with, so that the first-click order of columns 4 and 5
    // can be checked too.
    grid->setColumns({0, 1, 2, 3, 4, 5});
    struct Case
    {
        int column;
        ModelSortMode mode;
    };
    // Column 0 comes last on purpose. The grid already sorts by it at the start, so clicking it
    // first would be a second click on the current column. After column 5 has been clicked, it is
    // a change of column like the others and must give its default, Ascending.
    for (const Case& c : {Case{1, ModelSortMode::Descending}, Case{2, ModelSortMode::Ascending},
                          Case{3, ModelSortMode::Descending}, Case{4, ModelSortMode::Descending},
                          Case{5, ModelSortMode::Ascending}, Case{0, ModelSortMode::Ascending}}) {
        SCOPED_TRACE(c.column);
        KorrWxHeaderEvent click(KORR_EVT_HEADER_CLICK, grid->headerView()->GetId());
        click.setItem(c.column);
        grid->headerView()->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(grid->sortProxy()->sortColumn(), c.column);
        EXPECT_EQ(grid->sortProxy()->sortMode(), c.mode);
    }
}

TEST(FileListGridFilterTest, TheDefaultExtensionIsTheFirstWithoutAWildcard)
{
    struct Case
    {
        const wchar_t* filter;
        const wchar_t* extension;
    };
    // The patterns are tried from left to right. In "*.*;*.bin" the first has a wildcard for its
    // extension and is passed over, which leaves "bin". In "notes;x.tar.gz" the first has no
    // extension at all, and the second gives everything after its first dot, "tar.gz". When no
    // pattern qualifies, the result is empty.
    for (const Case& c : {Case{L"*.cal;*.*", L"cal"}, Case{L"*.*;*.bin", L"bin"}, Case{L"*.*", L""},
                          Case{L"", L""}, Case{L"notes;x.tar.gz", L"tar.gz"}}) {
        SCOPED_TRACE(String(c.filter));
        EXPECT_EQ(defaultExtensionOfFilter(c.filter), String(c.extension));
    }
}

TEST_F(FileListGridTest, DropsAreCheckedPathByPath)
{
    // One drop and its outcome. An empty `moved` stands for a refused drop: planFileDrop() must
    // then return false and leave both lists empty.
    struct Case
    {
        const char* label;
        std::vector<fs::path> files;
        fs::path target;
        std::vector<std::string> moved; // names moved into the target
    };
    // Two kinds of unsuitable path are told apart. A path that is the target or an ancestor of it,
    // or a relative path, refuses the whole drop, even beside a good file. A path already in the
    // target, or listed a second time, is merely left out, and the rest goes ahead: c.cal and
    // a.cal dropped on sub give just a.cal.
    const std::vector<Case> cases = {
        {"into the folder that holds it", {root / "a.cal"}, root, {}},
        {"a folder into its own sub-folder", {root / "sub"}, root / "sub" / "deeper", {}},
        // The first file is fine; the second is the target's ancestor.
        {"any path an ancestor", {root / "a.cal", root / "sub"}, root / "sub" / "deeper", {}},
        {"a folder onto itself", {root / "sub"}, root / "sub", {}},
        {"files into another folder",
         {root / "a.cal", root / "b.cal"},
         root / "sub",
         {"a.cal", "b.cal"}},
        {"those already there are left out",
         {root / "sub" / "c.cal", root / "a.cal"},
         root / "sub",
         {"a.cal"}},
        // Lists from other programs: a folder may end in a separator, a
        // path may come twice, and a relative path names nothing of theirs.
        {"a folder with a trailing separator", {root / "loose" / ""}, root / "sub", {"loose"}},
        {"a folder with a trailing separator onto its own folder", {root / "sub" / ""}, root, {}},
        {"a folder with a trailing separator onto its sub-folder",
         {root / "sub" / ""},
         root / "sub" / "deeper",
         {}},
        {"the same file twice", {root / "a.cal", root / "a.cal"}, root / "sub", {"a.cal"}},
        {"a relative path", {fs::path("a.cal")}, root / "sub", {}},
        {"a relative path besides a good one", {root / "b.cal", fs::path("a.cal")}, root / "sub", {}},
    };
    // Made here and not in SetUp, because a fourth entry in root would upset the tests that wait
    // for 3 rows.
    fs::create_directories(root / "loose");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<String> files;
        for (const fs::path& f : c.files)
            files.push_back(p(f));
        std::vector<String> sources;
        std::vector<String> destinations;
        EXPECT_EQ(planFileDrop(files, p(c.target), sources, destinations), !c.moved.empty());
        std::vector<String> expected;
        // Built in the order of `moved`, so the comparison also fixes the order of the
        // destinations: that of the dropped list. Of the sources, just the count is compared.
        for (const std::string& name : c.moved)
            expected.push_back(p(c.target / name));
        EXPECT_EQ(destinations, expected);
        EXPECT_EQ(sources.size(), destinations.size());
    }
}

TEST_F(FileListGridTest, ADropOntoAFileRowMovesIntoItsFolderWithoutReplacing)
{
    show(root / "sub", 2);
    // A second c.cal, one level up and with other contents, so that the two can be told apart by
    // reading them after the drop.
    korr::testing::writeFile(root / "c.cal", "outer");
    // Onto the row of c.cal: into sub, which holds a c.cal already.
    EXPECT_FALSE(grid->dropFiles({p(root / "a.cal"), p(root / "c.cal")}, rowOf("c.cal")));
    // The result was false, yet a.cal has moved: a clash over one name does not hold back the
    // other files. False therefore means that not everything was moved, not that nothing was.
    EXPECT_TRUE(fs::is_regular_file(root / "sub" / "a.cal"));
    EXPECT_EQ(korr::testing::readFile(root / "sub" / "c.cal"), "c");
    EXPECT_EQ(korr::testing::readFile(root / "c.cal"), "outer");
    // Onto no row: into the listed folder.
    EXPECT_TRUE(grid->dropFiles({p(root / "b.cal")}, -1));
    EXPECT_EQ(korr::testing::readFile(root / "sub" / "b.cal"), "b");
    // The file is gone from its old place, so a drop moves and does not copy. An empty list has
    // nothing to move and counts as a failure.
    EXPECT_FALSE(fs::exists(root / "b.cal"));
    EXPECT_FALSE(grid->dropFiles({}, -1));
}

TEST_F(FileListGridTest, ARefreshKeepsTheSelection)
{
    show(root, 3);
    grid->setSelectedPath(ShellPath::fromPath(p(root / "b.cal")));
    EXPECT_EQ(grid->selectedName(), "b.cal");
    // The new name sorts ahead of b.cal and pushes its row down. A selection kept by row number
    // would now rest on another file; it has to be found again by path.
    korr::testing::writeFile(root / "0.cal", "x");
    grid->refresh();
    ASSERT_TRUE(pumpUntil([&] { return grid->fileModel()->rowCount() == 4; }));
    EXPECT_EQ(grid->selectedName(), "b.cal");
    EXPECT_EQ(grid->selectedPathText(), p(root / "b.cal"));
}

TEST_F(FileListGridTest, ANewFolderIsSelectedOnceListed)
{
    show(root, 3);
    ASSERT_TRUE(grid->createFolder("made"));
    EXPECT_TRUE(fs::is_directory(root / "made"));
    // The folder exists as soon as createFolder() returns, but its row does not. The grid has to
    // remember the name and select it when a later listing brings it, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return grid->selectedName() == "made"; }));
}

TEST_F(FileListGridTest, ActivationReportsFoldersAndFiles)
{
    show(root, 3);
    std::vector<String> folders;
    std::vector<String> files;
    grid->folderActivated.connect([&](const String& s) { folders.push_back(s); });
    grid->fileActivated.connect([&](const String& s) { files.push_back(s); });
    grid->setSelectedPath(ShellPath::fromPath(p(root / "sub")));
    // Activating a folder reports its path and leaves the grid where it is; opening it is up to
    // whoever is connected. That is why a.cal in root can be selected straight afterwards.
    grid->activateCurrent();
    grid->setSelectedPath(ShellPath::fromPath(p(root / "a.cal")));
    grid->activateCurrent();
    EXPECT_EQ(folders, std::vector<String>{p(root / "sub")});
    EXPECT_EQ(files, std::vector<String>{p(root / "a.cal")});

    // Return and the keypad's Enter open the item; neither starts a rename.
    for (int key : {int(WXK_RETURN), int(WXK_NUMPAD_ENTER)}) {
        SCOPED_TRACE(key);
        files.clear();
        // Both halves of the keystroke are sent, and exactly one path is expected, so a handler
        // that acted on the press and again on the release would be caught. The current item is
        // still a.cal from above.
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
            wxKeyEvent event = korr::testing::keyEvent(type);
            event.m_keyCode = key;
            event.SetEventObject(grid->viewport());
            grid->viewport()->ProcessWindowEvent(event);
        }
        EXPECT_EQ(files, std::vector<String>{p(root / "a.cal")});
        EXPECT_EQ(grid->editor(), nullptr);
    }
}

TEST_F(FileListGridTest, TheRenameCommandEditsTheRowAndRenamesOnCommit)
{
    show(root, 3);
    grid->rename(grid->fileModel()->indexOfPath(ShellPath::fromPath(p(root / "a.cal"))));
    auto* edit = dynamic_cast<TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "a.cal");
    EXPECT_TRUE(grid->renamedPath().equals(ShellPath::fromPath(p(root / "a.cal"))));
    // Stands in for the user finishing the edit. The file is renamed on disk within this call and
    // the pending path is cleared; the new name reaches the model with a later listing.
    edit->editingFinished.emit(String("renamed.cal"));
    EXPECT_TRUE(fs::exists(root / "renamed.cal"));
    EXPECT_FALSE(fs::exists(root / "a.cal"));
    EXPECT_FALSE(grid->renamedPath().isValid());
    ASSERT_TRUE(pumpUntil([&] { return rowOf("renamed.cal") >= 0; }));
}

TEST_F(FileListGridTest, NamesThatAreNoUtf8KeepTheirBytesThroughRenamesMovesAndNewFolders)
{
    // Goes from the path's raw bytes to the text form the grid works with, and nativeBytesOfPath()
    // is the way back. The bytes fe, ff and fd used in these names cannot occur in valid UTF-8.
    auto text = [](const fs::path& path) { return pathFromNativeBytes(path.native()); };
    const fs::path folder = root / "sub\xfe";
    fs::create_directories(folder);
    korr::testing::writeFile(root / "x\xff.cal", "x");
    // Five rows: a.cal, b.cal and sub from SetUp, plus the two entries just made.
    show(root, 5);
    FileListModel* model = grid->fileModel();
    const int row = model->indexOfPath(ShellPath::fromPath(text(root / "x\xff.cal")));
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->text(model->index(row, 0), DisplayRole), String(L"x\uFFFD.cal"));

    // The editor shows the byte as U+FFFD; the part left alone keeps it.
    grid->rename(row);
    auto* edit = dynamic_cast<TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(String(edit->GetValue()), String(L"x\uFFFD.cal"));
    // Just the first letter differs from the text shown. The U+FFFD was not touched, so it must
    // turn back into the byte ff it stood for: x, ff, .cal becomes y, ff, .cal, and not a name
    // holding an encoded U+FFFD.
    edit->editingFinished.emit(String(L"y\uFFFD.cal"));
    EXPECT_EQ(korr::testing::readFile(root / "y\xff.cal"), "x");
    EXPECT_FALSE(fs::exists(root / "x\xff.cal"));

    ASSERT_TRUE(pumpUntil(
        [&] { return model->indexOfPath(ShellPath::fromPath(text(root / "y\xff.cal"))) >= 0; }));
    EXPECT_TRUE(grid->dropFiles({text(root / "y\xff.cal")},
                                model->indexOfPath(ShellPath::fromPath(text(folder)))));
    EXPECT_EQ(korr::testing::readFile(folder / "y\xff.cal"), "x");

    grid->setFolder(ShellPath::fromPath(text(folder)));
    EXPECT_EQ(nativeBytesOfPath(model->folder().fileSystemPath()), folder.native());
    // A new name has no old one to take its bytes from, so here the byte fd has to travel inside
    // the text itself.
    ASSERT_TRUE(grid->createFolder(pathFromNativeBytes("made\xfd")));
    EXPECT_TRUE(fs::is_directory(folder / "made\xfd"));
}

TEST_F(FileListGridTest, TheRowUnderADragIsHighlightedAndTakesTheDrop)
{
    show(root, 3);
    wxDropTarget* target = grid->viewport()->GetDropTarget();
    auto* files = dynamic_cast<wxFileDropTarget*>(target);
    ASSERT_NE(files, nullptr);
    // Shown rows, because the highlight is reported as a row of the sorted view, unlike the row
    // that dropFiles() takes.
    const int sub = shownRowOf("sub");
    const int b = shownRowOf("b.cal");
    // The target answers "copy" even though a move was suggested, while the drop itself moves the
    // files.
    EXPECT_EQ(target->OnDragOver(at(sub).x, at(sub).y, wxDragMove), wxDragCopy);
    EXPECT_EQ(grid->dropHighlightRow(), sub);
    target->OnDragOver(at(b).x, at(b).y, wxDragMove);
    EXPECT_EQ(grid->dropHighlightRow(), b);
    target->OnLeave();
    EXPECT_EQ(grid->dropHighlightRow(), -1);

    // The drop goes to the row under the point (the cells' own coordinates,
    // below the header), and the highlight goes with it.
    target->OnDragOver(at(sub).x, at(sub).y, wxDragMove);
    EXPECT_TRUE(files->OnDropFiles(at(sub).x, at(sub).y, wxArrayString(1, p(root / "a.cal"))));
    EXPECT_EQ(grid->dropHighlightRow(), -1);
    EXPECT_TRUE(fs::exists(root / "sub" / "a.cal"));
    // With an empty list the target reports that it took nothing.
    EXPECT_FALSE(files->OnDropFiles(at(sub).x, at(sub).y, wxArrayString()));

    // A list from another program, as the GUI library hands it to the
    // target's data object: a name that is no UTF-8 keeps its bytes.
    korr::testing::writeFile(root / "x\xff.cal", "x");
    auto* data = dynamic_cast<FileNameDataObject*>(target->GetDataObject());
    ASSERT_NE(data, nullptr);
    // A drop in the URI list format, where a byte outside plain ASCII is written as a percent
    // escape: %FF stands for the single byte ff. The names then pass through GetFilenames() to
    // OnDropFiles(), and the byte must survive both steps.
    const std::string uris = "file://" + root.native() + "/x%FF.cal\r\n";
    data->SetData(uris.size(), uris.data());
    target->OnDragOver(at(sub).x, at(sub).y, wxDragMove);
    EXPECT_TRUE(files->OnDropFiles(at(sub).x, at(sub).y, data->GetFilenames()));
    EXPECT_EQ(korr::testing::readFile(root / "sub" / "x\xff.cal"), "x");
}

TEST_F(FileListGridTest, DraggingTheSelectedRowsOffersTheirPathsAsFiles)
{
    show(root, 3);
    // b.cal is clicked before a.cal, yet the paths are expected below as a.cal, b.cal: the offered
    // files follow the order of the list, not that of the clicks.
    click(shownRowOf("b.cal"));
    click(shownRowOf("a.cal"), wxMOD_CONTROL);
    ASSERT_EQ(grid->selectedPaths().size(), 2u);

    // The drag loop hands the file list to our own drop target, over sub.
    std::vector<wxString> offered;
    bool dropped = false;
    // Replaces the system's drag loop, which would wait for a real pointer. It runs inside the
    // motion event sent below, so the whole drag and drop is over when that send() returns.
    const FileDragLoopHook::Scope dragLoop([&](wxWindow* source, wxDataObject& data) {
        EXPECT_EQ(source, grid);
        auto* fileData = dynamic_cast<wxFileDataObject*>(&data);
        if (!fileData)
            return int(wxDragNone);
        for (const wxString& name : fileData->GetFilenames())
            offered.push_back(name);
        auto* target = dynamic_cast<wxFileDropTarget*>(grid->viewport()->GetDropTarget());
        const wxPoint over = at(shownRowOf("sub"));
        target->OnDragOver(over.x, over.y, wxDragMove);
        dropped = target->OnDropFiles(over.x, over.y, fileData->GetFilenames());
        return int(wxDragCopy);
    });
    const wxPoint start = at(shownRowOf("a.cal"));
    // A plain press on a row that is already selected must not reduce the selection to that row,
    // or the drag would carry a.cal alone. There is no release, as the button stays down for the
    // drag.
    send(wxEVT_LEFT_DOWN, start);
    // The move is long enough to count as a drag and not as an unsteady click.
    send(wxEVT_MOTION, start + wxPoint(0, 40));

    EXPECT_EQ(offered, (std::vector<wxString>{p(root / "a.cal"), p(root / "b.cal")}));
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(fs::exists(root / "sub" / "a.cal"));
    EXPECT_TRUE(fs::exists(root / "sub" / "b.cal"));
    // No button release was ever sent to the viewport, so the grid has to give up the mouse
    // capture on its own account when it starts or ends the drag.
    EXPECT_FALSE(grid->viewport()->HasCapture());
    // The list is read anew once the drag ends.
    ASSERT_TRUE(pumpUntil([&] { return grid->fileModel()->rowCount() == 1; }));
}

TEST_F(FileListGridTest, ARenameInProgressOutlastsARefreshOfTheList)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> made;
        std::vector<const char*> removed;
    };
    // b.cal is the last row shown; the folder changes while half a new name
    // is typed and is listed again.
    const std::vector<Case> cases = {
        {"a row comes before it", {"0.cal"}, {}},
        {"a row before it goes, so its row is past the end", {}, {"a.cal"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A different name for each round, half0.cal and then half1.cal, so a row left in the
        // model by the first round cannot satisfy the wait at the end of the second.
        const std::string renamed = "half" + std::to_string(round++) + ".cal";
        // Brings root back to a.cal, b.cal and sub. The first round leaves 0.cal behind and has
        // turned b.cal into half0.cal; without this the wait for 3 rows would fail in the second.
        korr::testing::writeFile(root / "b.cal", "b");
        korr::testing::writeFile(root / "a.cal", "a");
        for (const fs::path& f : fs::directory_iterator(root))
            if (f.filename().string().rfind("half", 0) == 0 || f.filename() == "0.cal" ||
                f.filename() == "ha")
                fs::remove(f);
        show(root, 3);
        grid->rename(rowOf("b.cal"));
        auto* edit = dynamic_cast<TextEdit*>(grid->editor());
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        edit->SelectAll();
        edit->WriteText("ha");
        for (const char* name : c.made)
            korr::testing::writeFile(root / name, "x");
        for (const char* name : c.removed)
            fs::remove(root / name);
        // The first case adds a file and gives 3 + 1 - 0 = 4 rows; the second removes one and
        // gives 3 + 0 - 1 = 2.
        const int rows = 3 + int(c.made.size()) - int(c.removed.size());
        grid->refresh();
        ASSERT_TRUE(pumpUntil([&] {
            return grid->fileModel()->rowCount() == rows &&
                   (c.made.empty() || rowOf(c.made.front()) >= 0);
        }));
        // Lets whatever the new listing has queued run before the editor is looked at. The pointer
        // is fetched anew below, because the old editor may have been deleted.
        korr::testing::pumpEvents();
        // The same editor, or one opened again on b.cal with what was typed.
        edit = dynamic_cast<TextEdit*>(grid->editor());
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(grid->renamedPath().equals(ShellPath::fromPath(p(root / "b.cal"))));
        EXPECT_EQ(edit->GetValue(), "ha");
        // A refresh must not finish the edit by itself: b.cal is untouched and no file has the
        // half-typed name.
        EXPECT_EQ(korr::testing::readFile(root / "b.cal"), "b");
        EXPECT_FALSE(fs::exists(root / "ha"));

        // The finished name goes to the item the editor was opened for.
        edit->SelectAll();
        edit->WriteText(renamed);
        edit->editingFinished.emit(String(edit->GetValue()));
        // The contents tell which file was renamed. Had the editor been tied to its row number,
        // another item could have been given the new name.
        EXPECT_EQ(korr::testing::readFile(root / renamed), "b");
        ASSERT_TRUE(pumpUntil([&] { return rowOf(renamed.c_str()) >= 0; }));
        EXPECT_EQ(grid->editor(), nullptr);
    }
}

TEST_F(FileListGridTest, TheGridGoesWithARenameOpenAndAListingOnItsWay)
{
    show(root, 3);
    grid->rename(rowOf("a.cal"));
    auto* edit = dynamic_cast<TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SelectAll();
    edit->WriteText("typed.cal");
    // Leaves a listing under way when the grid is destroyed on the next line. A child window is
    // deleted at once by Destroy(), so `edit` and `grid` must not be used after it.
    grid->refresh();
    grid->Destroy();
    grid = nullptr;
    // The listing ends, and the watch fires, with nobody left to take them.
    korr::testing::writeFile(root / "late.cal", "x");
    korr::testing::pumpEvents();
    // Going away with an open editor counts as giving up: the typed name is not applied.
    EXPECT_TRUE(fs::exists(root / "a.cal"));
    EXPECT_FALSE(fs::exists(root / "typed.cal"));
}

namespace {

// Chooses the item menu's Rename after `meanwhile` has run, as if the list
// changed while the menu was open.
class RenameLaterHost : public ShellMenuHost
{
public:
    explicit RenameLaterHost(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile))
    {
    }
    // The menu was built before this call, so running the change first makes the chosen command
    // refer to a list that has moved on. The command is looked up by its verb and not by position;
    // 0 means that nothing was chosen.
    int trackMenu(wxWindow*, const ShellMenu& menu, int, int) override
    {
        meanwhile_();
        for (const ShellMenuItem& item : menu.items)
            if (item.verb == "rename")
                return item.command;
        return 0;
    }
    // The other duties of a host play no part here: text is dropped, the clipboard reports no
    // files and messages stay unshown, so no dialog can hold up the test.
    void setClipboardText(const String&) override {}
    bool clipboardFiles(std::vector<String>&, bool&) override { return false; }
    void showMessage(wxWindow*, const String&, const String&) override {}

private:
    std::function<void()> meanwhile_;
};

} // namespace

TEST_F(FileListGridTest, TheMenusRenameEditsTheRowItWasOpenedForEvenWhenTheListChanged)
{
    struct Case
    {
        const char* label;
        std::function<void(const fs::path&)> change;
        bool edits; // the editor opens on b.cal
    };
    const std::vector<Case> cases = {
        {"rows come before it", [](const fs::path& r) { korr::testing::writeFile(r / "0", "x"); },
         true},
        {"its row went", [](const fs::path& r) { fs::remove(r / "b.cal"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the previous case: b.cal is written again, and "0" is removed. fs::remove()
        // merely returns false when there is no such file, as in the first round.
        korr::testing::writeFile(root / "b.cal", "b");
        fs::remove(root / "0");
        show(root, 3);
        grid->setSelectedPath(ShellPath::fromPath(p(root / "b.cal")));
        ASSERT_EQ(grid->selectedName(), "b.cal");
        // Taken before the menu opens, so that one condition serves both cases: the host waits
        // until the count differs from 3, whether it becomes 4 or 2.
        const int rowsBefore = grid->fileModel()->rowCount();
        RenameLaterHost host([&] {
            c.change(root);
            grid->refresh();
            ASSERT_TRUE(pumpUntil([&] { return grid->fileModel()->rowCount() != rowsBefore; }));
        });
        // Declared after the host it points to, so it is destroyed first and the hook does not
        // outlive the host.
        const ShellMenuHostHook::Scope menuHost(&host);
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, grid->GetId(),
                                 grid->viewport()->ClientToScreen(at(shownRowOf("b.cal"))));
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
        if (c.edits) {
            ASSERT_NE(grid->editor(), nullptr);
            EXPECT_TRUE(grid->renamedPath().equals(ShellPath::fromPath(p(root / "b.cal"))));
            // Cancelled so that b.cal keeps its name and no editor is open when the next case
            // starts.
            grid->closeEditor(CloseEditorAction::Cancel);
        } else {
            // With b.cal gone there is nothing to rename. The editor must not open on whichever
            // file now has its row.
            EXPECT_EQ(grid->editor(), nullptr);
        }
    }
}

TEST_F(FileListGridTest, NewFolderAsksForTheNameAndSelectsTheFolderOnceListed)
{
    const ProgramGraphicsScope images; // the prompt's icon
    show(root, 3);
    struct Prompt
    {
        String title;
        std::vector<String> labels;
    } prompt;
    // Captured by reference by the runner, so changing it later changes how the next dialog is
    // answered: a text is typed in and confirmed, an empty one cancels.
    String answer = "asked";
    // Takes the place of the modal loop. It reads and fills the dialog and returns its result
    // directly, so newFolder() runs to its end without a user.
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        prompt.title = String(dialog.GetTitle());
        // A std::function and not a plain lambda, because it calls itself to reach labels and
        // fields nested in panels at any depth.
        std::function<void(wxWindow*)> read = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                if (auto* label = dynamic_cast<Label*>(child))
                    prompt.labels.push_back(label->text());
                if (auto* edit = dynamic_cast<TextEdit*>(child))
                    edit->ChangeValue(answer);
                read(child);
            }
        };
        read(&dialog);
        return answer.empty() ? wxID_CANCEL : wxID_OK;
    });
    grid->newFolder();
    EXPECT_EQ(prompt.title, "New Folder - " + appName() + " - " + appName());
    EXPECT_NE(std::find(prompt.labels.begin(), prompt.labels.end(), String("Name for New Folder")),
              prompt.labels.end());
    EXPECT_TRUE(fs::is_directory(root / "asked"));
    ASSERT_TRUE(pumpUntil([&] { return grid->selectedName() == "asked"; }));

    // Cancelled: nothing is made.
    answer = String();
    grid->newFolder();
    korr::testing::pumpEvents();
    // Counted on disk and not in the grid: a.cal, b.cal, sub and asked make 4, so the cancelled
    // prompt added nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);
}
