// The runner of a user wizard: its steps, buttons, events, help and the
// calls it posts to the main thread; the window that hosts it and the
// geometry it keeps.
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/wizards/UserWizardUndo.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/AppViewPanel.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/PropertyForm.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korr::String;
using txcore::UserWizard;
using txcore::UserWizardButton;
using txcore::UserWizardDialog;
using txcore::UserWizardMode;
using txcore::UserWizardStep;
using txcore::UserWizardUI;

// The id doubles as the title, which is why the step chooser shows entries such as "a (a)". An
// empty prev or next means there is no link that way.
UserWizardStep makeStep(const char* id, const char* prev, const char* next)
{
    UserWizardStep step;
    step.title = String(id);
    step.script_id = id;
    step.prev = prev;
    step.next = next;
    return step;
}

// Three steps linked a -> b -> c.
std::shared_ptr<UserWizard> threeSteps(bool saveGeometry = false, std::string id = "fuel_setup")
{
    // Made as a shared pointer because showWindow needs its wizard to be held by one. The help and
    // custom buttons are turned on here since a new wizard has them off.
    auto wizard = std::make_shared<UserWizard>();
    wizard->title = String("Fuel Setup");
    wizard->script_id = std::move(id);
    wizard->save_geometry = saveGeometry;
    wizard->show_help_button = true;
    wizard->show_custom_button = true;
    // Links are given in both directions; Back follows prev and Next follows next, and neither is
    // worked out from the order of the steps.
    wizard->steps.append(makeStep("a", "", "b"));
    wizard->steps.append(makeStep("b", "a", "c"));
    wizard->steps.append(makeStep("c", "b", ""));
    return wizard;
}

// Keeps the order of the list, so a comparison checks the order as well as the keys.
std::vector<std::string> keysOf(const korr::SettingsPropertyList& list)
{
    std::vector<std::string> keys;
    for (const auto& property : list)
        keys.push_back(property->key().toStdString());
    return keys;
}

// A runner in a frame of its own, with the events it raised.
class WizardRun : public ::testing::Test
{
protected:
    // Called by each test instead of a SetUp, so that the wizard can be changed before the runner
    // is built. The hooks are set before create; the event listeners must wait until after it,
    // when the panel exists. They still catch the first step because create only posts it.
    void start(std::shared_ptr<UserWizard> wizard, UserWizardMode mode = UserWizardMode::RunInView)
    {
        host_ = new wxFrame(nullptr, wxID_ANY, "host");
        host_->Show();
        ui_ = std::make_unique<UserWizardUI>(std::move(wizard), mode);
        // Stands in for opening a browser and puts the address into the same list as the script
        // events, so their order can be checked too.
        ui_->openUrl = [this](const String& url) { events_.push_back("url " + url.toStdString()); };
        ui_->invokeAction = [this](wxWindow*, const std::string& id) {
            events_.push_back("action " + id);
        };
        ui_->create(host_);
        auto& e = ui_->panel()->scriptEvents();
        e.step.connect([this](std::string id) { events_.push_back("step " + id); });
        e.close.connect([this](int code) { events_.push_back("close " + std::to_string(code)); });
        e.finish.connect([this] { events_.push_back("finish"); });
        e.next.connect([this] { events_.push_back("next"); });
        e.back.connect([this] { events_.push_back("back"); });
    }
    void TearDown() override
    {
        // The null checks let this run twice or without a start: the help test calls it by hand
        // after each case, and the framework calls it once more at the end.
        if (ui_)
            ui_->closePanel();
        ui_.reset();
        if (host_)
            host_->Destroy();
        korr::testing::runPendingCalls();
    }
    // The order is Back, Next, Finish, Cancel; the lists of four flags in the tests are read in
    // that order.
    std::vector<bool> enabled()
    {
        std::vector<bool> list;
        for (auto b : {UserWizardButton::Back, UserWizardButton::Next, UserWizardButton::Finish,
                       UserWizardButton::Cancel})
            list.push_back(ui_->isButtonEnabled(b));
        return list;
    }
    // Hands out the events and leaves the list empty, so each check sees only what happened since
    // the one before.
    std::vector<std::string> takeEvents() { return std::exchange(events_, {}); }

    wxFrame* host_ = nullptr;
    std::unique_ptr<UserWizardUI> ui_;
    std::vector<std::string> events_;
};

TEST_F(WizardRun, AWizardWithoutStepsShowsTheUnpagedPageAndRaisesNoStep)
{
    auto wizard = threeSteps();
    wizard->steps.clear();
    start(wizard);
    korr::testing::runPendingCalls();
    EXPECT_TRUE(ui_->currentStepId().empty());
    // Without a step there is nothing to go back or on to, so Back and Next are off while Finish
    // and Cancel work.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(WizardRun, TheFirstStepComesAfterTheWindowAndTheButtonsFollowTheLinks)
{
    start(threeSteps());
    EXPECT_TRUE(ui_->currentStepId().empty()) << "posted, not shown in create";
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->currentStepId(), "a");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"step a"}));
    // Step a has a next but no prev, so Back is off and Next is on. Finish stays off until a step
    // without a next is reached.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, true}));

    // Pressing a button only starts the move; the new step is shown from the queue, hence the run
    // after each press.
    ui_->pressButton(UserWizardButton::Next);
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->currentStepId(), "b");
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true}));
    ui_->pressButton(UserWizardButton::Next);
    korr::testing::runPendingCalls();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, true})) << "a last step";
    // The button's own event comes before the step event, which gives a listener the chance to
    // veto the move.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"next", "step b", "next", "step c"}));
    EXPECT_FALSE(ui_->goNext()) << "no next";

    // The current step again: false, no event; "" shows the unpaged page.
    EXPECT_FALSE(ui_->gotoStep("c"));
    EXPECT_FALSE(ui_->gotoStep("nowhere"));
    EXPECT_TRUE(ui_->gotoStep(""));
    korr::testing::runPendingCalls();
    EXPECT_TRUE(ui_->currentStepId().empty());
    // The unpaged page raises a step event as well, with an empty id, so the text ends in a space.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"step "}));
    // Unlike a named step, where asking for the current one gives false, the empty id answers true
    // again. In both cases no event is raised.
    EXPECT_TRUE(ui_->gotoStep("")) << "already unpaged";
    korr::testing::runPendingCalls();
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(WizardRun, AVetoingListenerThatGoesElsewhereWins)
{
    start(threeSteps());
    korr::testing::runPendingCalls();
    takeEvents();
    // Next would lead from a to b. The listener vetoes that and asks for c, and its request has to
    // survive the button's own handling.
    ui_->panel()->scriptEvents().next.connect([this] {
        ui_->panel()->setVeto(true);
        ui_->panel()->gotoStep(String("c"));
    });
    ui_->pressButton(UserWizardButton::Next);
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->currentStepId(), "c");
    // A vetoed Back stays.
    ui_->panel()->scriptEvents().back.connect([this] { ui_->panel()->setVeto(true); });
    // Back from c would lead to b; with the veto and no other target the step does not change.
    ui_->pressButton(UserWizardButton::Back);
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->currentStepId(), "c");
}

