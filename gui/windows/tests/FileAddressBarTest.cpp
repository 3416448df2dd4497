// The path bar: its crumbs from the shell path, their layout and hit test,
// the hot and pressed parts under the mouse, clicks, the inner edit's place
// and the drawing of a hot crumb; the folder menus of the arrows, the
// drop-down list and its listing, the completion of typed paths and the
// workers that list them.
#include "gui/windows/FileAddressBar.h"

#include "core/foundation/paths/Paths.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/runtime/shell/ShellFolder.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/FileAddressBarDropWindow.h"
#include "gui/windows/FileAddressBarThread.h"
#include "gui/windows/ScrolledMenu.h"

#include "testing/KeyEvents.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::pathText;
namespace fs = std::filesystem;

namespace {

using Part = FileAddressBar::Part;

// Counts the repaints the bar asks for.
class CountingBar : public FileAddressBar
{
public:
    using FileAddressBar::FileAddressBar;
    // Refresh is virtual in wxWindow, so calls the bar makes on itself arrive here too. They are
    // passed on, and the bar still repaints.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        FileAddressBar::Refresh(erase, rect);
    }
    int refreshes = 0;
};

// Sets just the text widths. Position and visibility are for layoutCrumbs to fill in, so the
// layout can be tested without a window or a font.
std::vector<FileAddressBar::Crumb> crumbsOfWidths(std::initializer_list<int> widths)
{
    std::vector<FileAddressBar::Crumb> crumbs;
    for (int w : widths) {
        FileAddressBar::Crumb c;
        c.textWidth = w;
        crumbs.push_back(c);
    }
    return crumbs;
}

// Each test gets a temporary home with Documents/alpha/beta, a bar 600 pixels wide that stands at
// beta, and a list of the paths the bar announces.
class FileAddressBarTest : public ::testing::Test
{
protected:
    // The order matters: the folders must exist and the locations must be in place before the path
    // is resolved. The signal is connected last, so moving to the first folder cannot show up in
    // changes.
    void SetUp() override
    {
        fs::create_directories(docs / "alpha" / "beta");
        // Fixed locations replace those of the machine, so crumb names and menus do not depend on
        // who runs the tests.
        locations.emplace([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(dir / "home"), "user-home"},
                {"documents", "Documents", pathText(docs), "folder-documents"},
            };
        });
        frame = new wxFrame(nullptr, wxID_ANY, "address", wxDefaultPosition, wxSize(700, 200));
        // The frame is the parent and deletes the bar with itself. A test that destroys the bar
        // early has to put another one in its place for the code that follows.
        bar = new CountingBar(frame);
        bar->SetSize(0, 0, 600, 26);
        bar->applyPath(ShellPath::fromPath(pathText(docs / "alpha" / "beta")));
        bar->pathChanged.connect([this](ShellPath p) { changes.push_back(p); });
    }
    void TearDown() override
    {
        // The frame, and with it the bar, goes before the source of locations that the bar may
        // still ask.
        frame->Destroy();
        locations.reset();
    }

    // A crumb's text part is its text width plus 8, and its arrow is 12 wide. The arrow's middle
    // is therefore 8 + 6 = 14 past the text: for x 31 and width 50 the arrow covers 89 to 100 and
    // the point is 95.
    wxPoint centreOf(int crumb, bool arrow = false) const
    {
        const FileAddressBar::Crumb& c = bar->crumbs()[static_cast<std::size_t>(crumb)];
        return wxPoint(arrow ? c.x + c.textWidth + 14 : c.x + c.textWidth / 2, 10);
    }

    // Hands the event directly to the bar, without a real pointer. The index used to find a point
    // must belong to the current crumbs, which change whenever the bar moves.
    bool send(wxEventType type, wxPoint at, bool leftHeld = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // Motion with this flag set is a drag, which the bar treats differently from plain motion.
        event.SetLeftDown(leftHeld);
        event.SetEventObject(bar);
        return bar->ProcessWindowEvent(event);
    }

    // Stands before docs, which is built from it, as members are initialised in the order they are
    // declared. It is also destroyed after docs, the bar's pointers and the recorded paths.
    korr::testing::TempDir dir;
    fs::path docs = dir / "home" / "Documents";
    wxFrame* frame = nullptr;
    CountingBar* bar = nullptr;
    std::vector<ShellPath> changes;

private:
    // Optional, so that it can start in SetUp once the folders exist and end in TearDown at a
    // chosen moment.
    std::optional<ShellLocationSourceHook::Scope> locations;
};

} // namespace

TEST_F(FileAddressBarTest, CrumbsAreThePathsAncestorsTopFirst)
{
    std::vector<String> names;
    for (const FileAddressBar::Crumb& c : bar->crumbs())
        names.push_back(c.name);
    // Home is a folder above Documents and a location too, yet it is not shown: the crumbs start
    // at the location nearest to the folder.
    EXPECT_EQ(names, (std::vector<String>{"Documents", "alpha", "beta"}));
    EXPECT_EQ(bar->crumbs()[1].path.fileSystemPath(), pathText(docs / "alpha"));
    EXPECT_EQ(bar->addressText(), "Documents/alpha/beta");
    EXPECT_TRUE(changes.empty());

    // An empty path leaves the bar without crumbs instead of keeping the old ones.
    bar->applyPath(ShellPath());
    EXPECT_TRUE(bar->crumbs().empty());
    EXPECT_EQ(bar->addressText(), "");
}

