// The gradient picker dialog: its tabs, which entry setGradient selects, the
// tab keys, "Reset to &Default" and "&Custom..." ending it, the runner it
// installs into the picker; a screenshot.
#include "gui/windows/GradientPickerDialog.h"

#include "gui/controls/GradientModels.h"
#include "gui/controls/GradientPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <optional>
#include <set>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A name that does not parse is only a non-fatal failure here: the test goes on with whatever the
// parse left in the gradient.
SmartGradient predefined(const char* name)
{
    SmartGradient g;
    EXPECT_TRUE(g.parse(String("Predefined/") + String(name)));
    return g;
}

// Tab 0 is "Recent", so group i of the registry has tab i + 1: a group at index 2 is on tab 3. The
// tests take 1 off again to get from the tab back to its group.
int predefinedTab()
{
    return 1 + GradientGroupRegistry::instance().indexOf(String("Predefined"));
}

// The dialog is shown without a modal loop, so a test can call its methods one after the other and
// look at the return code they leave.
class GradientPickerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presets come first: predefined() below looks a name up among them, and the dialog
        // has one tab for each registry group.
        addPresetGradients();
        // The recent list is shared by the whole program. With just this one entry in it, row 0 of
        // the "Recent" tab is known to be HueShift.
        RecentGradients::list().clear();
        RecentGradients::add(predefined("HueShift"));
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(20, 20), wxSize(200, 100));
        frame->Show();
        dialog = new GradientPickerDialog(frame, String("Pick Gradient"));
        dialog->Show();
        korr::testing::settle(3);
    }
    void TearDown() override
    {
        // The dialog goes before the frame that owns it. Destroy only schedules a top-level window
        // for deletion, so events must run afterwards.
        dialog->Destroy();
        frame->Destroy();
        korr::testing::settle(3);
        RecentGradients::list().clear();
    }
    String caption(int tab) const
    {
        return dialog->tabs()->pageInfo(dialog->tabs()->pageAt(tab)).caption;
    }
    void screenshot(const std::string& name);
    // Hands the key straight to the grid's key handler, so no focus and no key delivery by the
    // display is needed.
    void key(int code)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        dialog->onGridKey(event);
    }

    wxFrame* frame = nullptr;
    GradientPickerDialog* dialog = nullptr;
};

TEST_F(GradientPickerDialogTest, RecentThenTheRegistryGroups)
{
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    ASSERT_EQ(dialog->tabCount(), 1 + registry.count());
    EXPECT_EQ(caption(0), translate(String("Recent")));
    for (int i = 0; i < registry.count(); ++i)
        EXPECT_EQ(caption(i + 1), registry.group(i)->name());
    EXPECT_EQ(dialog->tabs()->GetMinSize(), scaleByDpi(dialog, 300, 350));

    // Its buttons: no "Unset", unlike the colour dialog's.
    std::set<String> labels;
    // A depth-first walk with the vector as its stack, because buttons may sit at any depth inside
    // panels. The set makes the comparison independent of the order in which they are found.
    std::vector<wxWindow*> windows{dialog};
    while (!windows.empty()) {
        wxWindow* window = windows.back();
        windows.pop_back();
        if (auto* button = dynamic_cast<Button*>(window))
            labels.insert(String(button->GetLabel()));
        for (wxWindow* child : window->GetChildren())
            windows.push_back(child);
    }
    const std::set<String> expected{translate(String("&Custom...")),
                                    translate(String("Reset to &Default")),
                                    translate(String("OK")), translate(String("Cancel"))};
    EXPECT_EQ(labels, expected);
}

TEST_F(GradientPickerDialogTest, SelectsTheEntryOutsideRecent)
{
    // HueShift is in "Recent" too, so landing on the Predefined tab shows that the recent entry is
    // passed over.
    dialog->setGradient(predefined("HueShift"));
    const int tab = predefinedTab();
    EXPECT_EQ(dialog->tabs()->currentIndex(), tab);
    const ModelSelection& selection = dialog->gridAt(tab)->rootSelection();
    ASSERT_FALSE(selection.isEmpty());
    EXPECT_EQ(selection.first().row(),
              GradientGroupRegistry::instance().group(tab - 1)->indexOfName(String("HueShift")));
    EXPECT_EQ(dialog->gradient().qualifiedName(), String("Predefined/HueShift"));

    // A literal no group holds selects nothing and stays as given.
    dialog->tabs()->setSelection(0);
    Gradient odd;
    // Tab 0 is made current before this, so a jump to a group's tab would show in the index. The
    // result is compared by its stops, as a literal has no name to go by.
    odd.insertStop(0.3, GradientNode(SmartColour(ColourRgba{1, 2, 3})));
    dialog->setGradient(SmartGradient(odd));
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog->gradient().gradient(), odd);
}

