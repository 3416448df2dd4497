// The trail dialog over a real trail handler of a test view: the mode texts
// by the "Grid Trails" preference, the controls applied at once, the reset,
// and the dialog following changes made elsewhere.
#include "app/object_views/TrailConfigDialog.h"

#include "app/settings/UserSettings.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace trail_config_dialog_test {

struct DialogFixture : ::testing::Test
{
    DialogFixture()
    {
        // The frame is the root that owns the view, so deleting the frame is enough to clean up.
        frame = new wxFrame(nullptr, wxID_ANY, "trails", wxPoint(40, 40), wxSize(400, 300));
        view = new txcore::testing::TestView(frame);
        view->setTitle("Fuel Map");
        frame->Show();
        // The user's value is saved before it is overwritten, because the settings object is
        // shared by the whole process. With the preference forced to false, the text of the
        // default entry is the same on every machine.
        preference = UserSettings::instance().options().enableGridTrails;
        UserSettings::instance().options().enableGridTrails = false;
    }
    ~DialogFixture() override
    {
        UserSettings::instance().options().enableGridTrails = preference;
        // wxWidgets destroys child windows with their parent, so the view and an open dialog go
        // here, while the trails member is still alive.
        delete frame;
    }
    // Opens the dialog through the handler, as the application would. The check is an EXPECT
    // because a fatal gtest assertion cannot stand in a function that returns a value.
    TrailConfigDialog& open()
    {
        trails.showConfigDialog(view);
        EXPECT_NE(trails.dialog(), nullptr);
        return *trails.dialog();
    }
    // Imitates a user who types a text and presses Enter. ChangeValue sends no text event in
    // wxWidgets, so it is the Enter event, delivered synchronously, that makes the edit take the
    // value.
    static void commit(gui::wx::DoubleEdit& edit, const char* text)
    {
        edit.ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, edit.GetId());
        enter.SetEventObject(&edit);
        edit.GetEventHandler()->ProcessEvent(enter);
    }
    // Before the frame, so the dialog goes before its parent.
    TrailHandler trails;
    wxFrame* frame;
    txcore::testing::TestView* view;
    bool preference = false;
};

TEST_F(DialogFixture, TitleModeTextsAndHelpIds)
{
    TrailConfigDialog& dialog = open();
    EXPECT_EQ(String(dialog.GetTitle()), String("Fuel Map Trails"));
    EXPECT_EQ(dialog.GetParent(), view);
    auto* combo = dialog.modeCombo();
    ASSERT_EQ(combo->count(), 3);
    // The default entry spells out what the preference currently means; the fixture set it to
    // false, hence "Disabled".
    EXPECT_EQ(combo->itemText(0), String("Default (Disabled)"));
    EXPECT_EQ(combo->itemText(1), String("Enabled"));
    EXPECT_EQ(combo->itemText(2), String("Disabled"));
    EXPECT_EQ(helpIdOf(combo), "TrailConfigDialog/trailMode");
    EXPECT_EQ(helpIdOf(dialog.closeButton()), "TrailConfigDialog/closeButton");
    // A second request shows the same dialog.
    trails.showConfigDialog(view);
    EXPECT_EQ(trails.dialog(), &dialog);

    // The preference turns while the dialog is open: the text follows, the
    // selection stays.
    trails.setTrailMode(TrailMode::Enabled);
    UserSettings::instance().options().enableGridTrails = true;
    // The event is handed straight to the dialog, so its handler has run by the time ProcessEvent
    // returns and no event loop is needed.
    gui::wx::SettingsChangedEvent changed;
    dialog.GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(combo->itemText(0), String("Default (Enabled)"));
    // Still three entries: the first text was replaced, not appended.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentValue(), TrailMode::Enabled);
}