TEST_F(WizardRun, AnOverrideWinsUntilItIsAutomaticAgain)
{
    start(threeSteps());
    korr::testing::runPendingCalls();
    ui_->gotoStep("c");
    korr::testing::runPendingCalls();
    // The values as used here: 1 forces the button on, 2 returns it to the automatic rule, 0
    // forces it off. At c there is no next, so the automatic rule turns Next off again. Cancel is
    // on at each of the three steps, so only the 0 can have turned it off.
    ui_->panel()->setButtonEnable(txcore::WizardButton::Next, 1);
    EXPECT_TRUE(ui_->isButtonEnabled(UserWizardButton::Next));
    EXPECT_TRUE(ui_->button(UserWizardButton::Next)->IsEnabled());
    ui_->panel()->setButtonEnable(txcore::WizardButton::Next, 2);
    EXPECT_FALSE(ui_->button(UserWizardButton::Next)->IsEnabled());
    ui_->setButtonEnable(UserWizardButton::Cancel, 0);
    EXPECT_FALSE(ui_->button(UserWizardButton::Cancel)->IsEnabled());
}

TEST_F(WizardRun, TheStripHasTheCaptionsAndIdsAndNoneWhenItIsOff)
{
    auto wizard = threeSteps();
    start(wizard);
    struct Case
    {
        UserWizardButton button;
        const char* caption;
        int id;
    };
    // GetLabel keeps the ampersand of the mnemonic, so it belongs in the expected captions. The
    // ids are more than window ids: 5100 and 5101 come back in other tests as result codes.
    for (const Case& c : {Case{UserWizardButton::Back, "< &Back", 5107},
                          Case{UserWizardButton::Next, "&Next >", 5106},
                          Case{UserWizardButton::Finish, "&Finish", 5100},
                          Case{UserWizardButton::Cancel, "&Cancel", 5101},
                          Case{UserWizardButton::Help, "&Help", 5009},
                          Case{UserWizardButton::Custom, "&Custom", 5999}}) {
        wxButton* button = ui_->button(c.button);
        ASSERT_NE(button, nullptr) << c.caption;
        EXPECT_EQ(button->GetLabel().utf8_string(), c.caption);
        EXPECT_EQ(button->GetId(), c.id);
    }
    // The record is changed while its runner is open; rebuildStrip makes the strip follow. The
    // buttons are asked for again after each rebuild instead of keeping the pointers from before
    // it.
    wizard->finish_text = String("Apply");
    wizard->show_help_button = false;
    ui_->rebuildStrip();
    EXPECT_EQ(ui_->button(UserWizardButton::Finish)->GetLabel().utf8_string(), "Apply");
    EXPECT_EQ(ui_->button(UserWizardButton::Help), nullptr);
    wizard->show_button_strip = false;
    ui_->rebuildStrip();
    // With the whole strip off, a button is null even though its own show flag is still set.
    EXPECT_EQ(ui_->button(UserWizardButton::Back), nullptr);
    EXPECT_EQ(ui_->button(UserWizardButton::Cancel), nullptr);
}

TEST_F(WizardRun, HelpTakesTheFirstThereIs)
{
    struct Case
    {
        const char* stepUrl;
        const char* stepHtml;
        const char* url;
        const char* html;
        const char* shown;
    };
    // The order is step address, step text, wizard address, wizard text. Each row empties the
    // source that won the row before, so the next one down has to be taken; the last row has none
    // and shows nothing.
    for (const Case& c : {Case{"s-url", "s-html", "w-url", "w-html", "url s-url"},
                          Case{"", "s-html", "w-url", "w-html", "html s-html"},
                          Case{"", "", "w-url", "w-html", "url w-url"},
                          Case{"", "", "", "w-html", "html w-html"},
                          Case{"", "", "", "", ""}}) {
        SCOPED_TRACE(c.shown);
        auto wizard = threeSteps();
        wizard->help_url = String(c.url);
        wizard->help_html = String(c.html);
        // Step 0 is a, the one that is current once the queue has run, so its help is what the
        // button looks at first.
        wizard->steps.at(0).help_url = String(c.stepUrl);
        wizard->steps.at(0).help_html = String(c.stepHtml);
        start(wizard);
        korr::testing::runPendingCalls();
        // Drops "step a"; otherwise it would be at the front of the list and be taken for the
        // opened address.
        takeEvents();
        ui_->pressButton(UserWizardButton::Help);
        std::string shown;
        if (!events_.empty())
            shown = events_.front();
        else if (auto* frame = ui_->helpFrame(); frame && frame->IsShown())
            shown = "html " + frame->displayHtml().toStdString();
        EXPECT_EQ(shown, c.shown);
        if (auto* frame = ui_->helpFrame()) {
            // The part after the dash is the title of the host frame, which start sets to "host".
            EXPECT_EQ(frame->GetTitle().utf8_string(), "Help - host");
        }
        // Each case needs a runner of its own, so the fixture is taken down by hand. TearDown
        // leaves host_ pointing at the frame, and without the null the TearDown after the last
        // case would destroy that frame a second time.
        TearDown();
        host_ = nullptr;
        events_.clear();
    }
}

