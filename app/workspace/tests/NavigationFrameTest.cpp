// The window navigator: the steps within a column, the selection it starts
// with, the keys that move, switch, choose and close, and what a choice
// shows.
#include "app/workspace/NavigationFrame.h"

#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

namespace navigationframetest {

using korr::String;
using txcore::NavigationFrame;
using txcore::NavigationTarget;

// Row 0 is the tab's title and length counts it, so length 4 means a title and the entries 1 to 3.
// A step back from row 1 passes over the title to the last entry, 3; from row 3 a step forward
// stays at 3 rather than going round to 1. With length 0 there is no row to stand on and the
// answer is -1.
TEST(NavigationStep, StepsSkipTheTitleAndHoldToTheLastEntry)
{
    struct Case
    {
        int row, step, length, expected;
    };
    const Case cases[] = {{0, +1, 4, 1},
                          {1, +1, 4, 2},
                          {2, +1, 4, 3},
                          // From the last entry forward, and back from the first, the row
                          // lands past the end and is held to the last entry.
                          {3, +1, 4, 3},
                          {1, -1, 4, 3},
                          {2, -1, 4, 1},
                          // A tab without windows keeps its title.
                          {0, +1, 1, 0},
                          {0, -1, 1, 0},
                          {0, +1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(txcore::navigationStep(c.row, c.step, c.length), c.expected)
            << c.row << " " << c.step << " " << c.length;
}

// The expected widths are whole columns of 120 that fit once 30 of the display is set aside: 270
// leaves 240 and holds two columns, 269 leaves 239 and holds one, and 1920 leaves 1890 and holds
// 15, which is 1800. Fewer tabs than fit take only their own columns, as 3 * 120 = 360. One column
// is the least, with no tabs or on a display of 100.
TEST(NavigationPageWidth, TheTabsColumnsHeldToTheDisplayInWholeColumns)
{
    struct Case
    {
        int tabs, display, expected;
    };
    const Case cases[] = {{40, 1920, 1800}, {3, 1920, 360}, {15, 1920, 1800}, {0, 1920, 120},
                          {40, 100, 120},   {2, 269, 120},  {2, 270, 240}};
    for (const Case& c : cases)
        EXPECT_EQ(txcore::navigationPageWidth(c.tabs, c.display), c.expected)
            << c.tabs << " tabs on " << c.display;
}

// Entries without a window by caption first, then windows by activation,
// ties kept in their order; listed again, the earlier order stays.
TEST(NavigationOrder, CaptionsThenActivationAndTheOrderKeptWhenListedAgain)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "order");
    wxWindow* a = new wxPanel(frame);
    wxWindow* b = new wxPanel(frame);
    wxWindow* c = new wxPanel(frame);
    // Zeta and Alpha have no window, so they come first and are sorted by caption. The others
    // follow by rising activation number: Gauge and Grid share 3 and stay as listed, and Map with
    // 7 ends the list.
    std::vector<txcore::NavigationEntry> entries = {{String("Map"), b, 7},
                                                    {String("Zeta"), nullptr},
                                                    {String("Gauge"), a, 3},
                                                    {String("Alpha"), nullptr},
                                                    {String("Grid"), c, 3}};
    txcore::orderNavigationEntries(entries);
    std::vector<String> captions;
    for (const auto& entry : entries)
        captions.push_back(entry.caption);
    EXPECT_EQ(captions, (std::vector<String>{String("Alpha"), String("Zeta"), String("Gauge"),
                                             String("Grid"), String("Map")}));

    // The earlier list decides the order by caption while the windows come from the new listing:
    // Zeta stays first and now holds c, although Alpha is listed before it. New was not known
    // before and goes to the end, even with the lowest activation, 1.
    const std::vector<txcore::NavigationEntry> before = {{String("Zeta"), nullptr},
                                                         {String("Alpha"), nullptr}};
    const std::vector<txcore::NavigationEntry> kept = txcore::keepNavigationOrder(
        before, {{String("Alpha"), a, 9}, {String("New"), b, 1}, {String("Zeta"), c, 2}});
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].caption, String("Zeta"));
    EXPECT_EQ(kept[0].window.get(), c);
    EXPECT_EQ(kept[1].caption, String("Alpha"));
    EXPECT_EQ(kept[2].caption, String("New"));
    frame->Destroy();
    korr::testing::runPendingCalls();
}

