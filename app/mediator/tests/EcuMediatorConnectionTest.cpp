// The mediator's side of the connection: deferred connects, comms events
// and status words, the failure limiter on a fake clock, the EPK and
// off-line dialogs and the two ECU state watches.
#include "app/mediator/testsupport/MediatorFakes.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mediatortest;
using vellora::EcuError;

namespace {

// These are bits of the word given to onCommsStatusFlags and may be combined; onCommsStatus takes
// error codes instead, so the two must not be mixed up.
constexpr std::uint32_t kConnected = 0x01;
constexpr std::uint32_t kSynchronised = 0x02;
constexpr std::uint32_t kOffline = 0x10;

// The fakes are declared before the mediator because it is built from them and has to be destroyed
// first. Tests that need a live connection call openEngine(); the others feed status words
// straight to the mediator.
class EcuMediatorConnectionTest : public ::testing::Test
{
protected:
    void openEngine()
    {
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(mediator.ecu()->commsApi().open(&mediator, factory), 0u);
        ASSERT_TRUE(mediator.ecu()->commsApi().isOpen());
    }
    std::size_t messageCount() { return mediator.statusMessages().messages().size(); }

    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    std::shared_ptr<FakeCommsFactory> factory = std::make_shared<FakeCommsFactory>();
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

TEST_F(EcuMediatorConnectionTest, ConnectDuringADisconnectWaitsForDisconnected)
{
    // Without an open engine there would be no disconnect in progress for the connect to wait on.
    openEngine();
    mediator.closeConnection();
    ASSERT_TRUE(mediator.isDisconnecting());
    ASSERT_EQ(factory->record->disconnects, 1);

    // The engine reports "Disconnected" only later; the connect is to start
    // then, which counts as started.
    EXPECT_TRUE(mediator.doConnect());
    EXPECT_TRUE(mediator.reconnectPending());
    EXPECT_TRUE(dialogs.messages.empty()) << "nothing starts while disconnecting";
    EXPECT_EQ(host.captureClears, 0);

    // This one status both ends the disconnecting state and starts the connect that was put off.
    mediator.onCommsStatus(0, vellora::ecuerror::kDisconnected);
    EXPECT_FALSE(mediator.isDisconnecting());
    EXPECT_FALSE(mediator.reconnectPending());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], korr::String("Connecting to ECU"));
    EXPECT_EQ(host.captureClears, 1) << "the capture starts over at each connect";
}

TEST_F(EcuMediatorConnectionTest, ConnectWhileIdleStartsAtOnce)
{
    // No engine was opened, so there is no disconnect to wait for and nothing is put off.
    mediator.doConnect();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(host.captureClears, 1);
    EXPECT_FALSE(mediator.reconnectPending());
}

TEST_F(EcuMediatorConnectionTest, DisconnectedClosesTheDialogsThatNeedNotStayOpen)
{
    // The dialogs join the mediator's list through runs of transactions that
    // do not start.
    struct Refused : vellora::EcuTransaction
    {
        Refused() : EcuTransaction(korr::String("x")) {}
        bool run() override { return false; }
    };
    // The test keeps the transactions alive, since the mediator is handed plain pointers.
    vellora::EcuTransactionPtr one(new Refused), two(new Refused);
    // Keep the failed runs' dialogs open: a done dialog is closed by the
    // next run.
    mediator.runWithProgress(one.get(), korr::String("one"));
    dialogs.view(0)->done = false;
    mediator.runWithProgress(two.get(), korr::String("two"));
    // The two dialogs now differ only in this flag, which decides below which of them survives.
    dialogs.view(1)->keepOpen = true;
    ASSERT_EQ(mediator.progressDialogCount(), 2u);

    mediator.onCommsStatus(0, 0);
    EXPECT_EQ(host.progress, std::vector<double>{-1.0}) << "word 0 only hides the progress";
    EXPECT_EQ(mediator.progressDialogCount(), 2u);

    // The aborted code is combined with a port condition bit, unlike the plain codes used
    // elsewhere in this test.
    mediator.onCommsStatus(0, vellora::ecuerror::kAborted | 0x04);
    EXPECT_FALSE(dialogs.view(1)->keepOpen) << "an aborted port condition clears stay-open";
    // Set again because the step before cleared it; otherwise the second dialog would not be
    // exempt from closing.
    dialogs.view(1)->keepOpen = true;

    mediator.onCommsStatus(0, vellora::ecuerror::kDisconnected);
    // The fake keeps an entry for both dialogs; an entry tests false once its dialog is gone.
    EXPECT_FALSE(dialogs.views[0]);
    EXPECT_TRUE(dialogs.views[1]);
    EXPECT_EQ(mediator.progressDialogCount(), 1u);
}