TEST_F(WizardRun, TheCustomButtonInvokesItsActionUnlessVetoed)
{
    auto wizard = threeSteps();
    wizard->custom_button_action = String("wizard/other");
    start(wizard);
    korr::testing::runPendingCalls();
    takeEvents();
    ui_->pressButton(UserWizardButton::Custom);
    // Checked without running the queue: the custom button calls its action directly, not through
    // a posted call.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"action wizard/other"}));
    // The veto is set on the runner here, where other tests set it on the panel; either way the
    // press must see it.
    ui_->panel()->scriptEvents().custom.connect([this] { ui_->setVeto(true); });
    ui_->pressButton(UserWizardButton::Custom);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(WizardRun, WithoutStepSelectTheSidebarKeepsTheCurrentStep)
{
    start(threeSteps());
    korr::testing::runPendingCalls();
    ASSERT_NE(ui_->sidebar(), nullptr);
    // Step selection is off in a new wizard. The click on row 2 must not move to c, and the
    // sidebar must return to row 0, so that its mark and the shown step agree.
    ui_->sidebar()->selectRow(2);
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->currentStepId(), "a");
    EXPECT_EQ(ui_->sidebar()->currentRow(), 0);
}

TEST_F(WizardRun, AnEmbeddedWizardStoresTheCodeAndNeverCloses)
{
    start(threeSteps());
    // The code is stored at once for the button, before the queue runs. closeWizard is posted
    // instead, which is why the old 5100 is still there right after the call.
    ui_->pressButton(UserWizardButton::Finish);
    EXPECT_EQ(ui_->resultCode(), 5100);
    ui_->panel()->closeWizard(5101);
    EXPECT_EQ(ui_->resultCode(), 5100) << "posted";
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->resultCode(), 5101);
    // A runner inside a view does not own its window, so finishing or closing only changes the
    // result code.
    EXPECT_TRUE(host_->IsShown());
}

TEST_F(WizardRun, ASecondCreateIsRefusedAndTheSizeIsHeldToItsRange)
{
    start(threeSteps());
    EXPECT_THROW(ui_->create(host_), korr::Exception);
    struct Case
    {
        int given;
        int held;
    };
    // Sizes are rounded to the nearest ten, with a half going up, and held between 100 and 4000:
    // 123 gives 120, 125 gives 130, 4001 gives 4000. The last case is a size far above the range.
    for (const Case& c : {Case{500, 500}, Case{99, 100}, Case{-5, 100}, Case{4001, 4000},
                          Case{123, 120}, Case{125, 130}, Case{1 << 30, 4000}}) {
        ui_->setContentSizeDp(c.given, c.given);
        EXPECT_EQ(ui_->widthDp(), c.held) << c.given;
        EXPECT_EQ(ui_->heightDp(), c.held) << c.given;
    }
}

TEST(UserWizardUIPosted, RequestsBeforeTheirDelegateRunEndInOneRun)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    auto* host = new wxFrame(nullptr, wxID_ANY, "host");
    {
        UserWizardUI ui(threeSteps(), UserWizardMode::EditInDialog);
        ui.create(host);
        // The counters are connected after create, so only signals raised from here on are
        // counted.
        int refills = 0;
        int undos = 0;
        ui.propertyModelUpdated.connect([&] { ++refills; });
        ui.undoCommandAdded.connect([&] { ++undos; });
        // Replaced because an undo step waits while a button is down, and the state of the real
        // mouse would then decide the test.
        ui.mouseButtonsHeld = [] { return false; };
        // Two requests of each kind before the queue runs must end in one signal of each kind.
        ui.updatePropertyModelLater();
        ui.updatePropertyModelLater();
        ui.addUndoCommandLater();
        ui.addUndoCommandLater();
        korr::testing::runPendingCalls();
        EXPECT_EQ(refills, 1);
        EXPECT_EQ(undos, 1);
        // Once the posted call has run, a new request must post again. If the earlier request
        // still counted as waiting, refills would stay at 1.
        ui.updatePropertyModelLater();
        korr::testing::runPendingCalls();
        EXPECT_EQ(refills, 2);
        // Closed: no undo step and no buttons update.
        int buttons = 0;
        // The listener for the buttons is connected only after the closing, so what closing itself
        // raises is not counted.
        ui.closePanel();
        ui.buttonsUpdated.connect([&] { ++buttons; });
        ui.addUndoCommandLater();
        ui.onFocusChanged(nullptr, host);
        korr::testing::runPendingCalls();
        EXPECT_EQ(undos, 1);
        EXPECT_EQ(buttons, 0);
    }
    // A UI gone before its delegates ran: nothing runs.
    int shown = 0;
    {
        // create posts the first step, and this runner is destroyed before the queue gets to it.
        // The posted call must notice that and do nothing; shown is declared outside the block so
        // that it outlives the listener that refers to it.
        UserWizardUI gone(threeSteps(), UserWizardMode::RunInView);
        gone.stepShown.connect([&](const std::string&) { ++shown; });
        gone.create(host);
        gone.closePanel();
    }
    korr::testing::runPendingCalls();
    EXPECT_EQ(shown, 0);
    host->Destroy();
    korr::testing::runPendingCalls();
}

TEST(UserWizardUIPosted, AnUndoStepWaitsWhileAMouseButtonIsHeld)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    auto* host = new wxFrame(nullptr, wxID_ANY, "host");
    UserWizardUI ui(threeSteps(), UserWizardMode::EditInDialog);
    ui.create(host);
    bool held = true;
    int retries = 0;
    int undos = 0;
    // With these two hooks the test plays both the mouse and the timer: startUndoRetry only
    // counts, so no real timer runs.
    ui.mouseButtonsHeld = [&] { return held; };
    ui.startUndoRetry = [&] { ++retries; };
    ui.undoCommandAdded.connect([&] { ++undos; });
    ui.addUndoCommandLater();
    korr::testing::runPendingCalls();
    EXPECT_EQ(undos, 0);
    // The posted call finds the button held, so it records nothing and asks for a retry.
    EXPECT_EQ(retries, 1);
    held = false;
    // Does by hand what the retry would do once the button is up, and this time the undo step is
    // recorded.
    ui.addUndoCommand();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(UserWizardUI::kUndoRetryMs, 100);
    ui.closePanel();
    host->Destroy();
    korr::testing::runPendingCalls();
}

