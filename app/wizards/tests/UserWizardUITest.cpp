// The calls a user wizard's UI posts to the main thread, and the geometry
// its dialog keeps.
#include "app/wizards/UserWizardUI.h"
#include "app/wizards/UserWizardDialog.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using txcore::UserWizard;
using txcore::UserWizardDialog;
using txcore::UserWizardMode;
using txcore::UserWizardUI;

UserWizard twoSteps(bool saveGeometry = false, std::string id = "fuel_setup")
{
    UserWizard wizard;
    wizard.script_id = std::move(id);
    wizard.save_geometry = saveGeometry;
    wizard.steps = {{"first"}, {"second"}};
    return wizard;
}

std::vector<std::string> keysOf(const korr::SettingsPropertyList& list)
{
    std::vector<std::string> keys;
    for (const auto& property : list)
        keys.push_back(property->key().toStdString());
    return keys;
}

TEST(UserWizardUI, TheFirstStepIsShownAfterCreateAndNotForAGoneUiOrAWizardWithoutSteps)
{
    auto ui = std::make_unique<UserWizardUI>(twoSteps(), UserWizardMode::RunInView);
    ui->create(nullptr);
    EXPECT_TRUE(ui->currentStep().empty()) << "posted, not run in create";
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui->currentStep(), "first");

    // Gone before its delegate ran: nothing runs.
    auto gone = std::make_unique<UserWizardUI>(twoSteps(), UserWizardMode::RunInView);
    int shown = 0;
    gone->stepShown.connect([&](const std::string&) { ++shown; });
    gone->create(nullptr);
    gone.reset();
    korr::testing::runPendingCalls();
    EXPECT_EQ(shown, 0);

    UserWizard none = twoSteps();
    none.steps.clear();
    UserWizardUI empty(none, UserWizardMode::RunInView);
    empty.stepShown.connect([&](const std::string&) { ++shown; });
    empty.create(nullptr);
    korr::testing::runPendingCalls();
    EXPECT_EQ(shown, 0);
}

TEST(UserWizardUI, RequestsBeforeTheirDelegateRunEndInOneRun)
{
    UserWizardUI ui(twoSteps(), UserWizardMode::EditInDialog);
    ui.create(nullptr);
    int refills = 0;
    int undos = 0;
    ui.propertyModelUpdated.connect([&] { ++refills; });
    ui.undoCommandAdded.connect([&] { ++undos; });
    ui.mouseButtonsHeld = [] { return false; };
    ui.updatePropertyModelLater();
    ui.updatePropertyModelLater();
    ui.addUndoCommandLater();
    ui.addUndoCommandLater();
    EXPECT_TRUE(ui.propertyModelUpdatePending());
    EXPECT_TRUE(ui.undoCommandPending());
    korr::testing::runPendingCalls();
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(ui.propertyModelUpdatePending());
    // A request after the run posts anew.
    ui.updatePropertyModelLater();
    korr::testing::runPendingCalls();
    EXPECT_EQ(refills, 2);

    // Without its panel the UI records no undo step and refreshes no buttons.
    int buttons = 0;
    ui.buttonsUpdated.connect([&] { ++buttons; });
    ui.onFocusChanged();
    korr::testing::runPendingCalls();
    EXPECT_EQ(buttons, 1);
    ui.closePanel();
    ui.addUndoCommandLater();
    ui.onFocusChanged();
    korr::testing::runPendingCalls();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(buttons, 1);
}

TEST(UserWizardUI, AnUndoStepWaitsWhileAMouseButtonIsHeld)
{
    UserWizardUI ui(twoSteps(), UserWizardMode::EditInDialog);
    ui.create(nullptr);
    bool held = true;
    int retries = 0;
    int undos = 0;
    ui.mouseButtonsHeld = [&] { return held; };
    ui.startUndoRetry = [&] { ++retries; };
    ui.undoCommandAdded.connect([&] { ++undos; });
    ui.addUndoCommandLater();
    korr::testing::runPendingCalls();
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(ui.undoCommandPending()) << "further requests post further delegates";
    ui.addUndoCommandLater();
    EXPECT_TRUE(ui.undoCommandPending());
    korr::testing::runPendingCalls();
    EXPECT_EQ(retries, 2);
    // The retry (the timer's call) once the buttons are up.
    held = false;
    ui.addUndoCommand();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(UserWizardUI::kUndoRetryMs, 100);
}

