// The Ethernet notices on the real notification windows: which announcements
// raise the discovery notice and how one replaces another, what its buttons
// store and connect, the error notices with their "Do not show this again"
// link, the escaping of inserted texts, and the tick's expiry and flushes.
#include "app/frame/EthernetNotices.h"

#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/Notification.h"
#include "platform/clock/Clock.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>

#include <memory>
#include <optional>
#include <vector>

namespace ethernetnoticestest {

using korr::String;
using txcore::EthernetNotices;
namespace gw = korr::gui::wx;

// Stands in for the frame with plain switches for what the notices ask, and records what they
// request.
class Host : public txcore::IEthernetNoticeHost
{
public:
    bool frameReady() const override { return ready; }
    vellora::Ecu* ecu() override { return withEcu ? &ownEcu : nullptr; }
    void connectEcu() override { ++connects; }
    // Stores the tick number instead of a count, so a test can check when a flush came and not
    // just how many there were. The test advances ticks itself.
    void flushTraceLog() override { flushedAt.push_back(ticks); }
    bool helpGenMode() const override { return helpGen; }
    String productName() const override { return String("TXv4"); }

    bool ready = true;
    bool withEcu = true;
    bool helpGen = false;
    vellora::Ecu ownEcu{nullptr};
    int connects = 0;
    int ticks = 0;
    std::vector<int> flushedAt;
};

// The name and version carry trailing spaces, which the shown text drops: "SIM2    " and "1.00 "
// appear as "SIM2 1.00".
vellora::ZEthernetBroadcast beacon(const char* address, std::uint32_t serial,
                                   const char* name = "SIM2    ")
{
    vellora::ZEthernetBroadcast b;
    b.name = String(name);
    b.version = String("1.00 ");
    b.serial = serial;
    // The same whatever address is passed in, so differing results for two addresses come from
    // senderAddress.
    b.deviceAddress = 0x7F000001;
    b.senderAddress = String(address);
    b.senderPort = 40001;
    // Taken from the platform clock that PinnedTick controls. A test that depends on a beacon's
    // age has to pin the clock before it builds the beacon.
    b.receivedAt = korr::platform::timeGetTime();
    return b;
}

gw::NotificationController& controller()
{
    return gw::NotificationController::instance();
}

void clickButton(gw::Button* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Sends the event that wxWidgets raises for a clicked link, with the HTML view as its source. The
// handler may close the notice, so the caller should look at errorNotice() afterwards and not rely
// on the panel.
void clickLink(const gw::NotificationPtr& n, const char* href)
{
    gw::HtmlView* html = n->panel->htmlView();
    wxHtmlLinkInfo info(href);
    wxHtmlLinkEvent event(html->GetId(), info);
    event.SetEventObject(html);
    html->ProcessWindowEvent(event);
}

// Calls the notices' handlers directly, without connectListener, so an announcement given to the
// listener does not reach the notices by itself. Settings are kept in a real file in a temporary
// directory, which lets a test read back what was stored.
class EthernetNoticesTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(900, 600));
        main->Show();
        korr::testing::runPendingCalls();
        controller().setMainWindow(main);
        settings = std::make_unique<korr::UserSettings>(
            korr::testing::pathText(dir / "user_settings.xml"));
        // Counts saves, not changed values, so a test can tell one save of several values from
        // several saves.
        settings->saved.connect([this] { ++saves; });
        vellora::ZEthernetBroadcastListenerThread::Options options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.firewallQuery = [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
        listener = std::make_unique<vellora::ZEthernetBroadcastListener>(options);
        notices = std::make_unique<EthernetNotices>(host, *settings, *listener);
    }
    void TearDown() override
    {
        // The notices hold references to the host, the settings and the listener, so they are the
        // first to go.
        notices.reset();
        while (!controller().notifications().empty())
            controller().remove(controller().notifications().front());
        listener.reset();
        // The clock is let go before the last pending calls, which then run on real time again.
        pinnedTick.release();
        main->Destroy();
        korr::testing::runPendingCalls();
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    // The host and the settings are declared before the notices that refer to them, so they also
    // outlive them if SetUp or TearDown ends early.
    Host host;
    wxFrame* main = nullptr;
    std::unique_ptr<korr::UserSettings> settings;
    int saves = 0;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> listener;
    std::unique_ptr<EthernetNotices> notices;
};

TEST_F(EthernetNoticesTest, TheAddressTheModeAndTheEcuDecideWhetherANoticeIsRaised)
{
    struct Case
    {
        const char* address;
        korr::EthernetToasterMode mode;
        bool withEcu;
        bool ready;
        bool raised;
    };
    using Mode = korr::EthernetToasterMode;
    for (const Case& c : {Case{"127.0.0.1", Mode::linkLocalOnly, true, true, true},
                          Case{"192.168.0.5", Mode::linkLocalOnly, true, true, false},
                          Case{"192.168.0.5", Mode::allIpAddresses, true, true, true},
                          Case{"127.0.0.1", Mode::allIpAddresses, true, true, true},
                          Case{"127.0.0.1", Mode::allIpAddresses, false, true, false},
                          Case{"127.0.0.1", Mode::allIpAddresses, true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.address << " mode " << int(c.mode) << " ecu "
                                          << c.withEcu << " ready " << c.ready);
        // A new object per row forgets the announcement of the row before. Replacing the old one
        // also takes its notice off the controller, which is why a row that raises nothing can
        // expect an empty list.
        notices = std::make_unique<EthernetNotices>(host, *settings, *listener);
        settings->setEthernetToasterMode(c.mode);
        host.withEcu = c.withEcu;
        host.ready = c.ready;
        notices->onBroadcast(beacon(c.address, 1234));
        EXPECT_EQ(bool(notices->discoveryNotice()), c.raised);
        EXPECT_EQ(controller().notifications().size(), c.raised ? 1u : 0u);
    }
    host.ready = true;
    host.withEcu = true;

    // The notice itself: information, the ECU named, two buttons in order.
    notices->onBroadcast(beacon("127.0.0.1", 1234));
    gw::NotificationPtr n = notices->discoveryNotice();
    ASSERT_TRUE(n);
    // Information is level 3; the error notices below are level 2.
    EXPECT_EQ(n->level, 3);
    EXPECT_EQ(n->message,
              String("<b>Ethernet ECU Discovered</b><br/>SIM2 1.00, #1234 on 127.0.0.1"));
    ASSERT_TRUE(n->panel);
    ASSERT_EQ(n->panel->buttons().size(), 2u);
    EXPECT_EQ(n->panel->buttons()[0]->GetLabel(), "Set Selected");
    EXPECT_EQ(n->panel->buttons()[1]->GetLabel(), "Connect");
}

TEST_F(EthernetNoticesTest, OneNoticePerAnnouncementAnotherEcuReplacesIt)
{
    // A device repeats its announcement, so the same one arriving three times must leave a single
    // notice.
    for (int packet = 0; packet < 3; ++packet)
        notices->onBroadcast(beacon("127.0.0.1", 1));
    ASSERT_EQ(controller().notifications().size(), 1u);
    gw::NotificationPtr first = notices->discoveryNotice();

    // Both the serial and the name differ here, so this does not settle which of them makes it
    // another announcement.
    notices->onBroadcast(beacon("127.0.0.1", 2, "OTHER   "));
    ASSERT_EQ(controller().notifications().size(), 1u);
    gw::NotificationPtr second = notices->discoveryNotice();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->message,
              String("<b>Ethernet ECU Discovered</b><br/>OTHER 1.00, #2 on 127.0.0.1"));
    // The shared pointer keeps the replaced notice alive after its window is gone. A null panel is
    // the sign that it was closed, so code holding a notice has to check the panel before using
    // it.
    EXPECT_FALSE(first->panel);

    // Closed by the user, the same announcement raises it again.
    gw::Button* closeBox = second->panel->closeButton();
    clickButton(closeBox);
    EXPECT_FALSE(notices->discoveryNotice());
    notices->onBroadcast(beacon("127.0.0.1", 2, "OTHER   "));
    EXPECT_TRUE(notices->discoveryNotice());
    EXPECT_EQ(controller().notifications().size(), 1u);
}

TEST_F(EthernetNoticesTest, TheButtonsStoreThePortInOneSaveAndConnectConnectsToo)
{
    struct Case
    {
        std::size_t button;
        int connects;
    };
    // The second case starts with the first one's notice still open. Its serial is 78 instead of
    // 77, so it counts as another announcement and gets a fresh notice with fresh buttons.
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.button);
        // Selecting another port type first makes the switch to Ethernet a real change. That
        // change is saved and the queue is run before the counter is cleared, so the one save
        // counted below belongs to the button.
        settings->setValue(String("port/selected_type"), String("Simulator"));
        settings->saveIfDirty();
        korr::testing::runPendingCalls();
        saves = 0;
        host.connects = 0;
        vellora::ZEthernetBroadcast b = beacon("127.0.0.1", 77 + c.button);
        // Differs from the 40001 that beacon() fills in, so the stored port must come from this
        // broadcast.
        b.senderPort = 40100;
        notices->onBroadcast(b);
        gw::NotificationPtr n = notices->discoveryNotice();
        ASSERT_TRUE(n && n->panel);
        clickButton(n->panel->buttons()[c.button]);
        korr::testing::runPendingCalls();
        // The type, host, port, serial and name are written together. A save for each value would
        // give a higher count here.
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(host.connects, c.connects);