TEST_F(DialogFixture, EditsApplyAtOnceAndFollowTheHandler)
{
    TrailConfigDialog& dialog = open();
    // A new handler starts with 2 seconds and infinite trails, and the dialog shows these values
    // on opening.
    EXPECT_EQ(dialog.timeEdit()->value(), 2.0);
    EXPECT_TRUE(dialog.infiniteCheck()->GetValue());

    commit(*dialog.timeEdit(), "4.5");
    EXPECT_EQ(trails.trailTime(), 4.5);
    // Infinite and the time are independent.
    EXPECT_TRUE(trails.infinite());
    // The box is set from code, not by a click, and the handler must still follow.
    dialog.infiniteCheck()->SetValue(false);
    EXPECT_FALSE(trails.infinite());
    EXPECT_EQ(trails.trailTime(), 4.5);
    // Index 2 is the "Disabled" entry, the order that the first test pins down.
    dialog.modeCombo()->setSelection(2);
    EXPECT_EQ(trails.trailMode(), TrailMode::Disabled);

    // Changes from elsewhere (the view's menu or properties) show in it.
    trails.setTrailMode(TrailMode::Enabled);
    // Nothing refreshes the dialog between the setter and this check, so it must update itself
    // while the setter runs.
    EXPECT_EQ(dialog.modeCombo()->currentValue(), TrailMode::Enabled);
    trails.setTrailTime(7.0);
    EXPECT_EQ(dialog.timeEdit()->value(), 7.0);
    trails.setInfinite(true);
    EXPECT_TRUE(dialog.infiniteCheck()->GetValue());

    // A negative time is held at 0 (trails vanish at the next sample).
    commit(*dialog.timeEdit(), "-3");
    EXPECT_EQ(trails.trailTimeMicroseconds(), 0u);
    // The edit shows the held 0 and not the typed -3, so the field and the handler agree after a
    // correction.
    EXPECT_EQ(dialog.timeEdit()->value(), 0.0);
}

TEST_F(DialogFixture, ResetClearsTheTrailsOnlyAndCloseEndsTheDialog)
{
    TrailConfigDialog& dialog = open();
    trails.setSize(2, 1);
    // 3 seconds and not infinite both differ from the initial 2 seconds and infinite, so a reset
    // that restored the settings as well would be caught below.
    trails.setTrailTime(3.0);
    trails.setInfinite(false);
    trails.addSample(0);
    // Counting starts after the setters above, since each of them emits the signal too. Exactly
    // one change is then expected from the reset.
    int changes = 0;
    trails.changed.connect([&] { ++changes; });
    dialog.resetButton()->clicked.emit();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(trails.trailTime(), 3.0);
    EXPECT_FALSE(trails.infinite());
    EXPECT_EQ(trails.trailMode(), TrailMode::Default);

    dialog.closeButton()->clicked.emit();
    // The dialog is still read after closing, so the close may hide it but must not delete it on
    // the spot.
    EXPECT_FALSE(dialog.IsShown());
}

TEST(TrailConfigDialogScreenshots, LightAndDarkAtTwoScales)
{
    // The image handler list is global to the process, so the PNG handler is added only if no
    // earlier test did so; wxImage then owns it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"trail_dialog_light_100.png", 0, 100}, Shot{"trail_dialog_dark_150.png", 1, 150}}) {
        // Theme and scale are declared before the windows and so are undone last, after the dialog
        // and frame of this round are gone.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        TrailHandler trails;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "trails", wxPoint(40, 40), wxSize(400, 300));
        auto* view = new txcore::testing::TestView(frame);
        view->setTitle("Ignition Map");
        frame->Show();
        trails.setInfinite(false);
        trails.showConfigDialog(view);
        korr::testing::settle();
        wxBitmap bitmap;
        gui::wx::renderWindowToBitmap(trails.dialog(), bitmap);
        // Only the saving is checked; the picture is not compared with a reference.
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(shot.name).string(), wxBITMAP_TYPE_PNG));
        // The dialog goes first, while its parent view and the handler still exist; the handler
        // itself ends with the loop round.
        delete trails.dialog();
        delete frame;
    }
}

} // namespace trail_config_dialog_test
