// The view window under a real display: its border, its focus while the
// view is unavailable, its size, its context menu and the active view that
// the focus makes (with the commands that go to it).
#include "app/views/AppViewWindow.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/AppViewPanel.h"
#include "app/views/ViewCommands.h"
#include "app/views/ViewContextMenu.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::String;

namespace {

using AreaPtr = korr::RefCountedGuardedPtr<TestArea>;
using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// Without a window manager the display gives the keys to the window under
// the pointer: it is moved into the window that is to get them.
void pointInto(wxWindow* window)
{
    // The simulator moves the real pointer, so the target is in screen coordinates, at the
    // window's centre: a window at (300, 200) of size 100 x 40 gives (350, 220).
    const wxRect rect = window->GetScreenRect();
    wxUIActionSimulator simulator;
    simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    korr::testing::settle();
}

// The keyboard focus on the window, as far as the display gives it.
bool focusOn(wxWindow* window)
{
    // The pointer goes in first, then the frame is raised, then the focus is asked for. The change
    // arrives through events, so the result is polled for up to five seconds. A false result
    // leaves the decision to the caller: skip the test where the display gives no focus, or fail
    // where it already did.
    pointInto(window);
    wxGetTopLevelParent(window)->Raise();
    window->SetFocus();
    return korr::testing::settleUntil([&] { return wxWindow::FindFocus() == window; },
                                      std::chrono::seconds(5));
}

// A view whose interaction mode and context-menu items a test sets.
class ModeView : public TestView
{
public:
    explicit ModeView(wxWindow* parent) : TestView(parent) {}

    int interactionMode() const override { return mode; }
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle,
                             wxContextMenuEvent*) override
    {
        // Counted before the test of withItems, so that a request which ends in an empty menu
        // counts too. The menu test waits on this number in its empty case, where nothing else
        // would show that the request had arrived.
        ++menuRequests;
        if (withItems)
            menu.appendItem("Rescale", [] {});
    }

    // Read again at each query, so a test can change it on a living view. With 0 a locked page
    // leaves the view available; with 1 a lock on the page or on the document panel makes it
    // unavailable.
    int mode = 0;
    bool withItems = true;
    int menuRequests = 0;
};

// A frame with a root panel holding, top to bottom: a button, a view with a
// text field inside, and another button. The view lies in a docked window of
// a work page's dock area; the page, beside them, holds the lock.
class ViewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new ServicesFrame(hostServices(host), "view window", wxPoint(300, 200),
                                  wxSize(400, 300));
        root = new wxPanel(frame);
        // Tab follows the order in which siblings are created, so before, view and after must be
        // made in this order. The Tab test expects to go from before either into the view or past
        // it to after.
        before = new wxButton(root, wxID_ANY, "before");
        view = new ModeView(root);
        inside = new wxTextCtrl(view, wxID_ANY, "inside", wxPoint(10, 10), wxSize(120, -1));
        after = new wxButton(root, wxID_ANY, "after");
        page = new FakePage(root);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(before, 0, wxALL, 4);
        // The view alone has a proportion, so it takes the height the others leave. This gives
        // room below the text field, where the menu test clicks.
        sizer->Add(view, 1, wxEXPAND | wxALL, 4);
        sizer->Add(after, 0, wxALL, 4);
        sizer->Add(page, 0, wxALL, 4);
        root->SetSizer(sizer);
        // This chain leads from the view to the lock: the docked window wraps the view, the area
        // holds the docked window as its content, and the area is made with the page. Without it
        // the page's lock would have no way to reach the view.
        area = AreaPtr(new TestArea(1, page));
        docked = WindowPtr(new DockedWindow(view, String("Boost"), korr::gui::wx::Icon()));
        area->setContent(docked.get());
        frame->Show();
        frame->Layout();
        root->Layout();
        korr::testing::settle();
    }
    void TearDown() override
    {
        // The docked window and its area are let go while the view and the page they were made
        // with still exist. The frame, which takes its child windows with it, goes last.
        docked.reset();
        area.reset();
        frame->Destroy();
        // Destroying a top-level window is deferred, so the pending work is run here instead of
        // running into the next test.
        korr::testing::runPendingCalls();
    }

    // The text field keeps the keys from reaching the frame: a Tab the view
    // window lets pass shows as the focus moving on.
    bool pressTab()
    {
        // The key goes to whatever has the focus, so the caller must have placed the focus first.
        // Any change counts as success, even to no window at all; where the focus landed is for
        // the caller to check.
        wxUIActionSimulator simulator;
        wxWindow* from = wxWindow::FindFocus();
        simulator.Char(WXK_TAB);
        return korr::testing::settleUntil([&] { return wxWindow::FindFocus() != from; },
                                          std::chrono::seconds(5));
    }

    FakeHost host;
    // The windows are plain pointers because their wx parents own them. The two counted pointers
    // below are the references the fixture itself holds and must release.
    ServicesFrame* frame = nullptr;
    wxPanel* root = nullptr;
    wxButton* before = nullptr;
    ModeView* view = nullptr;
    wxTextCtrl* inside = nullptr;
    wxButton* after = nullptr;
    FakePage* page = nullptr;
    AreaPtr area;
    WindowPtr docked;
};

