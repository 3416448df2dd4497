// The colour picker's dialog: its tabs, where a colour is selected, the
// swatches, the three action buttons, the tab keys, the picker opening it
// through its modal loop; screenshots of the picker and the dialog.
#include "gui/windows/ColourPickerDialog.h"

#include "core/foundation/ui/ColourGroup.h"
#include "core/models/model/ModelSelection.h"
#include "gui/controls/ColourModels.h"
#include "gui/controls/ColourSwatchModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace korr::gui::wx {
namespace {

// The tests rely on no registry group holding this colour; adding it to one would make the dialog
// select it.
constexpr ColourRgba kOdd{0x12, 0x34, 0x57, 255};

// Returns the registry's own source object, so the tests compare colours by pointer: two equal
// pointers mean the same entry, not just the same RGB value. The group "Named" has to be
// registered, since the result of the first find is used directly.
IColourSource* named(const char* name)
{
    return ColourGroupRegistry::instance().find(String("Named"))->find(String(name));
}

// Tab 0 is "Recent", so a group's tab is its registry index plus one: index 2 is tab 3.
int tabOf(const char* groupName)
{
    return ColourGroupRegistry::instance().indexOf(String(groupName)) + 1;
}

class ColourDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list of recent colours is shared by all dialogs and outlives them. It is cleared
        // before and after each test so that no test sees the entries of another.
        RecentColours::list().clear();
        frame_ = new wxFrame(nullptr, wxID_ANY, "dialog", wxPoint(10, 10));
        frame_->Show();
        dialog_ = new ColourPickerDialog(frame_, String("Pick Colour"));
        // Counts how often the dialog was accepted. The count runs on through a whole test, so
        // expected values are totals.
        dialog_->accepted.connect([this] { ++accepted_; });
        dialog_->Show();
        korr::testing::settle(5);
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only queues the deletion; settle() then lets it happen
        // before the next test starts.
        dialog_->Destroy();
        frame_->Destroy();
        korr::testing::settle(5);
        RecentColours::list().clear();
    }

    wxFrame* frame_ = nullptr;
    ColourPickerDialog* dialog_ = nullptr;
    int accepted_ = 0;
};

TEST_F(ColourDialogTest, RecentThenOneTabPerRegistryGroup)
{
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    // An assertion that stops the test, because the loop below asks for a page for every group.
    ASSERT_EQ(dialog_->tabCount(), registry.count() + 1);
    TabControl* tabs = dialog_->tabs();
    EXPECT_EQ(tabs->pageInfo(tabs->pageAt(0)).caption, String("Recent"));
    for (int i = 0; i < registry.count(); ++i)
        EXPECT_EQ(tabs->pageInfo(tabs->pageAt(i + 1)).caption, registry.group(i)->name());
}

// Red is offered by two tabs here, "Recent" and "Named". The dialog must choose the group's tab
// and leave the recent entry unselected.
TEST_F(ColourDialogTest, ANamedColourIsSelectedInNamedNotInRecent)
{
    RecentColours::add(SmartColour(named("Red")));
    ColourPickerDialog dialog(frame_, String("again")); // sees the recent entry
    // Makes sure that "Recent" really offers Red; with an empty list the missing selection in tab
    // 0 would prove nothing.
    ASSERT_EQ(dialog.tabModel(0)->rowCount(), 1);

    dialog.setColour(SmartColour(named("Red")));
    const int namedTab = tabOf("Named");
    EXPECT_EQ(dialog.tabs()->currentIndex(), namedTab);
    EXPECT_FALSE(dialog.tabSelection(0).isValid());
    const ModelIndex selected = dialog.tabSelection(namedTab);
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(dialog.tabModel(namedTab)->colourAt(selected).source(), named("Red"));
    EXPECT_EQ(dialog.colour().source(), named("Red"));
}