// Opens real wizard windows, with a model that lists them and settings held in memory, so nothing
// reaches the user's own settings. Tests may leave windows open; TearDown takes care of them.
class WizardWindows : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Destroy on a top-level window puts off the deletion, so the windows go when the queue is
        // run and not in the middle of this loop.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<UserWizardDialog*>(window))
                window->Destroy();
        korr::testing::runPendingCalls();
    }
    // A closed window can stay in the list for a while until it is deleted, so those already on
    // their way out are left out of the count.
    int openDialogs()
    {
        int n = 0;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<UserWizardDialog*>(window) && !window->IsBeingDeleted())
                ++n;
        return n;
    }
    const korr::gui::wx::ProgramGraphicsScope graphics_;
    korr::MemorySettings store_;
    // Declared after store_ because it hands out that object's address; members are destroyed in
    // reverse order, so the accessor is gone before the store.
    const korr::UserSettingsAccessorHook::Scope accessor_{
        [this]() -> korr::ISettings* { return &store_; }};
    txcore::UserWizardModel model_;
};

TEST_F(WizardWindows, EditorsOpeningAndClosingAreToldLaterClosingAtOnce)
{
    int editors = 0;
    int closings = 0;
    model_.editorsChanged.connect([&] { ++editors; });
    model_.wizardClosing.connect([&] { ++closings; });
    auto wizard = threeSteps();
    // Opened first to show that a run window adds to the model's lists without counting as an
    // editor.
    UserWizardDialog* run = wizard->showWindow(UserWizardMode::RunInDialog);
    ASSERT_NE(run, nullptr);
    korr::testing::runPendingCalls();
    EXPECT_EQ(editors, 0) << "a run window is no editor";
    UserWizardDialog* edit = wizard->showWindow(UserWizardMode::EditInDialog);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(editors, 0) << "told through the queue, not at once";
    korr::testing::runPendingCalls();
    EXPECT_EQ(editors, 1);
    // Works on a copy of the list, since closing a panel takes its runner out of the model's own
    // list during the loop.
    for (UserWizardUI* ui : std::vector<UserWizardUI*>(model_.uis()))
        if (ui->mode() == UserWizardMode::EditInDialog)
            ui->closePanel();
    // No queue run comes before this check: listeners hear of the closing while it happens, but of
    // the changed editor list only afterwards.
    EXPECT_EQ(closings, 1) << "at once";
    korr::testing::runPendingCalls();
    EXPECT_EQ(editors, 2) << "the editor left the lists";
}

TEST_F(WizardWindows, ARunWindowIsRaisedNotDoubledAndAnEditWindowStandsBesideIt)
{
    auto wizard = threeSteps();
    UserWizardDialog* run = wizard->showWindow(UserWizardMode::RunInDialog);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetTitle().utf8_string(), "Fuel Setup");
    korr::testing::runPendingCalls();
    // Asking again in the same mode gives back the window that is open. The mode is part of the
    // match, which is why the edit request below opens a second one.
    EXPECT_EQ(wizard->showWindow(UserWizardMode::RunInDialog), run);
    EXPECT_EQ(openDialogs(), 1);
    UserWizardDialog* edit = wizard->showWindow(UserWizardMode::EditInDialog);
    EXPECT_NE(edit, run);
    // An editor's title adds the script id in brackets; a run window shows the title alone.
    EXPECT_EQ(edit->GetTitle().utf8_string(), "Editing Wizard: Fuel Setup (fuel_setup)");
    EXPECT_EQ(openDialogs(), 2);
    EXPECT_EQ(model_.uis().size(), 2u);
    EXPECT_EQ(model_.windows().size(), 2u);
    // A weak reference turns null if the window is deleted, so the checks below can tell whether
    // closing the run window took the editor with it.
    const wxWeakRef<UserWizardDialog> editWatch(edit);
    // Close(true) cannot be vetoed, so the run window is sure to go.
    run->Close(true);
    korr::testing::runPendingCalls();
    EXPECT_EQ(wizard->window(UserWizardMode::RunInDialog), nullptr);
    ASSERT_TRUE(editWatch);
    EXPECT_TRUE(editWatch->IsShown());
    EXPECT_NE(editWatch->ui().panel(), nullptr);
    EXPECT_EQ(model_.uis().size(), 1u);
}

TEST_F(WizardWindows, AWizardNoSharedPointerHoldsOpensNoWindow)
{
    // Lives on the stack, so no shared pointer owns it and a shared pointer to itself cannot be
    // made. The exception must come before a window is created, as the count of 0 shows.
    UserWizard loose;
    EXPECT_THROW(loose.showWindow(UserWizardMode::RunInDialog), std::bad_weak_ptr);
    EXPECT_EQ(openDialogs(), 0);
}

TEST_F(WizardWindows, FinishRaisesFinishThenCloseAndTheCloseBoxRaisesZero)
{
    for (bool finish : {true, false}) {
        auto wizard = threeSteps();
        UserWizardDialog* dialog = wizard->showWindow(UserWizardMode::RunInDialog);
        std::vector<std::string> events;
        // Connected before the queue is first run, so nothing raised by the press or the close is
        // missed.
        auto& e = dialog->ui().panel()->scriptEvents();
        e.finish.connect([&] { events.push_back("finish"); });
        e.close.connect([&](int code) { events.push_back("close " + std::to_string(code)); });
        // The window may be gone after the queue has run; the raw pointer must not be used then,
        // while the weak reference can still be asked.
        const wxWeakRef<UserWizardDialog> watch(dialog);
        if (finish)
            dialog->ui().pressButton(UserWizardButton::Finish);
        else
            dialog->Close(false);
        korr::testing::runPendingCalls();
        // Finish goes through both events and passes its button id as the code. The close box
        // skips the finish event and passes 0, so a listener can tell the two apart.
        EXPECT_EQ(events, finish ? (std::vector<std::string>{"finish", "close 5100"})
                                 : (std::vector<std::string>{"close 0"}));
        EXPECT_TRUE(!watch || watch->IsBeingDeleted());
    }
    // A vetoed close keeps the window.
    auto wizard = threeSteps();
    UserWizardDialog* dialog = wizard->showWindow(UserWizardMode::RunInDialog);
    // The listener vetoes each close. Close(false) respects that and the window stays; the
    // Close(true) at the end overrides it so that the window does not outlive the test.
    dialog->ui().panel()->scriptEvents().close.connect(
        [&](int) { dialog->ui().panel()->setVeto(true); });
    dialog->Close(false);
    korr::testing::runPendingCalls();
    EXPECT_TRUE(dialog->IsShown());
    dialog->Close(true);
    korr::testing::runPendingCalls();
}