// Opens navigators over a main frame whose plain panels serve as tool windows and views, and
// records each choice the navigator reports instead of showing anything.
class NavigationFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(600, 400));
        for (int i = 0; i < 3; ++i)
            tools.push_back(new wxPanel(main));
        for (int i = 0; i < 3; ++i)
            views.push_back(new wxPanel(main));
        main->Show();
    }
    void TearDown() override
    {
        if (navigator)
            navigator->Destroy();
        main->Destroy();
        korr::testing::runPendingCalls();
    }
    // Two tabs make two columns: Fuel has rows 0 to 2 (title, Grid, Graph), Ignition rows 0 and 1
    // (title, Spark). The tool list has no title, so its row 0 is already an entry. No loadPage is
    // given here; a test with an unloaded page adds its own.
    NavigationTarget target()
    {
        NavigationTarget t;
        t.tools = {{String("Status"), tools[0]},
                   {String("Comms"), tools[1]},
                   {String("Explorer"), tools[2]}};
        t.pages = {{String("Fuel"), {{String("Grid"), views[0]}, {String("Graph"), views[1]}}},
                   {String("Ignition"), {{String("Spark"), views[2]}}}};
        t.showTool = [this](wxWindow* tool) { shownTools.push_back(tool); };
        t.showPage = [this](int column, wxWindow* window) {
            shownPages.push_back({column, window});
        };
        return t;
    }
    // Replaces the fixture's only reference, so a previous navigator must be closed and its
    // deletion carried out by runPendingCalls before the next one is opened; TearDown would
    // otherwise not reach it. The plain pointer returned is valid only until that deletion.
    NavigationFrame* open(wxWindow* focused)
    {
        navigator = new NavigationFrame(main, focused, target());
        return navigator.get();
    }

    wxFrame* main = nullptr;
    std::vector<wxWindow*> tools;
    std::vector<wxWindow*> views;
    // Turns null by itself when the window is deleted, which is how the tests see that a closed
    // navigator is really gone.
    wxWeakRef<NavigationFrame> navigator;
    std::vector<wxWindow*> shownTools;
    std::vector<std::pair<int, wxWindow*>> shownPages;
};

TEST_F(NavigationFrameTest, ItListsTheToolsAndOneColumnPerTabUnderItsTitle)
{
    NavigationFrame* nav = open(nullptr);
    EXPECT_EQ(nav->GetTitle(), "Navigate");
    EXPECT_TRUE(nav->IsShown());
    ASSERT_EQ(nav->toolList()->count(), 3u);
    EXPECT_EQ(nav->toolList()->text(1), "Comms");
    ASSERT_EQ(nav->columnLists().size(), 2u);
    EXPECT_EQ(nav->columnLists()[0]->text(0), "Fuel");
    EXPECT_TRUE(nav->columnLists()[0]->isBold(0)) << "the tab's title";
    EXPECT_FALSE(nav->columnLists()[0]->isBold(1));
    EXPECT_FALSE(nav->toolList()->isBold(0));
    EXPECT_EQ(nav->columnLists()[0]->text(2), "Graph");
    EXPECT_EQ(nav->columnLists()[1]->count(), 2u);
    // Without a focused window of its lists the first step takes the first
    // column's title.
    EXPECT_FALSE(nav->inToolList());
    EXPECT_EQ(nav->column(), 0);
    EXPECT_EQ(nav->row(), 0);
}

