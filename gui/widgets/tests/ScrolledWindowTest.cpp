// The scrolled window panel's own scroll bars: when they come and go, the
// client area without them and without the border, hit codes, the page
// assertion, scrolling the client area, the scroll events they report; and
// the scrolled window that the scrolling logic of wxScrolled drives through
// them.
#include "gui/widgets/ScrolledWindow.h"
#include "gui/widgets/ScrolledWindowPanel.h"
#include "gui/widgets/WindowScrollBar.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/ScrollBarSkin.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

using namespace korr::gui::wx;

namespace {

// Counts the repaints it asks for and the size events it receives.
class CountingScrolledPanel : public ScrolledWindowPanel
{
public:
    // The handler is bound before Create() runs, so size events sent during creation count as
    // well; tests therefore compare against a count they took earlier. Skip() passes the event on,
    // without which the panel's own size handling would not see it.
    CountingScrolledPanel()
    {
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { ++sizeEvents, e.Skip(); });
    }
    // Refresh() is virtual, so calls the base class makes on itself are counted along with those
    // from outside. The count is of requests, not of paint events, and needs no event loop to
    // grow.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        ScrolledWindowPanel::Refresh(erase, rect);
    }
    int refreshes = 0;
    int sizeEvents = 0;
};

// Runs each test once per theme mode: with 0 the bars are native and have no renderer, 1 is the
// dark theme and 2 a light custom look. Tests branch on GetParam(), or on the bar's renderer,
// where the looks differ.
class ScrolledWindowTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Set before any window is made, since bars created from here on are expected to have a
        // renderer in modes 1 and 2 and none in mode 0.
        graphics.graphics().themeMode = GetParam();
        frame = new wxFrame(nullptr, wxID_ANY, "scrolled", wxDefaultPosition, wxSize(500, 500));
        frame->Show();
    }
    // The frame owns the panels the tests create with new, so destroying it takes them along. For
    // a top-level window Destroy() only schedules the deletion.
    void TearDown() override { frame->Destroy(); }

    // Two-step creation: the counting constructor first, then Create() with the style, which makes
    // the bars. The fixed size of 200 by 150 is what the tests' coordinates and expected
    // rectangles are worked out from.
    CountingScrolledPanel* makePanel(long style)
    {
        auto* panel = new CountingScrolledPanel;
        panel->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        panel->SetSize(0, 0, 200, 150);
        return panel;
    }

    // A child's rectangle relative to the panel's top-left corner.
    static wxRect placed(wxWindow* panel, wxWindow* child)
    {
        // Taking both positions on the screen keeps the parent's client area origin, which the own
        // border moves by one pixel, out of the result.
        return wxRect(child->GetScreenPosition() - panel->GetScreenPosition(), child->GetSize());
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

} // namespace

