/*
 * Drives a pop-up menu by handing key and mouse events straight to its filter methods, so no test
 * depends on real input or focus. A test fills the menu, pops it up and sends events; the entries
 * note their index in a shared list when run, and a counter notes closings. A filter result of 1
 * means the event was used up, -1 that it goes on to others. The menu destroys itself when it
 * closes, so a guarded pointer tells whether it is still there. Further tests measure the height
 * and scrolling, compare the highlight colours and check the text in screenshots.
 */
#include "gui/windows/ScrolledMenu.h"

#include "gui/widgets/WindowScrollBar.h"

#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The raw fields are set to zero so that the events are alike from one run to the next.
wxKeyEvent menuKey(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_rawCode = 0;
    event.m_rawFlags = 0;
    return event;
}

class ScrolledMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(20, 20), wxSize(300, 200));
        owner->Show();
        menu = new ScrolledMenu(owner);
        menu->setDestroyOnClose();
        // Connected to this first menu alone. Tests that replace the menu get no count from the
        // new ones.
        menu->closed.connect([this](TransientFrame*) { ++closedCount; });
        menuGuard = menu;
    }
    void TearDown() override
    {
        // A menu that closed during the test may be gone already; the guard is then null and
        // Destroy() is not called on a dead window.
        if (menuGuard)
            menu->Destroy();
        owner->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // The index is captured by value, so entry 3 records 3 and not the loop's final count. Without
    // actions, the entries get an empty function.
    void fill(int count, bool withActions = true)
    {
        for (int i = 0; i < count; ++i)
            menu->addEntry(String::Format("Entry %d", i), wxNullBitmap,
                           withActions ? std::function<void()>([this, i] { ran.push_back(i); })
                                       : std::function<void()>());
    }
    void popUp()
    {
        // The anchor is a rectangle in screen coordinates, near the owner's top left corner.
        // Entries are added before this call, as the height is worked out from them.
        menu->popupAt(wxRect(owner->GetScreenPosition() + wxPoint(10, 10), wxSize(80, 20)), 100,
                      100);
        menu->Show();
        korr::testing::runPendingCalls(1);
    }
    wxMouseEvent mouse(wxEventType type, int row)
    {
        wxMouseEvent event(type);
        ScrolledMenuPanel* panel = menu->panel();
        event.SetEventObject(panel);
        event.m_x = 5;
        // Aims at the middle of the row: with rows of 24 pixels, row 2 gives 2 * 24 + 12 = 60. No
        // scroll offset is included, so the tests use it on a menu still at its top.
        event.m_y = row * panel->rowHeight() + panel->rowHeight() / 2;
        return event;
    }

    wxFrame* owner = nullptr;
    ScrolledMenu* menu = nullptr;
    // Becomes null when the menu is deleted, which the plain pointer beside it does not.
    GuardedPtr<ScrolledMenu> menuGuard;
    std::vector<int> ran;
    int closedCount = 0;
};