TEST_F(EcuMediatorConnectionTest, NotOnlineNotificationClosesUnlessConnectedAndOffline)
{
    struct Case
    {
        std::uint32_t status;
        bool closed;
    };
    // The window stays only while both bits are set. Off-line without a connection closes it, and
    // so does a connection that is back on line.
    for (const Case& c : {Case{kConnected | kOffline, false}, Case{kOffline, true},
                          Case{kConnected, true}, Case{0, true}}) {
        SCOPED_TRACE(c.status);
        auto* window = new FakeWindow;
        // The guarded pointer turns null when the mediator closes the window, so the test can ask
        // about it without touching a deleted object.
        korr::GuardedPtr<FakeWindow> watch(window);
        mediator.setNotOnlineNotification(window);
        mediator.onCommsStatusFlags(c.status);
        EXPECT_EQ(!watch, c.closed);
        // Cleans up in the case that keeps the window; in the others the pointer is null and the
        // delete does nothing.
        delete watch.get();
    }
}

TEST_F(EcuMediatorConnectionTest, WentOfflineOpensOncePerTransitionUntilSuppressed)
{
    int lost = 0;
    mediator.connectionLost.connect([&] { ++lost; });
    const std::uint32_t online = kConnected | kSynchronised;
    // The notice needs a synchronised on-line state to leave, so this word has to come first.
    mediator.onCommsStatusFlags(online);
    mediator.onCommsStatusFlags(online | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 1);
    mediator.onCommsStatusFlags(online | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 1) << "no new transition";
    // A real second transition, but the first dialog is still open and blocks another one.
    mediator.onCommsStatusFlags(online);
    mediator.onCommsStatusFlags(online | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 1) << "never twice at the same time";

    // Closes the dialog with its box ticked, so from here on the open dialog no longer explains
    // the silence.
    dialogs.closeWentOffline(DialogAnswer::Cancel, true);
    mediator.onCommsStatusFlags(online);
    mediator.onCommsStatusFlags(online | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 1) << "the box was ticked";
    EXPECT_EQ(lost, 0);
    // Going off line kept the connected bit and did not count as a loss; dropping that bit does.
    mediator.onCommsStatusFlags(0);
    EXPECT_EQ(lost, 1);
}

TEST_F(EcuMediatorConnectionTest, WentOfflineNeedsASynchronisedConnectionBefore)
{
    // Connected but not synchronised: going off line from here shows nothing.
    mediator.onCommsStatusFlags(kConnected);
    mediator.onCommsStatusFlags(kConnected | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 0);
    mediator.onCommsStatusFlags(kConnected | kSynchronised);
    mediator.onCommsStatusFlags(kConnected | kSynchronised | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 1);
    // The dialog has to be closed first, or it would itself prevent the second one.
    dialogs.closeWentOffline(DialogAnswer::Cancel, false);
    mediator.onCommsStatusFlags(kConnected | kSynchronised);
    mediator.onCommsStatusFlags(kConnected | kSynchronised | kOffline);
    EXPECT_EQ(dialogs.wentOfflineShown, 2) << "an unticked box asks again";
}

