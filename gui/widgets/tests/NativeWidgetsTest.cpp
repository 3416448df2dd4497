/*
 * Checks the functions that describe the toolkit's own menus and windows as plain data: kind,
 * text, state and screen rectangle. The two window tests build real wx widgets, show them and poll
 * with settleUntil(), because windows and menus appear only as events are processed. They
 * therefore need a display, and the menu test also needs simulated mouse and keyboard input to
 * reach the window. What the functions return is then compared with what was built.
 */
#include "gui/widgets/NativeWidgets.h"

#include "gui/graphics/testsupport/Settle.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace korr::gui::wx {
namespace {

// A single underscore is a mark and disappears wherever it stands, even at the end; a doubled one
// stands for one real underscore. So "_a_b" gives "ab" and "__" gives "_".
TEST(NativeWidgetsTest, aMnemonicLabelReadsAsShown)
{
    const struct
    {
        const char* label;
        const char* shown;
    } cases[] = {
        {"_File", "File"},
        {"EC_U", "ECU"},
        {"lambda__minus", "lambda_minus"},
        {"No mark", "No mark"},
        {"ends_", "ends"},
        {"__", "_"},
        {"", ""},
        {"_a_b", "ab"},
        {"Ma_ps…", "Maps…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(withoutUnderlineMarks(c.label).toUtf8(), c.shown);
    }
}

// Holds the frame in the fixture so that it is destroyed even when a failed ASSERT leaves the test
// body early.
class NativeWidgetsWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Still null if the test stopped before it made its frame.
        if (frame)
            frame->Destroy();
        // Destroy() only queues the deletion, so the events have to settle before the next test
        // looks for windows or menus.
        korr::testing::settle();
    }
    wxFrame* frame = nullptr;
};

// The bar's title of a menu is where a click opens it; the open menu lists
// its items as shown: texts without marks, disabled and ticked items,
// separators, submenus, one under the other inside the menu.
TEST_F(NativeWidgetsWindowTest, theMenuBarsTitlesAndAnOpenMenuAreWhereTheyAreShown)
{
    frame = new wxFrame(nullptr, wxID_ANY, "Menus", wxPoint(40, 40), wxSize(400, 300));
    // The frame takes over the bar, the bar its menus and a menu its submenu, so nothing is
    // deleted here and the pointers stay usable while the frame lives.
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_ANY, "&Open");
    file->AppendSeparator();
    file->Append(wxID_ANY, "&Close")->Enable(false);
    file->AppendCheckItem(wxID_ANY, "&Ticked")->Check(true);
    auto* recent = new wxMenu;
    recent->Append(wxID_ANY, "a.cal");
    file->AppendSubMenu(recent, "&Recent");
    bar->Append(file, "&File");
    bar->Append(new wxMenu, "&Edit");
    frame->SetMenuBar(bar);
    frame->Show();
    // The title's rectangle is empty until the bar is on screen, so this polls for at most
    // kEventWait instead of reading it straight after Show().
    ASSERT_TRUE(korr::testing::settleUntil([&] { return !menuTitleScreenRect(*file).IsEmpty(); },
                                           korr::testing::kEventWait));
    const wxRect fileTitle = menuTitleScreenRect(*file);
    const wxRect editTitle = menuTitleScreenRect(*bar->GetMenu(1));
    EXPECT_TRUE(frame->GetScreenRect().Contains(fileTitle)) << fileTitle.x << "," << fileTitle.y;
    // GetRight() is the last pixel inside the rectangle. With Edit starting at 50, File may end at
    // 50 at most, so the two may share one pixel column but not more.
    EXPECT_LT(fileTitle.GetRight(), editTitle.x + 1) << "Edit comes right of File";
    // Without this check, a menu already counted as open would let the wait after the click
    // succeed without the click.
    EXPECT_TRUE(shownNativeMenus().empty());

    wxUIActionSimulator simulator;
    // The click goes to the middle of the reported rectangle, so it also proves that the rectangle
    // is where the title really is.
    simulator.MouseMove(fileTitle.GetPosition() + fileTitle.GetSize() / 2);
    simulator.MouseClick();
    ASSERT_TRUE(korr::testing::settleUntil([] { return !shownNativeMenus().empty(); },
                                           korr::testing::kEventWait))
        << "the click opened no menu";
    const std::vector<NativeMenu> menus = shownNativeMenus();
    // Only the opened menu counts. The closed Recent submenu shows up as an item with its submenu
    // flag set, not as a second menu.
    ASSERT_EQ(menus.size(), 1u);
    const std::vector<NativeWidget>& items = menus.front().items;
    const struct
    {
        NativeWidget::Kind kind;
        const char* text;
        bool enabled;
        bool checked;
        bool submenu;
    } expected[] = {
        {NativeWidget::Kind::MenuItem, "Open", true, false, false},
        {NativeWidget::Kind::Separator, "", true, false, false},
        {NativeWidget::Kind::MenuItem, "Close", false, false, false},
        {NativeWidget::Kind::MenuItem, "Ticked", true, true, false},
        {NativeWidget::Kind::MenuItem, "Recent", true, false, true},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, expected[i].kind);
        // The separator's row has only a filler text, which is not compared; its flags are.
        if (expected[i].kind != NativeWidget::Kind::Separator) {
            EXPECT_EQ(items[i].text.toUtf8(), expected[i].text);
        }
        EXPECT_EQ(items[i].enabled, expected[i].enabled);
        EXPECT_EQ(items[i].checked, expected[i].checked);
        EXPECT_EQ(items[i].submenu, expected[i].submenu);
        EXPECT_TRUE(menus.front().screen.Contains(items[i].screen));
        if (i > 0) {
            // GetBottom() is the last row inside, so after an item covering rows 20 to 30 the next
            // may start at 30 or below.
            EXPECT_GE(items[i].screen.y, items[i - 1].screen.GetBottom());
        }
    }
    // This also closes the menu before TearDown() destroys the frame it belongs to.
    simulator.Char(WXK_ESCAPE);
    EXPECT_TRUE(korr::testing::settleUntil([] { return shownNativeMenus().empty(); },
                                           korr::testing::kEventWait))
        << "Escape left the menu open";
}