TEST_F(WizardWindows, TheGeometryKeyFollowsTheModeAndTheWizard)
{
    struct Case
    {
        UserWizardMode mode;
        bool save;
        std::string id;
        std::vector<std::string> keys;
    };
    // All editors share one key, whatever wizard they show. A run window has a key with the
    // wizard's id in it, and only if that wizard asks for its geometry to be saved.
    for (const Case& c : {
             Case{UserWizardMode::EditInDialog, false, "fuel", {"UserWizardDialogEditor/geometry"}},
             Case{UserWizardMode::RunInDialog, true, "fuel", {"UserWizardUI/fuel/geometry"}},
             Case{UserWizardMode::RunInDialog, false, "fuel", {}},
         }) {
        SCOPED_TRACE(c.id + (c.save ? " saved" : ""));
        // Built directly instead of through showWindow, so the size is the one the constructor
        // gives: 1024 by 600, scaled to the display.
        auto* dialog = new UserWizardDialog(nullptr, threeSteps(c.save, c.id), c.mode);
        EXPECT_EQ(keysOf(dialog->getSettingsProperties()), c.keys);
        EXPECT_EQ(dialog->GetSize(), dialog->FromDIP(wxSize(1024, 600)));
        dialog->ui().closePanel();
        // The list is empty as soon as the runner is closed, even though the window itself still
        // exists.
        EXPECT_TRUE(dialog->getSettingsProperties().empty()) << "closed: nothing kept";
        dialog->Destroy();
        korr::testing::runPendingCalls();
    }
}

TEST_F(WizardWindows, SavesAndLoadsItsGeometryInTheUserSettings)
{
    korr::MemorySettings& store = store_;
    auto* dialog = new UserWizardDialog(nullptr, threeSteps(true), UserWizardMode::RunInDialog);
    dialog->SetSize(wxSize(420, 300));
    dialog->saveSettings();
    const String key("UserWizardUI/fuel_setup/geometry");
    // Only the presence of the key is checked, not its value, since a window manager may adjust
    // the size that was asked for.
    ASSERT_EQ(store.values.count(key), 1u);
    dialog->ui().closePanel();
    // Emptied so that anything found after the second save can only have been written by it.
    // Closing the panel first is the order a real window goes through as well.
    store.values.clear();
    dialog->saveSettings();
    EXPECT_TRUE(store.values.empty()) << "after the UI closed nothing is written";
    dialog->Destroy();
    korr::testing::runPendingCalls();
}

} // namespace

namespace {

// An editor over two steps in a frame of its own.
class WizardEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host_ = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(1000, 700));
        host_->Show();
        wizard_ = threeSteps();
        ui_ = std::make_unique<UserWizardUI>(wizard_, UserWizardMode::EditInDialog);
        // Set before create so that no undo step in these tests can be held up by a real mouse
        // button.
        ui_->mouseButtonsHeld = [] { return false; };
        ui_->create(host_);
        // Running the queue here shows the first step and records the opening state, so each test
        // starts from a settled editor with step a current.
        korr::testing::runPendingCalls();
    }
    void TearDown() override
    {
        ui_->closePanel();
        ui_.reset();
        host_->Destroy();
        korr::testing::runPendingCalls();
    }
    const korr::gui::wx::ProgramGraphicsScope graphics_;
    wxFrame* host_ = nullptr;
    std::shared_ptr<UserWizard> wizard_;
    std::unique_ptr<UserWizardUI> ui_;
};

TEST_F(WizardEditor, ABurstOfChangesIsOneStepAndUndoRestoresSizeAndStep)
{
    EXPECT_FALSE(ui_->isModified());
    EXPECT_EQ(ui_->windowTitle().toStdString(), "Editing Wizard: Fuel Setup (fuel_setup)");
    ASSERT_NE(ui_->currentState(), nullptr) << "the opening state";
    // Kept so that the pointer can be compared later: undoing everything must lead back to this
    // same state object, not to an equal copy.
    const auto opening = ui_->currentState();

    // Changing the step is not an undo step by itself; the count below stays at 1 with the layout
    // change included.
    ui_->gotoStep("b");
    korr::testing::runPendingCalls();
    ui_->setContentSizeDp(700, 450);
    // Three changes are reported before the queue runs, and the posted call turns them into a
    // single step.
    ui_->layoutChanged();
    ui_->layoutChanged();
    ui_->layoutChanged();
    korr::testing::runPendingCalls();
    ASSERT_EQ(ui_->history().stepCount(), 1);
    EXPECT_EQ(ui_->history().step(0)->description(), String("Layout Changed"));
    EXPECT_TRUE(ui_->isModified());
    EXPECT_EQ(ui_->windowTitle().toStdString(), "Editing Wizard: Fuel Setup (fuel_setup) *");

    // The second step is recorded at c with a width of 800, so its before state is b with 700.
    // Undo has to bring back both values.
    ui_->gotoStep("c");
    korr::testing::runPendingCalls();
    ui_->setContentSizeDp(800, 450);
    ui_->layoutChanged();
    korr::testing::runPendingCalls();
    ASSERT_EQ(ui_->history().stepCount(), 2);

    ui_->undo();
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->widthDp(), 700);
    EXPECT_EQ(ui_->currentStepId(), "b") << "the step of the state before";
    // The field in the toolbar has to follow the restored size; otherwise the editor would show
    // 800 for a page that is 700 wide.
    EXPECT_EQ(ui_->widthEdit()->GetValue(), 700);
    ui_->undo();
    korr::testing::runPendingCalls();
    // 500 is the width the runner had before the first change.
    EXPECT_EQ(ui_->widthDp(), 500);
    EXPECT_EQ(ui_->currentState(), opening);
    // Being back at the opening state does not clear the flag, so the user is still asked on
    // closing.
    EXPECT_TRUE(ui_->isModified()) << "undo to the opening state stays modified";
    ui_->redo();
    ui_->redo();
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->widthDp(), 800);
    EXPECT_EQ(ui_->currentStepId(), "c");
    // Restoring changes the size and the step as well. If that were recorded, each undo would add
    // a new step and the redo steps would be lost.
    EXPECT_EQ(ui_->history().stepCount(), 2) << "restoring records nothing";

    // A change that leaves everything as the last step left it records no
    // step: its undo would do nothing.
    ui_->layoutChanged();
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->history().stepCount(), 2);
}