TEST_F(GradientPickerDialogTest, ChoosingAnEntrySetsTheGradient)
{
    const int tab = predefinedTab();
    dialog->tabs()->setSelection(tab);
    ModelGridAuto* grid = dialog->gridAt(tab);
    grid->selectRow(3);
    ASSERT_FALSE(grid->rootSelection().isEmpty());
    // The row is read back from the selection instead of being taken as 3, and the same row then
    // picks the expected entry from the group.
    const int row = grid->rootSelection().first().row();
    GradientGroup* group = GradientGroupRegistry::instance().group(tab - 1);
    EXPECT_EQ(dialog->gradient().source(), group->entry(row));

    // A tab becoming current chooses its selected entry.
    dialog->tabs()->setSelection(0);
    // This is the HueShift that SetUp put in the list. The Predefined grid keeps its own selection
    // meanwhile, so going back to that tab must bring back the entry of `row` without a new click.
    dialog->gridAt(0)->selectRow(0);
    EXPECT_EQ(dialog->gradient().qualifiedName(), String("Predefined/HueShift"));
    dialog->tabs()->setSelection(tab);
    EXPECT_EQ(dialog->gradient().source(), group->entry(row));
}

TEST_F(GradientPickerDialogTest, LeftAndRightChangeTabsAndStopAtTheEnds)
{
    // Tab indexes run from 0 to the count less 1. A key pressed at either end must leave the index
    // alone, not wrap round. The numeric pad's arrows have key codes of their own, so both pairs
    // are tried.
    const int last = dialog->tabCount() - 1;
    dialog->tabs()->setSelection(0);
    key(WXK_LEFT);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    key(WXK_RIGHT);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    dialog->tabs()->setSelection(last);
    key(WXK_NUMPAD_RIGHT);
    EXPECT_EQ(dialog->tabs()->currentIndex(), last);
    key(WXK_NUMPAD_LEFT);
    EXPECT_EQ(dialog->tabs()->currentIndex(), last - 1);
}

TEST_F(GradientPickerDialogTest, ResetAndCustomEndWithOk)
{
    SmartGradient value = predefined("Sunset");
    // The default source travels with the value, apart from its current source: the value is
    // Sunset now and must become HueShift on reset.
    value.setDefaultSource(predefined("HueShift").source());
    dialog->setGradient(value);
    dialog->resetToDefault();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->gradient().qualifiedName(), String("Predefined/HueShift"));
}

// Stands in for the gradient editor. The hook takes the plain function `run`, which can carry no
// state, so the answer and the call count are static.
struct EditorFake
{
    static int result;
    static int calls;
    static int run(wxWindow*, const String&, Gradient& gradient)
    {
        ++calls;
        // Only a confirmed edit changes the gradient, by exactly one more stop, which the test can
        // count.
        if (result == wxID_OK)
            gradient.insertStop(0.5, GradientNode(SmartColour(ColourRgba{9, 9, 9})));
        return result;
    }
};
int EditorFake::result = wxID_CANCEL;
int EditorFake::calls = 0;

TEST_F(GradientPickerDialogTest, CustomEndsOnlyWhenTheEditorWasConfirmed)
{
    const GradientPickerDialog::EditorRunnerHook::Scope editor(&EditorFake::run);
    dialog->setGradient(predefined("Sunset"));
    // Cancel is tried first because the confirmed run ends the dialog.
    EditorFake::result = wxID_CANCEL;
    dialog->custom();
    EXPECT_EQ(EditorFake::calls, 1);
    EXPECT_FALSE(dialog->ending() || dialog->GetReturnCode() == wxID_OK);
    EXPECT_EQ(dialog->gradient().qualifiedName(), String("Predefined/Sunset"));

    EditorFake::result = wxID_OK;
    dialog->custom();
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->gradient().source(), nullptr); // a literal now
    // One stop more than Sunset has: the dialog took the gradient the editor changed, not the one
    // it passed in.
    EXPECT_EQ(dialog->gradient().gradient().stopCount(),
              predefined("Sunset").gradient().stopCount() + 1);
}