TEST(FileAddressBarLayout, CrumbsThatDoNotFitHideFromTheFirstOn)
{
    // Text widths 50, 60 and 70: crumbs 70, 80 and 90 wide from x = 31, in
    // the room the root arrow and the drop button leave.
    struct Case
    {
        int width;
        std::vector<int> xs;
    };
    // The crumbs take 70 + 80 + 90 = 240 and the cases show 77 pixels kept for the rest, so all
    // three need 317. One pixel less hides the first, and the other two need 170 + 77 = 247. At
    // 246 just the last one is left, and it moves up to x 31.
    const Case cases[] = {
        {400, {31, 101, 181}},
        {317, {31, 101, 181}},
        {316, {-1, 31, 111}},
        {247, {-1, 31, 111}},
        {246, {-1, -1, 31}},
        // Not even the current folder fits: it shows all the same.
        {100, {-1, -1, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto crumbs = crumbsOfWidths({50, 60, 70});
        FileAddressBar::layoutCrumbs(crumbs, c.width);
        std::vector<int> xs;
        for (const auto& crumb : crumbs) {
            xs.push_back(crumb.x);
            // A hidden crumb is marked twice, by visible being false and by x being -1, and the
            // two must agree.
            EXPECT_EQ(crumb.visible, crumb.x >= 0);
        }
        EXPECT_EQ(xs, c.xs);
    }
    // A bar without crumbs is laid out too, so an empty list must pass through unharmed.
    std::vector<FileAddressBar::Crumb> none;
    FileAddressBar::layoutCrumbs(none, 10);
    EXPECT_TRUE(none.empty());
}

TEST(FileAddressBarLayout, HitTestFindsThePartUnderThePoint)
{
    auto crumbs = crumbsOfWidths({50, 60});
    // Two crumbs need 70 + 80 + 77 = 227 pixels, so at 300 both show and an empty area remains
    // behind them.
    FileAddressBar::layoutCrumbs(crumbs, 300); // x 31 and 101
    const wxSize size(300, 24);
    struct Case
    {
        int x;
        Part part;
    };
    // The points lie on both sides of the borders. The icon ends at 17 and 18 is a gap that
    // belongs to no part. The root arrow covers 19 to 30, the first crumb 31 to 100 with its arrow
    // from 89, the second 101 to 180, and the drop button the last 15 pixels.
    const Case cases[] = {
        {0, {FileAddressBar::folderIcon, -1}},   {17, {FileAddressBar::folderIcon, -1}},
        {18, {FileAddressBar::emptyArea, -1}},   {19, {FileAddressBar::rootArrow, -1}},
        {30, {FileAddressBar::rootArrow, -1}},   {31, {FileAddressBar::crumbText, 0}},
        {88, {FileAddressBar::crumbText, 0}},    {89, {FileAddressBar::crumbArrow, 0}},
        {100, {FileAddressBar::crumbArrow, 0}},  {101, {FileAddressBar::crumbText, 1}},
        {180, {FileAddressBar::crumbArrow, 1}},  {181, {FileAddressBar::emptyArea, -1}},
        {284, {FileAddressBar::emptyArea, -1}},  {285, {FileAddressBar::dropButton, -1}},
        {299, {FileAddressBar::dropButton, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Part hit = FileAddressBar::hitTest(crumbs, wxPoint(c.x, 12), size);
        EXPECT_EQ(hit.kind, c.part.kind);
        EXPECT_EQ(hit.index, c.part.index);
    }
}

TEST_F(FileAddressBarTest, EveryMouseEventReachesTheBarAndRepaintsIt)
{
    const wxEventType kinds[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
    };
    for (wxEventType type : kinds) {
        SCOPED_TRACE(type);
        // The count is compared with the one before, as a single event may ask for more than one
        // repaint.
        const int before = bar->refreshes;
        send(type, centreOf(1, true));
        EXPECT_GT(bar->refreshes, before);
    }
}

TEST_F(FileAddressBarTest, TracksTheHotAndPressedPart)
{
    send(wxEVT_MOTION, centreOf(1));
    EXPECT_EQ(bar->hotPart(), (Part{FileAddressBar::crumbText, 1}));
    // Moving with the button held keeps the hot part.
    send(wxEVT_MOTION, centreOf(2, true), true);
    EXPECT_EQ(bar->hotPart(), (Part{FileAddressBar::crumbText, 1}));
    send(wxEVT_MOTION, centreOf(2, true));
    EXPECT_EQ(bar->hotPart(), (Part{FileAddressBar::crumbArrow, 2}));
    // Leaving the window clears the hot part, which would otherwise stay highlighted with the
    // pointer elsewhere.
    send(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(bar->hotPart(), Part{});

    // Pressed on one crumb and released over another: no click.
    send(wxEVT_LEFT_DOWN, centreOf(0));
    EXPECT_EQ(bar->pressedPart(), (Part{FileAddressBar::crumbText, 0}));
    send(wxEVT_LEFT_UP, centreOf(1));
    EXPECT_EQ(bar->pressedPart(), Part{});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(bar->crumbs().size(), 3u);

    // Pressed and released on the same crumb: the bar goes there.
    send(wxEVT_LEFT_DOWN, centreOf(1));
    send(wxEVT_LEFT_UP, centreOf(1));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].fileSystemPath(), pathText(docs / "alpha"));
    EXPECT_EQ(bar->addressText(), "Documents/alpha");
    EXPECT_FALSE(bar->isEditing());
}

TEST_F(FileAddressBarTest, ClickOnTheEmptyAreaEditsThePathInTheInnerEdit)
{
    // Shown, because editing needs a window that can take the focus.
    frame->Show();
    bar->SetSize(0, 0, 500, 30);
    const int percent = dpiPercent(bar);
    // Each measure is scaled by itself and rounded down: at 125 percent 19 becomes 23. At 100
    // percent in a client area of 500 by 30 the edit is at 19,2 and measures 466 by 28.
    auto scaled = [percent](int n) { return n * percent / 100; };
    const wxSize client = bar->GetClientSize();
    EXPECT_EQ(
        bar->edit()->GetRect(),
        wxRect(scaled(19), scaled(2), client.x - scaled(15) - scaled(19), client.y - scaled(2)));

    // 40 pixels from the right edge is left of the drop button and, with these short names, behind
    // the last crumb. The hit test confirms it before the click relies on it.
    const wxPoint empty(client.x - 40, 10);
    ASSERT_EQ(bar->hitTest(empty).kind, FileAddressBar::emptyArea);
    send(wxEVT_LEFT_DOWN, empty);
    send(wxEVT_LEFT_UP, empty);
    EXPECT_TRUE(bar->isEditing());
    // The edit holds the whole file system path, while the crumbs start at Documents.
    EXPECT_EQ(String(bar->edit()->GetValue()), pathText(docs / "alpha" / "beta"));
    // Ending the edit this way leaves the path alone and announces nothing.
    bar->endEditing();
    EXPECT_FALSE(bar->isEditing());
    EXPECT_TRUE(changes.empty());
    // Reaching the bar with the keyboard edits as well.
    bar->SetFocusFromKbd();
    EXPECT_TRUE(bar->isEditing());
}

TEST_F(FileAddressBarTest, HotCrumbIsDrawnWithItsBorderOverTheWindowColour)
{
    send(wxEVT_MOTION, centreOf(1));
    // Drawn into a bitmap, so the pixels can be read without showing the frame.
    wxBitmap bitmap(bar->GetClientSize());
    wxMemoryDC dc(bitmap);
    bar->render(dc);
    // The bitmap has to be released from the device context before it is converted, or its
    // contents may not be readable.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const FileAddressBar::Crumb& hot = bar->crumbs()[1];
    const FileAddressBar::Crumb& cold = bar->crumbs()[0];
    // The hot crumb has its border at its own left edge. The same spot on a cold crumb, and the
    // empty area, keep the window colour.
    EXPECT_EQ(at(hot.x, 3), wxColour(60, 127, 177));
    EXPECT_EQ(at(cold.x, 3), window);
    EXPECT_EQ(at(bar->GetClientSize().x - 40, 3), window);

    // A real paint draws without complaint.
    frame->Show();
    bool painted = false;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    });
    // A window just shown may not paint at the first request, so a repaint is forced on each turn
    // until a paint event arrives.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        bar->Refresh();
        bar->Update();
        return painted;
    }));
}

