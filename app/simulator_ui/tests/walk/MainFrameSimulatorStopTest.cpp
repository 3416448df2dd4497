// Stop in the serial simulator window while the main frame connects to it:
// the connect does not start the simulator again behind the user's back (it
// waits for its port, saying so), ends by itself within its wait for the
// unit in its progress dialog's "Error: " text, the frame stays usable, and
// the next Connect, which starts the simulator again, succeeds.
#include "app/frame/AppMainFrame.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/session/Session.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "core/runtime/threads/TimerService.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <wx/app.h>
#include <wx/weakref.h>

namespace simulatorstopwalk {

using korr::String;

using walkframe::ActingFront;
using walkframe::click;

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

    // The progress dialog's status once it reads "Error: ..." (by itself,
    // nobody clicks Abort); the last status when it does not within the
    // bound, which is well beyond the connect's own wait. The walk runs no
    // GUI event loop, so it ticks the timer service as its GUI timer would.
    String errorStatus()
    {
        String status;
        korr::testing::pumpUntil(
            [&] {
                korr::TimerService::instance().tick();
                if (txcore::EcuProgressDialog* progress = progressDialog())
                    status = String(progress->statusLabel()->GetLabel());
                return status.toUtf8().rfind("Error: ", 0) == 0;
            },
            std::chrono::seconds(30));
        return status;
    }
    // Whether the progress dialog's log has the line.
    bool logHas(const std::string& line)
    {
        txcore::EcuProgressDialog* progress = progressDialog();
        const std::string log =
            progress ? String(progress->log()->GetValue()).toUtf8() : std::string();
        return ("\n" + log + "\n").find("\n" + line + "\n") != std::string::npos;
    }
    // The ended connect's dialog waits for its OK; it closes then.
    void closeEndedDialog()
    {
        txcore::EcuProgressDialog* progress = progressDialog();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->IsShown());
        EXPECT_EQ(String(progress->abortButton()->GetLabel()), String("&OK"));
        wxWeakRef<wxWindow> watched(progress);
        click(progress->abortButton());
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return !watched || !watched->IsShown(); },
                                             std::chrono::seconds(10)));
    }

    std::shared_ptr<void> windows;
};

TEST_F(MainFrameSimulatorStopTest, AStopDuringTheConnectEndsItAndTheNextConnectSucceeds)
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
    txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(String(serial->panel()->runButton()->GetLabel()), String("Run &Simulation"));

    // The port never opens: the connect gives up by itself, in an error its
    // dialog shows until the user has read it.
    EXPECT_EQ(errorStatus(), String("Error: Invalid port"));
    EXPECT_TRUE(logHas("Cannot open port ECU Simulator."));
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(sim->isRunning());
    EXPECT_FALSE(frame->ecu() && frame->ecu()->synchronised());
    closeEndedDialog();

    // The frame takes the next Connect, which starts the simulator again
    // and connects.
    serial->Hide();
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(sim->isRunning());
    EXPECT_EQ(starts, 2);
}

// Stop while the connect identifies the unit on its open port (the port
// has opened; the user stops the simulator at once): nothing starts the
// simulator again, the connect gives up on the silent unit by itself, and
// the next Connect starts the simulator again and connects.
TEST_F(MainFrameSimulatorStopTest, AStopWhileIdentifyingEndsTheConnect)
{
    int starts = 0;
    const simhooks::FrontHook::Scope counting(
        std::make_shared<ActingFront>(simhooks::front(), [&] { ++starts; }));
    clickConnect();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            vellora::Ecu* ecu = frame->ecu();
            auto* engine =
                ecu ? dynamic_cast<vellora::comms::KorrComms*>(ecu->commsApi().protocol())
                    : nullptr;
            if (!engine || !engine->isPortOpen())
                return false;
            txcore::EcuSimFrame* serial = txcore::showEcuSimulator();
            if (!serial || !serial->panel()->isEngineRunning())
                return false;
            click(serial->panel()->runButton());
            return true;
        },
        std::chrono::seconds(30)));
    EcuSimulation* sim = EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return !sim->isRunning(); }, std::chrono::seconds(10)));

    EXPECT_EQ(errorStatus(), String("Error: RX: Timeout"));
    EXPECT_TRUE(logHas("The ECU did not answer."));
    EXPECT_FALSE(sim->isRunning());
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(frame->ecu() && frame->ecu()->synchronised());
    closeEndedDialog();

    txcore::showEcuSimulator()->Hide();
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(sim->isRunning());
    EXPECT_EQ(starts, 2);
}

} // namespace simulatorstopwalk