TEST_P(ScrolledWindowTest, BarsExistWhileNeededAndOnlyTheirComingAndGoingResizes)
{
    CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL);
    // Creation makes the bars the style asks for, before any values.
    ASSERT_NE(panel->verticalBar(), nullptr);
    ASSERT_NE(panel->horizontalBar(), nullptr);
    EXPECT_NE(panel->corner(), nullptr);
    EXPECT_TRUE(panel->verticalBar()->isWindowBar());
    EXPECT_EQ(panel->verticalBar()->renderer() != nullptr, GetParam() != 0);

    // One call of SetScrollbar() and the state after it: which bars exist, and whether the call
    // led to a repaint request and a size event. The steps build on each other, each starting with
    // the bars the one before left, so their order matters.
    struct Step
    {
        const char* name;
        int orientation, position, thumb, range;
        bool vertical, horizontal, resized;
    };
    // Both bars exist at the start. A thumb of 10 in a range of 10 shows everything, so that bar
    // goes; setting it to 0 afterwards changes nothing. With 20 of 100 after 10 of 100 the bar
    // stays and just takes new values, hence no resize.
    const Step steps[] = {
        {"range 0 deletes", wxVERTICAL, 0, 0, 0, false, true, true},
        {"thumb = range needs no bar", wxHORIZONTAL, 0, 10, 10, false, false, true},
        {"still none", wxHORIZONTAL, 0, 0, 0, false, false, false},
        {"needed again", wxVERTICAL, 0, 10, 100, true, false, true},
        {"values only", wxVERTICAL, 5, 20, 100, true, false, false},
        {"both", wxHORIZONTAL, 3, 20, 50, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The counters only grow, so each step is measured against their values just before the
        // call.
        const int refreshes = panel->refreshes;
        const int sizes = panel->sizeEvents;
        panel->SetScrollbar(s.orientation, s.position, s.thumb, s.range);
        EXPECT_EQ(panel->verticalBar() != nullptr, s.vertical);
        EXPECT_EQ(panel->horizontalBar() != nullptr, s.horizontal);
        EXPECT_EQ(panel->corner() != nullptr, s.vertical && s.horizontal);
        // Compared as "grew or not": how many repaints or size events one change causes is left
        // open, but a step without a change must cause none.
        EXPECT_EQ(panel->refreshes > refreshes, s.resized);
        EXPECT_EQ(panel->sizeEvents > sizes, s.resized);
    }
    // The accessors read the bars: thumb and page are both the visible part.
    EXPECT_EQ(panel->GetScrollPos(wxVERTICAL), 5);
    EXPECT_EQ(panel->GetScrollThumb(wxVERTICAL), 20);
    EXPECT_EQ(panel->GetScrollRange(wxVERTICAL), 100);
    EXPECT_EQ(panel->verticalBar()->GetPageSize(), 20);
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), 3);
    panel->SetScrollPos(wxVERTICAL, 7);
    EXPECT_EQ(panel->GetScrollPos(wxVERTICAL), 7);
    // Without a bar: 0.
    panel->SetScrollbar(wxVERTICAL, 0, 0, 0);
    // There is no bar left to hold the position, so the 7 is dropped and reads back as 0.
    panel->SetScrollPos(wxVERTICAL, 7);
    EXPECT_EQ(panel->GetScrollPos(wxVERTICAL), 0);
    EXPECT_EQ(panel->GetScrollThumb(wxVERTICAL), 0);
    EXPECT_EQ(panel->GetScrollRange(wxVERTICAL), 0);
}

TEST_P(ScrolledWindowTest, ABarDeletedDuringItsPressGoesOnceThePressIsOver)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "native bars take no synthetic presses";
    CountingScrolledPanel* panel = makePanel(wxVSCROLL);
    panel->SetScrollbar(wxVERTICAL, 0, 10, 100);
    WindowScrollBar* bar = panel->verticalBar();
    // The bar is deleted later in this test, so the raw pointer may be used only while this
    // reference is still set.
    wxWeakRef<wxWindow> watched(bar);
    // The down arrow is held; a handler of the change finds the bar unneeded.
    bar->Bind(wxEVT_SCROLL_CHANGED,
              [panel](wxScrollEvent&) { panel->SetScrollbar(wxVERTICAL, 0, 0, 0); });
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // Three pixels above the bottom edge, which lies within the down arrow.
    press.SetPosition(wxPoint(2, bar->GetSize().y - 3));
    // Everything happens inside this call: the press scrolls by a line, the change event runs the
    // handler above, and that drops the bar while the bar's own mouse handling is still on the
    // stack. Deleting it right there would leave that code working on a dead object.
    bar->ProcessWindowEvent(press);
    // The panel has let go of the bar already, but the object lives on, hidden and without the
    // mouse capture.
    EXPECT_EQ(panel->verticalBar(), nullptr);
    ASSERT_TRUE(watched);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->HasCapture());
    // Idle processing is run by hand on each check, as that is when wxWidgets deletes objects
    // scheduled for destruction. The weak reference becomes null once the bar is gone.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !watched;
    }));
}

TEST_P(ScrolledWindowTest, AlwaysShownVerticalBarIsDisabledInsteadOfDeleted)
{
    // wxVSCROLL is not given: the always-show style alone is enough for the vertical bar to be
    // made.
    CountingScrolledPanel* panel = makePanel(wxALWAYS_SHOW_SB | wxHSCROLL);
    EXPECT_TRUE(panel->alwaysShowsVerticalBar());
    ASSERT_NE(panel->verticalBar(), nullptr);
    const int sizes = panel->sizeEvents;
    panel->SetScrollbar(wxVERTICAL, 0, 0, 0);
    ASSERT_NE(panel->verticalBar(), nullptr);
    EXPECT_FALSE(panel->verticalBar()->IsEnabled());
    // The bar keeps its place while disabled, so the client area stays as it was and no size event
    // is due.
    EXPECT_EQ(panel->sizeEvents, sizes);
    panel->SetScrollbar(wxVERTICAL, 0, 10, 100);
    EXPECT_TRUE(panel->verticalBar()->IsEnabled());
    // The horizontal bar is deleted as usual.
    panel->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
}