// Every window of the toolkit is listed with its buttons, ticks, labels and
// text fields unless it is one of the known ones.
TEST_F(NativeWidgetsWindowTest, aToolkitWindowListsItsWidgetsUnlessItIsKnown)
{
    frame = new wxFrame(nullptr, wxID_ANY, "Native", wxPoint(60, 60), wxSize(400, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* press = new wxButton(frame, wxID_ANY, "&Press");
    auto* tick = new wxCheckBox(frame, wxID_ANY, "Tick");
    tick->SetValue(true);
    auto* off = new wxButton(frame, wxID_ANY, "Off");
    off->Disable();
    sizer->Add(press);
    sizer->Add(tick);
    sizer->Add(off);
    sizer->Add(new wxTextCtrl(frame, wxID_ANY, "typed"));
    frame->SetSizer(sizer);
    frame->Show();
    // Finds the test's frame by its title among the windows not named in known. The result is a
    // copy, because the list it comes from ends with the loop; an empty optional means the frame
    // was not listed.
    const auto listed = [&](const std::vector<const wxTopLevelWindow*>& known) {
        for (const NativeWindow& window : shownNativeWindows(known))
            if (window.title.toUtf8() == "Native")
                return std::optional<NativeWindow>(window);
        return std::optional<NativeWindow>();
    };
    ASSERT_TRUE(korr::testing::settleUntil(
        [&] {
            // The window can be listed before its contents are, so the wait also asks for the four
            // widgets added above.
            const std::optional<NativeWindow> w = listed({});
            return w && w->widgets.size() >= 4;
        },
        korr::testing::kEventWait));
    const NativeWindow window = *listed({});
    EXPECT_EQ(window.screen, frame->GetScreenRect());
    // Searches by text, so the order of the widgets does not matter. For the text field that text
    // is its content.
    const auto widget = [&](const char* text) {
        for (const NativeWidget& w : window.widgets)
            if (w.text.toUtf8() == text)
                return std::optional<NativeWidget>(w);
        return std::optional<NativeWidget>();
    };
    // The ASSERT comes first because the lines below dereference the optional, which must not be
    // empty.
    ASSERT_TRUE(widget("Press"));
    EXPECT_EQ(widget("Press")->kind, NativeWidget::Kind::Button);
    EXPECT_TRUE(widget("Press")->enabled);
    EXPECT_EQ(widget("Press")->screen, press->GetScreenRect());
    ASSERT_TRUE(widget("Tick"));
    EXPECT_EQ(widget("Tick")->kind, NativeWidget::Kind::CheckButton);
    EXPECT_TRUE(widget("Tick")->checked);
    ASSERT_TRUE(widget("Off"));
    EXPECT_FALSE(widget("Off")->enabled);
    ASSERT_TRUE(widget("typed"));
    EXPECT_EQ(widget("typed")->kind, NativeWidget::Kind::Entry);
    // The same lookup that found the frame above has to come back empty once the frame is passed
    // as known.
    EXPECT_FALSE(listed({frame})) << "a known window is not listed";
}

} // namespace
} // namespace korr::gui::wx