TEST_F(FileAddressBarTest, EnterInTheEditGoesToTheTypedPath)
{
    fs::create_directories(docs / "alpha" / "beta" / "gamma");
    // This test needs a file system that tells letter case apart, or alpha and Alpha would be one
    // folder.
    fs::create_directories(docs / "Alpha");
    struct Case
    {
        fs::path typed;
        bool moves;
        std::vector<String> crumbs;
    };
    // The cases build on each other: each starts in the folder the previous one left. That is why
    // the same typed path moves the bar in one case and does nothing in the next.
    const Case cases[] = {
        // Below the current folder, then one of its ancestors: kept in the
        // current branch (under Documents, not under Home).
        {docs / "alpha" / "beta" / "gamma", true, {"Documents", "alpha", "beta", "gamma"}},
        {docs / "alpha", true, {"Documents", "alpha"}},
        // The current folder itself, and a path that does not exist.
        {docs / "alpha", false, {"Documents", "alpha"}},
        {docs / "missing", false, {"Documents", "alpha"}},
        // Names that differ in letter case are folders of their own.
        {docs / "Alpha", true, {"Documents", "Alpha"}},
        {docs / "alpha", true, {"Documents", "alpha"}},
        // The same folder in other spellings.
        {docs / "alpha" / "", false, {"Documents", "alpha"}},
        {docs / "." / "alpha", false, {"Documents", "alpha"}},
        {docs / "alpha" / "beta" / "..", false, {"Documents", "alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.string());
        // Emptied for each case, so the count below is that of this Enter alone.
        changes.clear();
        bar->startEditing();
        bar->edit()->SetValue(pathText(c.typed));
        // Enter ends the editing in every case, also when the path is missing or is the current
        // one. Those cases announce nothing and keep the crumbs.
        bar->edit()->commitOnEnter();
        EXPECT_FALSE(bar->isEditing());
        EXPECT_EQ(changes.size(), c.moves ? 1u : 0u);
        std::vector<String> names;
        for (const FileAddressBar::Crumb& crumb : bar->crumbs())
            names.push_back(crumb.name);
        EXPECT_EQ(names, c.crumbs);
    }
}

namespace {

std::vector<String> namesOf(const std::vector<FileAddressBarItem>& items)
{
    std::vector<String> names;
    for (const FileAddressBarItem& item : items)
        names.push_back(item.name());
    return names;
}

// Reads the labels from the panel's entries, so the menu need not be painted.
std::vector<String> menuLabels(const ScrolledMenu* menu)
{
    std::vector<String> labels;
    for (const ScrolledMenuEntry& entry : menu->panel()->entries())
        labels.push_back(entry.label);
    return labels;
}

} // namespace

TEST_F(FileAddressBarTest, DropDownListsTheSurroundingFoldersInOrder)
{
    for (const char* name : {"Zulu", "aleph", "Beta"})
        fs::create_directories(docs / "alpha" / name);
    for (const char* name : {"two", "One"})
        fs::create_directories(docs / "alpha" / "beta" / name);
    // Takes over from the fixture's locations until the test ends. With Home gone and "/" added,
    // the list has a known head.
    const ShellLocationSourceHook::Scope otherLocations([this] {
        return std::vector<ShellLocation>{
            {"filesystem", "File System", "/", "drive-harddisk"},
            {"documents", "Documents", pathText(docs), "folder-documents"},
        };
    });
    const ShellPath beta = ShellPath::fromPath(pathText(docs / "alpha" / "beta"));
    ASSERT_TRUE(beta.isValid());
    FileAddressBarRequest request;
    request.folder = ItemIdListHolder(beta.absoluteIdCopy());
    request.list = true;
    std::vector<FileAddressBarItem> items;
    ASSERT_TRUE(listAddressItems(request, items));
    const std::vector<String> names = namesOf(items);
    const String desktop = ShellPath::specialFolder(csidlDesktop).node().displayName(shellNameInFolder);

    // Computer, Documents, Network, the desktop and the ancestors, then
    // beta among its siblings with its own sub-folders after it.
    ASSERT_GE(names.size(), 12u) << names.size();
    EXPECT_EQ(std::vector<String>(names.begin(), names.begin() + 7),
              (std::vector<String>{"File System", "Documents", "Network", desktop, "Documents",
                                   "alpha", "aleph"}));
    // "Beta" is another folder than "beta": it stays a sibling, and beta is
    // listed once, followed by its children.
    const auto own = std::find_if(items.begin(), items.end(),
                                  [&](const FileAddressBarItem& i) { return i.path().equals(beta); });
    ASSERT_NE(own, items.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "beta"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Beta"), 1);
    const auto at = static_cast<std::size_t>(own - items.begin());
    ASSERT_LT(at + 2, names.size());
    EXPECT_EQ(names[at + 1], "One");
    EXPECT_EQ(names[at + 2], "two");
    EXPECT_EQ(names.back(), "Zulu");
    EXPECT_EQ(names.size(), 12u);

    struct Depth
    {
        std::size_t row;
        int depth;
    };
    // The head of the list has depth 0. From there each level adds one: Documents 1, alpha 2, beta
    // 3, and beta's own children 4.
    for (const Depth& d : {Depth{0, 0}, Depth{1, 0}, Depth{2, 0}, Depth{3, 0}, Depth{4, 1},
                           Depth{5, 2}, Depth{at, 3}, Depth{at + 1, 4}}) {
        SCOPED_TRACE(d.row);
        EXPECT_EQ(items[d.row].depth(), d.depth);
    }
    // Copies build their own path from the identifier list.
    const FileAddressBarItem copy = *own;
    EXPECT_TRUE(copy.path().equals(beta));
    EXPECT_EQ(copy.completionText(), pathText(docs / "alpha" / "beta"));

    // The desktop itself: its locations by name, and no ancestors.
    request.folder = ItemIdListHolder(ShellIdList());
    items.clear();
    ASSERT_TRUE(listAddressItems(request, items));
    EXPECT_EQ(namesOf(items),
              (std::vector<String>{"File System", "Documents", "Network", desktop, "Documents",
                                   "File System"}));

    // A cancelled listing says so.
    items.clear();
    request.folder = ItemIdListHolder(beta.absoluteIdCopy());
    // The callback is asked whether to give up. False as the result keeps an abandoned listing
    // apart from one that just found nothing.
    EXPECT_FALSE(listAddressItems(request, items, [] { return true; }));
}

TEST_F(FileAddressBarTest, CompletionListsTheFoldersOfTheTypedPath)
{
    for (const char* name : {"apple", "Avocado"})
        fs::create_directories(docs / "alpha" / name);
    // Files are no candidates.
    std::ofstream(docs / "alpha" / "plain.txt") << "x";
    struct Case
    {
        String text;
        std::vector<String> names;
    };
    // A partial name chooses the folder to list but does not filter it: "b" inside alpha still
    // gives apple and Avocado. The blanks around that text are ignored.
    const Case cases[] = {
        // A folder: its sub-folders; a partial name: the folder above it.
        {pathText(docs / "alpha"), {"apple", "Avocado", "beta"}},
        {"  " + pathText(docs / "alpha" / "b") + " ", {"apple", "Avocado", "beta"}},
        {pathText(docs / "alpha" / "beta"), {}},
        // Nothing that resolves, and the empty text: the desktop's folders.
        {pathText(dir / "elsewhere" / "x"), {}},
        {"", {"Home", "Documents"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toUtf8());
        FileAddressBarRequest request;
        request.text = c.text;
        request.completion = true;
        std::vector<FileAddressBarItem> items;
        // Finding nothing is still a success, so the result is true for the unresolvable path as
        // well.
        EXPECT_TRUE(listAddressItems(request, items));
        std::vector<String> names = namesOf(items);
        // Both sides are sorted alike, as this test is about which folders are listed and not
        // about their order.
        std::sort(names.begin(), names.end(),
                  [](const String& a, const String& b) { return a.CmpNoCase(b) < 0; });
        std::vector<String> expected = c.names;
        std::sort(expected.begin(), expected.end(),
                  [](const String& a, const String& b) { return a.CmpNoCase(b) < 0; });
        EXPECT_EQ(names, expected);
    }
}

TEST_F(FileAddressBarTest, ThreadHandsOverOnlyTheNewestListing)
{
    FileAddressBarThread thread;
    std::vector<int> finished;
    // The signal is awaited with pumpUntil, which keeps the main thread's events running while the
    // worker lists.
    thread.finished.connect([&](int id) { finished.push_back(id); });
    thread.start();
    // The second request follows at once and replaces the first. Whether the first is still
    // reported as finished does not matter, so the wait looks for the second id alone.
    const int first = thread.requestCompletion(pathText(docs));
    const int second = thread.requestCompletion(pathText(docs / "alpha"));
    EXPECT_NE(first, second);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return std::find(finished.begin(), finished.end(), second) != finished.end();
    }));
    std::vector<FileAddressBarItem> items;
    // Results go with their id: the outdated one is refused, and the newest yields alpha's single
    // sub-folder.
    EXPECT_FALSE(thread.takeResults(first, items));
    ASSERT_TRUE(thread.takeResults(second, items));
    EXPECT_EQ(namesOf(items), (std::vector<String>{"beta"}));
    // Stopped before the locals that the signal's handler writes to are gone.
    thread.stop();
}

TEST_F(FileAddressBarTest, ArrowsOpenFolderMenusThatSwitchWhileOneIsOpen)
{
    for (const char* name : {"Zulu", "aleph"})
        fs::create_directories(docs / "alpha" / name);
    frame->Show();

    // A press on a crumb's arrow opens its menu at once.
    send(wxEVT_LEFT_DOWN, centreOf(1, true));
    ScrolledMenu* menu = bar->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsShown());
    // Sorted without regard to letter case. By plain character codes Zulu would come first.
    EXPECT_EQ(menuLabels(menu), (std::vector<String>{"aleph", "beta", "Zulu"}));
    EXPECT_EQ(bar->activePart(), (Part{FileAddressBar::crumbArrow, 1}));
    EXPECT_EQ(bar->openCrumb(), 1);
    // The release that belongs to the opening press must not count as a click that goes somewhere.
    send(wxEVT_LEFT_UP, centreOf(1, true));
    EXPECT_TRUE(changes.empty());

    // Reaching another crumb while it is open switches menus.
    send(wxEVT_MOTION, centreOf(0));
    ScrolledMenu* documents = bar->openMenu();
    ASSERT_NE(documents, nullptr);
    // The old menu's pointer is just compared here, not followed, since the switch may have ended
    // that menu.
    EXPECT_NE(documents, menu);
    EXPECT_EQ(menuLabels(documents), (std::vector<String>{"alpha"}));
    EXPECT_EQ(bar->activePart(), (Part{FileAddressBar::crumbText, 0}));
    EXPECT_EQ(bar->openCrumb(), 0);
    // And the root arrow to the desktop's menu: Documents first.
    send(wxEVT_MOTION, wxPoint(FileAddressBar::iconWidth + 5, 10));
    ASSERT_NE(bar->openMenu(), nullptr);
    // Documents appears twice: once at the head of the desktop's menu and once in its place among
    // the locations, before Home.
    EXPECT_EQ(menuLabels(bar->openMenu()), (std::vector<String>{"Documents", "Documents", "Home"}));
    EXPECT_EQ(bar->activePart(), (Part{FileAddressBar::rootArrow, -1}));
    // The root arrow belongs to no crumb, hence -1 although a menu is open.
    EXPECT_EQ(bar->openCrumb(), -1);

    // Choosing an entry goes there.
    send(wxEVT_MOTION, centreOf(1, true));
    ASSERT_NE(bar->openMenu(), nullptr);
    // Entry 2 of aleph, beta and Zulu is Zulu.
    bar->openMenu()->panel()->activate(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].fileSystemPath(), pathText(docs / "alpha" / "Zulu"));
    // The menu is gone some time after the choice, so events are run until the bar has let go of
    // it.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return bar->openMenu() == nullptr; }));
    EXPECT_EQ(bar->activePart(), Part{});

    // A folder without sub-folders has no menu.
    const int last = static_cast<int>(bar->crumbs().size()) - 1;
    EXPECT_FALSE(bar->openCrumbMenu(last));
    EXPECT_EQ(bar->openMenu(), nullptr);
}