TEST_P(ScrolledWindowTest, SwitchesDeleteTheirBarsAndCreateNothing)
{
    CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL);
    int sizes = panel->sizeEvents;
    panel->setHorizontalScrollbarAllowed(false);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    EXPECT_NE(panel->verticalBar(), nullptr);
    EXPECT_EQ(panel->corner(), nullptr);
    EXPECT_GT(panel->sizeEvents, sizes);
    // 10 of 100 would normally need a bar, but the switch has precedence over the values.
    panel->SetScrollbar(wxHORIZONTAL, 0, 10, 100);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    // Allowing the bar again only lifts the ban. The bar returns with the next SetScrollbar() that
    // needs one, as the two calls below show.
    panel->setHorizontalScrollbarAllowed(true);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    panel->SetScrollbar(wxHORIZONTAL, 0, 10, 100);
    EXPECT_NE(panel->horizontalBar(), nullptr);

    sizes = panel->sizeEvents;
    panel->setScrollbarsEnabled(false);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    EXPECT_EQ(panel->verticalBar(), nullptr);
    EXPECT_EQ(panel->corner(), nullptr);
    EXPECT_GT(panel->sizeEvents, sizes);
    // Values set while the bars are off are not kept for later: after enabling them again there is
    // still no vertical bar.
    panel->SetScrollbar(wxVERTICAL, 0, 10, 100);
    panel->setScrollbarsEnabled(true);
    EXPECT_EQ(panel->verticalBar(), nullptr);
    // Switching off with no bar left changes nothing.
    sizes = panel->sizeEvents;
    panel->setVerticalScrollbarAllowed(false);
    EXPECT_EQ(panel->sizeEvents, sizes);

    // A panel whose bars are off from the start creates none.
    auto* off = new ScrolledWindowPanel;
    // This has to come between construction and Create(), because Create() already makes the bars
    // the style asks for.
    off->setScrollbarsEnabled(false);
    off->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    EXPECT_EQ(off->verticalBar(), nullptr);
}

TEST_P(ScrolledWindowTest, BorderStylesBecomeTheOwnBorderAndNarrowTheClientArea)
{
    // own tells whether the border style is turned into the panel's one-pixel border. The static
    // and none styles give no border at all.
    struct Case
    {
        const char* name;
        long border;
        bool own;
    };
    const Case cases[] = {
        {"simple", wxBORDER_SIMPLE, true},  {"sunken", wxBORDER_SUNKEN, true},
        {"raised", wxBORDER_RAISED, true},  {"theme", wxBORDER_THEME, true},
        {"static", wxBORDER_STATIC, false}, {"none", wxBORDER_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL | c.border);
        EXPECT_EQ(panel->hasBorder(), c.own);
        // The native window never has a border.
        EXPECT_EQ(panel->GetWindowStyleFlag() & ScrolledWindowPanel::kBorderMask, 0);
        EXPECT_FALSE(panel->HasFlag(wxBORDER_STATIC));
        EXPECT_TRUE(panel->HasFlag(wxCLIP_CHILDREN));
        EXPECT_FALSE(panel->HasFlag(wxHSCROLL) || panel->HasFlag(wxVSCROLL));
        // Border width on one side; sizes lose it twice, positions shift by it once.
        const int m = c.own ? 1 : 0;
        // Bar sizes are read from the bars instead of being written down, since they differ
        // between looks and platforms.
        const int vw = panel->verticalBar()->GetSize().x;
        const int hh = panel->horizontalBar()->GetSize().y;
        EXPECT_GT(vw, 0);
        EXPECT_GT(hh, 0);
        // With a bar 17 pixels wide, for example, a bordered panel has 200 - 17 - 2 = 181 pixels
        // of client width, and one without a border 183.
        EXPECT_EQ(panel->GetClientSize(), wxSize(200 - vw - 2 * m, 150 - hh - 2 * m));
        EXPECT_EQ(panel->GetClientAreaOrigin(), wxPoint(m, m));
        EXPECT_EQ(panel->GetClientRect().GetPosition(), wxPoint(m, m));
        EXPECT_EQ(panel->GetWindowBorderSize(), wxSize(2 * m, 2 * m));
        // The bars lie along the right and bottom edges of the whole panel.
        EXPECT_EQ(placed(panel, panel->verticalBar()), wxRect(200 - vw, 0, vw, 150 - hh));
        // The bars ignore the border and start at the outer edge. Each ends where the other
        // begins, which leaves the square at the bottom right to the corner window.
        EXPECT_EQ(placed(panel, panel->horizontalBar()), wxRect(0, 150 - hh, 200 - vw, hh));
        EXPECT_EQ(placed(panel, panel->corner()).GetPosition(), wxPoint(200 - vw, 150 - hh));

        // Setting the client size leaves room for bars and border.
        panel->SetClientSize(120, 90);
        EXPECT_EQ(panel->GetClientSize(), wxSize(120, 90));
        EXPECT_EQ(panel->GetSize(), wxSize(120 + vw + 2 * m, 90 + hh + 2 * m));
        panel->Destroy();
    }
}

