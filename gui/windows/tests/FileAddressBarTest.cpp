// The path bar: its crumbs from the shell path, their layout and hit test,
// the hot and pressed parts under the mouse, clicks, the inner edit's place
// and the drawing of a hot crumb.
#include "gui/windows/FileAddressBar.h"

#include "core/runtime/shell/ShellFolder.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/TextEdit.h"

#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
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
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        FileAddressBar::Refresh(erase, rect);
    }
    int refreshes = 0;
};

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

class FileAddressBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(docs / "alpha" / "beta");
        previous_ = setShellLocationSource([this] {
            return std::vector<ShellLocation>{
                {"home", "Home", pathText(dir / "home"), "user-home"},
                {"documents", "Documents", pathText(docs), "folder-documents"},
            };
        });
        frame = new wxFrame(nullptr, wxID_ANY, "address", wxDefaultPosition, wxSize(700, 200));
        bar = new CountingBar(frame);
        bar->SetSize(0, 0, 600, 26);
        bar->applyPath(ShellPath::fromPath(pathText(docs / "alpha" / "beta")));
        bar->pathChanged.connect([this](ShellPath p) { changes.push_back(p); });
    }
    void TearDown() override
    {
        frame->Destroy();
        setShellLocationSource(previous_);
    }

    wxPoint centreOf(int crumb, bool arrow = false) const
    {
        const FileAddressBar::Crumb& c = bar->crumbs()[static_cast<std::size_t>(crumb)];
        return wxPoint(arrow ? c.x + c.textWidth + 14 : c.x + c.textWidth / 2, 10);
    }

    bool send(wxEventType type, wxPoint at, bool leftHeld = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(leftHeld);
        event.SetEventObject(bar);
        return bar->ProcessWindowEvent(event);
    }

    korr::testing::TempDir dir;
    fs::path docs = dir / "home" / "Documents";
    wxFrame* frame = nullptr;
    CountingBar* bar = nullptr;
    std::vector<ShellPath> changes;

private:
    ShellLocationSource previous_;
};

} // namespace

TEST_F(FileAddressBarTest, CrumbsAreThePathsAncestorsTopFirst)
{
    std::vector<String> names;
    for (const FileAddressBar::Crumb& c : bar->crumbs())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<String>{"Documents", "alpha", "beta"}));
    EXPECT_EQ(bar->crumbs()[1].path.fileSystemPath(), pathText(docs / "alpha"));
    EXPECT_EQ(bar->addressText(), "Documents/alpha/beta");
    EXPECT_TRUE(changes.empty());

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
            EXPECT_EQ(crumb.visible, crumb.x >= 0);
        }
        EXPECT_EQ(xs, c.xs);
    }
    std::vector<FileAddressBar::Crumb> none;
    FileAddressBar::layoutCrumbs(none, 10);
    EXPECT_TRUE(none.empty());
}

TEST(FileAddressBarLayout, HitTestFindsThePartUnderThePoint)
{
    auto crumbs = crumbsOfWidths({50, 60});
    FileAddressBar::layoutCrumbs(crumbs, 300); // x 31 and 101
    const wxSize size(300, 24);
    struct Case
    {
        int x;
        Part part;
    };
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
    frame->Show();
    bar->SetSize(0, 0, 500, 30);
    const int percent = dpiPercent(bar);
    auto scaled = [percent](int n) { return n * percent / 100; };
    const wxSize client = bar->GetClientSize();
    EXPECT_EQ(
        bar->edit()->GetRect(),
        wxRect(scaled(19), scaled(2), client.x - scaled(15) - scaled(19), client.y - scaled(2)));

    const wxPoint empty(client.x - 40, 10);
    ASSERT_EQ(bar->hitTest(empty).kind, FileAddressBar::emptyArea);
    send(wxEVT_LEFT_DOWN, empty);
    send(wxEVT_LEFT_UP, empty);
    EXPECT_TRUE(bar->isEditing());
    EXPECT_EQ(String(bar->edit()->GetValue()), pathText(docs / "alpha" / "beta"));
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
    wxBitmap bitmap(bar->GetClientSize());
    wxMemoryDC dc(bitmap);
    bar->render(dc);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const FileAddressBar::Crumb& hot = bar->crumbs()[1];
    const FileAddressBar::Crumb& cold = bar->crumbs()[0];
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
    struct Case
    {
        fs::path typed;
        bool moves;
        std::vector<String> crumbs;
    };
    const Case cases[] = {
        // Below the current folder, then one of its ancestors: kept in the
        // current branch (under Documents, not under Home).
        {docs / "alpha" / "beta" / "gamma", true, {"Documents", "alpha", "beta", "gamma"}},
        {docs / "alpha", true, {"Documents", "alpha"}},
        // The current folder itself, and a path that does not exist.
        {docs / "alpha", false, {"Documents", "alpha"}},
        {docs / "missing", false, {"Documents", "alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.string());
        changes.clear();
        bar->startEditing();
        bar->edit()->SetValue(pathText(c.typed));
        bar->edit()->commitOnEnter();
        EXPECT_FALSE(bar->isEditing());
        EXPECT_EQ(changes.size(), c.moves ? 1u : 0u);
        std::vector<String> names;
        for (const FileAddressBar::Crumb& crumb : bar->crumbs())
            names.push_back(crumb.name);
        EXPECT_EQ(names, c.crumbs);
    }
}