        // What the file holds, read back by another store.
        korr::UserSettings stored(korr::testing::pathText(dir / "user_settings.xml"));
        const txcore::PortSettings ports(stored);
        EXPECT_EQ(ports.selectedType().value(), korr::PortEthernet);
        EXPECT_EQ(stored.textValue(String("port/zethernet/host")), String("127.0.0.1"));
        EXPECT_EQ(stored.intValue(String("port/zethernet/port")), 40100);
        EXPECT_EQ(stored.intValue(String("port/zethernet/serial")), int(77 + c.button));
        EXPECT_EQ(stored.textValue(String("port/selected_name")),
                  String("Ethernet 127.0.0.1:40100"));
        // The buttons do not close the notice.
        EXPECT_TRUE(notices->discoveryNotice());
    }
}

TEST_F(EthernetNoticesTest, TheFirewallStatusChoosesTheMessage)
{
    const String blocking("<b>Ethernet Error</b><br/>A firewall may be blocking ethernet ECU "
                          "discovery.<br/><br/>Please review your system firewall "
                          "configuration.<br/><br/><a href=\"custom://notagain\">Do not show "
                          "this again</a>");
    const String failed("<b>Ethernet Error</b><br/>An error occurred whilst querying the "
                        "firewall:<br/><br/>access denied<br/><br/><a "
                        "href=\"custom://notagain\">Do not show this again</a>");
    struct Case
    {
        bool enabled, allowed, restricted;
        const char* error;
        String message; // empty: none
    };
    // An enabled firewall that does not allow the program, or is restricted, gives the blocking
    // message, even with an error text as in the second row. Otherwise a non-empty error gives the
    // query message, also when the firewall is off. With neither, no notice remains: in the last
    // row restricted has no effect because the firewall is disabled.
    for (const Case& c :
         {Case{true, false, false, "", blocking}, Case{true, true, true, "access denied", blocking},
          Case{true, true, false, "access denied", failed},
          Case{false, false, false, "access denied", failed}, Case{true, true, false, "", String()},
          Case{false, false, true, "", String()}}) {
        SCOPED_TRACE(::testing::Message() << c.enabled << c.allowed << c.restricted << c.error);
        // A notice is up before each status: the status replaces or closes it.
        notices->onError(String("earlier"));
        gw::NotificationPtr earlier = notices->errorNotice();
        ASSERT_TRUE(earlier);
        notices->onFirewallStatus({c.enabled, c.allowed, c.restricted, String(c.error)});
        // Holds for the rows without a message too: a status that has nothing to report still
        // takes down the error on display.
        EXPECT_FALSE(earlier->panel);
        gw::NotificationPtr n = notices->errorNotice();
        ASSERT_EQ(bool(n), !c.message.empty());
        EXPECT_EQ(controller().notifications().size(), c.message.empty() ? 0u : 1u);
        if (n) {
            EXPECT_EQ(n->message, c.message);
            EXPECT_EQ(n->level, 2);
        }
    }
}