TEST_P(ScrolledWindowTest, HitCodesForTheBarsAndTheirCorner)
{
    CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE);
    // The first pixel column of the vertical bar and the first row of the horizontal one, the
    // limits the cases probe from both sides.
    const int vx = 200 - panel->verticalBar()->GetSize().x;
    const int hy = 150 - panel->horizontalBar()->GetSize().y;
    struct Case
    {
        int x, y;
        wxHitTest hit;
    };
    // Points count from the panel's outer top-left corner, so x runs from 0 to 199 and 200 is
    // already outside. At hy - 1 the vertical bar has its last row; from hy down the same columns
    // belong to the corner.
    const Case cases[] = {
        {10, 10, wxHT_WINDOW_INSIDE},
        {vx, 10, wxHT_WINDOW_VERT_SCROLLBAR},
        {vx - 1, 10, wxHT_WINDOW_INSIDE},
        {10, hy, wxHT_WINDOW_HORZ_SCROLLBAR},
        {vx, hy - 1, wxHT_WINDOW_VERT_SCROLLBAR},
        {199, 149, wxHT_WINDOW_CORNER},
        {-1, 10, wxHT_WINDOW_OUTSIDE},
        {200, 10, wxHT_WINDOW_OUTSIDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Without the horizontal bar its strip falls to the client area, so the same point now counts
    // as inside.
    panel->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    EXPECT_EQ(panel->HitTest(10, hy), wxHT_WINDOW_INSIDE);
}

namespace {

struct RecordedAssertion
{
    std::string condition;
    std::string message;
};
// wxWidgets takes a plain function as assertion handler, which can carry no context, so the vector
// to fill is passed through this pointer. While it is null, assertions are dropped.
std::vector<RecordedAssertion>* recordedAssertions = nullptr;

void recordAssertion(const wxString&, int, const wxString&, const wxString& condition,
                     const wxString& message)
{
    if (recordedAssertions)
        recordedAssertions->push_back({condition.ToStdString(), message.ToStdString()});
}

} // namespace

TEST_P(ScrolledWindowTest, PageLargerThanTheRangeIsReportedAndUsed)
{
    CountingScrolledPanel* panel = makePanel(wxVSCROLL);
    std::vector<RecordedAssertion> seen;
    recordedAssertions = &seen;
    wxAssertHandler_t previous = wxSetAssertHandler(recordAssertion);
    // A page of 20 in a range of 10 must assert; the next call, 10 in 20, is in order. Exactly one
    // record is therefore expected from the two calls.
    panel->SetScrollbar(wxVERTICAL, 0, 20, 10);
    panel->SetScrollbar(wxVERTICAL, 0, 10, 20);
    // The old handler is put back before the first check: a failing ASSERT_EQ leaves the test at
    // once, and the pointer would then still lead to the destroyed vector.
    wxSetAssertHandler(previous);
    recordedAssertions = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].condition, "pageSize <= range");
    EXPECT_EQ(seen[0].message, "page size can't be greater than range");
    EXPECT_NE(panel->verticalBar(), nullptr);
}