TEST_F(EcuMediatorConnectionTest, FailureLimiterReportsFourOfABurstThenRearms)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> times;
        std::vector<bool> reported;
    };
    // The fifth failure within 400 ms is withheld, and so is one 500 ms later. After a gap of
    // 1,200 ms the failure at 1600 is still withheld, but it re-arms the limiter, so the one at
    // 1700 is reported. Six failures 300 ms apart all pass: the spacing counts, not just the
    // number.
    const Case cases[] = {
        {"five 100 ms apart", {0, 100, 200, 300, 400}, {true, true, true, true, false}},
        {"a sixth 500 ms later",
         {0, 100, 200, 300, 400, 900},
         {true, true, true, true, false, false}},
        {"1,200 ms after the fifth re-arms",
         {0, 100, 200, 300, 400, 1600, 1700},
         {true, true, true, true, false, false, true}},
        {"slow failures are all reported",
         {0, 300, 600, 900, 1200, 1500},
         {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mediator of its own for each case, so that no burst carries over from the case before.
        FakeHost caseHost;
        FakeDialogs caseDialogs;
        FakeClock caseClock;
        EcuMediator m(caseHost.appServices(), caseHost, caseHost, caseDialogs, caseClock.clock());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // The times are absolute readings of the fake clock, so nothing depends on how fast
            // the test runs.
            caseClock.now = c.times[i];
            const std::size_t before = m.statusMessages().messages().size();
            // Each word differs, so that every report adds a message.
            m.countCommsFailure(0, 0x17 | EcuError(i << 8));
            EXPECT_EQ(m.statusMessages().messages().size() > before, c.reported[i]) << i;
        }
    }
}

TEST_F(EcuMediatorConnectionTest, StatusMessagesSkipDetailLevel)
{
    // The list itself takes any level it is given; here the mediator drops the detail text before
    // it gets there.
    mediator.onStatusMessage(0, korr::String("detail"), vellora::CommsMsgDetail);
    EXPECT_EQ(messageCount(), 0u);
    mediator.onStatusMessage(0, korr::String("info"), vellora::CommsMsgInfo);
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(mediator.statusMessages().messages()[0].text, korr::String("info"));
}

TEST_F(EcuMediatorConnectionTest, DeclinedSafetyWarningStopsTheConnect)
{
    // The old message is a marker: the list is emptied only once the warning is accepted, so a
    // declined connect keeps the earlier messages.
    mediator.onStatusMessage(0, korr::String("old"), vellora::CommsMsgInfo);
    dialogs.safetyAnswer = false;
    EXPECT_FALSE(mediator.prepareForConnecting());
    EXPECT_EQ(messageCount(), 1u);
    dialogs.safetyAnswer = true;
    EXPECT_TRUE(mediator.prepareForConnecting());
    EXPECT_EQ(messageCount(), 0u);
    EXPECT_EQ(dialogs.safetyWarnings, 2);
}

TEST_F(EcuMediatorConnectionTest, FailedRequestsGoToTheFailureListByCode)
{
    openEngine();
    struct Case
    {
        EcuError error;
        bool listed;
    };
    // Failed writes, failed reads and time-outs are listed; the time-out is recognised by the flag
    // 0x2000 although its low part is 18. The plain code 5 is not.
    for (const Case& c :
         {Case{vellora::ecuerror::kWriteFailed, true}, Case{vellora::ecuerror::kReadFailed, true},
          Case{0x2000 | 18, true}, Case{5, false}}) {
        SCOPED_TRACE(c.error);
        dialogs.failures.clear();
        vellora::Operation request;
        request.command.address = 0x4000;
        request.command.size = 4;
        request.error = c.error;
        mediator.onCommsEvent(0, request);
        EXPECT_EQ(dialogs.failures.size(), c.listed ? 1u : 0u);
    }
}