TEST_F(NavigationFrameTest, TheFirstStepSelectsTheWindowAfterTheFocusedOne)
{
    NavigationFrame* nav = open(tools[0]);
    EXPECT_TRUE(nav->inToolList());
    EXPECT_EQ(nav->row(), 1);
    EXPECT_EQ(nav->toolList()->GetSelection(), 1);
    nav->Destroy();
    korr::testing::runPendingCalls();
    // A window inside a view counts as the view.
    auto* inner = new wxPanel(views[0]);
    nav = open(inner);
    EXPECT_FALSE(nav->inToolList());
    EXPECT_EQ(nav->column(), 0);
    EXPECT_EQ(nav->row(), 2) << "after Grid comes Graph";
    EXPECT_EQ(nav->columnLists()[0]->GetSelection(), 2);
}

TEST_F(NavigationFrameTest, KeysStepSwitchChooseAndClose)
{
    NavigationFrame* nav = open(views[0]);
    ASSERT_EQ(nav->row(), 2);
    // The last argument tells a release (true) from a press (false). Shift turns Tab's step round,
    // from Graph at row 2 back to Grid at row 1.
    EXPECT_TRUE(nav->handleKey(WXK_TAB, wxMOD_SHIFT, false));
    EXPECT_EQ(nav->row(), 1);
    EXPECT_TRUE(nav->handleKey(WXK_RIGHT, 0, false));
    EXPECT_EQ(nav->column(), 1);
    EXPECT_EQ(nav->row(), 1) << "the preferred row, held to the column";
    // Alt with Tab changes between the columns and the tools. Right then leads back from the tools
    // to column 1, row 1, which is why Spark's views[2] is the choice reported at the end.
    EXPECT_TRUE(nav->handleKey(WXK_TAB, wxMOD_ALT, false));
    EXPECT_TRUE(nav->inToolList());
    EXPECT_EQ(nav->row(), 0) << "a list without a selection takes its first row";
    EXPECT_TRUE(nav->handleKey(WXK_RIGHT, 0, false));
    EXPECT_FALSE(nav->inToolList());
    EXPECT_FALSE(nav->handleKey('A', 0, false));
    // Releasing Control shows the chosen view on its tab and closes.
    EXPECT_TRUE(nav->handleKey(WXK_CONTROL, 0, true));
    ASSERT_EQ(shownPages.size(), 1u);
    EXPECT_EQ(shownPages[0].first, 1);
    EXPECT_EQ(shownPages[0].second, views[2]);
    // Closing hides the window at once but deletes it only with the pending calls, so nav may
    // still be asked here; afterwards the weak reference is null.
    EXPECT_FALSE(nav->IsShown());
    EXPECT_FALSE(nav->handleKey(WXK_RETURN, 0, false)) << "closed";
    korr::testing::runPendingCalls();
    EXPECT_FALSE(navigator);
}

TEST_F(NavigationFrameTest, ATitleSwitchesTheTabAloneAndEscapeShowsNothing)
{
    NavigationFrame* nav = open(nullptr);
    ASSERT_EQ(nav->row(), 0);
    EXPECT_TRUE(nav->handleKey(WXK_RETURN, 0, false));
    ASSERT_EQ(shownPages.size(), 1u);
    EXPECT_EQ(shownPages[0], std::make_pair(0, static_cast<wxWindow*>(nullptr)));
    korr::testing::runPendingCalls();

    // With tools[1] focused the first step already selects tools[2]. Escape drops that selection
    // unreported, while Return from the same start, further down, reports tools[2], so the empty
    // list is the work of the key and not of a missing selection.
    nav = open(tools[1]);
    EXPECT_TRUE(nav->handleKey(WXK_ESCAPE, 0, false));
    EXPECT_FALSE(nav->IsShown());
    EXPECT_TRUE(shownTools.empty());
    korr::testing::runPendingCalls();

    nav = open(tools[1]);
    EXPECT_TRUE(nav->handleKey(WXK_RETURN, 0, false));
    EXPECT_EQ(shownTools, std::vector<wxWindow*>{tools[2]});
}