TEST_P(ScrolledWindowTest, ScrollingTheClientAreaPutsTheBarsBackAndRepaints)
{
    CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE);
    auto* content = new wxPanel(panel, wxID_ANY, wxPoint(10, 10), wxSize(40, 40));
    // The places before scrolling. The bars are child windows like the content, so moving the
    // panel's children moves them too unless the panel puts them back.
    const wxRect vertical = placed(panel, panel->verticalBar());
    const wxRect horizontal = placed(panel, panel->horizontalBar());
    const wxPoint before = placed(panel, content).GetPosition();
    const int refreshes = panel->refreshes;
    // Negative distances move the content left and up, here by 5 and 20 pixels.
    panel->ScrollWindow(-5, -20);
    korr::testing::pumpEvents();
    EXPECT_EQ(placed(panel, content).GetPosition(), before + wxPoint(-5, -20));
    EXPECT_EQ(placed(panel, panel->verticalBar()), vertical);
    EXPECT_EQ(placed(panel, panel->horizontalBar()), horizontal);
    // Any freezing of the bar during the move must have been undone by now, or it would stop
    // painting.
    EXPECT_FALSE(panel->verticalBar()->isFrozen());
    EXPECT_GT(panel->refreshes, refreshes);
    // No distance, no work.
    const int after = panel->refreshes;
    panel->ScrollWindow(0, 0);
    EXPECT_EQ(panel->refreshes, after);
}

TEST_P(ScrolledWindowTest, OwnBarsReportAsWindowScrollingOtherControlsPassThrough)
{
    CountingScrolledPanel* panel = makePanel(wxVSCROLL);
    panel->SetScrollbar(wxVERTICAL, 0, 10, 100);
    struct Seen
    {
        wxEventType type;
        int position;
        int orientation;
    };
    std::vector<Seen> windowEvents;
    for (const auto& type : {wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_THUMBTRACK})
        panel->Bind(type, [&](wxScrollWinEvent& e) {
            // The values are copied out, since the event object lives only as long as its
            // dispatch. Without Skip() the event ends here.
            windowEvents.push_back({e.GetEventType(), e.GetPosition(), e.GetOrientation()});
        });
    // Scroll events of controls travel up through the parents until one handles them. What arrives
    // at the frame is thus what the panel let through.
    std::vector<wxEventType> reachedFrame;
    for (const auto& type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEDOWN})
        frame->Bind(type, [&](wxScrollEvent& e) { reachedFrame.push_back(e.GetEventType()); });

    // The GUI library's scroll event of one of the panel's bars (a native
    // bar sends these) becomes the panel's window scroll event.
    WindowScrollBar* bar = panel->verticalBar();
    wxScrollEvent native(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 12, wxVERTICAL);
    // The constructor sets no event object, so the sender has to be named by hand.
    native.SetEventObject(bar);
    bar->ProcessWindowEvent(native);
    ASSERT_EQ(windowEvents.size(), 1u);
    EXPECT_EQ(windowEvents[0].type, wxEVT_SCROLLWIN_THUMBTRACK);
    EXPECT_EQ(windowEvents[0].position, 12);
    EXPECT_EQ(windowEvents[0].orientation, wxVERTICAL);
    EXPECT_TRUE(reachedFrame.empty());

    // A line scroll of the bar: the change goes up as it is, the line as
    // the window's.
    if (bar->renderer()) {
        // The synthetic event above did not move the bar, so one line down from 0 reports position
        // 1. The frame listens for the line event as well; that it gets just the change shows the
        // line event was converted.
        bar->lineScroll(1);
        ASSERT_EQ(windowEvents.size(), 2u);
        EXPECT_EQ(windowEvents[1].type, wxEVT_SCROLLWIN_LINEDOWN);
        EXPECT_EQ(windowEvents[1].position, 1);
        EXPECT_EQ(reachedFrame, std::vector<wxEventType>{wxEVT_SCROLL_CHANGED});
    }

    // Another control's scroll events are not the panel's.
    reachedFrame.clear();
    // A plain panel is enough as the other control: what counts is that the event comes from a
    // child that is not one of the bars.
    auto* slider = new wxPanel(panel);
    wxScrollEvent foreign(wxEVT_SCROLL_LINEDOWN, slider->GetId(), 3, wxVERTICAL);
    foreign.SetEventObject(slider);
    slider->ProcessWindowEvent(foreign);
    EXPECT_EQ(reachedFrame, std::vector<wxEventType>{wxEVT_SCROLL_LINEDOWN});
}