TEST_F(EcuMediatorConnectionTest, EpkFailureAsksOnceAndStayConnectedHoldsForTheConnection)
{
    // The choice to stay connected lasts as long as the connection, so there has to be one for the
    // later drop to end.
    mediator.onCommsStatusFlags(kConnected);
    mediator.onCommsStatus(0, 51);
    // Repeated while the box is open, which must not open a second one.
    mediator.onCommsStatus(0, 51);
    EXPECT_EQ(dialogs.epkShown, 1);
    dialogs.epkClosed(DialogAnswer::Ok);
    // With the box gone, the silence that follows can come only from the remembered choice and not
    // from a box still on screen.
    delete dialogs.epk.get();
    mediator.onCommsStatus(0, 51);
    EXPECT_EQ(dialogs.epkShown, 1) << "the user chose to stay connected";

    mediator.onCommsStatusFlags(0);
    mediator.onCommsStatus(0, 51);
    EXPECT_EQ(dialogs.epkShown, 2) << "a new connection asks again";
}

TEST_F(EcuMediatorConnectionTest, IdentifiedStoresTheBaudRateOfItsPortType)
{
    struct Case
    {
        vellora::PortKind kind;
        std::uint32_t rate;
        const char* key;
    };
    // Three port kinds have a key of their own. A rate of 0, or a kind without a stored rate, must
    // neither write a setting nor save the file.
    for (const Case& c : {Case{vellora::PortKind::Com, 57600, "port/com/baud"},
                          Case{vellora::PortKind::Zsb, 19200, "port/zsb/baud"},
                          Case{vellora::PortKind::Ftdi, 115200, "port/ftdi/baud"},
                          Case{vellora::PortKind::Com, 0, nullptr},
                          Case{vellora::PortKind::Simulator, 9600, nullptr},
                          Case{vellora::PortKind::None, 9600, nullptr}}) {
        SCOPED_TRACE(c.rate);
        host.settings.values.clear();
        // The host is shared by the cases, so saves are counted as a difference while the settings
        // are emptied each time.
        const int saves = host.userSettingsSaves;
        mediator.onIdentified(vellora::EcuIdentity(), c.kind, c.rate);
        if (c.key) {
            EXPECT_EQ(host.settings.value(korr::String(c.key)).toDouble(), double(c.rate));
            EXPECT_EQ(host.userSettingsSaves, saves + 1);
        } else {
            EXPECT_TRUE(host.settings.values.empty());
            EXPECT_EQ(host.userSettingsSaves, saves);
        }
    }
}