// A page not loaded lists the captions its layout keeps; choosing one loads
// the page and raises the window of that caption. A loaded page is not
// loaded again.
TEST_F(NavigationFrameTest, APageNotLoadedListsItsCaptionsAndLoadsWhenChosen)
{
    NavigationTarget t = target();
    // The false marks the page as not loaded; its entries carry captions but no windows. Given as
    // Spark, Boost, they are sorted by caption, which puts Boost in row 1 and Spark in row 2.
    t.pages.push_back(
        {String("Lazy"), {{String("Spark"), nullptr}, {String("Boost"), nullptr}}, false});
    std::vector<int> loads;
    // The loaded windows come with activation 4 for Spark and 5 for Boost. Sorted anew by
    // activation, row 2 would become Boost and views[1] would be raised; since the listed order is
    // kept, the choice in row 2 is still Spark, views[2].
    t.loadPage = [&](int column) {
        loads.push_back(column);
        return std::vector<txcore::NavigationEntry>{{String("Spark"), views[2], 4},
                                                    {String("Boost"), views[1], 5}};
    };
    navigator = new NavigationFrame(main, views[0], t);
    NavigationFrame* nav = navigator.get();
    ASSERT_EQ(nav->columnLists().size(), 3u);
    txcore::NavigationList* lazy = nav->columnLists()[2];
    ASSERT_EQ(lazy->count(), 3u);
    EXPECT_EQ(lazy->text(0), String("Lazy"));
    EXPECT_EQ(lazy->text(1), String("Boost")) << "by caption";
    EXPECT_EQ(lazy->text(2), String("Spark"));
    // Right twice to the third column, where the row stays (row 2: Spark).
    EXPECT_EQ(nav->column(), 0);
    EXPECT_EQ(nav->row(), 2);
    // Ignition in between has nothing below row 1, yet the third column is entered at row 2: the
    // preferred row outlives a column too short for it.
    EXPECT_TRUE(nav->handleKey(WXK_RIGHT, 0, false));
    EXPECT_TRUE(nav->handleKey(WXK_RIGHT, 0, false));
    ASSERT_EQ(nav->column(), 2);
    ASSERT_EQ(nav->row(), 2);
    EXPECT_TRUE(nav->handleKey(WXK_CONTROL, 0, true));
    EXPECT_EQ(loads, std::vector<int>{2});
    ASSERT_EQ(shownPages.size(), 1u);
    EXPECT_EQ(shownPages[0], std::make_pair(2, static_cast<wxWindow*>(views[2])));
    korr::testing::runPendingCalls();

    // A loaded column with windows is taken as it is.
    navigator = new NavigationFrame(main, views[0], t);
    EXPECT_TRUE(navigator->handleKey(WXK_RETURN, 0, false));
    EXPECT_EQ(loads, std::vector<int>{2});
    EXPECT_EQ(shownPages.back(), std::make_pair(0, static_cast<wxWindow*>(views[1])));
}

// The focus moving to a window outside the navigator, once it was active,
// closes it without switching; so does its deactivation.
TEST_F(NavigationFrameTest, FocusOrActivationLeavingClosesWithoutSwitching)
{
    for (const bool byFocus : {true, false}) {
        SCOPED_TRACE(byFocus);
        NavigationFrame* nav = open(views[0]);
        wxActivateEvent active(wxEVT_ACTIVATE, true);
        nav->GetEventHandler()->ProcessEvent(active);
        // Focus within the navigator keeps it open.
        wxFocusEvent inside(wxEVT_SET_FOCUS);
        inside.SetEventObject(nav->toolList());
        nav->toolList()->GetEventHandler()->ProcessEvent(inside);
        ASSERT_TRUE(nav->IsShown());
        if (byFocus) {
            wxFocusEvent outside(wxEVT_SET_FOCUS);
            outside.SetEventObject(tools[0]);
            tools[0]->GetEventHandler()->ProcessEvent(outside);
        } else {
            wxActivateEvent inactive(wxEVT_ACTIVATE, false);
            nav->GetEventHandler()->ProcessEvent(inactive);
        }
        EXPECT_FALSE(nav->IsShown());
        korr::testing::runPendingCalls();
        EXPECT_FALSE(navigator);
    }
    EXPECT_TRUE(shownPages.empty());
    EXPECT_TRUE(shownTools.empty());
}