TEST_F(ColourDialogTest, AColourNoGroupHoldsSelectsNothing)
{
    dialog_->setColour(SmartColour(kOdd));
    for (int tab = 0; tab < dialog_->tabCount(); ++tab)
        EXPECT_FALSE(dialog_->tabSelection(tab).isValid()) << tab;
    // The dialog keeps the colour itself, so it is still reported although no tab can show it.
    EXPECT_TRUE(dialog_->colour() == SmartColour(kOdd));
}

TEST_F(ColourDialogTest, ASwatchClickSelectsTheColourInItsTab)
{
    ColourSwatchModel& swatches = dialog_->swatchModel();
    const ModelIndex cell = swatches.index(2, 5);
    IColourSource* source = swatches.colourAt(cell).source();
    // The rest of the test compares by source, so the chosen cell must hold a colour that has one.
    ASSERT_NE(source, nullptr);

    dialog_->onSwatchClicked(cell);
    EXPECT_EQ(dialog_->colour().source(), source);
    const int tab = dialog_->tabs()->currentIndex();
    // The recent list is empty after SetUp, so only a registry group's tab can hold the colour.
    EXPECT_GT(tab, 0);
    const ModelIndex selected = dialog_->tabSelection(tab);
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(dialog_->tabModel(tab)->colourAt(selected).source(), source);
    // A click only selects; it takes the activation further down to accept the dialog.
    EXPECT_EQ(accepted_, 0);
    // The keyboard focus is in that tab's grid, also after the tab change's
    // posted request.
    korr::testing::settle(5);
    // The focus may be on a child window of the grid, so the parents are followed upwards. If the
    // focus is elsewhere the walk ends at null and the comparison fails.
    wxWindow* focus = wxWindow::FindFocus();
    while (focus && focus != dialog_->tabGrid(tab))
        focus = focus->GetParent();
    EXPECT_EQ(focus, dialog_->tabGrid(tab));

    dialog_->onSwatchActivated(cell);
    EXPECT_EQ(accepted_, 1);
}