// Views of the ECU refresh on ecuChanged: the mediator raises it whenever
// the definition, the connection or what connecting learnt changes, and not
// for status words that leave the connection as it was.
TEST_F(EcuMediatorConnectionTest, EcuChangedFollowsDefinitionConnectionAndWhatWasLearnt)
{
    int changes = 0;
    mediator.ecu()->ecuChanged.connect([&] { ++changes; });
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool emits;
    };
    // The steps run in this order on one mediator and build on each other: "still connected" is
    // silent only because "connected" came before it, and "still disconnected" likewise.
    // Reordering them changes what is expected.
    const Step steps[] = {
        {"definition", [&] { mediator.setVdf(std::make_shared<vellora::Vdf>()); }, true},
        {"connected", [&] { mediator.onCommsStatusFlags(kConnected); }, true},
        {"still connected", [&] { mediator.onCommsStatusFlags(kConnected | kSynchronised); },
         false},
        {"serial number",
         [&] {
             mediator.ecu()->storeSerialNumber({1, 2, 3, 4});
         },
         true},
        {"connect failed", [&] { mediator.onConnected(vellora::ecuerror::kReadFailed); }, false},
        {"connect completed", [&] { mediator.onConnected(0); }, true},
        {"disconnected", [&] { mediator.onCommsStatusFlags(0); }, true},
        {"still disconnected", [&] { mediator.onCommsStatusFlags(0); }, false},
        {"definition removed", [&] { mediator.setVdf(nullptr); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Reset right before the step, so a signal raised by the previous step is not counted.
        changes = 0;
        step.act();
        // A step that emits may do so more than once, so only a minimum is checked; a silent step
        // must give exactly zero.
        if (step.emits)
            EXPECT_GE(changes, 1);
        else
            EXPECT_EQ(changes, 0);
    }
}

TEST_F(EcuMediatorConnectionTest, SecurityWatchPostsOnATransitionOnly)
{
    std::vector<bool> changes;
    mediator.securedChanged.connect([&](bool on) { changes.push_back(on); });
    // Bit 7 tells the states apart. Readings are passed by pointer, and null stands for no
    // reading.
    const std::int64_t clear = 0x00, secured = 0x80;

    mediator.onSecurityStatus(&secured);
    EXPECT_EQ(dialogs.securedPosted, 0) << "the first reading only records the state";
    EXPECT_EQ(mediator.securedState(), 1);

    // Clear after the silent first reading is a change and emits false; secured then emits true
    // and posts the notification. The repeat changes nothing, which leaves two signals and one
    // post.
    mediator.onSecurityStatus(&clear);
    mediator.onSecurityStatus(&secured);
    mediator.onSecurityStatus(&secured);
    EXPECT_EQ(dialogs.securedPosted, 1);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    ASSERT_TRUE(dialogs.secured);

    mediator.onSecurityStatus(&clear);
    EXPECT_FALSE(dialogs.secured) << "a clear reading closes the notification";

    // No reading resets the state to -1, so the secured reading after it counts as a first one
    // again and posts nothing.
    mediator.onSecurityStatus(nullptr);
    EXPECT_EQ(mediator.securedState(), -1);
    mediator.onSecurityStatus(&secured);
    EXPECT_EQ(dialogs.securedPosted, 1);
}

TEST_F(EcuMediatorConnectionTest, LostConnectionForgetsTheSecuredState)
{
    const std::int64_t clear = 0x00, secured = 0x80;
    // The clear reading has to come first, since a secured reading on its own would only be
    // recorded and open no notification.
    mediator.onSecurityStatus(&clear);
    mediator.onSecurityStatus(&secured);
    ASSERT_TRUE(dialogs.secured);
    mediator.onCommsStatusFlags(0);
    EXPECT_FALSE(dialogs.secured);
    EXPECT_EQ(mediator.securedState(), -1);
}

// Differs from the security watch, whose first reading is silent. The first ok emits false, the
// repeat nothing, and the first bad one true. The null forgets the state, so the same bad value
// emits true again, giving three signals.
TEST_F(EcuMediatorConnectionTest, ChecksumWatchAlwaysEmitsItsFirstReading)
{
    std::vector<bool> changes;
    mediator.checksumErrorChanged.connect([&](bool on) { changes.push_back(on); });
    const std::int64_t ok = 0, bad = 3;
    mediator.onChecksumStatus(&ok);
    mediator.onChecksumStatus(&ok);
    mediator.onChecksumStatus(&bad);
    mediator.onChecksumStatus(nullptr);
    mediator.onChecksumStatus(&bad);
    EXPECT_EQ(changes, (std::vector<bool>{false, true, true}));
}

} // namespace

