// The Ethernet notices against real peers: the Ethernet simulator's beacon on
// 127.0.0.1 reaches the discovery listener and raises the notice (pictures in
// the light and dark theme: screenshots/ethernet-notice.png,
// ethernet-notice-dark.png); and the notice's "Connect" makes the real ECU
// mediator connect (to the in-process simulator), after which announcements
// raise nothing while the ECU is on line.
#include "app/frame/EthernetNotices.h"

#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EthernetEcuSimulator.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/Notification.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ethernetnoticessimtest {

using korr::String;
using txcore::EthernetNotices;
namespace gw = korr::gui::wx;

// The controller is one instance shared by the whole process, so a notice left behind by one test
// would be counted by the next. Both fixtures empty it in TearDown for that reason.
gw::NotificationController& controller()
{
    return gw::NotificationController::instance();
}

// Hands a button event straight to the button. ProcessWindowEvent is synchronous, so the handlers
// have run when this returns, without a mouse, focus or a round of the event loop.
void clickButton(gw::Button* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// The frame's part: the mediator's ECU and its connect.
class MediatorNoticeHost : public txcore::IEthernetNoticeHost
{
public:
    bool frameReady() const override { return true; }
    vellora::Ecu* ecu() override { return mediator ? mediator->ecu() : nullptr; }
    // The click is counted before the mediator is looked at, so connects tells how often the
    // notice asked, whether or not a connect could start.
    void connectEcu() override
    {
        ++connects;
        if (mediator)
            mediator->doConnect();
    }
    void flushTraceLog() override {}
    String productName() const override { return String("TXv4"); }

    // Borrowed from the fixture, which sets it in SetUp. While it is null the host reports no ECU.
    EcuMediator* mediator = nullptr;
    int connects = 0;
};

// Port 0 lets the system choose a free port, so a listener already running on the machine does not
// collide with the test. The empty firewall query leaves the status as it was and keeps the
// machine's own firewall settings out of the result.
vellora::ZEthernetBroadcastListenerThread::Options loopbackListener()
{
    vellora::ZEthernetBroadcastListenerThread::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.firewallQuery = [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
    return options;
}

// Joins the whole path: the simulation builds its transport through the factory hook, the
// transport sends beacons to the listener's port, and the listener passes them to the notices
// while the test pumps the event loop.
class EthernetNoticesBeaconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(860, 300));
        main->Show();
        korr::testing::runPendingCalls();
        controller().setMainWindow(main);
        settings = std::make_unique<korr::UserSettings>(
            korr::testing::pathText(dir / "user_settings.xml"));
        // The stricter mode is enough here, since the loopback address passes it.
        settings->setEthernetToasterMode(korr::EthernetToasterMode::linkLocalOnly);
        listener = std::make_unique<vellora::ZEthernetBroadcastListener>(loopbackListener());
        notices = std::make_unique<EthernetNotices>(host, *settings, *listener);
        notices->connectListener();
        // After the notices' own handler: counts the beacons they have seen.
        listener->beaconReceived.connect([this](const vellora::ZEthernetBroadcast&) { ++beacons; });

        // The system picks the port, so the listener has to exist before the simulator's options
        // can name it as the beacon target. A port of 0 would mean that nothing was bound.
        const std::uint16_t port = listener->service()->thread().localPort();
        ASSERT_NE(port, 0);
        EthernetEcuSimulator::Options options;
        options.beaconPort = port;
        // Beacons come often: the waits for the next ones stay short.
        options.beaconIntervalMs = 200;
        options.coProImagePath = korr::testing::pathText(dir / "SimCoProISP.bin");
        // The factory runs later, when the simulation needs a transport. The options are therefore
        // captured by value, as the local variable is gone by then.
        transportGuard.emplace([this, options]() -> std::unique_ptr<ISimDeviceTransport> {
            return std::make_unique<EthernetEcuSimulator>(sim, options);
        });
        vdf = simtest::makeDefinition();
        sim.setup(String("COM"), vdf.get());
    }
    void TearDown() override
    {
        // The sender stops first, so that no beacon arrives during the teardown. The notices go
        // before the listener because they were built on a reference to it.
        sim.stop();
        transportGuard.reset();
        notices.reset();
        // The front is read anew in each round, because removing a notice changes the list.
        while (!controller().notifications().empty())
            controller().remove(controller().notifications().front());
        listener.reset();
        main->Destroy();
        // wxWidgets deletes a top-level window some time after Destroy(), so queued work is run
        // here while the graphics scope still exists.
        korr::testing::runPendingCalls();
    }

    // Waits for the simulator's beacon to raise the notice, then for its
    // fade-in to end (the fade's timer ticks in the event loop's rounds).
    gw::NotificationPtr awaitNotice()
    {
        // ASSERT macros cannot be used in a function that returns a value. After a timeout the
        // result is null, which the callers have to check.
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return bool(notices->discoveryNotice()); },
                                             std::chrono::seconds(20)));
        gw::NotificationPtr n = notices->discoveryNotice();
        if (n && n->panel)
            EXPECT_TRUE(korr::testing::settleUntil([&] { return !n->panel || !n->panel->fading(); },
                                                   std::chrono::seconds(5)));
        return n;
    }

    // Copies the screen region under the frame instead of painting the frame, so whatever lies
    // over it is in the picture too.
    void screenshot(const std::string& name)
    {
        korr::testing::settle(10);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        gw::captureScreen(main->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    }

    class Host : public txcore::IEthernetNoticeHost
    {
    public:
        bool frameReady() const override { return true; }
        vellora::Ecu* ecu() override { return &ownEcu; }
        void connectEcu() override {}
        void flushTraceLog() override {}
        String productName() const override { return String("TXv4"); }
        // Nothing in this fixture connects this ECU, so it does not hold back the notices as an
        // ECU on line would.
        vellora::Ecu ownEcu{nullptr};
    };

    // Declared first and so destroyed last: the windows and settings below must not outlive the
    // graphics scope or the directory.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    Host host;
    wxFrame* main = nullptr;
    std::unique_ptr<korr::UserSettings> settings;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> listener;
    std::unique_ptr<EthernetNotices> notices;
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    // Optional, because the hook can only be set once the listener's port is known and has to be
    // gone before the simulation it refers to.
    std::optional<simhooks::TransportFactoryHook::Scope> transportGuard;
    int beacons = 0;
};