TEST_F(WizardEditor, ADamagedSnapshotLeavesThePageAndTheState)
{
    const auto before = ui_->currentState();
    // A copy is damaged, so the state held by the editor stays whole. Cutting the compressed data
    // in half makes it end too early.
    auto damaged = std::make_shared<txcore::UserWizardUndoState>(*before);
    damaged->snapshot.resize(damaged->snapshot.size() / 2);
    // Changed after the snapshot was taken: a restore that got as far as the wizard would put the
    // old title back, and the check on "Kept" would fail.
    wizard_->title = String("Kept");
    korr::gui::wx::SilentModeScope silent;
    EXPECT_FALSE(ui_->restoreState(damaged));
    EXPECT_EQ(ui_->currentState(), before);
    EXPECT_EQ(wizard_->title, String("Kept"));
    EXPECT_EQ(ui_->stepCount(), 3);
    EXPECT_FALSE(korr::lastMessage().empty());

    // Text that is no wizard is refused as well.
    auto notAWizard = std::make_shared<txcore::UserWizardUndoState>();
    // This snapshot unpacks without trouble and fails one stage later, when its root element turns
    // out not to be a wizard.
    notAWizard->snapshot = txcore::compressSnapshot("<nothing/>");
    EXPECT_FALSE(ui_->restoreState(notAWizard));
    EXPECT_EQ(wizard_->title, String("Kept"));
}

TEST_F(WizardEditor, AMergeKeepsTheOlderBeforeState)
{
    // Empty states are enough, since only the pointers are compared.
    auto s1 = std::make_shared<txcore::UserWizardUndoState>();
    auto s2 = std::make_shared<txcore::UserWizardUndoState>();
    auto s3 = std::make_shared<txcore::UserWizardUndoState>();
    txcore::UserWizardUndoCommand earlier(*ui_, s1, s2);
    txcore::UserWizardUndoCommand later(*ui_, s2, s3);
    // The later command takes in the earlier one: s1 to s2 and s2 to s3 become s1 to s3, so one
    // undo goes back over both.
    EXPECT_TRUE(later.merge(earlier));
    EXPECT_EQ(later.before(), s1);
    EXPECT_EQ(later.after(), s3);
}

TEST_F(WizardEditor, TheStepChooserListsTheStepsAfterAnEmptyEntry)
{
    EXPECT_EQ(ui_->stepChoices(),
              (std::vector<String>{String(), String("a (a)"), String("b (b)"), String("c (c)")}));
    ASSERT_NE(ui_->stepChooser(), nullptr);
    EXPECT_TRUE(ui_->stepChooser()->IsEnabled());
    // Entry 0 is the empty one for the unpaged page, so step a, the first step, is entry 1.
    EXPECT_EQ(ui_->stepChooser()->GetSelection(), 1);
    // The fields allow the same range that setContentSizeDp holds sizes to, so a typed size is not
    // cut down afterwards.
    EXPECT_EQ(ui_->widthEdit()->GetMin(), UserWizardUI::kMinSizeDp);
    EXPECT_EQ(ui_->widthEdit()->GetMax(), UserWizardUI::kMaxSizeDp);
    EXPECT_EQ(ui_->canvas()->GetPosition(), ui_->canvas()->FromDIP(wxPoint(10, 10)));
}

} // namespace

namespace {

// Uses real editor windows, because the question about unsaved changes is asked when the window
// closes. The accessor is declared after the store it points to, and the model must be there for
// the windows to register with.
class EditorClosing : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<UserWizardDialog*>(window))
                window->Destroy();
        korr::testing::runPendingCalls();
    }
    const korr::gui::wx::ProgramGraphicsScope graphics_;
    korr::MemorySettings store_;
    const korr::UserSettingsAccessorHook::Scope accessor_{
        [this]() -> korr::ISettings* { return &store_; }};
    txcore::UserWizardModel model_;
};

TEST_F(EditorClosing, AChangedLayoutAsksAndCancelKeepsTheWindow)
{
    struct Case
    {
        int answer;
        bool stays;
        bool stored;
    };
    // The three answers: Cancel keeps the window and stores nothing, No closes and drops the
    // changes, Yes stores the layout in the wizard and closes.
    for (const Case& c : {Case{wxID_CANCEL, true, false}, Case{wxID_NO, false, false},
                          Case{wxID_YES, false, true}}) {
        SCOPED_TRACE(c.answer);
        auto wizard = threeSteps();
        UserWizardDialog* editor = wizard->showWindow(UserWizardMode::EditInDialog);
        korr::testing::runPendingCalls();
        // Sets the flag directly; the question depends on the flag alone, so no real change to the
        // layout is needed.
        editor->ui().setModified(true);
        int asked = 0;
        // Answers in place of a dialog that would otherwise wait for the user, and counts how
        // often one was due.
        const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
            ++asked;
            return c.answer;
        });
        const wxWeakRef<UserWizardDialog> watch(editor);
        editor->Close(false);
        korr::testing::runPendingCalls();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(watch && !watch->IsBeingDeleted(), c.stays);
        // The test holds the wizard itself, so the record can be looked at after its editor has
        // gone.
        EXPECT_EQ(wizard->hasLayout(), c.stored);
        // After Cancel the editor is still open; the forced close ends it so that the next case
        // starts with none.
        if (watch)
            watch->Close(true);
        korr::testing::runPendingCalls();
    }
}

} // namespace