namespace {

vellora::EcuIdentity identityOf(const char* json)
{
    return vellora::EcuIdentity::fromJson(json);
}

TEST(EcuMediatorIdentified, ReloadsTheDefinitionOnlyForAnotherSupportedIdentity)
{
    const char* loadedJson = R"({"Name":"ALPHA","Version":"1.00"})";
    struct Case
    {
        const char* name;
        const char* identity;
        bool throws;
        int lookups;
        bool replaced;
        bool error;
    };
    // The definition is looked up only when the identity differs and may be used. The same unit
    // and the unsupported identity keep the loaded definition without a lookup; a lookup that
    // throws leaves no definition and shows one error.
    const Case cases[] = {
        {"the same unit", loadedJson, false, 0, false, false},
        {"another unit", R"({"Name":"BETA","Version":"2.00"})", false, 1, true, false},
        {"identity not supported", R"({"Name":"BETA","IsXcpIdentityNotSupported":true})", false, 0,
         false, false},
        {"the lookup fails", R"({"Name":"BETA","Version":"2.00"})", true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = std::make_shared<vellora::Vdf>();
        loaded->setIdentity(identityOf(loadedJson));
        auto other = std::make_shared<vellora::Vdf>();
        other->setIdentity(identityOf(c.identity));
        int lookups = 0;
        auto services = std::make_shared<vellora::EcuServices>();
        services->findDefinition = [&](const vellora::EcuIdentityList&) {
            ++lookups;
            if (c.throws)
                throw korr::Exception(korr::String("No definition"));
            return other;
        };
        FakeHost host;
        // Set before appServices() is called for the mediator below.
        host.services = services;
        FakeDialogs dialogs;
        FakeClock clock;
        EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
        mediator.setVdf(loaded);
        // Gives the mediator an open calibration on the loaded definition, which has to be closed
        // before another definition can take its place.
        mediator.ecu()->attachCalibration(std::make_shared<vellora::Calibration>(loaded));

        // Port kind None with rate 0 keeps the storing of baud rates out of this test.
        mediator.onIdentified(identityOf(c.identity), vellora::PortKind::None, 0);
        EXPECT_EQ(lookups, c.lookups);
        // A failed lookup comes after the calibration and its definition
        // were closed.
        EXPECT_EQ(mediator.ecu()->vdf(),
                  c.replaced ? other.get() : (c.error ? nullptr : loaded.get()));
        EXPECT_EQ(dialogs.errors.size(), c.error ? 1u : 0u);
        mediator.ecu()->attachCalibration(nullptr);
    }
}

} // namespace

namespace {

// A definition with the two watched objects, named in another case than the
// mediator asks for.
std::shared_ptr<vellora::Vdf> watchedDefinition(bool eeChecksum)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":"WATCH","Version":"1.00"})"));
    auto add = [&](const char* name, std::uint32_t address) {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(korr::String(name));
        p->setAddress(address, 1);
        p->setDataType(11);
    };
    add("SECSTAT", 0x6000);
    add("Error Checksum", 0x6001);
    // Left out on request, so that a test can check the fallback to the plain checksum object.
    if (eeChecksum)
        add("Error EE Checksum", 0x6002);
    return vdf;
}

// Drives the watches through the ECU's data listeners instead of calling the mediator's handlers,
// so the lookup of the objects by name is covered too.
class EcuMediatorWatchTest : public ::testing::Test
{
protected:
    // The ECU's data listeners receive one byte at the address.
    void deliver(std::uint32_t address, std::uint8_t value)
    {
        // Dispatched straight to the listeners, so no engine has to be open. A byte at an address
        // nobody watches has no effect.
        vellora::EcuDataRef range;
        range.address = address;
        range.size = 1;
        mediator.ecu()->commsApi().dataListeners().dispatch(range, &value, 0, 0);
    }

    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    EcuMediator mediator{host.appServices(), host, host, dialogs, clock.clock()};
};

TEST_F(EcuMediatorWatchTest, SecstatReadingsPostTheSecuredNotificationOnATransition)
{
    std::vector<bool> changes;
    mediator.securedChanged.connect([&](bool on) { changes.push_back(on); });
    mediator.setVdf(watchedDefinition(false));
    // The readings run 0x80, 0x00, 0x80, 0x81. The first is silent, the second emits false, the
    // third emits true and posts. 0x81 still has bit 7 set, so it is no change.
    deliver(0x6000, 0x80);
    EXPECT_EQ(dialogs.securedPosted, 0) << "the first reading after a reset is silent";
    deliver(0x6000, 0x00);
    deliver(0x6000, 0x80);
    deliver(0x6000, 0x81);
    EXPECT_EQ(dialogs.securedPosted, 1);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    // A new definition, even one with the same content, resets the state to unknown.
    mediator.setVdf(watchedDefinition(false));
    EXPECT_EQ(mediator.securedState(), -1);
    mediator.setVdf(nullptr);
    deliver(0x6000, 0x00);
    EXPECT_EQ(changes.size(), 2u) << "no watch without a definition";
}