// Many tabs: the page lists are no wider than the display allows and
// scroll across.
TEST_F(NavigationFrameTest, ManyTabsScrollWithinTheDisplaysWidth)
{
    NavigationTarget t = target();
    // With Fuel and Ignition from target() this makes 42 columns, numbered 0 to 41. The added tabs
    // have no windows and consist of a title alone, which the keys can still reach.
    for (int i = 0; i < 40; ++i)
        t.pages.push_back({String::fromUtf8("Tab " + std::to_string(i)), {}});
    navigator = new NavigationFrame(main, nullptr, t);
    const int display = wxDisplay(0u).GetClientArea().width;
    EXPECT_LE(navigator->pageArea()->GetSize().x, txcore::navigationPageWidth(42, display));
    EXPECT_LE(navigator->GetSize().x, display);
    // The column the keys reach is scrolled into sight.
    for (int i = 0; i < 41; ++i)
        navigator->handleKey(WXK_RIGHT, 0, false);
    ASSERT_EQ(navigator->column(), 41);
    wxTheApp->Yield(true);
    // A child's position is relative to the visible part of the scrolled parent, so an x below 0
    // or a right edge beyond the client width would mean that the column is partly out of sight.
    const wxRect last = navigator->columnLists().back()->GetRect();
    EXPECT_GE(last.x, 0);
    EXPECT_LE(last.GetRight(), navigator->pageArea()->GetClientSize().x);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxTheApp->Yield(true);
    wxBitmap shot;
    korr::gui::wx::renderWindowToBitmap(navigator.get(), shot, 24);
    shot.ConvertToImage().SaveFile(
        korr::testing::screenshotPath("navigator_many_tabs.png").string(), wxBITMAP_TYPE_PNG);
}

// Pictures of the navigator as the user sees it, both themes at 100 % and
// 150 %: every caption whole in its list.
TEST_F(NavigationFrameTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const bool dark : {false, true}) {
            // Scale and theme are set before the navigator is opened so that it is measured and
            // drawn under them. Both end with the pass, after the navigator has been dismissed and
            // the pending calls have run.
            korr::testing::DisplayScale display(scale);
            korr::testing::ThemeScope theme(dark ? 1 : 0);
            NavigationFrame* nav = open(views[0]);
            nav->Layout();
            wxTheApp->Yield(true);
            std::vector<txcore::NavigationList*> lists = nav->columnLists();
            lists.push_back(nav->toolList());
            for (txcore::NavigationList* list : lists) {
                // The row heights are added up because each list must show all its rows without
                // scrolling; a caption wider than the client area would be cut off.
                int height = 0;
                for (std::size_t i = 0; i < list->count(); ++i) {
                    EXPECT_LE(list->rowSize(i).x, list->GetClientSize().x)
                        << list->text(i) << " at " << scale;
                    height += list->rowSize(i).y;
                }
                EXPECT_LE(height, list->GetClientSize().y) << "at " << scale;
            }
            wxBitmap shot;
            korr::gui::wx::renderWindowToBitmap(nav, shot, 24);
            EXPECT_GT(shot.GetWidth(), 200);
            shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("navigator_" + std::string(dark ? "dark" : "light") +
                                              "_" + std::to_string(scale) + ".png")
                    .string(),
                wxBITMAP_TYPE_PNG);
            nav->dismiss();
            korr::testing::runPendingCalls();
        }
}

} // namespace navigationframetest