namespace {

// A model of one column that shows the number n as "row n", enough to fill the drop window with as
// many rows as a case needs.
struct RowTraits : FieldTraits<int>
{
    RowTraits()
    {
        addField(String()).displayTextFunction = [](const int& i) {
            return String::Format("row %d", i);
        };
    }
};
using Rows = VectorModel<int, RowTraits>;

} // namespace

TEST_F(FileAddressBarTest, DropWindowShowsTwelveRowsAndClampsItsKeys)
{
    Rows rows;
    auto* window = new FileAddressBarDropWindow(bar);
    window->setModel(&rows, nullptr);
    const int h = window->rowHeight();
    struct Case
    {
        int rows;
        int height;
    };
    // The height is the row count held between 1 and 12, times the row height, plus 4. An empty
    // list is still one row high, and 30 rows are no higher than 12.
    for (const Case& c : {Case{0, h + 4}, Case{1, h + 4}, Case{12, 12 * h + 4}, Case{30, 12 * h + 4}}) {
        SCOPED_TRACE(c.rows);
        rows.items().assign(static_cast<std::size_t>(c.rows), 0);
        for (int i = 0; i < c.rows; ++i)
            rows.at(i) = i;
        // The reset is sent after the rows are filled in, so the window measures the finished
        // list.
        rows.emitReset();
        EXPECT_EQ(window->preferredHeight(), c.height);
    }
    std::vector<int> chosen;
    window->activated.connect([&](ModelIndex index) { chosen.push_back(index.row()); });
    // The result follows wxEventFilter: 1 means the key is used up here and -1 lets it go on to
    // its normal target.
    auto key = [&](int code) {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        // wxKeyEvent has no setter for the key code, so the public member is written.
        event.m_keyCode = code;
        return window->onFilteredKeyDown(event);
    };
    // Hidden, keys do nothing.
    EXPECT_EQ(key(WXK_DOWN), 1);
    EXPECT_EQ(window->currentRow(), -1);

    window->Show();
    struct Move
    {
        int code;
        int row;
    };
    // With nothing selected, up starts at the last row and down at the first.
    for (const Move& m : {Move{WXK_UP, 29}, Move{WXK_PAGEUP, 19}, Move{WXK_PAGEDOWN, 29},
                          Move{WXK_PAGEDOWN, 29}, Move{WXK_DOWN, 29}, Move{WXK_PAGEUP, 19},
                          Move{WXK_UP, 18}}) {
        SCOPED_TRACE(m.code);
        EXPECT_EQ(key(m.code), 1);
        EXPECT_EQ(window->currentRow(), m.row);
    }
    // Another key is used up as well but neither moves the selection nor chooses a row.
    EXPECT_EQ(key('x'), 1);
    EXPECT_TRUE(chosen.empty());
    // Return hands out the current row, 18, and closes the list.
    EXPECT_EQ(key(WXK_RETURN), 1);
    EXPECT_EQ(chosen, (std::vector<int>{18}));
    EXPECT_FALSE(window->IsShown());
    window->Show();
    // Tab dismisses and goes on.
    EXPECT_EQ(key(WXK_TAB), -1);
    EXPECT_FALSE(window->IsShown());

    // The pointer selects the row under it; a release there accepts it. The
    // wheel and events outside go on.
    window->SetSize(0, 0, 200, window->preferredHeight());
    window->Show();
    // The grid needs its size before positions can be turned into rows, and no event loop runs
    // here to lay it out.
    window->Layout();
    // Back to the top of the list.
    window->moveCurrent(-100);
    wxWindow* viewport = window->grid()->viewport();
    // Positions count from the viewport, so it is named as the event's object.
    auto mouse = [&](wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(viewport);
        return window->onFilteredMouse(event);
    };
    // Two and a half row heights down is the middle of the third row.
    const wxPoint third(20, 2 * h + h / 2);
    EXPECT_EQ(mouse(wxEVT_MOTION, third), 1);
    EXPECT_EQ(window->hoveredRow(), 2);
    EXPECT_EQ(window->currentRow(), 2);
    EXPECT_EQ(mouse(wxEVT_MOUSEWHEEL, third), -1);
    // A point above the viewport is passed on and leaves the hovered row as it was.
    EXPECT_EQ(mouse(wxEVT_MOTION, wxPoint(20, -50)), -1);
    EXPECT_EQ(window->hoveredRow(), 2);
    EXPECT_EQ(mouse(wxEVT_LEFT_UP, third), 1);
    EXPECT_EQ(chosen, (std::vector<int>{18, 2}));
    EXPECT_FALSE(window->IsShown());
    // The window shows rows, which is local to this test, so it is given up here while the model
    // still exists.
    window->Destroy();
}