TEST_P(ScrolledWindowTest, ScrolledWindowIsDrivenByTheScrollingLogic)
{
    auto* window = new ScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    window->SetSize(0, 0, 200, 150);
    // A custom theme gives it a border.
    EXPECT_EQ(window->hasBorder(), GetParam() != 0);
    EXPECT_EQ(window->GetTargetWindow(), window);

    // Units of 10 pixels, 100 in each direction, make a content of 1000 by 1000 pixels, far more
    // than the window shows, so both bars appear.
    window->SetScrollbars(10, 10, 100, 100);
    ASSERT_NE(window->verticalBar(), nullptr);
    ASSERT_NE(window->horizontalBar(), nullptr);
    EXPECT_TRUE(window->IsScrollbarShown(wxVERTICAL));
    const wxSize client = window->GetClientSize();
    EXPECT_EQ(window->GetScrollRange(wxVERTICAL), 100);
    // The thumb counts whole visible units: a client height of 133 pixels would give 13.
    EXPECT_EQ(window->GetScrollThumb(wxVERTICAL), client.y / 10);
    EXPECT_EQ(window->GetScrollThumb(wxHORIZONTAL), client.x / 10);

    window->Scroll(4, 30);
    EXPECT_EQ(window->GetViewStart(), wxPoint(4, 30));
    EXPECT_EQ(window->GetScrollPos(wxVERTICAL), 30);
    // The view start in units times the unit size: 4 * 10 and 30 * 10.
    EXPECT_EQ(window->CalcUnscrolledPosition(wxPoint(0, 0)), wxPoint(40, 300));
    // Past the end: the last page.
    window->Scroll(-1, 1000);
    // The -1 leaves the horizontal position alone. With 13 visible units the last possible start
    // would be 100 - 13 = 87.
    EXPECT_EQ(window->GetViewStart().y, 100 - client.y / 10);

    // Lines and pages by code, held to the range.
    const int lastPage = 100 - client.y / 10;
    struct Case
    {
        int from;
        int lines;
        int pages;
        int to;
    };
    // A case with pages uses ScrollPages(), otherwise ScrollLines(). From 30, 40 lines up would
    // give -10 and is held at 0; one page down from 0 moves by the visible units, client.y / 10.
    const Case cases[] = {
        {30, 5, 0, 35},       {30, -40, 0, 0},          {30, 1000, 0, lastPage},
        {0, -1, 0, 0},        {0, 0, 1, client.y / 10}, {lastPage, 0, 2, lastPage},
        {30, 0, -1000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        window->Scroll(-1, c.from);
        const bool moved = c.pages ? window->ScrollPages(c.pages) : window->ScrollLines(c.lines);
        EXPECT_EQ(window->GetViewStart().y, c.to);
        // The return value tells whether the view moved, so a request stopped at an end, such as
        // one line up from 0, gives false.
        EXPECT_EQ(moved, c.to != c.from);
    }

    // The wheel scrolls through the bars too.
    window->Scroll(-1, 30);
    // An event built by hand carries no wheel data, so the fields are filled in here: a rotation
    // of -120 with a delta of 120 is one notch down, at 3 lines per notch, from 30 to 33.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    // Sent through GetEventHandler(), because the scrolling logic of wxScrolled puts its own
    // handler in front of the window's.
    window->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(window->GetViewStart().y, 33);
    EXPECT_EQ(window->GetScrollPos(wxVERTICAL), 33);
    wheel.m_wheelRotation = 120;
    window->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(window->GetViewStart().y, 30);
    // A delta of 0 gives no notch size to divide by; such an event must be passed on without
    // moving the view. The skip flag is cleared first, so that finding it set afterwards is the
    // result of this pass alone.
    wheel.m_wheelDelta = 0;
    wheel.Skip(false);
    window->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_TRUE(wheel.GetSkipped());
    EXPECT_EQ(window->GetViewStart().y, 30);

    // The skinned bar's arrow scrolls the window by a line.
    WindowScrollBar* bar = window->verticalBar();
    if (bar->renderer()) {
        window->Scroll(-1, 30);
        // Press and release in the down arrow together make one line, from 30 to 31, and window
        // and bar must agree on it.
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(2, bar->GetSize().y - 3));
        bar->ProcessWindowEvent(press);
        wxMouseEvent release(wxEVT_LEFT_UP);
        bar->ProcessWindowEvent(release);
        EXPECT_EQ(window->GetViewStart().y, 31);
        EXPECT_EQ(bar->GetThumbPosition(), 31);
    }

    // Content that fits needs no bars.
    window->SetScrollbars(10, 10, 5, 5);
    EXPECT_EQ(window->verticalBar(), nullptr);
    EXPECT_EQ(window->horizontalBar(), nullptr);
    EXPECT_EQ(window->GetViewStart(), wxPoint(0, 0));
    EXPECT_EQ(window->GetClientSize(), window->GetSize() - window->GetWindowBorderSize());

    // Never shown: not allowed any more.
    window->SetScrollbars(10, 10, 100, 100);
    // The first argument is for the horizontal bar, which goes at once; the vertical one keeps the
    // default and stays because its content needs it.
    window->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    EXPECT_EQ(window->horizontalBar(), nullptr);
    EXPECT_NE(window->verticalBar(), nullptr);
}