TEST_F(EthernetNoticesBeaconTest, TheSimulatorsBeaconOnLoopbackRaisesTheNotice)
{
    sim.start();
    gw::NotificationPtr n = awaitNotice();
    ASSERT_TRUE(n && n->panel);
    auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
    ASSERT_NE(transport, nullptr);
    const std::optional<vellora::ZEthernetBroadcast>& b = notices->shownBroadcast();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->senderAddress, String("127.0.0.1"));
    EXPECT_EQ(b->senderPort, transport->localPort());
    // The raw description can be compared because it holds no characters that escaping would
    // change.
    EXPECT_EQ(n->message, String("<b>Ethernet ECU Discovered</b><br/>") + b->description());
    EXPECT_NE(n->message.Find("SIMTEST 1.00"), wxNOT_FOUND);
    // Its beacons keep coming: still the one notice.
    const int seen = beacons;
    // The counter was connected after the notices' handler, so once it has risen by three the
    // notices have dealt with those beacons. At 200 ms apart that takes about 0.6 s.
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return beacons >= seen + 3; }, std::chrono::seconds(20)));
    EXPECT_EQ(controller().notifications().size(), 1u);
    EXPECT_EQ(notices->discoveryNotice(), n);
    screenshot("ethernet-notice.png");

    // Closed, the next beacon raises it again: in the dark theme now.
    korr::testing::ThemeScope dark(1);
    clickButton(n->panel->closeButton());
    EXPECT_FALSE(notices->discoveryNotice());
    gw::NotificationPtr again = awaitNotice();
    ASSERT_TRUE(again && again->panel);
    // The first notice is still held by n, so its address cannot have been reused and the
    // comparison proves a new object.
    EXPECT_NE(again, n);
    screenshot("ethernet-notice-dark.png");
}

// Announcements are handed directly to onBroadcast and connectListener is not called, so no
// network traffic decides these results. The listener is there because the notices need one.
class EthernetNoticesMediatorTest : public mediatortest::MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        // The base creates the mediator that noticeHost points to below, so it has to run first.
        MediatorSimulatorTest::SetUp();
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(700, 400));
        main->Show();
        korr::testing::runPendingCalls();
        controller().setMainWindow(main);
        settings = std::make_unique<korr::UserSettings>(
            korr::testing::pathText(dir / "user_settings.xml"));
        listener = std::make_unique<vellora::ZEthernetBroadcastListener>(loopbackListener());
        noticeHost.mediator = mediator.get();
        notices = std::make_unique<EthernetNotices>(noticeHost, *settings, *listener);
    }
    void TearDown() override
    {
        // The notices reach the mediator through the host, so they go before the base takes the
        // mediator down.
        notices.reset();
        while (!controller().notifications().empty())
            controller().remove(controller().notifications().front());
        listener.reset();
        MediatorSimulatorTest::TearDown();
        main->Destroy();
        korr::testing::runPendingCalls();
    }

    static vellora::ZEthernetBroadcast beacon(std::uint32_t serial)
    {
        vellora::ZEthernetBroadcast b;
        b.name = String("SIM2    ");
        b.version = String("1.00 ");
        b.serial = serial;
        b.senderAddress = String("127.0.0.1");
        b.senderPort = 40001;
        return b;
    }

    gw::ProgramGraphicsScope graphics;
    MediatorNoticeHost noticeHost;
    wxFrame* main = nullptr;
    std::unique_ptr<korr::UserSettings> settings;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> listener;
    std::unique_ptr<EthernetNotices> notices;
};

TEST_F(EthernetNoticesMediatorTest, ConnectConnectsTheMediatorThenAnnouncementsRaiseNothing)
{
    notices->onBroadcast(beacon(1));
    gw::NotificationPtr n = notices->discoveryNotice();
    ASSERT_TRUE(n && n->panel);
    // Index 1 is "Connect"; index 0 is "Set Selected", which stores the port without connecting.
    clickButton(n->panel->buttons()[1]);
    EXPECT_EQ(noticeHost.connects, 1);
    ASSERT_EQ(finishLast(), 0u);
    ASSERT_TRUE(mediator->ecu()->commsApi().isOpen());

    // "Connect" leaves its notice open. It is closed by hand so that the checks below cannot find
    // the old one.
    clickButton(n->panel->closeButton());
    notices->onBroadcast(beacon(2));
    EXPECT_FALSE(notices->discoveryNotice());
    EXPECT_TRUE(controller().notifications().empty());

    ASSERT_TRUE(disconnect());
    // The announcement that was ignored on line raises a notice now, so being ignored did not mark
    // it as already shown.
    notices->onBroadcast(beacon(2));
    EXPECT_TRUE(notices->discoveryNotice());
}

} // namespace ethernetnoticessimtest