TEST_F(FileAddressBarTest, DropButtonListsAroundTheCurrentFolderAndGoesToTheChosenRow)
{
    fs::create_directories(docs / "alpha" / "beta" / "inner");
    frame->Show();
    // Five pixels from the right edge lies within the drop button, which is 15 wide.
    const wxPoint drop(bar->GetClientSize().x - 5, 10);
    ASSERT_EQ(bar->hitTest(drop).kind, FileAddressBar::dropButton);
    send(wxEVT_LEFT_DOWN, drop);
    send(wxEVT_LEFT_UP, drop);
    FileAddressBarDropWindow* window = bar->dropWindow();
    ASSERT_NE(window, nullptr);
    // The list is filled by a worker, so the rows arrive while events are being run and not within
    // the click.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return bar->dropModel()->rowCount() > 0; }));
    EXPECT_TRUE(window->IsShown());
    // Documents, Network, the desktop, Documents, alpha, beta, inner.
    const Model* model = bar->dropModel();
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->text(ModelIndex(6, 0), DisplayRole), "inner");
    // With nothing selected, moving up starts at the last row, which is row 6, inner. Accepting it
    // goes there as a click on it would.
    window->moveCurrent(-1);
    window->accept();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].fileSystemPath(), pathText(docs / "alpha" / "beta" / "inner"));
}