namespace {

TEST_F(WizardEditor, ExportWritesTheFileThenSavesWhateverItGave)
{
    korr::testing::TempDir dir;
    ui_->setContentSizeDp(640, 300);
    ui_->setModified(true);
    const auto path = dir / "fuel.korrwizard";
    // Takes the place of the file dialog and gives a fixed path.
    ui_->chooseExportPath = [&] { return String(path.string()); };
    ui_->exportWizard();
    const auto back = UserWizard::loadFile(String(path.string()));
    EXPECT_EQ(back->script_id, "fuel_setup");
    EXPECT_EQ(back->steps.count(), 3);
    // The export takes its layout from the runner and could leave the record without one. A layout
    // in the record therefore shows that the save ran after it.
    EXPECT_TRUE(wizard_->hasLayout()) << "the save after the export";
    EXPECT_FALSE(ui_->isModified());

    // A failed export is shown, and the save still runs.
    korr::gui::wx::SilentModeScope silent;
    ui_->setModified(true);
    // The folder "no" does not exist, so the export cannot write. The cleared flag below shows
    // that the failure did not stop the save.
    ui_->chooseExportPath = [&] { return String((dir / "no" / "x.korrwizard").string()); };
    ui_->exportWizard();
    EXPECT_NE(korr::lastMessage().find(String("Failed to overwrite")), String::npos);
    EXPECT_FALSE(ui_->isModified());
}

} // namespace

namespace {

// A plain view for the page.
class PlainView : public txcore::AppViewPanel
{
public:
    explicit PlainView(wxWindow* parent) : AppViewPanel(parent, "plain") {}
    // Adds nothing to the archive beyond what the base view writes; the tests need a view only to
    // place, focus and delete.
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

// Takes the labels without mnemonics and shortcuts, so "Paste" matches however the entry is
// decorated. Only the top level is listed; the entries of a submenu are not followed.
std::vector<std::string> labelsOf(wxMenu& menu)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
            labels.push_back(item->GetItemLabelText().ToStdString());
    return labels;
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

TEST_F(WizardEditor, TheToolbarKeepsItsOrderAndItsMenusAreThePages)
{
    // The captions of the tools, labels and the step chooser left out.
    std::vector<std::string> captions;
    // Expected captions are in the same order as these ids, so both lists have to be changed
    // together when a tool is added.
    for (const char* id : {"save", "export", "undo", "redo", "configure", "editScript", "addView",
                           "addButton", "addCheckBox", "addDial", "addLabel", "addNumberEdit",
                           "addNumberGauge", "addOptionEditor", "addRadioButton",
                           "addToggleButton", "delete", "run", "menu"}) {
        wxWindow* tool = ui_->tool(id);
        ASSERT_NE(tool, nullptr) << id;
        captions.push_back(tool->GetLabel().ToStdString());
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Save", "Export", "Undo", "Redo", "Configure", "Edit Script",
                                        "Add View", "Add Button", "Add Checkbox", "Add Dial",
                                        "Add Label", "Add Number Edit", "Add Number Gauge",
                                        "Add Option Editor", "Add Radio", "Add Toggle Button",
                                        "Delete Selected", "Run", "Menu"}));
    // The tools stand in that order in the bar, Width and Height before Run.
    wxSizer* bar = ui_->tool("save")->GetContainingSizer();
    ASSERT_NE(bar, nullptr);
    std::vector<wxWindow*> order;
    // Spacers are sizer items without a window and are left out, so the positions count only real
    // controls.
    for (wxSizerItem* item : bar->GetChildren())
        if (item->GetWindow())
            order.push_back(item->GetWindow());
    // Gives the position of a control in the bar; a window that is not in it gives the size of the
    // list, one past the last.
    const auto place = [&](wxWindow* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(place(ui_->tool("configure")), place(ui_->tool("editScript")));
    EXPECT_LT(place(ui_->tool("addToggleButton")), place(ui_->tool("delete")));
    EXPECT_LT(place(ui_->tool("delete")), place(ui_->widthEdit()));
    EXPECT_LT(place(ui_->heightEdit()), place(ui_->tool("run")));
    EXPECT_LT(place(ui_->stepChooser()), place(ui_->tool("menu")));
    EXPECT_EQ(place(ui_->tool("menu")), static_cast<long>(order.size()) - 1);
    // Without a script runner there is no script to edit.
    EXPECT_FALSE(ui_->tool("editScript")->IsEnabled());
    EXPECT_FALSE(ui_->editScript());

    // "Add View" and "Menu" pop their menus up under themselves; a right
    // click on the canvas pops the page's menu up where it was made.
    struct Popup
    {
        std::vector<std::string> labels;
        wxWindow* over = nullptr;
        wxPoint at;
    };
    std::vector<Popup> popups;
    // Records each menu instead of showing it, since a real popup would wait for the user. The
    // labels are copied during the call, so the menu is not touched after it returns.
    ui_->popupMenu = [&](korr::gui::wx::MenuPopup& menu, wxWindow* over, const wxPoint& at) {
        popups.push_back({labelsOf(menu), over, at});
    };
    for (const char* id : {"addView", "menu"})
        static_cast<korr::gui::wx::Button*>(ui_->tool(id))->clicked.emit();
    // The menus come up directly on the click; no queue run is needed before this check.
    ASSERT_EQ(popups.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        wxWindow* button = ui_->tool(i == 0 ? "addView" : "menu");
        EXPECT_EQ(popups[i].over, button);
        // In the button's own coordinates, x 0 and y equal to its height is the lower left corner.
        EXPECT_EQ(popups[i].at, wxPoint(0, button->GetSize().y)) << "under the button";
    }
    EXPECT_FALSE(popups[0].labels.empty()) << "the page's add-view entries";
    // "Paste" is in the page menu only, so it tells the two menus apart.
    EXPECT_FALSE(contains(popups[0].labels, "Paste"));
    for (const char* entry : {"Edit Script...", "Paste", "Lock layout (this tab)"})
        EXPECT_TRUE(contains(popups[1].labels, entry)) << entry;

    // A context menu event carries screen coordinates. The popup is expected in those of the host
    // frame, so the same point is converted twice: from canvas to screen here, and from screen to
    // host in the check.
    const wxPoint screen = ui_->canvas()->ClientToScreen(wxPoint(30, 40));
    wxContextMenuEvent click(wxEVT_CONTEXT_MENU, ui_->canvas()->GetId(), screen);
    // An event made by hand has no source, so it is set to the canvas; the handler further up
    // needs it to know where the click was made.
    click.SetEventObject(ui_->canvas());
    ui_->canvas()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(popups[2].labels, popups[1].labels);
    EXPECT_EQ(popups[2].over, host_);
    EXPECT_EQ(popups[2].at, host_->ScreenToClient(screen));
    // The property form keeps its own menu.
    wxContextMenuEvent inForm(wxEVT_CONTEXT_MENU, ui_->propertyForm()->GetId(), screen);
    inForm.SetEventObject(ui_->propertyForm());
    ui_->propertyForm()->GetEventHandler()->ProcessEvent(inForm);
    // Still three popups: the click in the form must not bring up the page's menu.
    EXPECT_EQ(popups.size(), 3u);
}

TEST_F(WizardEditor, TheFocusedViewShowsItsPropertiesAndIsDeletedWithoutASelection)
{
    txcore::PlacedDockArea* placed = ui_->panel()->area();
    ASSERT_NE(placed, nullptr);
    // The local reference holds the docked window while it is being added and goes when the lambda
    // returns. From then on the test owns nothing, so the deletions below can really end the
    // object.
    const auto place = [&](const char* title) {
        auto* view = new PlainView(ui_->panel());
        auto* docked = new txcore::DockedWindow(view, String(title), korr::gui::wx::Icon());
        const txcore::DockComponentPtr keep(docked);
        EXPECT_TRUE(ui_->panel()->addWindow(docked, 120, 60));
        return std::pair{view, docked};
    };
    const auto [boostView, boost] = place("Boost");
    const auto [fuelView, fuel] = place("Fuel");
    // A child of the Fuel view, so that the focus lands below the view and not on it. The editor
    // has to find the view that contains it.
    auto* inner = new wxPanel(fuelView);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(ui_->tool("delete")->IsEnabled()) << "no selection and no focused view";

    placed->selectComponents({boost});
    korr::testing::runPendingCalls();
    EXPECT_EQ(ui_->propertyForm()->model(), boostView->propertyModel().get());

    // The focus inside the other view: the selection goes, that view is the
    // focused one and the form shows its properties.
    ui_->onFocusChanged(nullptr, inner);
    korr::testing::runPendingCalls();
    EXPECT_TRUE(placed->selection().empty());
    EXPECT_EQ(ui_->focusedView(), fuelView);
    EXPECT_EQ(ui_->propertyForm()->model(), fuelView->propertyModel().get());
    EXPECT_TRUE(ui_->tool("delete")->IsEnabled());

    // The focus into a selected view keeps the selection.
    placed->selectComponents({boost});
    korr::testing::runPendingCalls();
    ui_->onFocusChanged(nullptr, boostView);
    korr::testing::runPendingCalls();
    EXPECT_EQ(placed->selection().size(), 1u);
    EXPECT_EQ(ui_->focusedView(), boostView);
    // A window outside the page's views changes nothing.
    ui_->onFocusChanged(nullptr, ui_->propertyForm());
    EXPECT_EQ(ui_->focusedView(), boostView);

    // With a selection Delete Selected deletes it; without, the focused view.
    const korr::GuardedPtr<txcore::DockComponent> boostAlive(boost);
    const korr::GuardedPtr<txcore::DockComponent> fuelAlive(fuel);
    // The order matters. Focus in Fuel clears a selection elsewhere, so Boost is selected after
    // it; now Fuel is focused and Boost is selected, and the delete has to choose between them.
    ui_->onFocusChanged(nullptr, inner);
    placed->selectComponents({boost});
    korr::testing::runPendingCalls();
    ui_->deleteSelected();
    korr::testing::runPendingCalls();
    EXPECT_FALSE(boostAlive) << "the selection";
    ASSERT_TRUE(fuelAlive);
    // Nothing is selected any more, so the same call now falls back to the focused view.
    ui_->deleteSelected();
    korr::testing::runPendingCalls();
    EXPECT_FALSE(fuelAlive) << "the focused view";
    // The deleted view must not stay behind as the focused one, and with nothing left to delete
    // the tool goes off.
    EXPECT_EQ(ui_->focusedView(), nullptr);
    EXPECT_FALSE(ui_->tool("delete")->IsEnabled());
    EXPECT_EQ(ui_->hierarchy(), nullptr) << "no main frame, no tree";
}

} // namespace