TEST_P(ScrolledWindowTest, ToolTipShowsOnAnotherScrollTargetToo)
{
    // This window is its own scroll target, so an ordinary child gets no tooltip text from it.
    auto* plain = new ScrolledWindow(frame);
    auto* child = new wxPanel(plain);
    plain->SetToolTip("Cells");
    EXPECT_EQ(child->GetToolTipText(), "");

    auto* window = new ScrolledWindow(frame);
    auto* target = new wxPanel(window);
    // From here on the child covers the scrolled area, so the tooltip has to be set on, and
    // removed from, both windows.
    window->SetTargetWindow(target);
    window->SetToolTip("Rows");
    EXPECT_EQ(window->GetToolTipText(), "Rows");
    EXPECT_EQ(target->GetToolTipText(), "Rows");
    window->UnsetToolTip();
    EXPECT_EQ(target->GetToolTipText(), "");
}

namespace {

// Gives the test names a readable ending in place of the parameter's index. Google Test requires
// these endings to be unique and made of letters, digits or underscores, so a new theme mode needs
// a case of its own.
std::string lookName(const ::testing::TestParamInfo<int>& info)
{
    switch (info.param) {
    case 0:
        return "Native";
    case 1:
        return "Dark";
    default:
        return "Skinned";
    }
}

} // namespace

// This covers the whole suite, including the test defined after it, because Google Test combines
// tests and parameters when it starts up.
INSTANTIATE_TEST_SUITE_P(Looks, ScrolledWindowTest, ::testing::Values(0, 1, 2), lookName);

TEST_P(ScrolledWindowTest, ErasingPaintsBackgroundBorderAndCorner)
{
    CountingScrolledPanel* panel = makePanel(wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE);
    panel->SetBackgroundColour(wxColour(10, 120, 30));
    wxBitmap bitmap(200, 150, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap, before the bitmap is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        // White first, so that a pixel the panel fails to paint has a known colour and not
        // whatever the bitmap happened to hold.
        dc.Clear();
        // The event carries the DC to paint on, so the panel draws into the bitmap and nothing
        // depends on what the screen shows.
        wxEraseEvent erase(panel->GetId(), &dc);
        EXPECT_TRUE(panel->ProcessWindowEvent(erase));
    }
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // With the one-pixel border the client area covers columns 1 to client.x. The right line is
    // therefore at client.x + 1, and the same holds for the rows; (1, 1) and (client.x, client.y)
    // are its outermost pixels.
    const wxSize client = panel->GetClientSize();
    // The dark theme's own line colour, else the theme's button shadow.
    const wxColour line =
        GetParam() == 1 ? wxColour(62, 62, 66) : systemColour(wxSYS_COLOUR_BTNSHADOW);
    // The one-pixel line along the edges (the context may soften corners).
    for (const wxPoint& p :
         {wxPoint(50, 0), wxPoint(0, 50), wxPoint(client.x + 1, 50), wxPoint(50, client.y + 1)})
        EXPECT_TRUE(korr::testing::nearColour(at(p.x, p.y), line)) << p.x << "," << p.y;
    EXPECT_EQ(at(1, 1), wxColour(10, 120, 30));
    EXPECT_EQ(at(client.x, client.y), wxColour(10, 120, 30));
    // Beside the client area, where the bars meet: the track colour.
    EXPECT_EQ(at(198, 148), scrollBarColours()[kScrollBarTrack]);
}