TEST_F(EthernetNoticesTest, DoNotShowThisAgainSilencesTheTitle)
{
    const vellora::ZEthernetFirewallStatus blocked{true, false, false, String()};
    notices->onFirewallStatus(blocked);
    gw::NotificationPtr n = notices->errorNotice();
    ASSERT_TRUE(n && n->panel);
    // Work queued by raising the notice is finished before the link is clicked, so it cannot mix
    // with what the click does.
    korr::testing::runPendingCalls();
    saves = 0;

    // Another link is not this one's.
    clickLink(n, "https://example.invalid/help");
    EXPECT_TRUE(notices->errorNotice());
    EXPECT_TRUE(settings->showEthernetError(String("Firewall")));

    clickLink(n, "custom://notagain");
    EXPECT_FALSE(notices->errorNotice());
    EXPECT_TRUE(controller().notifications().empty());
    EXPECT_FALSE(settings->showEthernetError(String("Firewall")));
    // The general firewall setting and the per-title flag for "Firewall" agree: silencing the
    // title through the link turns both off.
    EXPECT_FALSE(settings->ethernetFirewallWarnings());
    // A second store reads the file straight after the click, with no pending calls run in
    // between, so the handler itself must have saved. The default passed is true, so a false
    // result can only come from a stored value.
    korr::UserSettings stored(korr::testing::pathText(dir / "user_settings.xml"));
    EXPECT_FALSE(stored.value(String("EthernetError/Firewall/show"), true).toBool());

    notices->onFirewallStatus(blocked);
    EXPECT_FALSE(notices->errorNotice());
    EXPECT_TRUE(controller().notifications().empty());
    // Other titles still show.
    notices->showEthernetError(String("A listener error"), String("Listener"));
    EXPECT_TRUE(notices->errorNotice());
}