// ---- border -----------------------------------------------------------------------------------

// A view made with a given window style.
class StyledView : public AppViewPanel
{
public:
    StyledView(wxWindow* parent, long style) : AppViewPanel(parent, "bordered", style) {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

TEST(ViewPanelBorder, OnlyTheThemedBorderBecomesSimpleAndOnlyWhileBordersAreSubstituted)
{
    struct Case
    {
        int themeMode;
        long style;
        bool simplified;
    };
    // The second row is the one that changes. The others differ from it in the mode or in the
    // border: the themed border in mode 0 stays, and so do the other borders in mode 1.
    const Case cases[] = {
        {0, wxBORDER_THEME, false},  {1, wxBORDER_THEME, true},    {1, wxBORDER_NONE, false},
        {1, wxBORDER_SUNKEN, false}, {1, wxBORDER_DEFAULT, false}, {1, wxBORDER_RAISED, false},
        {0, wxBORDER_SIMPLE, false},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "borders");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.themeMode << ", style " << std::hex << c.style);
        // The mode must be set before the panels are made, as the border is settled while they are
        // constructed. The scope ends with the loop pass, so no mode carries over to the next
        // case.
        korr::testing::ThemeScope theme(c.themeMode);
        // A bit outside the border mask is added, so that the second comparison below has
        // something to lose if the border change touched other styles.
        const long style = c.style | wxTAB_TRAVERSAL;
        auto* view = new StyledView(frame, style);
        // Unchanged: what the same panel without the filter makes of it.
        auto* plain = new korr::gui::wx::Panel(frame, "plain", style);
        // The unchanged value is read from the plain panel and not from c.style, since the panel
        // class may itself turn a requested border into another. Comparing with the request would
        // then blame the view for it.
        const long expected =
            c.simplified ? long(wxBORDER_SIMPLE) : plain->GetWindowStyleFlag() & wxBORDER_MASK;
        EXPECT_EQ(view->GetWindowStyleFlag() & wxBORDER_MASK, expected);
        EXPECT_EQ(view->GetWindowStyleFlag() & ~long(wxBORDER_MASK),
                  plain->GetWindowStyleFlag() & ~long(wxBORDER_MASK));
        EXPECT_EQ(view->GetMinSize(), wxSize(20, 20));
        view->Destroy();
        plain->Destroy();
    }
    frame->Destroy();
    korr::testing::runPendingCalls();
}

// ---- focus while unavailable -------------------------------------------------------------------

TEST_F(ViewWindowTest, AnUnavailableViewRefusesTheFocusForItselfAndItsChildren)
{
    struct Case
    {
        const char* name;
        int mode;
        bool pageLocked;
        bool documentLocked;
        bool available;
    };
    // Mode 0 ignores the locked page. In mode 1 either lock is enough by itself, which the last
    // two rows show one at a time.
    const Case cases[] = {
        {"mode 0, locked page", 0, true, false, true},
        {"mode 1, unlocked", 1, false, false, true},
        {"mode 1, locked page", 1, true, false, false},
        {"mode 1, locked document panel", 1, false, true, false},
    };
    // A second view without children, in an area of its own on the same page. A wx panel answers
    // the focus questions differently when it has children that can take the focus, so both kinds
    // are asked.
    auto* bare = new ModeView(root);
    auto bareArea = AreaPtr(new TestArea(1, page));
    auto bareDocked = WindowPtr(new DockedWindow(bare, String("Bare"), korr::gui::wx::Icon()));
    bareArea->setContent(bareDocked.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->mode = bare->mode = c.mode;
        page->locked = c.pageLocked;
        host.documentLocked = c.documentLocked;
        EXPECT_EQ(view->isAvailable(), c.available);
        EXPECT_EQ(view->AcceptsFocus(), c.available);
        // The text field inside would accept the focus by itself. A false answer here shows that
        // the view also speaks for its children.
        EXPECT_EQ(view->AcceptsFocusRecursively(), c.available);
        EXPECT_EQ(view->AcceptsFocusFromKeyboard(), c.available);
        EXPECT_EQ(bare->AcceptsFocus(), c.available);
        EXPECT_EQ(bare->AcceptsFocusRecursively(), c.available);
        EXPECT_EQ(bare->AcceptsFocusFromKeyboard(), c.available);
    }
    bareDocked.reset();
    bareArea.reset();
    bare->Destroy();
}