TEST_F(FileAddressBarTest, TypingAnotherPathStartsACompletionListing)
{
    fs::create_directories(docs / "alpha" / "beta" / "gamma");
    frame->Show();
    bar->startEditing();
    // -1 means that no completion is on its way. Starting to edit puts the current path into the
    // edit, and that alone must not ask for a listing.
    EXPECT_EQ(bar->pendingCompletion(), -1);
    // Typing back the current path lists nothing.
    bar->edit()->SetValue(pathText(docs / "alpha" / "beta"));
    EXPECT_EQ(bar->pendingCompletion(), -1);
    // SetValue sends a text event, and the changed text starts the listing of beta, the folder
    // above the partial name.
    bar->edit()->SetValue(pathText(docs / "alpha" / "beta" / "g"));
    const int id = bar->pendingCompletion();
    EXPECT_NE(id, -1);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return bar->completionModel()->rowCount() > 0; }));
    // A suggestion shows the whole path, while the crumbs and menus show bare names.
    EXPECT_EQ(bar->completionModel()->text(ModelIndex(0, 0), DisplayRole),
              pathText(docs / "alpha" / "beta" / "gamma"));
    EXPECT_TRUE(changes.empty());

    // Choosing the suggestion with the keys goes there.
    auto key = [&](int code) {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(bar->edit());
        bar->edit()->ProcessWindowEvent(event);
    };
    key(WXK_DOWN);
    key(WXK_RETURN);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].fileSystemPath(), pathText(docs / "alpha" / "beta" / "gamma"));
    EXPECT_FALSE(bar->isEditing());

    // A press outside the bar ends editing.
    bar->startEditing();
    // The press goes to a panel below the bar and is not sent to the bar itself, so editing can
    // end just if the bar also notices presses in other windows.
    auto* other = new wxPanel(frame, wxID_ANY, wxPoint(0, 100), wxSize(50, 50));
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(other);
    other->ProcessWindowEvent(press);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !bar->isEditing(); }));
}