namespace {

// Escape clears the page's selection, but not while the property form has
// the focus (it ends the form's edit there).
TEST_F(WizardEditor, EscapeClearsTheSelectionOutsideThePropertyForm)
{
    txcore::PlacedDockArea* placed = ui_->panel()->area();
    auto* view = new PlainView(ui_->panel());
    auto* docked = new txcore::DockedWindow(view, String("Boost"), korr::gui::wx::Icon());
    const txcore::DockComponentPtr keep(docked);
    ASSERT_TRUE(ui_->panel()->addWindow(docked, 120, 60));
    // One text field in the form and one in the placed view give the focus a place on either side.
    auto* edit = new wxTextCtrl(ui_->propertyForm(), wxID_ANY);
    auto* inView = new wxTextCtrl(view, wxID_ANY);
    host_->Raise();
    korr::testing::runPendingCalls();
    inView->SetFocus();
    korr::testing::pumpEvents();
    // The rest depends on real keyboard focus, which some displays do not give to a test window,
    // so it is skipped there instead of failing.
    if (wxWindow::FindFocus() != inView)
        GTEST_SKIP() << "this display gives no keyboard focus";

    // Builds the key event by hand and sends it to the host frame, with the focused window as its
    // source, the way wx delivers a key to the top-level window before the control gets it.
    const auto escape = [&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(wxWindow::FindFocus());
        host_->GetEventHandler()->ProcessEvent(key);
    };
    // Selected before the focus moves to the form. The form lies outside the page's views, so the
    // move leaves the selection alone and only Escape could clear it.
    placed->selectComponents({docked});
    edit->SetFocus();
    korr::testing::pumpEvents();
    escape();
    EXPECT_EQ(placed->selection().size(), 1u) << "the property form's Escape";
    inView->SetFocus();
    korr::testing::pumpEvents();
    // Selected again after the focus has moved, so that it is surely there when Escape is sent and
    // its loss can only come from the key.
    placed->selectComponents({docked});
    escape();
    EXPECT_TRUE(placed->selection().empty());
}

} // namespace
