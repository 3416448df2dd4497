// The status bar attached to the session of the real ECU mediator, which
// connects to the in-process simulator of the "Simulator" port type: the
// comms pane follows the connection, the gauge follows the mediator's
// progress and counts down at its end, the auto-store pane repaints on
// calibration changes and resets, and a session without an ECU keeps the
// connections the bar has.
#include "app/frame/StatusBar.h"

#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/status_panes/StatePanes.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include <memory>

namespace statusbarsessiontest {

using namespace mediatortest;
using txcore::Session;
using txcore::SessionServices;
using txcore::StatusBar;
namespace gw = korr::gui::wx;

// The main frame's part for the bar: the mediator's progress goes to it, as
// the frame hands it on. What the gauge showed is kept.
class BarHost : public SimulatorHost
{
public:
    void setStatusProgress(double fraction) override
    {
        SimulatorHost::setStatusProgress(fraction);
        if (!bar)
            return;
        bar->setProgress(fraction);
        if (bar->gauge()->IsShown())
            shownValues.push_back(bar->gauge()->GetValue());
    }
    StatusBar* bar = nullptr;
    std::vector<int> shownValues;
};

class StatusBarSessionTest : public MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        MediatorSimulatorTest::SetUp();
        // The mediator again, with the host that hands progress to the bar.
        barHost.services = host.services;
        barHost.installs = host.installs;
        barHost.settings.values = host.settings.values;
        mediator = std::make_unique<PasswordMediator>(barHost.appServices(), barHost, barHost,
                                                      dialogs, clock.clock());
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(10, 10), wxSize(1000, 200));
        bar = new StatusBar(frame);
        barHost.bar = bar;
        frame->Show();
        session = std::make_unique<Session>(mediator->ecu(), mediator.get(), 0, services);
    }
    void TearDown() override
    {
        barHost.bar = nullptr;
        session.reset();
        MediatorSimulatorTest::TearDown();
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    gw::ProgramGraphicsScope graphics;
    BarHost barHost;
    korr::UserSettings user;
    SessionServices services{user};
    wxFrame* frame = nullptr;
    StatusBar* bar = nullptr;
    std::unique_ptr<Session> session;
};

TEST_F(StatusBarSessionTest, CommsPaneAndGaugeFollowTheConnection)
{
    bar->setSession(session.get());
    txcore::CommsStatePane* comms = bar->commsPane();
    EXPECT_EQ(comms->paneState(), 0);

    ASSERT_EQ(connect(), 0u);
    EXPECT_EQ(comms->paneState(), 2);
    EXPECT_EQ(comms->look().text, "Online");
    // The connect's progress showed on the gauge, and its end counts down.
    EXPECT_FALSE(barHost.shownValues.empty());
    for (int value : barHost.shownValues) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
    }
    ASSERT_FALSE(barHost.progress.empty());
    const double last = barHost.progress.back();
    EXPECT_TRUE(last < 0 || last >= 1) << last;
    EXPECT_TRUE(bar->holdsAnimTimer());
    for (int tick = 0; tick <= int(korr::UserSettings::instance().uiFps()); ++tick)
        bar->onProgressTick();
    EXPECT_FALSE(bar->gauge()->IsShown());

    ASSERT_TRUE(disconnect());
    korr::testing::pumpEvents();
    EXPECT_EQ(comms->paneState(), 0);
    EXPECT_EQ(comms->look().text, "Disconnected");
}

TEST_F(StatusBarSessionTest, SessionWithoutEcuKeepsTheConnections)
{
    bar->setSession(session.get());
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_NE(ecu, nullptr);
    bar->setSession(nullptr);
    Session noEcu(nullptr, nullptr, Session::kNoViewItems, services);
    bar->setSession(&noEcu);
    ecu->commsStatusChanged.emit(0x11);
    EXPECT_EQ(bar->commsPane()->paneState(), 3);
    ecu->commsStatusChanged.emit(0x09);
    EXPECT_EQ(bar->commsPane()->paneState(), 4);

    // Another ECU's session replaces them: the first ECU no longer reaches
    // the pane.
    vellora::Ecu other(nullptr);
    Session second(&other, nullptr, Session::kNoViewItems, services);
    bar->setSession(&second);
    ecu->commsStatusChanged.emit(0x03);
    EXPECT_EQ(bar->commsPane()->paneState(), 4);
    other.commsStatusChanged.emit(0x03);
    EXPECT_EQ(bar->commsPane()->paneState(), 2);
    other.commsStatusChanged.emit(0);
    EXPECT_EQ(bar->commsPane()->paneState(), 0);
}

TEST_F(StatusBarSessionTest, AutoStorePaneRepaintsOnCalibrationChangesAndResets)
{
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_NE(ecu, nullptr);
    txcore::AutoStoreStatePane* pane = bar->autoStorePane();
    // A repaint the pane was asked for is drawn by its Update at once;
    // without one Update draws nothing.
    int paints = 0;
    pane->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    korr::testing::settle(5);
    pane->Update();
    int before = paints;
    pane->Update();
    EXPECT_EQ(paints, before) << "nothing was pending";

    bar->setSession(session.get());
    pane->Update();
    EXPECT_EQ(paints, before + 1) << "attached: painted once at once";
    before = paints;
    ecu->calChanged.emit({});
    pane->Update();
    EXPECT_EQ(paints, before + 1) << "calibration changed";
    before = paints;
    ecu->calibrationReset.emit();
    pane->Update();
    EXPECT_EQ(paints, before + 1) << "calibration reset";
}

} // namespace statusbarsessiontest
