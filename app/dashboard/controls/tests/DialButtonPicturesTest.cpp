// Pictures of the dial (on a channel with its normal range marked inside
// the extended one, the value past it; a second one without limits) and of
// the button views (an action's label and icon, a user's label, a script
// that fails to compile), in the light and the dark theme at 100 and 150 %.
#include "app/dashboard/controls/ButtonView.h"
#include "app/dashboard/controls/PotView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/workspace/AddButtonDialog.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/image.h>
#include <wx/panel.h>

namespace editviewstest {
namespace {

namespace gw = korr::gui::wx;

// Renders the dial, the button views, the Add Button dialog and a script editor to PNG files, once
// for each pairing of theme and scale. PicturesHost supplies the command that the action button
// shows. Each pass sets the theme and the scale first, then builds the windows, lets them settle,
// renders them and destroys them before those scopes end. The tests check that the set-up works
// and that each picture is saved, not how it looks.
class PicturesHost : public txcore::testing::FakeHost
{
public:
    PicturesHost()
    {
        toggle.setLabel(String("&Toggle Coarse/Fine Edit Mode"));
        toggle.setShortcut(wxACCEL_NORMAL, WXK_F4);
        toggle.setIcon(gw::loadIcon("script.png"));
    }
    // The host keeps ownership of the action, so the pointer is good only while the host lives.
    // Other ids give null.
    gw::Action* commandByHelpId(std::string_view id) override
    {
        return id == "actions/toggleCoarseEdit" ? &toggle : nullptr;
    }
    gw::Action toggle;
};

TEST_F(EditViewsTest, DialAndButtonPictures)
{
    // Looked up first so that a second test in the same run does not add the handler again;
    // wxImage owns the handler it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The normal range of 40 to 160 lies inside the extended 0 to 200. The 175 written below is
    // past the normal maximum but still within the extended range, so the dial has to show a value
    // beyond its marks.
    boost->setViewRange({vellora::Var::ofDouble(40), true}, {vellora::Var::ofDouble(160), true});
    boost->setExtendedRawRange(0, 200);
    ASSERT_TRUE(boost->writeScaled(vellora::Var::ofDouble(175), vellora::SiteIndex(), 0, ecu));
    // The session from SetUp was made before these ranges were set, so it is replaced by one made
    // after them.
    session = makeSession();
    PicturesHost host;
    // The fixture's frame hands out its own view host, so this test needs a second frame whose
    // services lead to PicturesHost.
    auto* frame2 = new txcore::testing::ServicesFrame(txcore::testing::hostServices(host),
                                                      "pictures", wxPoint(20, 20), wxSize(600, 260));
    frame2->Show();
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Both scopes come before the windows and last for the whole pass, so that the
            // controls are created and drawn under the same theme and scale.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Takes positions and sizes as they are at 100 %. At 150 % an x of 250 becomes 375 and
            // a height of 50 becomes 75.
            const auto place = [&](int x, int y, int w, int h) {
                return wxRect(wxPoint(gw::scaleByDpiValue(frame2, x), gw::scaleByDpiValue(frame2, y)),
                              gw::scaleByDpi(frame2, w, h));
            };
            frame2->SetClientSize(gw::scaleByDpi(frame2, 570, 190));
            auto* panel =
                new wxPanel(frame2, wxID_ANY, wxPoint(0, 0), gw::scaleByDpi(frame2, 560, 180));
            auto* limited = new txcore::PotView(panel);
            limited->setSession(session.get());
            limited->SetSize(place(0, 0, 120, 170));
            limited->selectObject(boost);
            limited->setUseExtendedLimits(true);
            // Comes after the object and the limits are set, so that the dial shows the value with
            // both in place.
            limited->updateFromObject();
            auto* plain = new txcore::PotView(panel);
            plain->setSession(session.get());
            plain->SetSize(place(125, 0, 120, 170));
            plain->setUserLabel(String("Trim"));
            plain->setCustomMinimum(-10);
            plain->setCustomMaximum(10);
            // The limits are in force before the value is set: 4 between -10 and 10 puts the knob
            // 14/20, or 70 %, of the way round.
            plain->setUseCustomLimits(true);
            plain->setKnobValue(4);
            auto* action = new txcore::ButtonView(panel);
            action->setSession(session.get());
            action->SetSize(place(250, 0, 305, 50));
            // This is the one id PicturesHost answers.
            action->setAction("actions/toggleCoarseEdit");
            auto* labelled = new txcore::ButtonView(panel);
            labelled->setSession(session.get());
            labelled->SetSize(place(250, 60, 305, 50));
            labelled->setLabel(String("Rev 7000"));
            labelled->setIcon(gw::loadIcon("gauge-text.png"));
            // Gets no action, label or icon, so the picture shows what a button has by default.
            auto* plainButton = new txcore::ButtonView(panel);
            plainButton->setSession(session.get());
            plainButton->SetSize(place(250, 120, 305, 50));
            // The panel has no sizer, so each view is told to arrange its contents for the size
            // set above.
            for (wxWindow* view : panel->GetChildren())
                view->Layout();
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(panel, shot, 24);
            // Mode 1 at 150 % gives "dial_buttons_dark_150.png"; with both values in the name, no
            // pass overwrites the picture of another.
            const std::string name = std::string("dial_buttons_") + (mode ? "dark_" : "light_") +
                                     std::to_string(scale) + ".png";
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            // Takes the views with it. Settling here finishes the removal before the scopes end
            // and the next pass builds its panel.
            panel->Destroy();
            korr::testing::settle();
        }
    // The frame's services refer to the local host, so the frame has to be gone before the test
    // returns; Destroy alone only queues the deletion.
    frame2->Destroy();
    korr::testing::settle();
}

} // namespace
} // namespace editviewstest

namespace editviewstest {
namespace {

// The Add Button dialog with a command typed, and the script editor of a
// button with the onClick template, in both themes at 100 and 150 %.
TEST_F(EditViewsTest, ButtonDialogPictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Shared by the two pictures of a pass, which differ in their prefix: four passes save
            // eight files.
            const std::string look =
                std::string(mode ? "dark_" : "light_") + std::to_string(scale) + ".png";
            {
                // The dialog lives on the stack, and its block ends before the script editor is
                // opened, so the two are not on screen together.
                txcore::AddButtonDialog dialog(frame, {"setup"},
                                               {"actions/connect", "actions/toggleCoarseEdit"});
                dialog.commandRadio()->SetValue(true);
                dialog.commandCombo()->setText(String("actions/toggleCoarseEdit"));
                dialog.Show();
                korr::testing::settle();
                wxBitmap shot;
                gw::renderWindowToBitmap(&dialog, shot, 24);
                EXPECT_TRUE(shot.ConvertToImage().SaveFile(
                    korr::testing::screenshotPath("add_button_dialog_" + look).string(),
                    wxBITMAP_TYPE_PNG));
                dialog.Hide();
            }
            auto* view = new txcore::ButtonView(frame);
            view->setSession(session.get());
            view->setLabel(String("Rev 7000"));
            txcore::ScriptEditorFrame* editor = txcore::ScriptEditorFrame::open(view->button());
            // Ends the test on null, as the lines below use the editor.
            ASSERT_NE(editor, nullptr);
            editor->SetSize(gw::scaleByDpi(editor, 520, 260));
            editor->Show();
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(editor, shot, 24);
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("button_script_editor_" + look).string(),
                wxBITMAP_TYPE_PNG));
            // The editor goes before the view, because it was opened on that view's button.
            editor->Destroy();
            view->Destroy();
            korr::testing::settle();
        }
}

} // namespace
} // namespace editviewstest