TEST_F(EcuMediatorWatchTest, ChecksumWatchPrefersTheEeObject)
{
    struct Case
    {
        bool eeChecksum;
        std::uint32_t watched;
        std::uint32_t ignored;
    };
    // With the EE object present its address 0x6002 is watched and 0x6001 is not. Without it
    // 0x6001 is watched, and the definition has no object at 0x6002.
    for (const Case& c : {Case{true, 0x6002, 0x6001}, Case{false, 0x6001, 0x6002}}) {
        SCOPED_TRACE(c.eeChecksum);
        std::vector<bool> changes;
        auto connection =
            mediator.checksumErrorChanged.connect([&](bool on) { changes.push_back(on); });
        // Setting the definition also forgets the last reading, so in the second pass a 0 counts
        // as a first reading again.
        mediator.setVdf(watchedDefinition(c.eeChecksum));
        deliver(c.ignored, 1);
        EXPECT_TRUE(changes.empty());
        deliver(c.watched, 0);
        deliver(c.watched, 0);
        deliver(c.watched, 2);
        EXPECT_EQ(changes, (std::vector<bool>{false, true})) << "the first reading always counts";
        // The slot refers to this pass's vector while the mediator lives on, so it has to be
        // disconnected before the vector goes.
        connection.disconnect();
    }
}

} // namespace

namespace {

TEST_F(EcuMediatorConnectionTest, WentOfflineButtonsReconnectOrDisconnect)
{
    struct Case
    {
        // Yes "Reconnect", Refresh "Verify", Close "Disconnect", Cancel "Ignore".
        DialogAnswer button;
        int disconnects;
        bool reconnects;
        // The first line of the progress dialog the button starts, if any.
        const char* run;
    };
    // Close and Yes both disconnect, but only Yes leaves a connect waiting. Refresh starts its run
    // without disconnecting, and Cancel does nothing.
    for (const Case& c : {Case{DialogAnswer::Close, 1, false, nullptr},
                          Case{DialogAnswer::Yes, 1, true, "Connecting to ECU"},
                          Case{DialogAnswer::Cancel, 0, false, nullptr},
                          Case{DialogAnswer::Refresh, 0, false, "Verifying calibration in ECU"}}) {
        SCOPED_TRACE(c.button);
        FakeHost caseHost;
        FakeDialogs caseDialogs;
        FakeClock caseClock;
        auto caseFactory = std::make_shared<FakeCommsFactory>();
        EcuMediator m(caseHost.appServices(), caseHost, caseHost, caseDialogs, caseClock.clock());
        ASSERT_EQ(m.ecu()->commsApi().open(&m, caseFactory), 0u);
        // Synchronised first, then off line: the transition that opens the dialog whose buttons
        // are tried here.
        m.onCommsStatusFlags(kConnected | kSynchronised);
        m.onCommsStatusFlags(kConnected | kSynchronised | kOffline);
        ASSERT_EQ(caseDialogs.wentOfflineShown, 1);
        caseDialogs.closeWentOffline(c.button, false);
        EXPECT_EQ(caseFactory->record->disconnects, c.disconnects);
        // A reconnect closes the connection first and connects once the
        // engine reports "Disconnected".
        EXPECT_EQ(m.reconnectPending(), c.reconnects);
        // Sent in every case: it lets the waiting reconnect start, and it must not start a run
        // after the other buttons.
        m.onCommsStatus(0, vellora::ecuerror::kDisconnected);
        ASSERT_EQ(caseDialogs.messages.size(), c.run ? 1u : 0u);
        if (c.run)
            EXPECT_EQ(caseDialogs.messages[0], korr::String(c.run));
    }
}

TEST_F(EcuMediatorConnectionTest, EpkDisconnectClosesTheConnection)
{
    openEngine();
    mediator.onCommsStatus(0, 51);
    ASSERT_EQ(dialogs.epkShown, 1);
    // Cancel is the disconnect choice in this box, whereas Ok means staying connected.
    dialogs.epkClosed(DialogAnswer::Cancel);
    EXPECT_EQ(factory->record->disconnects, 1);
    // The engine has been told to disconnect but has not reported back, so the mediator is still
    // waiting.
    EXPECT_TRUE(mediator.isDisconnecting());
}

} // namespace

