// Stop in the serial simulator window while the main frame connects to it:
// the connect does not start the simulator again behind the user's back (it
// waits for its port, saying so), Abort ends it in its progress dialog's
// "Error: " text at once, the frame stays usable, and the next Connect,
// which starts the simulator again, succeeds.
#include "app/frame/AppMainFrame.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/session/Session.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <wx/app.h>
#include <wx/weakref.h>

namespace simulatorstopwalk {

using korr::String;

// The windows' front, which also acts once it has shown and started the
// serial window.
class ActingFront : public ISimulatorFront
{
public:
    ActingFront(std::shared_ptr<ISimulatorFront> inner, std::function<void()> act)
        : inner_(std::move(inner)), act_(std::move(act))
    {}
    void showAndRun(EcuSimulation& simulation) override
    {
        inner_->showAndRun(simulation);
        act_();
    }

private:
    std::shared_ptr<ISimulatorFront> inner_;
    std::function<void()> act_;
};

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

txcore::EcuProgressDialog* progressDialog()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<txcore::EcuProgressDialog*>(top);
            progress && !progress->IsBeingDeleted())
            return progress;
    return nullptr;
}

class MainFrameSimulatorStopTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        walkframe::SimulatedFrameTest::SetUp();
        txcore::EcuSimPanelServices simulator;
        simulator.settings = &user;
        simulator.lookup = store->definitionLookup();
        simulator.store = store.get();
        simulator.folder = korr::testing::pathText(dir.path());
        windows = txcore::registerEcuSimulatorWindows(simulator);
        txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
        ASSERT_NE(serial, nullptr);
        serial->panel()->chooseEcu(unit->name(), unit->version());
        serial->Hide();
    }
    void TearDown() override
    {
        if (frame)
            if (vellora::Ecu* ecu = frame->ecu())
                ecu->commsApi().destroyProtocol();
        windows.reset();
        korr::testing::pumpEvents();
        walkframe::SimulatedFrameTest::TearDown();
    }
    void clickConnect()
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/connect");
        ASSERT_NE(action, nullptr);
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(frame->toolBar());
        frame->toolBar()->ProcessWindowEvent(click);
    }

    std::shared_ptr<void> windows;
};

TEST_F(MainFrameSimulatorStopTest, AStopDuringTheConnectIsKeptAndTheNextConnectSucceeds)
{
    // The user stops the simulator the connect has just started: the
    // connect's port finds it stopped.
    int starts = 0;
    const simhooks::FrontHook::Scope acting(std::make_shared<ActingFront>(simhooks::front(), [&] {
        if (++starts > 1)
            return;
        txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
        ASSERT_NE(serial, nullptr);
        ASSERT_TRUE(serial->panel()->isEngineRunning());
        click(serial->panel()->runButton());
    }));
    clickConnect();
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
    ASSERT_NE(sim, nullptr);
    // The connect waits for the port, telling so, and does not start the
    // simulator behind the user's back.
    String status;
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            if (txcore::EcuProgressDialog* progress = progressDialog())
                status = String(progress->statusLabel()->GetLabel());
            return status.toUtf8().find("Retrying") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << status.toUtf8();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(sim->isRunning());
    EXPECT_FALSE(frame->ecu() && frame->ecu()->synchronised());
    txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(String(serial->panel()->runButton()->GetLabel()), String("Run &Simulation"));

    // The user ends the connect from its dialog: it ends in an error at
    // once, and the frame takes the next Connect, which starts the simulator
    // again and connects.
    txcore::EcuProgressDialog* progress = progressDialog();
    ASSERT_NE(progress, nullptr);
    wxWeakRef<wxWindow> watched(progress);
    click(progress->abortButton());
    status = String(progress->statusLabel()->GetLabel());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !watched || !watched->IsShown(); },
                                         std::chrono::seconds(10)));
    EXPECT_EQ(status.toUtf8().rfind("Error: ", 0), 0u) << status.toUtf8();
    serial->Hide();
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(sim->isRunning());
    EXPECT_EQ(starts, 2);
}

// Stop while the connect identifies the unit on its open port: the connect
// waits for a unit that does not answer (nothing starts the simulator
// again), the program stays usable, Abort ends the connect, and the next
// Connect starts the simulator again and connects.
TEST_F(MainFrameSimulatorStopTest, AStopWhileIdentifyingLeavesTheConnectToTheUser)
{
    int starts = 0;
    bool stopped = false;
    const simhooks::FrontHook::Scope acting(std::make_shared<ActingFront>(simhooks::front(), [&] {
        if (++starts > 1)
            return;
        wxTheApp->CallAfter([&] {
            txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
            if (!serial || !serial->panel()->isEngineRunning())
                return;
            click(serial->panel()->runButton());
            stopped = true;
        });
    }));
    clickConnect();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return stopped; }, std::chrono::seconds(30)));
    korr::testing::pumpUntil([] { return false; }, std::chrono::seconds(1));
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
    ASSERT_NE(sim, nullptr);
    EXPECT_FALSE(sim->isRunning());
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(frame->ecu() && frame->ecu()->synchronised());

    txcore::EcuProgressDialog* progress = progressDialog();
    ASSERT_NE(progress, nullptr);
    wxWeakRef<wxWindow> watched(progress);
    click(progress->abortButton());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !watched || !watched->IsShown(); },
                                         std::chrono::seconds(10)));
    txcore::showEcuSimulator()->Hide();
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(sim->isRunning());
    EXPECT_EQ(starts, 2);
}

} // namespace simulatorstopwalk
