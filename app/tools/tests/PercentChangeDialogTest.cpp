// The percentage change dialog (its two modes, the stored mode and when it
// is saved) and the change it makes to a map view's selected sites, opened
// through the view's tool opener.
#include "app/tools/PercentChangeDialog.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/EditingTools.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Map.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

namespace korr::percent_change_test {

namespace gw = korr::gui::wx;

// Picks a radio button as a click does.
void pick(wxRadioButton* button)
{
    // SetValue on a wxRadioButton changes the button but sends no event, so the event is made and
    // sent by hand. The value is set first so that a handler reading the button already sees the
    // new choice.
    button->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Replaces the field's text and then commits it, in that order, so that commit() works on the new
// text and percent() can be compared with it.
void type(gw::DoubleEdit* edit, const char* text)
{
    edit->SetValue(String(text));
    edit->commit();
}

// Each test gets its own parent frame, settings folder, store and save counter, so no stored mode
// carries over from one test to the next.
class PercentChangeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "percent"); }
    void TearDown() override
    {
        // The dialogs of the tests are stack objects with this frame as parent. They are gone
        // before TearDown runs; a dialog still alive here would be deleted by the frame and then
        // destroyed again at the end of its scope.
        delete frame;
        korr::testing::pumpEvents();
    }
    // The fallback -1 is no mode, so a key that was never written can be told from a stored mode.
    // Absolute is stored as 1.
    int mode() { return store.value(String(PercentChangeDialog::kModeKey), Variant(-1)).toInt(); }

    // Declared first and so destroyed last, after the store and the settings folder; the frame is
    // already deleted in TearDown.
    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    // Saved into a folder of the test's own: the default path is fixed at
    // its first use, which may have been under a folder an earlier test
    // has removed since.
    korr::testing::TempDir dir;
    // The order of these members matters: the path needs the folder, and the path must be in force
    // before the store is made. They are destroyed in reverse, so the store goes while its folder
    // still exists.
    const Settings::DefaultPathScope settingsPath{
        korr::testing::pathText(dir / "user_settings.xml")};
    Settings store;
    // Counts the calls of the callback that the tests hand to their dialogs along with the store.
    int saves = 0;
};

// The neutral value of a mode leaves x as it is: 0 when additive (x + x * 0 / 100) and 100 when
// absolute (x * 100 / 100). Switching swaps one for the other, but a number the user typed stays.
TEST_F(PercentChangeDialogTest, TheModeSwapsTheNeutralValuesAndKeepsTypedOnes)
{
    PercentChangeDialog dialog(frame, &store, [this] { ++saves; });
    EXPECT_EQ(dialog.GetTitle(), "Percentage Change");
    EXPECT_FALSE(dialog.isAbsolute()) << "first use: additive";
    EXPECT_EQ(dialog.percent(), 0.0);
    // The untouched 0 has to become 100 here: kept as an absolute percentage, it would turn every
    // changed value into 0.
    pick(dialog.absoluteButton());
    EXPECT_TRUE(dialog.isAbsolute());
    EXPECT_EQ(dialog.percent(), 100.0);
    pick(dialog.additiveButton());
    EXPECT_EQ(dialog.percent(), 0.0);

    // 105 is neutral in neither mode, so both switches must keep it, though its effect differs: 40
    // becomes 42 when absolute and 82 when additive.
    type(dialog.valueEdit(), "105");
    pick(dialog.absoluteButton());
    EXPECT_EQ(dialog.percent(), 105.0);
    pick(dialog.additiveButton());
    EXPECT_EQ(dialog.percent(), 105.0);
    EXPECT_EQ(dialog.absoluteButton()->GetToolTipText(), "y = x * percent / 100");
    EXPECT_EQ(dialog.additiveButton()->GetToolTipText(), "y = x + (x * percent / 100)");
}

