// The configuration dialog of a user wizard.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"

#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>

namespace txcore {
namespace {

using korr::String;

class ConfigDialogTest : public ::testing::Test
{
protected:
    void TearDown() override { korr::testing::runPendingCalls(); }
    // Types into the title as a user does: every change is a text event.
    static void typeTitle(UserWizardConfigDialog& dialog, const char* text)
    {
        dialog.titleEdit()->SetValue(String(text));
    }
    static void tick(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    const korr::gui::wx::ProgramGraphicsScope graphics_;
};

TEST_F(ConfigDialogTest, ANewDialogFormsTheIdFromTheTitleWhileAutoIsTicked)
{
    UserWizardConfigDialog dialog(nullptr, String("New Wizard"));
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "New Wizard");
    EXPECT_EQ(dialog.titleEdit()->GetValue().utf8_string(), "New Wizard");
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "new_wizard");
    EXPECT_EQ(dialog.GetSize(), dialog.FromDIP(wxSize(750, 400)));
    typeTitle(dialog, "Boost Check 2");
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "boost_check_2");
    tick(dialog.autoBox(), false);
    typeTitle(dialog, "Other");
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "boost_check_2");

    // Nothing else chosen: no icon, menu entry, sidebar or strip.
    const auto wizard = dialog.createWizard();
    EXPECT_TRUE(wizard->icon.isEmpty());
    EXPECT_FALSE(wizard->show_in_menu);
    EXPECT_FALSE(wizard->show_steps_sidebar);
    EXPECT_FALSE(wizard->show_button_strip);
    EXPECT_FALSE(wizard->show_back_button);
    EXPECT_EQ(wizard->title, String("Other"));
}

TEST_F(ConfigDialogTest, LoadingKeepsTheIdUntilAutoIsTickedAndTheStripKeepsItsChoice)
{
    UserWizard wizard;
    wizard.title = String("Idle Setup");
    wizard.script_id = "IdleOwnId";
    wizard.show_help_button = true;
    wizard.show_back_button = false;
    UserWizardStep step;
    step.script_id = "one";
    wizard.steps.append(step);
    UserWizardConfigDialog dialog(nullptr, String("New Wizard"));
    dialog.loadFrom(wizard);
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Wizard Properties");
    EXPECT_FALSE(dialog.autoBox()->GetValue());
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "IdleOwnId");
    typeTitle(dialog, "Idle Setup 2");
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "IdleOwnId");
    EXPECT_EQ(dialog.steps().count(), 1);

    // The strip: the buttons shown, kept while the strip is off.
    std::vector<bool> toggles;
    for (int i = 0; i < 6; ++i)
        toggles.push_back(dialog.stripToggle(i)->GetValue());
    EXPECT_EQ(toggles, (std::vector<bool>{false, true, true, true, true, false}));
    EXPECT_TRUE(dialog.stripPanel()->IsEnabled());
    tick(dialog.buttonStripBox(), false);
    EXPECT_FALSE(dialog.stripPanel()->IsEnabled());
    tick(dialog.buttonStripBox(), true);
    EXPECT_TRUE(dialog.stripToggle(4)->GetValue());
    EXPECT_EQ(UserWizardConfigDialog::kStripIds,
              (std::array<int, 6>{5107, 5106, 5100, 5101, 5009, 5999}));

    UserWizard back;
    dialog.applyTo(back);
    EXPECT_EQ(back.script_id, "IdleOwnId");
    EXPECT_EQ(back.title, String("Idle Setup 2"));
    EXPECT_TRUE(back.show_help_button);
    EXPECT_FALSE(back.show_back_button);
    EXPECT_EQ(back.steps.count(), 1);
    EXPECT_EQ(back.steps.at(0).uuid, step.uuid);

    tick(dialog.autoBox(), true);
    EXPECT_EQ(dialog.scriptIdEdit()->GetValue().utf8_string(), "idle_setup_2");
}

TEST_F(ConfigDialogTest, AStepIsAddedByNameAndAnEmptyNameAddsNothing)
{
    UserWizardConfigDialog dialog(nullptr, String("New Wizard"));
    String answer;
    dialog.askStepName = [&] { return answer; };
    dialog.addStep();
    EXPECT_EQ(dialog.steps().count(), 0);
    answer = String("Step One");
    dialog.addStep();
    ASSERT_EQ(dialog.steps().count(), 1);
    EXPECT_EQ(dialog.steps().at(0).title, String("Step One"));
    EXPECT_EQ(dialog.steps().at(0).script_id, "step_one");
    EXPECT_TRUE(dialog.steps().at(0).prev.empty());
    EXPECT_TRUE(dialog.steps().at(0).show_in_list);
}

} // namespace
} // namespace txcore