TEST_F(ScrolledMenuTest, HeightShowsAtMostTwelveRowsAndScrollsBeyond)
{
    struct Case
    {
        int entries;
        int rows;
        bool scrolls;
    };
    // The fixture's menu is replaced by a new one for each case; fill() and popUp() work on
    // whatever the member points at.
    menu->Destroy();
    for (const Case c : {Case{5, 5, false}, Case{12, 12, false}, Case{20, 12, true}}) {
        SCOPED_TRACE(c.entries);
        menu = new ScrolledMenu(owner);
        menuGuard = menu;
        fill(c.entries);
        popUp();
        const int row = menu->panel()->rowHeight();
        EXPECT_EQ(row, 24 * dpiPercent(menu->panel()) / 100);
        // The 2 is the frame, one pixel above and one below. With rows of 24 pixels, 5 entries
        // give 122, while 12 and 20 both give 290.
        EXPECT_EQ(menu->popupHeight(), c.rows * row + 2);
        EXPECT_EQ(menu->GetSize().y, c.rows * row + 2);
        EXPECT_GE(menu->GetSize().x, menu->panel()->preferredWidth());
        // The panel sits inside a 1-pixel frame.
        EXPECT_EQ(menu->panel()->GetPosition(), wxPoint(1, 1));
        EXPECT_EQ(menu->panel()->GetVirtualSize().y, c.entries * row);
        EXPECT_EQ(menu->panel()->GetVirtualSize().y > menu->panel()->GetClientSize().y,
                  c.scrolls);
        WindowScrollBar* bar = menu->panel()->verticalBar();
        // The bar may be missing altogether when nothing scrolls, so null counts as not shown.
        EXPECT_EQ(bar != nullptr && bar->IsShown(), c.scrolls);
        menu->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // The last menu was destroyed in the loop, so the clean-up must not do it again.
    menuGuard = nullptr;
}

TEST_F(ScrolledMenuTest, KeysMoveTheHighlightScrollAndEnterRunsIt)
{
    fill(20);
    popUp();
    ScrolledMenuPanel* panel = menu->panel();
    EXPECT_EQ(panel->highlighted(), -1);

    // Enter with nothing highlighted does nothing.
    wxKeyEvent enter = menuKey(WXK_RETURN);
    // The key is used up even though nothing runs; otherwise it would reach a window behind the
    // open menu.
    EXPECT_EQ(menu->onFilteredKeyDown(enter), 1);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(menu->IsShown());

    // The first Down goes from -1 to 0, so 14 presses end on row 13.
    for (int i = 0; i < 14; ++i) {
        wxKeyEvent down = menuKey(WXK_DOWN);
        menu->onFilteredKeyDown(down);
        EXPECT_EQ(panel->highlighted(), i);
    }
    // Row 13 is fully in view: the view moved by whole rows.
    const int rows = panel->GetClientSize().y / panel->rowHeight();
    // The view start counts in rows. With 12 rows in view it is 13 - 12 + 1 = 2, which puts row 13
    // last in the view.
    EXPECT_EQ(panel->GetViewStart().y, 13 - rows + 1);

    struct Case
    {
        int key;
        int highlighted;
    };
    // The keys run in sequence from row 13. Down on the last row and Up on the first stay where
    // they are instead of wrapping, and Page Down from 0 moves by one viewful.
    for (const Case c : {Case{WXK_END, 19}, Case{WXK_DOWN, 19}, Case{WXK_HOME, 0},
                         Case{WXK_UP, 0}, Case{WXK_PAGEDOWN, rows}, Case{WXK_PAGEUP, 0}}) {
        wxKeyEvent key = menuKey(c.key);
        menu->onFilteredKeyDown(key);
        EXPECT_EQ(panel->highlighted(), c.highlighted) << c.key;
    }
    EXPECT_EQ(panel->GetViewStart().y, 0);
    wxKeyEvent up = menuKey(WXK_UP);
    // The release is used up as well as the press, so no other window sees half of a key stroke.
    EXPECT_EQ(menu->onFilteredKeyUp(up), 1);

    wxKeyEvent numpadEnter = menuKey(WXK_NUMPAD_ENTER);
    menu->onFilteredKeyDown(numpadEnter);
    EXPECT_EQ(ran, std::vector<int>{0});
    // At least one closing is asked for, since hiding and destroying may each report one.
    EXPECT_GE(closedCount, 1);
    EXPECT_FALSE(menuGuard && menuGuard->IsShown());
}

TEST_F(ScrolledMenuTest, TabDismissesAndLetsTheKeyGoOn)
{
    fill(3);
    popUp();
    wxKeyEvent tab = menuKey(WXK_TAB);
    // Tab closes the menu without running anything and is passed on, so it can still move the
    // focus.
    EXPECT_EQ(menu->onFilteredKeyDown(tab), -1);
    EXPECT_GE(closedCount, 1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ScrolledMenuTest, AClickRunsTheEntryItWasPressedAndReleasedOn)
{
    fill(5);
    popUp();
    ScrolledMenuPanel* panel = menu->panel();

    wxMouseEvent motion = mouse(wxEVT_MOTION, 2);
    EXPECT_EQ(menu->onFilteredMouse(motion), 1);
    EXPECT_EQ(panel->hot(), 2);
    EXPECT_EQ(panel->highlighted(), 2);
    EXPECT_EQ(panel->current(), 2);
    EXPECT_TRUE(panel->highlightBitmap().IsOk());
    // The bitmap is a little smaller than the row: 4 pixels narrower than the panel, and 21 high
    // for a row of 24.
    EXPECT_EQ(panel->highlightBitmap().GetSize(),
              wxSize(panel->GetClientSize().x - 4, panel->rowHeight() - 3));

    // Pressed on 1, moved to 3 and released there: nothing runs.
    wxMouseEvent press = mouse(wxEVT_LEFT_DOWN, 1);
    menu->onFilteredMouse(press);
    EXPECT_EQ(panel->pressed(), 1);
    wxMouseEvent away = mouse(wxEVT_MOTION, 3);
    menu->onFilteredMouse(away);
    // Leaving the pressed row forgets the press for good, so the later release has nothing to
    // complete.
    EXPECT_EQ(panel->pressed(), -1);
    wxMouseEvent release = mouse(wxEVT_LEFT_UP, 3);
    menu->onFilteredMouse(release);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(menu->IsShown());
    // The same without a motion in between, and a release with no press.
    for (int step = 0; step < 2; ++step) {
        wxMouseEvent pressOne = mouse(wxEVT_LEFT_DOWN, 1);
        // The first pass sends the press, so the release falls on another row; the second leaves
        // it out, so the release stands alone.
        if (step == 0)
            menu->onFilteredMouse(pressOne);
        wxMouseEvent releaseThree = mouse(wxEVT_LEFT_UP, 3);
        menu->onFilteredMouse(releaseThree);
        EXPECT_TRUE(ran.empty()) << step;
        EXPECT_TRUE(menu->IsShown()) << step;
    }

    wxMouseEvent leave = mouse(wxEVT_LEAVE_WINDOW, 0);
    menu->onFilteredMouse(leave);
    EXPECT_EQ(panel->highlighted(), -1);

    // Other events and other windows' events go on.
    wxMouseEvent wheel = mouse(wxEVT_MOUSEWHEEL, 0);
    // The wheel is not used up here, which leaves scrolling to the usual handling.
    EXPECT_EQ(menu->onFilteredMouse(wheel), -1);
    wxMouseEvent elsewhere = mouse(wxEVT_LEFT_DOWN, 0);
    // The same press with the owner as its source is let through: the filter judges by the window
    // an event belongs to.
    elsewhere.SetEventObject(owner);
    EXPECT_EQ(menu->onFilteredMouse(elsewhere), -1);

    wxMouseEvent pressFour = mouse(wxEVT_LEFT_DOWN, 4);
    menu->onFilteredMouse(pressFour);
    wxMouseEvent releaseFour = mouse(wxEVT_LEFT_UP, 4);
    menu->onFilteredMouse(releaseFour);
    EXPECT_EQ(ran, std::vector<int>{4});
    EXPECT_GE(closedCount, 1);
}

TEST_F(ScrolledMenuTest, AnEntryWithoutActionKeepsTheMenuOpen)
{
    fill(2, false);
    popUp();
    menu->panel()->activate(1);
    // There are two entries, so 7 is out of range. It has to be ignored, just as an entry with an
    // empty action is.
    menu->panel()->activate(7);
    EXPECT_TRUE(menu->IsShown());
    EXPECT_EQ(closedCount, 0);
}

TEST(ScrolledMenuColours, HighlightTableByTheme)
{
    const ScrolledMenuHighlightColours dark = scrolledMenuHighlightColours(true);
    const ScrolledMenuHighlightColours light = scrolledMenuHighlightColours(false);
    EXPECT_EQ(dark.a, wxColour(51, 51, 52, 230));
    EXPECT_EQ(dark.b, wxColour(51, 51, 52, 210));
    EXPECT_EQ(dark.c, wxColour(51, 51, 52, 210));
    EXPECT_EQ(dark.outline, wxColour(51, 51, 52, 230));
    EXPECT_EQ(light.a, wxColour(199, 222, 249, 210));
    EXPECT_EQ(light.b, wxColour(234, 241, 249, 210));
    EXPECT_EQ(light.c, wxColour(229, 239, 249, 210));
    EXPECT_EQ(light.outline, wxColour(118, 163, 219, 230));
}

TEST_F(ScrolledMenuTest, ScreenshotsInBothThemes)
{
    wxBitmap icon(16, 16, 32);
    {
        // The inner block ends the drawing context, which releases the bitmap before the menu uses
        // it.
        wxMemoryDC dc(icon);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
    }
    wxInitAllImageHandlers();
    // This menu was made before the theme was switched, so it gives way to one made within each
    // theme.
    menu->Destroy();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the menu is made in it.
        korr::testing::ThemeScope theme(mode);
        menu = new ScrolledMenu(owner);
        menuGuard = menu;
        // Fifteen entries exceed the twelve rows shown, so the picture includes the scroll bar.
        // Entries 0, 3, 6, 9 and 12 carry the icon.
        for (int i = 0; i < 15; ++i)
            menu->addEntry(String::Format("Folder %d", i), i % 3 == 0 ? icon : wxNullBitmap, [] {});
        popUp();
        wxMouseEvent motion = mouse(wxEVT_MOTION, 1);
        menu->onFilteredMouse(motion);
        menu->Refresh();
        menu->Update();
        korr::testing::runPendingCalls(1);
        // The display shows the frame a little later.
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shot = korr::testing::captureWindow(menu);
            // Pure black means the display has not drawn the menu yet; red and green are summed at
            // one point inside it.
            return shot.IsOk() && shot.GetRed(40, 5) + shot.GetGreen(40, 5) > 0;
        });
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath("scrolled-menu-" + look + ".png").string(),
                      wxBITMAP_TYPE_PNG);
        // Each entry's text reads on its row, the hovered one's included
        // (right of the icons' column, left of the scroll bar).
        ScrolledMenuPanel* panel = menu->panel();
        const int row = panel->rowHeight();
        const wxPoint origin = panel->GetScreenPosition() - menu->GetScreenPosition();
        // These cover a row with an icon, the hovered row and a plain one. The strip starts 26
        // pixels in and leaves out a pixel at the top and bottom, so that neighbouring rows do not
        // count.
        for (int entry : {0, 1, 2}) {
            SCOPED_TRACE(entry);
            EXPECT_TRUE(korr::testing::readsOnItsGround(
                shot, wxRect(origin.x + 26, origin.y + entry * row + 1,
                             panel->GetClientSize().x - 26, row - 2)));
        }
        menu->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

} // namespace