// The dialog made in the dark theme, applied as the program applies it.
class DarkGradientPickerDialogTest : public GradientPickerDialogTest
{
protected:
    void SetUp() override
    {
        // The theme must be in force before the base class makes the dialog, and it ends in
        // TearDown only after the windows are gone. The optional makes both moments selectable.
        theme.emplace(1);
        GradientPickerDialogTest::SetUp();
    }
    void TearDown() override
    {
        GradientPickerDialogTest::TearDown();
        theme.reset();
    }
    std::optional<korr::testing::ThemeScope> theme;
};

// For a reviewer; the labels read on their grounds.
void GradientPickerDialogTest::screenshot(const std::string& name)
{
    // Saving as PNG needs the image handlers.
    wxInitAllImageHandlers();
    dialog->setGradient(predefined("HueShift"));
    dialog->SetSize(dialog->GetBestSize());
    dialog->Layout();
    for (int i = 0; i < 3; ++i) {
        dialog->Refresh();
        dialog->Update();
        korr::testing::settle(3);
    }
    wxBitmap shot;
    renderWindowToBitmap(dialog, shot, 24);
    const wxImage image = shot.ConvertToImage();
    // A failed ASSERT leaves only this helper, but that is enough to keep an invalid image from
    // being saved and examined.
    ASSERT_TRUE(image.IsOk());
    image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    korr::testing::expectLabelsRead(image, dialog);
}

TEST_F(GradientPickerDialogTest, Screenshot)
{
    screenshot("gradient-picker-dialog-light.png");
}

TEST_F(DarkGradientPickerDialogTest, Screenshot)
{
    // Without this a picture taken in the light theme could pass under the dark one's name.
    EXPECT_TRUE(isDarkTheme());
    screenshot("gradient-picker-dialog-dark.png");
}

// Works without the fixture, since here the picker itself must open the dialog. It therefore adds
// the presets and cleans up the shared state on its own.
TEST(GradientPickerDialogRunner, IsThePickersDialogAndKeepsItsSize)
{
    addPresetGradients();
    // lastDialogSize() gives a reference to a value that outlives the picker, so it is saved here
    // and put back at the end.
    const wxSize savedSize = GradientPicker::lastDialogSize();
    GradientPicker::lastDialogSize() = wxSize(-1, -1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(20, 20), wxSize(300, 80));
    auto* picker = new GradientPicker(frame);
    frame->Show();
    picker->setGradient(predefined("Sunset"));

    const GradientPicker::DialogRunnerHook::Scope runner(runGradientPickerDialog);
    String title;
    SmartGradient shown;
    wxSize closedAt;
    // Called in place of the modal loop and plays the user. The cast to a reference throws if some
    // other dialog comes up, which fails the test.
    const ModalRunnerHook::Scope answer([&](wxDialog& box) {
        auto& dialog = dynamic_cast<GradientPickerDialog&>(box);
        title = dialog.GetTitle();
        // Read before the gradient is changed, so it holds what the picker handed over.
        shown = dialog.gradient();
        dialog.setGradient(predefined("HueShift"));
        // The user resizes it (within its minimum size) and answers.
        dialog.SetSize(dialog.GetSize() + wxSize(40, 30));
        // Taken after the resize: a dialog of 400 x 450 would close at 440 x 480, and that is the
        // size the picker must remember.
        closedAt = dialog.GetSize();
        return int(wxID_OK);
    });
    picker->openDialog();
    EXPECT_EQ(title, String("Pick Gradient"));
    EXPECT_EQ(shown.qualifiedName(), String("Predefined/Sunset"));
    EXPECT_EQ(picker->gradient().qualifiedName(), String("Predefined/HueShift"));
    EXPECT_EQ(GradientPicker::lastDialogSize(), closedAt);

    frame->Destroy();
    korr::testing::settle(3);
    GradientPicker::lastDialogSize() = savedSize;
    RecentGradients::list().clear();
}

} // namespace