TEST_F(ViewWindowTest, TheTabKeyPassesAnUnavailableViewBy)
{
    struct Case
    {
        const char* name;
        bool pageLocked;
        bool intoView;
    };
    const Case cases[] = {{"unlocked", false, true}, {"locked", true, false}};
    // Mode 1 makes the page's lock count; in mode 0 both cases would lead into the view.
    view->mode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->locked = c.pageLocked;
        if (!focusOn(before))
            GTEST_SKIP() << "the display gives the test window no focus";
        ASSERT_TRUE(pressTab());
        // From before, one Tab reaches the text field when unlocked, as the panel hands the focus
        // to its child, and after when locked. The cast is needed because the two branches are
        // pointers to unrelated control classes.
        EXPECT_EQ(wxWindow::FindFocus(), c.intoView ? static_cast<wxWindow*>(inside) : after);
    }
}

// ---- size ---------------------------------------------------------------------------------------

// A panel that records the sizes that reach it.
class SizeRecordingPanel : public korr::gui::wx::Panel
{
public:
    SizeRecordingPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style, const wxString& name)
        : Panel(parent, id, position, size, style, name)
    {}

    std::vector<wxSize> requests;

protected:
    // This class is the base under AppViewWindow, so what it records is the size after the minimum
    // was applied, with a -1 still visible as -1. GetSize alone could not show that.
    void DoSetSize(int x, int y, int width, int height, int flags) override
    {
        requests.emplace_back(width, height);
        Panel::DoSetSize(x, y, width, height, flags);
    }
};