namespace {

TEST_F(EcuMediatorConnectionTest, ChangeConnectionOpensOnePortSelectionThatConnects)
{
    // The port selection is opened from a progress dialog, so a connect has to make one first.
    mediator.doConnect();
    ASSERT_EQ(dialogs.views.size(), 1u);
    ASSERT_TRUE(dialogs.views[0]);
    dialogs.view(0)->changeConnection.emit();
    ASSERT_TRUE(dialogs.portSelection);
    FakeWindow* first = dialogs.portSelection.get();
    dialogs.view(0)->changeConnection.emit();
    EXPECT_EQ(dialogs.portSelection.get(), first) << "the open one is raised";
    EXPECT_EQ(first->raises, 1);

    // Accepting the selection runs a second connect, seen as a second progress message.
    dialogs.portAccepted();
    EXPECT_EQ(dialogs.messages.size(), 2u) << "OK connects again";
}

} // namespace

namespace {

TEST(EcuMediatorSecured, ReconnectActionRunsAConnectWhileTheMediatorLives)
{
    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    const std::int64_t clear = 0x00, secured = 0x80;
    {
        // The block ends the mediator's life while the fake dialogs, which hold the reconnect
        // action, live on.
        EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
        mediator.onSecurityStatus(&clear);
        mediator.onSecurityStatus(&secured);
        ASSERT_TRUE(dialogs.securedReconnect);
        dialogs.securedReconnect();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], korr::String("Reconnect"));
        EXPECT_EQ(host.captureClears, 0) << "a reconnect is not a new connect";
    }
    // The stored action is called after its mediator is gone; it must do nothing, so the count
    // stays at 1.
    dialogs.securedReconnect();
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace

namespace {

// A native port of the kind that connects to the fake engine.
class KindFactory : public vellora::KorrCommsFactory
{
public:
    explicit KindFactory(vellora::PortKind kind) : KorrCommsFactory(korr::String("Port"), kind, 0)
    {}
    // No port is needed, because createComms returns the fake engine directly.
    std::unique_ptr<vellora::comms::Port> createPort() override { return nullptr; }
    std::unique_ptr<vellora::Comms> createComms(const vellora::CommsOwner&) override
    {
        return std::make_unique<FakeComms>(record);
    }
    // Shared with the engines made here, so it can still be read after one of them is gone.
    std::shared_ptr<FakeComms::Record> record = std::make_shared<FakeComms::Record>();
};

TEST(EcuMediatorPort, NoReplyHintOnceAndOnlyForTheEthernetEcu)
{
    struct Case
    {
        vellora::PortKind kind;
        int hints;
    };
    for (const Case& c : {Case{vellora::PortKind::Ethernet, 1}, Case{vellora::PortKind::Com, 0}}) {
        SCOPED_TRACE(int(c.kind));
        FakeHost host;
        FakeDialogs dialogs;
        FakeClock clock;
        EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
        ASSERT_EQ(mediator.ecu()->open(&mediator, std::make_shared<KindFactory>(c.kind)), 0);
        // Three failures stay below the four that a burst may report, so it is not the failure
        // limiter that holds the hint to one.
        for (int i = 0; i < 3; ++i) {
            clock.now += 1000;
            mediator.countCommsFailure(0, 0x10000 | 0x17);
        }
        EXPECT_EQ(host.noReplyHints, c.hints);
    }
}

TEST(EcuMediatorPort, BaudRateChangeIsKeptForThePortInUse)
{
    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());
    // Without a port there is no kind to choose a settings key by, so the rate is not kept.
    mediator.changeBaudRate(19200);
    EXPECT_TRUE(host.settings.values.empty()) << "no port in use";
    ASSERT_EQ(
        mediator.ecu()->open(&mediator, std::make_shared<KindFactory>(vellora::PortKind::Com)), 0);
    mediator.changeBaudRate(19200);
    EXPECT_EQ(host.settings.value(korr::String("port/com/baud")).toDouble(), 19200.0);
    // One save in total, so the call made without a port did not save either.
    EXPECT_EQ(host.userSettingsSaves, 1);
}

} // namespace