TEST_F(FileAddressBarTest, AddressesWithBytesThatAreNoUtf8ShowU0xFFFDAndKeepTheirBytes)
{
    // Keeps the file name's bytes as they are, where an ordinary text conversion could fail on
    // them or change them.
    auto text = [](const fs::path& path) { return pathFromNativeBytes(path.native()); };
    // The bytes 0xFF and 0xFE do not occur in valid UTF-8. Creating these folders needs a file
    // system that accepts arbitrary bytes in names.
    const fs::path odd = docs / "a\xff";
    fs::create_directories(odd / "b\xfe");
    bar->applyPath(ShellPath::fromPath(text(odd / "b\xfe")));
    ASSERT_GE(bar->crumbs().size(), 2u);
    // The byte that cannot be decoded shows as U+FFFD and the letter before it is kept.
    EXPECT_EQ(bar->crumbs().back().name, String(L"b\uFFFD"));

    frame->Show();
    bar->startEditing();
    const String shown = displayPathText(text(odd / "b\xfe"));
    EXPECT_EQ(String(bar->edit()->GetValue()), shown);
    // The shown form of the address is the address: nothing to complete.
    bar->edit()->SetValue(shown);
    EXPECT_EQ(bar->pendingCompletion(), -1);

    // Going up by editing the text keeps the bytes of the folder left alone.
    const String parent = displayPathText(text(odd));
    bar->edit()->SetValue(parent);
    bar->edit()->returnPressed.emit(parent);
    ASSERT_EQ(changes.size(), 1u);
    // Compared by bytes, since the shown texts of two different folders could be the same.
    EXPECT_EQ(nativeBytesOfPath(changes[0].fileSystemPath()), odd.native());
}

TEST_F(FileAddressBarTest, ListingsOnTheirWayWhenTheBarGoesReachNothing)
{
    // 200 folders give the workers something to do, so in the second round the listings are likely
    // still running when the bar goes.
    for (int i = 0; i < 200; ++i)
        fs::create_directories(docs / "alpha" / ("f" + std::to_string(i)));
    frame->Show();
    MainThreadQueue& queue = MainThreadQueue::instance();
    // First with both listings handed to the main thread, then with both
    // still running when the bar goes.
    for (const bool waitForThem : {true, false}) {
        SCOPED_TRACE(waitForThem);
        // Other entries may already wait in the queue, so the two listings are counted from here.
        const std::size_t before = queue.waitingCount();
        bar->requestDropList();
        bar->startEditing();
        bar->edit()->SetValue(pathText(docs / "alpha" / "f1"));
        ASSERT_NE(bar->pendingCompletion(), -1);
        if (waitForThem) {
            // Waits without running the queue. Running it would hand the listings over and the
            // count could not reach before + 2.
            ASSERT_TRUE(
                korr::testing::waitUntil([&] { return queue.waitingCount() >= before + 2; }));
        }
        bar->Destroy();
        // Runs what was queued for the bar that is gone. The round passes if none of it touches
        // that bar.
        korr::testing::pumpEvents();
        // Gives the next round, and the fixture, a living bar. This one is not connected to
        // changes.
        bar = new CountingBar(frame);
        bar->SetSize(0, 0, 600, 26);
        bar->applyPath(ShellPath::fromPath(pathText(docs / "alpha" / "beta")));
    }
}