// The dialogs here share one store and one counter, so each block builds on what the block before
// it left behind and their order can't be changed.
TEST_F(PercentChangeDialogTest, OnlyOkWithAnotherModeStoresAndSaves)
{
    {
        PercentChangeDialog dialog(frame, &store, [this] { ++saves; });
        pick(dialog.absoluteButton());
        // The hook answers in place of a user, so the test doesn't wait in a modal loop. It is
        // scoped to this block and gone before the next dialog.
        const gw::ModalRunnerHook::Scope cancel([&](wxDialog&) {
            dialog.reject();
            return dialog.GetReturnCode();
        });
        EXPECT_EQ(gw::runModalLoop(dialog, [&] { return dialog.ShowModal(); }), wxID_CANCEL);
    }
    EXPECT_EQ(mode(), -1) << "Cancel leaves the setting alone";
    EXPECT_EQ(saves, 0);
    {
        PercentChangeDialog dialog(frame, &store, [this] { ++saves; });
        pick(dialog.absoluteButton());
        // OK is called directly, without a modal loop, so the result is read from the dialog's
        // return code.
        dialog.accept();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(saves, 1);
    {
        // The stored mode is the next dialog's; OK with it saves nothing.
        PercentChangeDialog dialog(frame, &store, [this] { ++saves; });
        // Opening at 100 instead of 0 shows that the first neutral value follows the stored mode
        // as well.
        EXPECT_TRUE(dialog.isAbsolute());
        EXPECT_EQ(dialog.percent(), 100.0);
        dialog.accept();
    }
    // Still 1 from the block before: the accepted mode equals the stored one.
    EXPECT_EQ(saves, 1);
    // Without settings: additive, nothing kept.
    PercentChangeDialog bare(frame, nullptr, {});
    // With a null store and an empty callback, a changed mode followed by OK has to get by without
    // either.
    EXPECT_FALSE(bare.isAbsolute());
    pick(bare.absoluteButton());
    bare.accept();
}

class PercentChangeViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the map is created in its vdf right after.
        sessiontest::SessionTest::SetUp();
        map = vdf->createMap();
        map->setName(String("boost"));
        map->setDataType(11);
        map->setAddress(sessiontest::kCalStart + 0x20, 1);
        // Both axes get the three points 0, 10 and 20, which makes a map of 3 by 3 sites.
        for (int n = 0; n < 2; ++n) {
            std::vector<vellora::Var> points;
            for (int i = 0; i < 3; ++i)
                points.push_back(vellora::Var::ofDouble(i * 10));
            map->axisObject(n).setCount(3);
            map->axisObject(n).setExplicitValues(points);
        }
        session = makeSession();
        window = new wxFrame(nullptr, wxID_ANY, "percent", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
    }
    void TearDown() override
    {
        // Deleting the window also deletes the panel placed in it. This comes before the base
        // tear-down because the panel was given the session and the map.
        delete window;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    double cell(IMetaObjectModel& model, int row, int column)
    {
        return model.getScaled(model.makeIndex(row, column), nullptr).toDouble();
    }

    gw::ProgramGraphicsScope graphics;
    vellora::Map* map = nullptr;
    wxFrame* window = nullptr;
};

TEST_F(PercentChangeViewTest, TheOpenerChangesTheSelectedSitesInTheChosenMode)
{
    auto* panel = new MapGridPanel(window);
    panel->setViewObject(session.get(), map);
    IMetaObjectModel* model = panel->objectModel();
    ASSERT_NE(model, nullptr);
    // Three sites start at 40. The third stays out of the selection and shows whether a change
    // reaches too far.
    model->setScaled(vellora::Var::ofDouble(40), model->makeIndex(0, 0), 2);
    model->setScaled(vellora::Var::ofDouble(40), model->makeIndex(0, 1), 2);
    model->setScaled(vellora::Var::ofDouble(40), model->makeIndex(1, 0), 2);
    panel->siteSelection().select(ModelIndex(0, 0));
    panel->siteSelection().add(ModelIndex(0, 1));

    // Checked before the scope below installs the openers; afterwards the same command is handled.
    EXPECT_FALSE(hasEditorTool(EditorTool::PercentChange));
    gw::ActionEventArgs unhandled;
    EXPECT_FALSE(panel->onPercentChange(true, unhandled)) << "no tool: the command goes on";
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    // Hands the fixture's settings to the code that asks for the user settings, which is why the
    // chosen mode can be read from them after the loop.
    const UserSettingsAccessorHook::Scope user([this]() -> ISettings* { return &settings; });
    ASSERT_TRUE(hasEditorTool(EditorTool::PercentChange));

    struct
    {
        bool absolute;
        const char* typed;
        double expected;
    } steps[] = {{false, "50", 60}, {true, "50", 30}};
    // The steps work on the same sites, so the second starts from the first one's result: 40 + 40
    // * 50 / 100 = 60, then 60 * 50 / 100 = 30. Swapping them would need other expected values.
    for (const auto& step : steps) {
        const gw::ModalRunnerHook::Scope answer([&](wxDialog& dialog) {
            auto* percent = dynamic_cast<PercentChangeDialog*>(&dialog);
            // Any other dialog is cancelled instead of being left waiting; the checks of the
            // values then fail.
            if (!percent)
                return int(wxID_CANCEL);
            // The mode is picked in each step, so the result doesn't depend on the mode the dialog
            // opened with.
            pick(step.absolute ? percent->absoluteButton() : percent->additiveButton());
            type(percent->valueEdit(), step.typed);
            percent->accept();
            return percent->GetReturnCode();
        });
        // The view's menu command and the frame's command run the same opener.
        if (step.absolute) {
            gw::ActionEventArgs args;
            EXPECT_TRUE(panel->onPercentChange(true, args));
        } else {
            EXPECT_TRUE(openEditorTool(EditorTool::PercentChange, *panel));
        }
        EXPECT_DOUBLE_EQ(cell(*model, 0, 0), step.expected);
        EXPECT_DOUBLE_EQ(cell(*model, 0, 1), step.expected);
        EXPECT_DOUBLE_EQ(cell(*model, 1, 0), 40.0) << "not selected";
    }
    // The mode went into the user settings.
    EXPECT_EQ(settings.value(String(PercentChangeDialog::kModeKey), Variant(0)).toInt(), 1);

    // Cancelled: nothing changes.
    const gw::ModalRunnerHook::Scope cancel([](wxDialog&) { return int(wxID_CANCEL); });
    openEditorTool(EditorTool::PercentChange, *panel);
    EXPECT_DOUBLE_EQ(cell(*model, 0, 0), 30.0);
}

TEST(PercentChangePictures, BothThemesAndScales)
{
    // wxImage writes PNG only with this handler registered. The check avoids adding a second one
    // when another test has done so already; wxImage owns the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"percent-change-light-100", 0, 100}, Shot{"percent-change-dark-100", 1, 100},
          Shot{"percent-change-light-150", 0, 150}, Shot{"percent-change-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Graphics, theme and scale are set up before the frame and the dialog, so that both are
        // created under them, and are undone only after the frame is deleted.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "percent");
        {
            PercentChangeDialog dialog(frame, nullptr, {});
            dialog.Show();
            // Lets the pending layout and paint events run before the picture is taken.
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(&dialog, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::percent_change_test