class RecordingView : public AppViewWindow<SizeRecordingPanel>
{
public:
    explicit RecordingView(wxWindow* parent)
        : AppViewWindow<SizeRecordingPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxTAB_TRAVERSAL, "recording")
    {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

TEST(ViewWindowSize, TheMinimumIsKeptWhereNeitherValueIsNegative)
{
    struct Case
    {
        wxSize requested;
        wxSize minimum;
        wxSize expected;
    };
    // Width and height are treated separately: 50 x 10 with a minimum of 20 x 20 becomes 50 x 20.
    // A requested -1 stays although it is below 20, and a minimum of -1 sets no limit, so 5 x 5
    // with -1 x 20 becomes 5 x 20.
    const Case cases[] = {
        {{5, 5}, {20, 20}, {20, 20}},   {{50, 10}, {20, 20}, {50, 20}},
        {{-1, 5}, {20, 20}, {-1, 20}},  {{5, -1}, {20, 20}, {20, -1}},
        {{5, 5}, {-1, 20}, {5, 20}},    {{5, 5}, {-1, -1}, {5, 5}},
        {{60, 70}, {20, 20}, {60, 70}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppViewPanel::applyMinimumSize(c.requested.x, c.requested.y, c.minimum),
                  c.expected)
            << c.requested.x << "x" << c.requested.y;
}

TEST(ViewWindowSize, ARealWindowKeepsItsMinimumAndPassesMinusOneOn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sizes", wxPoint(0, 0), wxSize(400, 300));
    auto* view = new RecordingView(frame);
    view->SetMinSize(wxSize(30, 25));
    // A known size above the minimum to start from: the steps below build on each other, since a
    // -1 keeps the size the step before left.
    view->SetSize(60, 70);
    ASSERT_EQ(view->GetSize(), wxSize(60, 70));
    view->requests.clear();

    // With wxSIZE_USE_EXISTING a -1 means the present value. The width 10 is raised to 30, while
    // the height goes on as -1 and stays 70. Raising it to the minimum would have shrunk the
    // window to 25.
    view->SetSize(-1, -1, 10, -1, wxSIZE_USE_EXISTING);
    EXPECT_EQ(view->requests.back(), wxSize(30, -1));
    EXPECT_EQ(view->GetSize(), wxSize(30, 70));
    view->SetSize(-1, -1, -1, 5, wxSIZE_USE_EXISTING);
    EXPECT_EQ(view->requests.back(), wxSize(-1, 25));
    EXPECT_EQ(view->GetSize(), wxSize(30, 25));
    view->SetSize(wxSize(90, 40));
    EXPECT_EQ(view->GetSize(), wxSize(90, 40));
    frame->Destroy();
    korr::testing::runPendingCalls();
}

// ---- context menu -------------------------------------------------------------------------------

TEST_F(ViewWindowTest, TheContextMenuShowsOnlyWithItemsAndThenTakesTheFocus)
{
    struct Case
    {
        const char* name;
        bool withItems;
        bool shown;
    };
    const Case cases[] = {{"empty", false, false}, {"with items", true, true}};
    int shownCount = 0;
    // The hook receives the menu and merely counts it, so no popup waits for a user. It holds
    // shownCount by reference and lasts for the whole loop.
    const ViewMenuShowerHook::Scope shower(
        [&](wxWindow&, korr::gui::wx::MenuPopup&) { ++shownCount; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->withItems = c.withItems;
        shownCount = 0;
        // The focus starts outside the view, so that an active view after the click can come from
        // nothing but the menu request.
        if (!focusOn(after))
            GTEST_SKIP() << "the display gives the test window no focus";
        EXPECT_EQ(AppView::activeView(), nullptr);
        const int requests = view->menuRequests;
        // A right click on the view asks for its menu (at another place
        // each time, so that the display makes no double click of two).
        const wxRect rect = view->GetScreenRect();
        wxUIActionSimulator simulator;
        // The difference &c - cases is the index of the case, which works because c is a reference
        // into the array. The clicks land 10 and then 50 pixels from the right edge, both 10 above
        // the bottom, clear of the text field.
        simulator.MouseMove(rect.GetBottomRight() - wxPoint(10 + 40 * (&c - cases), 10));
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(korr::testing::settleUntil([&] { return view->menuRequests > requests; }));
        // The request is counted while the menu is still being filled. What follows, the showing
        // and the move of the focus, needs this further wait, and so does the proof that nothing
        // was shown.
        korr::testing::settle();
        EXPECT_EQ(shownCount, c.shown ? 1 : 0);
        if (c.shown)
            EXPECT_EQ(AppView::activeView(), view);
        else
            EXPECT_EQ(wxWindow::FindFocus(), after);
    }
}

TEST_F(ViewWindowTest, TheActiveViewKeepsTheFocusWhenItsMenuShows)
{
    const ViewMenuShowerHook::Scope shower([](wxWindow&, korr::gui::wx::MenuPopup&) {});
    // A second field is used because a panel given the focus anew may pass it to its first child.
    // If the view took the focus again, it could end up in the other field, and the comparison
    // below would notice.
    auto* second = new wxTextCtrl(view, wxID_ANY, "second", wxPoint(10, 60), wxSize(120, -1));
    if (!focusOn(second))
        GTEST_SKIP() << "the display gives the test window no focus";
    // The event is sent straight to the view, without a click that could itself move the focus.
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, view->GetId());
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
    korr::testing::settle();
    EXPECT_EQ(view->menuRequests, 1);
    EXPECT_EQ(wxWindow::FindFocus(), second);
}

// ---- the active view and its commands -----------------------------------------------------------

TEST_F(ViewWindowTest, TheActiveViewIsTheFirstViewAboveTheFocusedWindow)
{
    auto* nested = new wxPanel(view, wxID_ANY, wxPoint(150, 10), wxSize(100, 80));
    auto* deep = new wxTextCtrl(nested, wxID_ANY, "deep", wxPoint(0, 0), wxSize(90, -1));
    // Both views lie above the inner field, so this case tells the nearest view from the outermost
    // one. The field deep, under a plain panel, shows that windows which are no views are passed
    // over on the way up.
    auto* innerView = new ModeView(view);
    innerView->SetSize(150, 100, 100, 60);
    auto* innerField = new wxTextCtrl(innerView, wxID_ANY, "inner", wxPoint(0, 0), wxSize(90, -1));
    struct Case
    {
        const char* name;
        wxWindow* focus;
        AppView* active;
    };
    const Case cases[] = {
        {"a child", inside, view},
        {"a grandchild", deep, view},
        {"inside a view inside the view", innerField, innerView},
        {"outside every view", after, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!focusOn(c.focus))
            GTEST_SKIP() << "the display gives the test window no focus";
        EXPECT_EQ(AppView::activeView(), c.active);
    }
}

TEST_F(ViewWindowTest, ViewCommandsGoToTheActiveViewAndAreUnhandledWithoutOne)
{
    korr::gui::wx::Action interpolate;
    // No finder: the view the focus is in.
    bindViewCommand(interpolate, "actions/context/interpolate", korr::gui::wx::Icon(),
                    &AppView::onInterpolate, {});
    const auto fire = [&] {
        korr::gui::wx::ActionEventArgs args;
        // Set to true beforehand, so that a false result must have been written by the command and
        // is not just the starting value.
        args.handled = true;
        args.action = &interpolate;
        interpolate.trigger(args);
        return args.handled;
    };
    if (!focusOn(inside))
        GTEST_SKIP() << "the display gives the test window no focus";
    EXPECT_TRUE(fire());
    EXPECT_EQ(view->interpolateCount, 1);
    // An assertion and not a skip: the display has given the focus once in this test, so a failure
    // now is a real one.
    ASSERT_TRUE(focusOn(before));
    // The view that was active a moment ago gets nothing: its count stays at 1, so the target is
    // looked up when the action fires and not remembered.
    EXPECT_FALSE(fire());
    EXPECT_EQ(view->interpolateCount, 1);
}

} // namespace