// Unsetting and resetting accept at once, while a custom colour is accepted only if its own dialog
// is confirmed. The totals therefore go 1, 2, still 2 after the cancelled case, and 3 after the
// confirmed one.
TEST_F(ColourDialogTest, UnsetAndResetCloseWithOkCustomOnlyWhenConfirmed)
{
    SmartColour start(named("Red"));
    start.setColour(kOdd); // a literal whose default is Named/Red

    dialog_->setColour(start);
    dialog_->unsetColour();
    EXPECT_EQ(accepted_, 1);
    EXPECT_FALSE(dialog_->colour().isSet());

    // Accepting closes the dialog, so it is shown again and given the start colour before the next
    // action.
    dialog_->Show();
    dialog_->setColour(start);
    dialog_->resetToDefault();
    EXPECT_EQ(accepted_, 2);
    EXPECT_EQ(dialog_->colour().source(), named("Red"));

    struct Case
    {
        const char* name;
        int answer;
        int accepts;
    };
    const Case cases[] = {{"cancelled", wxID_CANCEL, 2}, {"confirmed", wxID_OK, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_->Show();
        dialog_->setColour(start);
        // Stands in for the system's colour dialog until the end of this round. It writes the
        // colour even when the answer is cancel, which shows that the answer decides and not
        // whether the colour was changed.
        const ColourModelGroupPicker::DialogRunnerHook::Scope custom(
            [&c](wxWindow*, ColourRgba& colour) {
                colour = ColourRgba{1, 2, 3, 255};
                return c.answer;
            });
        dialog_->chooseCustom();
        EXPECT_EQ(accepted_, c.accepts);
        if (c.answer == wxID_OK) {
            // A custom colour is a literal, so it has no source and only its value can be
            // compared.
            EXPECT_EQ(dialog_->colour().source(), nullptr);
            EXPECT_EQ(dialog_->colour().colour(), (ColourRgba{1, 2, 3, 255}));
        } else {
            EXPECT_TRUE(dialog_->colour() == start);
        }
    }
}

TEST_F(ColourDialogTest, LeftAndRightChangeTabsAndStopAtTheEnds)
{
    const int last = dialog_->tabCount() - 1;
    struct Case
    {
        int from;
        int key;
        int expected;
    };
    // With four tabs, last is 3: Right stays on 3 and Left goes to 2. The number pad's arrow has
    // to work like the normal one.
    const Case cases[] = {
        {0, WXK_LEFT, 0},        {0, WXK_RIGHT, 1},          {1, WXK_NUMPAD_LEFT, 0},
        {last, WXK_RIGHT, last}, {last, WXK_LEFT, last - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " key " << c.key);
        // Each case sets its own starting tab, so the cases do not depend on one another.
        dialog_->tabs()->setSelection(c.from);
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = c.key;
        // The key counts as handled even at the ends, where the tab does not change.
        EXPECT_TRUE(dialog_->onTabKey(event));
        EXPECT_EQ(dialog_->tabs()->currentIndex(), c.expected);
    }
    wxKeyEvent enter = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    EXPECT_TRUE(dialog_->onTabKey(enter));
    EXPECT_EQ(accepted_, 1);
    wxKeyEvent other = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    // False tells the caller that the key was not used here.
    EXPECT_FALSE(dialog_->onTabKey(other));
}

TEST_F(ColourDialogTest, ThePickerTakesAnOkAndLeavesACancelWithoutTrace)
{
    // Two hooks work together: this one makes the picker open the real dialog, and the
    // ModalRunnerHook in the loop takes the place of the modal loop, so the test can act as the
    // user.
    const ColourPicker::DialogRunnerHook::Scope pickerDialog(runColourPickerDialog);
    // The remembered size is shared state, reset here so that the first case opens with nothing
    // remembered.
    ColourPicker::lastDialogSize() = wxSize(-1, -1);
    auto* picker = new ColourPicker(frame_);
    picker->setColour(SmartColour(kOdd));
    IColourSource* firstSwatch = ColourSwatchModel().sources()[0];

    struct Case
    {
        const char* name;
        int answer;
        wxSize opensAt; // (-1, -1): the dialog's own size
        wxSize closesAt;
        IColourSource* after; // null: still the literal
        std::size_t recentAdded;
        wxSize kept;
    };
    // The order matters, since picker, recent colours and remembered size carry over from case to
    // case. The cancel at 300 x 400 leaves no size behind, the ok stores 520 x 610, and the last
    // case has to open at that size and keep it despite its own resize.
    const Case cases[] = {
        {"cancel", wxID_CANCEL, {-1, -1}, {300, 400}, nullptr, 0, {-1, -1}},
        {"ok", wxID_OK, {-1, -1}, {520, 610}, firstSwatch, 1, {520, 610}},
        {"cancel after ok", wxID_CANCEL, {520, 610}, {300, 400}, firstSwatch, 0, {520, 610}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, so that only what this round adds is compared.
        const std::size_t recent = RecentColours::list().size();
        String title;
        wxSize openedAt;
        // Title and size are copied out here because the dialog is only at hand inside the runner.
        // If the runner were not called, the title would stay empty and the check after
        // openDialog() would fail.
        const ModalRunnerHook::Scope runner([&](wxDialog& box) {
            auto& dialog = dynamic_cast<ColourPickerDialog&>(box);
            title = dialog.GetTitle();
            openedAt = dialog.GetSize();
            // The user picks a swatch, then resizes and answers.
            dialog.onSwatchClicked(dialog.swatchModel().index(0, 0));
            dialog.SetSize(c.closesAt);
            return c.answer;
        });
        picker->openDialog();

        EXPECT_EQ(title, String("Pick Colour"));
        // In the cases with (-1, -1) the dialog chooses its own size, which the test does not
        // check.
        if (c.opensAt.GetWidth() > 0) {
            EXPECT_EQ(openedAt, c.opensAt);
        }
        if (c.after) {
            EXPECT_EQ(picker->colour().source(), c.after);
        } else {
            EXPECT_TRUE(picker->colour() == SmartColour(kOdd));
        }
        EXPECT_EQ(RecentColours::list().size(), recent + c.recentAdded);
        EXPECT_EQ(ColourPicker::lastDialogSize(), c.kept);
    }
}

TEST_F(ColourDialogTest, ATabChangeLeavesNoFocusRequestForAGoneDialog)
{
    auto* dialog = new ColourPickerDialog(frame_, String("gone"));
    dialog->Show();
    // Each change posts a request that focuses the tab's grid.
    dialog->tabs()->setSelection(1);
    dialog->tabs()->setSelection(tabOf("Named"));
    // Deleted directly, because Destroy() would only queue the deletion and the focus requests
    // could then run while the dialog still exists.
    delete dialog;
    korr::testing::settle(5);
    // Getting here is the result: a request that still reached the deleted dialog would do its
    // harm during settle().
    SUCCEED();
}

// The "Named" tab lists its colours from the top of its page, directly
// below the tab strip, and the swatches follow the tab control at the
// standard gap, at 100 % and 150 %: no band of empty space above either.
TEST(ColourPickerDialogLayout, ListAndSwatchesStartAtTheTopOfTheirAreas)
{
    for (const int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        // 150 % gives 96 * 150 / 100 = 144 dpi. The object is declared before the scope that holds
        // its address, so it outlives the hook.
        korr::testing::FixedDpi dpi(96 * scale / 100);
        const DpiSourceHook::Scope fixedDpi(&dpi);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "pickers", wxPoint(20, 20));
        frame->Show();
        auto* dialog = new ColourPickerDialog(frame, String("Pick Colour"));
        // Selecting Black is what brings the "Named" tab to the front; the assertion on the
        // current tab below depends on it.
        dialog->setColour(SmartColour(named("Black")));
        dialog->Show();
        korr::testing::settle(5);
        const int tab = tabOf("Named");
        ASSERT_EQ(dialog->tabs()->currentIndex(), tab);
        ModelGridAuto* list = dialog->tabGrid(tab);
        ASSERT_TRUE(list->IsShownOnScreen());
        // Strip, page and list have different parents, so their positions can only be compared in
        // screen coordinates.
        const wxRect strip = dialog->tabs()->tabBar()->GetScreenRect();
        const wxRect page = dialog->tabs()->contentPanel()->GetScreenRect();
        const wxRect shown = list->GetScreenRect();
        // The page right below the strip, the list filling the page.
        EXPECT_LE(page.y - strip.GetBottom(), 2);
        EXPECT_EQ(shown.GetTopLeft(), page.GetTopLeft());
        EXPECT_EQ(shown.GetSize(), page.GetSize());
        // Its first row at the top of the list, and rows down to its bottom.
        EXPECT_EQ(list->cellRectInViewport(0, 0).y, 0);
        // Rows of 20 pixels in a list 400 high would need at least 20 entries; with fewer, an
        // empty band would remain below them.
        EXPECT_GE(list->rowCount() * list->cellRectInViewport(0, 0).height,
                  list->GetClientSize().y);
        // The swatches the standard gap below the tab control, their first
        // row at their top.
        const wxRect tabs = dialog->tabs()->GetScreenRect();
        const wxRect swatches = dialog->swatchGrid()->GetScreenRect();
        // GetBottom() is the last row inside the tab control. With 399 there and the swatches at
        // 408, the gap is the 8 rows from 400 to 407.
        EXPECT_EQ(swatches.y - tabs.GetBottom() - 1, defaultBorder());
        EXPECT_EQ(dialog->swatchGrid()->cellRectInViewport(0, 0).y, 0);
        // The tab control in the dialog's corner, inside the standard border.
        EXPECT_EQ(dialog->tabs()->GetPosition(), wxPoint(defaultBorder(), defaultBorder()));
        // The windows go while the fixed resolution is still in force, so none of them lives on
        // into the next scale.
        dialog->Destroy();
        frame->Destroy();
        korr::testing::settle(5);
    }
}

// Pictures of three pickers and of the dialog open on a Named colour, in
// the light and the dark theme as the program applies them. The dialog's
// picture is what the screen shows once its list is on screen (the selected
// colour's swatch drawn in its row).
TEST(ColourPickerScreenshot, PickerAndDialog)
{
    // Without the handlers wxImage could not write PNG files.
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Set before the windows are created, so they are built in the theme that the picture is
        // meant to show.
        korr::testing::ThemeScope theme(mode);
        RecentColours::list().clear();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "pickers", wxPoint(20, 20));
        auto* panel = new wxPanel(frame);
        auto* column = new wxBoxSizer(wxVERTICAL);
        // The three pickers cover the kinds of value: a colour with a source, a literal and an
        // unset one.
        auto* red = new ColourPicker(panel);
        red->setColour(SmartColour(named("Red")));
        auto* literal = new ColourPicker(panel);
        literal->setColour(SmartColour(kOdd));
        auto* unset = new ColourPicker(panel);
        unset->setColour(SmartColour());
        for (ColourPicker* picker : {red, literal, unset})
            column->Add(picker, 0, wxALL | wxEXPAND, 4);
        panel->SetSizer(column);
        column->SetSizeHints(frame);
        // Only the width is fixed; the height is the one that the sizer has just fitted to the
        // three pickers.
        frame->SetSize(wxSize(260, frame->GetSize().GetHeight()));
        frame->Show();
        korr::testing::settle(5);

        const std::string suffix = mode ? "-dark.png" : ".png";
        wxBitmap shot;
        renderWindowToBitmap(panel, shot, 24);
        ASSERT_TRUE(shot.IsOk());
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("colour-picker" + suffix).string(), wxBITMAP_TYPE_PNG);

        auto* dialog = new ColourPickerDialog(frame, String("Pick Colour"));
        // Has to equal the registry's CornflowerBlue, because the loop below looks for this colour
        // in the screen's pixels.
        const wxColour cornflower(100, 149, 237);
        dialog->setColour(SmartColour(named("CornflowerBlue")));
        // The capture takes what is visible on the screen, so the dialog must not be covered. The
        // frame is placed at x 20 with a width of 260 and ends at 280, left of the dialog.
        dialog->Move(300, 20);
        dialog->Show();
        ModelGridAuto* list = dialog->tabGrid(tabOf("Named"));
        // The row is taken from the selection next, so an empty one has to stop the test here.
        ASSERT_FALSE(list->selection().isEmpty());
        const int row = list->selection().first().row();
        wxImage image;
        // A shown window may not be painted yet. The screen is therefore captured again and again
        // until the selected row shows its swatch, looking along the row's middle line in at most
        // its first 30 columns.
        const bool listed = korr::testing::pumpUntil([&] {
            wxYield();
            const wxRect cell = list->cellRectInViewport(row, 0);
            // The cell's rectangle is relative to the viewport: a viewport at (320, 80) and a cell
            // at (0, 40) give (320, 120) on the screen. Both are read anew in each attempt, as the
            // layout may still change.
            const wxPoint origin = list->viewport()->GetScreenPosition() + cell.GetTopLeft();
            const wxImage rowShown = captureScreen(wxRect(origin, cell.GetSize()));
            for (int x = 0; x < std::min(rowShown.GetWidth(), 30); ++x)
                if (korr::testing::nearColour(wxColour(rowShown.GetRed(x, cell.height / 2),
                                                       rowShown.GetGreen(x, cell.height / 2),
                                                       rowShown.GetBlue(x, cell.height / 2)),
                                              cornflower))
                    return true;
            return false;
        });
        // Does not stop the test, so the picture is written even when the swatch was not found and
        // can show what was on the screen.
        EXPECT_TRUE(listed);
        image = captureScreen(dialog->GetScreenRect());
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("colour-picker-dialog" + suffix).string(),
                       wxBITMAP_TYPE_PNG);
        EXPECT_EQ(dialog->colour().source(), named("CornflowerBlue"));
        dialog->Destroy();
        frame->Destroy();
        korr::testing::settle(5);
    }
}

} // namespace
} // namespace korr::gui::wx