// An empty title has no flag of its own to store. The key would be "EthernetError//show", and it
// must still read as its default of true after the link event, or later notices without a title
// would be silenced as well.
TEST_F(EthernetNoticesTest, NoRepliesIsUntitledAndShownEveryTime)
{
    notices->showEthernetNoReplies();
    gw::NotificationPtr n = notices->errorNotice();
    ASSERT_TRUE(n);
    EXPECT_NE(n->message.Find("to ensure that TXv4 is not being blocked."), wxNOT_FOUND);
    EXPECT_NE(n->message.Find("1) Outbound traffic being blocked by a firewall.<br/>2) The ECU"),
              wxNOT_FOUND);
    clickLink(n, "custom://notagain");
    EXPECT_FALSE(settings->value(String("EthernetError//show"), true).toBool());
    notices->showEthernetNoReplies();
    ASSERT_TRUE(notices->errorNotice());
    // Error notices share one place: this one replaces the notice about missing replies, so the
    // count stays at 1.
    notices->onError(String("bind failed"));
    EXPECT_EQ(controller().notifications().size(), 1u);

    // Help generation shows none.
    host.helpGen = true;
    notices->showEthernetNoReplies();
    // The listener error was still up before the call, so in help generation the call also removes
    // the error on display instead of just returning.
    EXPECT_FALSE(notices->errorNotice());
    EXPECT_TRUE(controller().notifications().empty());
}