TEST(UserWizardUI, CloseStoresTheCodeAndClosesOnlyAWindowOfItsOwn)
{
    auto* view = new wxFrame(nullptr, wxID_ANY, "view");
    view->Show();
    UserWizardUI inView(twoSteps(), UserWizardMode::RunInView);
    inView.create(view);
    inView.panel()->closeWizard(5101);
    EXPECT_EQ(inView.resultCode(), 0) << "posted";
    korr::testing::runPendingCalls();
    EXPECT_EQ(inView.resultCode(), 5101);
    EXPECT_TRUE(view->IsShown());
    view->Destroy();

    UserWizardUI inDialog(twoSteps(), UserWizardMode::RunInDialog);
    auto* dialog = new UserWizardDialog(nullptr, korr::String("Wizard"), inDialog);
    dialog->destroyOnClose = true;
    const wxWeakRef<UserWizardDialog> watch(dialog);
    dialog->Show();
    inDialog.create(dialog);
    inDialog.panel()->closeWizard(5101);
    korr::testing::runPendingCalls();
    EXPECT_EQ(inDialog.resultCode(), 5101);
    EXPECT_TRUE(!watch || !watch->IsShown());
    if (watch)
        watch->Destroy();
    korr::testing::runPendingCalls();
}

TEST(UserWizardDialog, TheGeometryKeyFollowsTheModeAndTheWizard)
{
    struct Case
    {
        UserWizardMode mode;
        bool save;
        std::string id;
        std::vector<std::string> keys;
    };
    for (const Case& c : {
             Case{UserWizardMode::EditInDialog, false, "fuel", {"UserWizardDialogEditor/geometry"}},
             Case{UserWizardMode::RunInDialog, true, "fuel", {"UserWizardUI/fuel/geometry"}},
             Case{UserWizardMode::RunInDialog, true, "", {"UserWizardUI//geometry"}},
             Case{UserWizardMode::RunInDialog, false, "fuel", {}},
             Case{UserWizardMode::RunInView, true, "fuel", {}},
         }) {
        SCOPED_TRACE(c.id + (c.save ? " saved" : ""));
        UserWizardUI ui(twoSteps(c.save, c.id), c.mode);
        UserWizardDialog dialog(nullptr, korr::String("Wizard"), ui);
        EXPECT_TRUE(dialog.getSettingsProperties().empty()) << "no panel yet";
        ui.create(&dialog);
        EXPECT_EQ(keysOf(dialog.getSettingsProperties()), c.keys);
        ui.closePanel();
        EXPECT_TRUE(dialog.getSettingsProperties().empty()) << "closed: nothing kept";
        korr::testing::runPendingCalls();
    }
}

TEST(UserWizardDialog, SavesAndLoadsItsGeometryInTheUserSettings)
{
    korr::MemorySettings store;
    const korr::UserSettingsAccessorHook::Scope accessor(
        [&store]() -> korr::ISettings* { return &store; });
    UserWizardUI ui(twoSteps(true), UserWizardMode::RunInDialog);
    UserWizardDialog dialog(nullptr, korr::String("Wizard"), ui);
    ui.create(&dialog);
    dialog.SetSize(wxSize(420, 300));
    dialog.saveSettings();
    const korr::String key("UserWizardUI/fuel_setup/geometry");
    ASSERT_EQ(store.values.count(key), 1u);
    ui.closePanel();
    store.values.clear();
    dialog.saveSettings();
    EXPECT_TRUE(store.values.empty()) << "after the UI closed nothing is written";
    korr::testing::runPendingCalls();
}

} // namespace