TEST_F(FileAddressBarTest, PathsDeeperThanTheWalksGoNeverThrowOutOfTheBar)
{
    // Documents is one level; 256 folders below it make a path one level
    // deeper than the shell walks follow.
    fs::path deep = docs;
    // Documents and 256 folders make 257 levels, so the walks stop at 256, one short of the top.
    for (int i = 0; i < 256; ++i)
        deep /= "d";
    fs::create_directories(deep);
    const ShellPath deepest = ShellPath::fromPath(pathText(deep));
    ASSERT_TRUE(deepest.isValid());
    frame->Show();

    // Set from outside: the deepest crumbs show.
    EXPECT_NO_THROW(bar->setPath(deepest));
    ASSERT_FALSE(bar->crumbs().empty());
    EXPECT_EQ(bar->crumbs().back().name, "d");
    EXPECT_TRUE(bar->path().equals(deepest));
    EXPECT_NO_THROW(bar->addressText());
    // Typed while there, and typed from a shallow folder.
    bar->startEditing();
    // Changing the text and pressing Enter are checked apart, as each looks up paths by itself.
    // The current path is the deep one here and the typed one is shallow. Further down it is the
    // other way round.
    EXPECT_NO_THROW(bar->edit()->SetValue(pathText(docs / "alpha")));
    EXPECT_NO_THROW(bar->edit()->commitOnEnter());
    EXPECT_EQ(bar->path().fileSystemPath(), pathText(docs / "alpha"));
    bar->startEditing();
    EXPECT_NO_THROW(bar->edit()->SetValue(pathText(deep)));
    EXPECT_NO_THROW(bar->edit()->commitOnEnter());
    EXPECT_EQ(bar->path().fileSystemPath(), pathText(deep));
    EXPECT_FALSE(bar->isEditing());
}

TEST_F(FileAddressBarTest, AnOpenDropWindowGoesWithTheBar)
{
    fs::create_directories(docs / "alpha" / "beta" / "inner");
    frame->Show();
    bar->requestDropList();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return bar->dropModel()->rowCount() > 0; }));
    // The guarded pointer turns null when the window is destroyed, so it can be asked afterwards
    // without touching freed memory.
    GuardedPtr<FileAddressBarDropWindow> window(bar->dropWindow());
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->IsShown());
    // The window shows the bar's rows: it must not be left to paint them.
    bar->Destroy();
    EXPECT_FALSE(window);
    korr::testing::pumpEvents();
    bar = new CountingBar(frame);
}

TEST_F(FileAddressBarTest, APathChangedSlotMayDestroyTheBar)
{
    // A browser that closes once a folder is chosen: whatever chose the
    // folder must not touch the bar afterwards.
    fs::create_directories(docs / "alpha" / "beta" / "inner");
    frame->Show();
    struct Case
    {
        const char* how;
        std::function<void()> choose;
    };
    // Each entry reaches pathChanged by another way through the bar, so each way has its own code
    // that runs after the signal.
    const Case cases[] = {
        {"Enter in the edit",
         [&] {
             bar->startEditing();
             bar->edit()->SetValue(pathText(docs / "alpha"));
             bar->edit()->commitOnEnter();
         }},
        {"a click on a crumb",
         [&] {
             send(wxEVT_LEFT_DOWN, centreOf(0));
             send(wxEVT_LEFT_UP, centreOf(0));
         }},
        {"a row of the drop-down list",
         [&] {
             bar->requestDropList();
             // A fatal check in here leaves just this lambda. The loop below then goes on, and the
             // check on alive reports the case.
             ASSERT_TRUE(
                 korr::testing::pumpUntil([&] { return bar->dropModel()->rowCount() > 0; }));
             FileAddressBarDropWindow* window = bar->dropWindow();
             ASSERT_NE(window, nullptr);
             window->moveCurrent(-1);
             window->accept();
         }},
        {"a folder menu's entry",
         [&] {
             send(wxEVT_LEFT_DOWN, centreOf(1, true));
             ASSERT_NE(bar->openMenu(), nullptr);
             // Entry 0 of alpha's menu is beta, the folder the bar already shows. Choosing it from
             // the menu is still announced, while typing the current folder and pressing Enter is
             // not.
             bar->openMenu()->panel()->activate(0);
         }},
        {"a completion suggestion",
         [&] {
             bar->startEditing();
             bar->edit()->SetValue(pathText(docs / "alpha" / "beta" / "i"));
             ASSERT_TRUE(
                 korr::testing::pumpUntil([&] { return bar->completionModel()->rowCount() > 0; }));
             for (int code : {WXK_DOWN, WXK_RETURN}) {
                 // The slot sets bar to null when a folder is chosen, so a key after that must not
                 // be sent.
                 if (!bar)
                     break;
                 wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
                 event.m_keyCode = code;
                 event.SetEventObject(bar->edit());
                 bar->edit()->ProcessWindowEvent(event);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GuardedPtr<FileAddressBar> alive(bar);
        // Destroys the bar in the middle of its own signal. Setting the pointer to null tells the
        // rest of the test that it is gone.
        bar->pathChanged.connect([&](ShellPath) {
            bar->Destroy();
            bar = nullptr;
        });
        c.choose();
        // Checked before events are run, so the bar has to be gone by the time the choice returns.
        EXPECT_FALSE(alive);
        korr::testing::pumpEvents();
        // If a choice failed to destroy the bar, it is removed here so the next case does not
        // start with two in the frame.
        if (bar)
            bar->Destroy();
        // Every case starts with a new bar at beta, whose single connection is the destroying slot
        // that the loop adds.
        bar = new CountingBar(frame);
        bar->SetSize(0, 0, 600, 26);
        bar->applyPath(ShellPath::fromPath(pathText(docs / "alpha" / "beta")));
    }
}