// The texts of the listener, the firewall and the ECU are plain text: markup
// in them is shown, never obeyed.
TEST_F(EthernetNoticesTest, InsertedTextsAreEscaped)
{
    // The inserted text imitates the notice's own link. Its angle brackets, ampersand and quotes
    // must come out as entities, while the real link added after it stays markup; otherwise a
    // device or system text could place a working link in the notice.
    notices->onError(
        String("Vellora Broadcast RX Error: <b>x</b> & <a href=\"custom://notagain\">"));
    gw::NotificationPtr n = notices->errorNotice();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message,
              String("<b>Ethernet Error</b><br/>Vellora Broadcast RX Error: &lt;b&gt;x&lt;/b&gt; "
                     "&amp; &lt;a href=&quot;custom://notagain&quot;&gt;<br/><br/><a "
                     "href=\"custom://notagain\">Do not show this again</a>"));

    // With the firewall off and an error text given, this takes the query message, the one
    // firewall message that contains text from outside.
    notices->onFirewallStatus({false, false, false, String("<script>")});
    ASSERT_TRUE(notices->errorNotice());
    EXPECT_NE(notices->errorNotice()->message.Find(
                  "whilst querying the firewall:<br/><br/>&lt;script&gt;"),
              wxNOT_FOUND);

    // The spaces at the end of the name are dropped and the rest is escaped, so "<i>E&CU  "
    // becomes "&lt;i&gt;E&amp;CU" followed by one space and the version.
    notices->onBroadcast(beacon("127.0.0.1", 9, "<i>E&CU  "));
    ASSERT_TRUE(notices->discoveryNotice());
    EXPECT_EQ(notices->discoveryNotice()->message,
              String("<b>Ethernet ECU Discovered</b><br/>&lt;i&gt;E&amp;CU 1.00, #9 on 127.0.0.1"));
}

TEST_F(EthernetNoticesTest, TicksFlushEvery52ndAndCloseTheNoticeOfAnExpiredEcu)
{
    // The host's own counter is the loop variable, so flushTraceLog records the number of the tick
    // it was called in. The range covers three full periods, 3 x 52 = 156, which shows that the
    // count starts over after a flush.
    for (host.ticks = 1; host.ticks <= 156; ++host.ticks)
        notices->onTick();
    EXPECT_EQ(host.flushedAt, (std::vector<int>{52, 104, 156}));

    // The listener's own announcement list decides what expired.
    const std::uint32_t start = 1000000;
    // Pinned before the beacons are built, because they take receivedAt from this clock.
    pinnedTick.set(start);
    // The listener's list and the shown notice are fed separately here: onBeacon enters both ECUs
    // in the list, and onBroadcast then shows serial 6.
    listener->onBeacon(beacon("127.0.0.1", 5));
    listener->onBeacon(beacon("127.0.0.1", 6, "OTHER   "));
    notices->onBroadcast(beacon("127.0.0.1", 6, "OTHER   "));
    ASSERT_TRUE(notices->discoveryNotice());
    // The other ECU keeps announcing itself; the shown one falls silent.
    pinnedTick.set(start + 10000);
    // Renews serial 5 at start + 10000 while serial 6 keeps its first time. The tick that follows
    // is still within the expiry time, so the notice has to stay.
    listener->onBeacon(beacon("127.0.0.1", 5));
    notices->onTick();
    EXPECT_TRUE(notices->discoveryNotice());
    // Serial 6 is now kExpiryMs + 1 old and has expired. Serial 5 was renewed 10000 ms later, so
    // its age is kExpiryMs - 9999 and it remains as the single entry in the list.
    pinnedTick.set(start + vellora::ZEthernetBroadcastListener::kExpiryMs + 1);
    notices->onTick();
    EXPECT_EQ(listener->beacons().size(), 1u);
    EXPECT_FALSE(notices->discoveryNotice());
    EXPECT_TRUE(controller().notifications().empty());
    // The kept broadcast stays.
    ASSERT_TRUE(notices->shownBroadcast());
    // Closing the notice does not clear shownBroadcast(), so a set value does not mean that a
    // notice is on screen; discoveryNotice() tells that.
    EXPECT_EQ(notices->shownBroadcast()->serial, 6u);
}

} // namespace ethernetnoticestest