namespace {

// Rows of cells painted at their scrolled place.
class CellsWindow : public ScrolledWindow
{
public:
    explicit CellsWindow(wxWindow* parent) : ScrolledWindow(parent)
    {
        SetBackgroundColour(*wxWHITE);
        // The handler draws in content coordinates and leaves the scrolling to DoPrepareDC(),
        // which shifts the origin. At view start (3, 10) with 20-pixel units the shift is 60 and
        // 200 pixels, so the cell at the top left is B11.
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            DoPrepareDC(dc);
            dc.SetPen(wxPen(wxColour(200, 200, 200)));
            dc.SetFont(GetFont());
            // 40 rows of 20 and 12 columns of 60 pixels make 720 by 800, which has to match the 36
            // by 40 units of 20 pixels the screenshot test sets.
            for (int row = 0; row < 40; ++row)
                for (int column = 0; column < 12; ++column) {
                    const wxRect cell(column * 60, row * 20, 60, 20);
                    dc.SetBrush(row % 2 ? wxBrush(wxColour(240, 244, 250)) : *wxWHITE_BRUSH);
                    dc.DrawRectangle(cell);
                    dc.DrawText(wxString::Format("%c%d", 'A' + column, row + 1), cell.x + 4,
                                cell.y + 2);
                }
        });
    }
};

} // namespace

TEST(ScrolledWindowScreenshots, NativeAndSkinnedBars)
{
    // Registers the PNG handler that SaveFile() needs below.
    wxInitAllImageHandlers();
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The native look, a light custom look and the dark theme, each applied
    // as the program applies it, one after the other in one run: the skinned
    // bars take the colours of the theme in force, not of the first one.
    for (int themeMode : {0, 2, 1}) {
        SCOPED_TRACE(themeMode);
        korr::testing::ThemeScope theme(themeMode);
        const ScrollBarColours& colours = scrollBarColours();
        // Only the dark theme has a table of its own; modes 0 and 2 are expected to use the same
        // one.
        EXPECT_EQ(colours, scrollBarColourTable(themeMode == 1));
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "scrolled window", wxPoint(40, 40), wxSize(320, 240));
        auto* window = new CellsWindow(frame);
        window->SetScrollbars(20, 20, 36, 40);
        frame->Show();
        window->Scroll(3, 10);
        WindowScrollBar* vertical = window->verticalBar();
        ASSERT_NE(vertical, nullptr);
        ASSERT_NE(window->horizontalBar(), nullptr);
        // A skinned bar shows its track colour below its thumb.
        const wxPoint track(1, vertical->GetSize().y - vertical->GetSize().x - 3);
        wxImage image;
        const bool shown = korr::testing::pumpUntil(
            [&] {
                // Lets pending paints happen before each capture, as the screen may still show an
                // earlier state.
                wxTheApp->Yield(true);
                image = captureScreen(frame->GetScreenRect());
                // The point lies three pixels above a square arrow button, as high as the bar is
                // wide: for a bar of 17 by 200 pixels that is y = 180.
                const wxColour at = korr::testing::pixelAt(image, frame, vertical, track);
                // Native bars have no known colour to wait for, so the first capture is taken as
                // it is.
                return themeMode == 0 || korr::testing::nearColour(at, colours[kScrollBarTrack]);
            },
            std::chrono::seconds(10));
        // A timeout does not end the test, so the last capture is still saved and can be looked
        // at; only a missing image stops it.
        EXPECT_TRUE(shown);
        ASSERT_TRUE(image.IsOk());
        const std::string name = std::string("scrolled-window-") +
                                 (themeMode == 1 ? "dark"
                                  : themeMode    ? "skinned"
                                                 : "native") +
                                 ".png";
        image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
        // The point is two pixels below the vertical bar's lower end, where the corner window
        // begins. Native looks are left out, as their colours are the platform's.
        if (themeMode) {
            // The corner between the bars in the track colour too.
            const wxPoint corner = vertical->GetPosition() + wxPoint(2, vertical->GetSize().y + 2);
            EXPECT_TRUE(korr::testing::nearColour(
                korr::testing::pixelAt(image, frame, window, corner), colours[kScrollBarTrack]));
        }
        frame->Destroy();
        // Destroy() merely schedules the frame's deletion. Events are pumped here, while this
        // round's theme scope is still alive, so that the old window can go before the next theme
        // is applied.
        korr::testing::pumpEvents();
    }
}
