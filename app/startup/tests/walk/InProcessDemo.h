#pragma once
// The fixture of the walks that run the real start-up on the demo inside the
// test's own process, driving the main frame through its commands: the home
// the demo's set-up prepared (DemoHome), the script engine, splash screens
// that do not sleep, every modal box answered by the walk, the start-up's
// error texts kept and the walk's settings; the main frame 1280 x 800. At
// the end the frame closes without a save question and the simulator stops.
// A process starts its application object once: each walk of this kind runs
// in a process of its own.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/scripting/JSPlatform.h"
#include "app/simulator/EcuSimulation.h"
#include "app/startup/App.h"
#include "app/startup/tests/walk/DemoHome.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace demowalk {

// Deletes the application object with the process's current one put back.
struct PutBackApp
{
    void operator()(txcore::App* app) const
    {
        wxAppConsole* previous = wxAppConsole::GetInstance();
        delete app;
        wxAppConsole::SetInstance(previous);
    }
};

class InProcessDemoTest : public ::testing::Test
{
protected:
    // After home.prepare(): starts the program, `answer` answering every
    // modal box.
    void startDemo(std::function<int(wxDialog&)> answer)
    {
        if (!::mainJavaScriptIsolate())
            ::initJavaScriptPlatform();
        runner.emplace(std::move(answer));
        txcore::StartupHooks hooks;
        hooks.showError = [this](const korr::String& text) {
            errors.push_back(text.ToStdString());
        };
        hooks.loadUserSettings = &DemoHome::walkSettings;
        amendHooks(hooks);
        startupHooks.emplace(hooks);
        wxAppConsole* previous = wxAppConsole::GetInstance();
        app.reset(new txcore::App);
        wxAppConsole::SetInstance(previous);
        ASSERT_TRUE(app->runGuardedStartup()) << (errors.empty() ? "" : errors.front());
        frame = dynamic_cast<txcore::AppMainFrame*>(app->mainFrame());
        ASSERT_NE(frame, nullptr);
        frame->SetSize(wxSize(1280, 800));
        korr::testing::pumpEvents();
    }
    void stopDemo()
    {
        if (frame) {
            if (vellora::Ecu* ecu = frame->ecu())
                ecu->commsApi().destroyProtocol();
            frame->mediator()->setModified(false);
            frame->Close(true);
            korr::testing::pumpUntil([&] {
                wxTheApp->ProcessIdle();
                return !app->mainFrame();
            });
        }
        if (app)
            app->destroySplash();
        app.reset();
        EcuSimulation::shutdown();
        startupHooks.reset();
        runner.reset();
    }
    // A walk's own start-up hooks, before the program starts.
    virtual void amendHooks(txcore::StartupHooks&) {}
    // Clicks the tool of the command on the frame's tool bar.
    void clickTool(const char* id)
    {
        korr::gui::wx::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr);
        wxAuiToolBar* bar = frame->toolBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->FindTool(action->id()), nullptr) << id << " has no tool";
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(bar);
        bar->ProcessWindowEvent(click);
    }

    korr::testing::ThemeScope theme;
    DemoHome home;
    std::optional<korr::gui::wx::ModalRunnerHook::Scope> runner;
    std::optional<txcore::StartupHooksHook::Scope> startupHooks;
    // What the walk's answer kept of the boxes it answered.
    std::vector<std::string> prompts;
    std::vector<std::string> errors;
    std::unique_ptr<txcore::App, PutBackApp> app;
    txcore::AppMainFrame* frame = nullptr;
};

} // namespace demowalk
