#include "ecu/transactions/EcuConnect.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/Port.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/CoProVersion.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/tests/TransactionFakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vellora::txntest {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

const char* const kNativeIdentity = R"({"Name":"KX9","Version":"1.00","DefinitionType":"vdf"})";

// A definition with what connecting looks for: "isp enable code",
// "SERIAL_OEM" (4 bytes), "copro version" (5 characters) and "STAT1".
std::shared_ptr<Vdf> makeConnectDefinition(const char* identityJson = kNativeIdentity)
{
    auto definition = std::make_shared<Vdf>();
    const EcuIdentity identity = EcuIdentity::fromJson(identityJson);
    definition->setIdentity(identity);
    definition->setName(korr::String::fromUtf8(identity.name()));
    Parameter* isp = definition->createParameter();
    isp->setName("isp enable code");
    isp->setDataType(11);
    isp->setAddress(0x100, 1);
    Parameter* serial = definition->createParameter();
    serial->setName("SERIAL_OEM");
    serial->setAddress(0x200, 4);
    EcuString* copro = definition->createEcuString();
    copro->setName("copro version");
    copro->setAddress(0x300, 1);
    copro->setLength(5);
    definition->registerAt(2)->setAddress(0x1F8, 1); // STAT1
    return definition;
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Stands in for the GUI timer of the timer service; the test ticks it.
class ManualTimer : public korr::TimerDriver
{
public:
    void startOnce(std::uint32_t) override { running = true; }
    bool isRunning() const override { return running; }
    bool running = false;
};

// A port factory of the named kind whose engines are fake ones.
class FakePortFactory : public KorrCommsFactory
{
public:
    FakePortFactory(const korr::String& name, PortKind kind, std::uint32_t serial)
        : KorrCommsFactory(name, kind, 57600, 1.0, serial)
    {}
    std::unique_ptr<Comms> createComms(const CommsOwner&) override
    {
        auto engine = std::make_unique<FakeComms>();
        last = engine.get();
        return engine;
    }
    std::unique_ptr<comms::Port> createPort() override { return nullptr; }
    FakeComms* last = nullptr;
};

// The host as connecting sees it: the test scripts the answers of its
// password prompts and engine-stop questions, the newer-definition answer
// and failing lookups.
class ConnectHost : public FakeHost
{
public:
    using FakeHost::FakeHost;
    bool hasNewerDefinition(const EcuIdentity&) override { return newer; }
    std::shared_ptr<Vdf> findDefinition(const EcuIdentityList& identities) override
    {
        std::shared_ptr<Vdf> found = FakeHost::findDefinition(identities);
        if (lookupFailure)
            lookupFailure(int(lookups.size()));
        return found;
    }
    void onIdentified(const EcuIdentity& identity, PortKind portKind, std::uint32_t rate) override
    {
        FakeHost::onIdentified(identity, portKind, rate);
        if (dropDefinitionOnIdentified)
            ecu()->setDefinition(nullptr);
    }
    korr::String promptPassword(int connectReason, PasswordPromptAction& action) override
    {
        FakeHost::promptPassword(connectReason, action);
        if (promptAnswers.empty())
            return korr::String();
        auto [answer, text] = promptAnswers.front();
        promptAnswers.pop_front();
        action = PasswordPromptAction(answer);
        return korr::String::fromUtf8(text);
    }
    bool requestEngineStop() override
    {
        FakeHost::requestEngineStop();
        if (engineStopAnswers.empty())
            return false;
        const bool answer = engineStopAnswers.front();
        engineStopAnswers.pop_front();
        return answer;
    }

    // Called with the number of the lookup; may throw.
    std::function<void(int)> lookupFailure;
    bool newer = false;
    bool dropDefinitionOnIdentified = false;
    // The actions by their numbers.
    std::deque<std::pair<int, std::string>> promptAnswers;
    std::deque<bool> engineStopAnswers;
};

// Installs user settings for one test.
class SettingsScope
{
public:
    korr::MemorySettings settings;

private:
    korr::UserSettingsAccessorHook::Scope accessor_{[this] { return &settings; }};
};

// ECU services with the commissioning check on.
EcuServicesPtr commissioningServices()
{
    auto services = std::make_shared<EcuServices>();
    services->unitCommissioningCheck = true;
    return services;
}

// One connect: a host whose ECU is open with the test definition loaded
// and installed, an engine reporting that definition's identity, a timer
// service on a test clock and a client.
struct Bench
{
    // `services`: the ECU's (null: the defaults).
    explicit Bench(EcuServicesPtr services = nullptr)
        : timers(std::make_unique<ManualTimer>(), [this] { return now; }),
          host(std::move(services)), definition(makeConnectDefinition())
    {
        host.installed = definition;
        host.setVdf(definition);
        engine().setIdentity(definition->identity());
    }

    FakeComms& engine() { return *host.engine; }

    // The replies of a connect that goes through, after identification.
    void scriptChecks(const Bytes& serial = {1, 2, 3, 4}, const std::string& copro = "03x00")
    {
        engine().script("write", {{0}});
        engine().script("security", {{0}});
        engine().script("read", {{0, serial}, {0, textBytes(copro)}});
    }
    void scriptConnect(const Bytes& serial = {1, 2, 3, 4}, const std::string& copro = "03x00")
    {
        engine().script("identify", {{0}});
        scriptChecks(serial, copro);
    }

    EcuConnect& connect(EcuConnect* transaction = nullptr)
    {
        EcuConnect* c = transaction ? transaction : new EcuConnect(5);
        txn = c;
        c->setTimerService(&timers);
        host.runImmediately(c, client.signals);
        pump();
        return *c;
    }
    void pump()
    {
        // An opened port brings a new engine (and a failed open none).
        host.engine = dynamic_cast<FakeComms*>(host.ecu()->commsApi().protocol());
        if (host.engine)
            host.engine->pump();
    }
    void advance(std::uint64_t ms)
    {
        now += ms;
        timers.tick();
        pump();
    }

    Strings completions() const { return client.only("completed"); }
    Strings logs() const { return client.only("log"); }
    bool logged(const std::string& line) const
    {
        const Strings all = logs();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    std::uint64_t now = 1000;
    korr::TimerService timers;
    ConnectHost host;
    ClientRecorder client;
    std::shared_ptr<Vdf> definition;
    EcuTransactionPtr txn;
};

std::string completed(EcuError code)
{
    return "completed " + ClientRecorder::hex(code);
}

// ---- Going through ----

TEST(EcuConnectTest, ConnectsIdentifiesUnlocksAndReadsSerialAndCoPro)
{
    Bench b;
    b.scriptConnect({0x12, 0x34, 0x56, 0x78}, "03x05");
    EcuConnect& c = b.connect();

    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.engine().count("identify"), 1);
    EXPECT_EQ(b.engine().count("write"), 1);
    EXPECT_EQ(b.engine().count("security"), 1);
    EXPECT_EQ(c.doneFlags() & 0x13u, 0x13u);
    EXPECT_EQ(b.host.ecu()->serialNumber(), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(b.host.ecu()->coProVersion(), "03x05");
    EXPECT_EQ(b.logs(),
              (Strings{"log 0 Reading serial number...", "log 0 Read serial number successfully.",
                       "log 0 Reading CoPro version...", "log 0 CoPro version: 03x05"}));
    // The ISP enable write: the value 1 to the object's address.
    const auto& write = b.engine().requests[1];
    EXPECT_EQ(write.command.address, 0x100u);
    EXPECT_EQ(write.command.code, commscode::kWrite);
    ASSERT_EQ(write.command.data.size(), 1u);
    EXPECT_EQ(write.command.data[0], 1);
    // The engine and the host heard of the definition and the identity.
    EXPECT_EQ(b.engine().definitionsLoaded, std::vector<Vdf*>{b.definition.get()});
    ASSERT_EQ(b.host.identifications.size(), 1u);
    EXPECT_NE(b.host.identifications[0].identity.toJson().find(R"("ConnectReason":5)"),
              std::string::npos);
    EXPECT_EQ(b.host.closeConnections, 0);
    EXPECT_FALSE(b.host.ecu()->synchronised());
    EXPECT_EQ(b.host.lookups.size(), 1u); // the newer-definition check
}

TEST(EcuConnectTest, RunClearsTheStepBitsButKeepsThePasswordBits)
{
    Bench b;
    b.host.password = "kept";
    b.engine().script("identify", {{0}});
    b.engine().script("write", {{0}});
    b.engine().script("security", {{ecuerror::kSecured}, {0}});
    b.engine().script("password", {{0}});
    b.engine().script("read", {{0, {1, 2, 3, 4}}, {0, textBytes("03x00")}});
    EcuConnect& c = b.connect();
    ASSERT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(c.doneFlags(), 0x01u | 0x02u | 0x08u | 0x10u);

    // Started again: identified, security and ISP enable are to be done
    // again; the stored password is not tried twice.
    b.host.runImmediately(&c, b.client.signals);
    EXPECT_EQ(c.doneFlags(), 0x08u);
}

// ---- The failure table ----

struct FailureRow
{
    const char* name;
    std::function<void(Bench&)> setUp;
    EcuError code;
    const char* logLine; // empty: none asked for
    bool closes;         // the connect completed itself and so closed the link
};

TEST(EcuConnectTest, EveryFailureGivesItsCodeAndText)
{
    const std::shared_ptr<Vdf> other =
        makeConnectDefinition(R"({"Name":"OTHER","Version":"2.00"})");
    const std::vector<FailureRow> rows = {
        {"no comms factory", [](Bench& b) { b.engine().setStatus(0); }, ecuerror::kOperationFailed,
         "log 3 Port could not be opened.", false},
        {"host refuses to prepare",
         [](Bench& b) {
             b.engine().setStatus(0);
             b.host.factory = std::make_shared<FakeCommsFactory>();
             b.host.prepareAnswer = false;
         },
         ecuerror::kOperationFailed, "log 3 Failed to prepare for connecting.", false},
        {"port open fails",
         [](Bench& b) {
             b.engine().setStatus(0);
             auto factory = std::make_shared<FakeCommsFactory>();
             factory->connectCode = ecuerror::kPortInUse;
             b.host.factory = factory;
         },
         ecuerror::kOperationFailed, "log 3 Failed to open the connection: Error 0x00000004",
         false},
        {"identify fails", [](Bench& b) { b.engine().script("identify", {{0x4002000}}); },
         0x4002000, "", true},
        {"expected identity not met",
         [other](Bench& b) {
             b.engine().script("identify", {{0}});
             static_cast<EcuConnect&>(*b.txn).expectedIdentity = other->identity();
         },
         ecuerror::kIncorrectEcuType, "log 3 ECU identity mismatch.", true},
        {"no definition for the ECU",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.host.setVdf(nullptr);
             b.host.installed = nullptr;
         },
         ecuerror::kDefinitionFileError, "", true},
        {"definition gone after identification",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.host.dropDefinitionOnIdentified = true;
         },
         ecuerror::kDefinitionFileError, "log 3 ECU was reset due to identity mismatch.", true},
        {"user keeps the calibration open",
         [other](Bench& b) {
             b.engine().script("identify", {{0}});
             b.host.setVdf(other);
             b.host.closeCalibrationAnswer = false;
         },
         ecuerror::kAbortedByUser, "", true},
        {"user declines to unlock",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.engine().script("write", {{0}});
             b.engine().script("security", {{ecuerror::kSecured}, {ecuerror::kSecured}});
             b.engine().script("password", {{0}});
         },
         ecuerror::kAbortedByUser, "", true},
        {"unit restricted to in-system programming",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.definition->restrictedToIsp = true;
         },
         ecuerror::kIspRestricted, "", true},
        {"security state read fails",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.engine().script("write", {{0}});
             b.engine().script("security", {{ecuerror::kOperationFailed}});
         },
         ecuerror::kOperationFailed, "", true},
        {"serial element read fails",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.engine().script("write", {{0}});
             b.engine().script("security", {{0}});
             b.engine().script("read", {{ecuerror::kRx | ecuerror::kTimeout}});
         },
         ecuerror::kRx | ecuerror::kTimeout, "log 3 Failed to read serial number.", true},
        {"co-processor read cannot be queued",
         [](Bench& b) {
             b.scriptConnect();
             b.engine().acceptLimit = 4; // identify, ISP, security, serial
         },
         ecuerror::kRequestNotCreated, "log 3 Cannot create CoPro version read request.", true},
        {"co-processor read fails",
         [](Bench& b) {
             b.engine().script("identify", {{0}});
             b.engine().script("write", {{0}});
             b.engine().script("security", {{0}});
             b.engine().script("read", {{0, {1, 2, 3, 4}}, {ecuerror::kReadFailed}});
         },
         ecuerror::kReadFailed, "", true},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        Bench b;
        b.txn = new EcuConnect(5);
        row.setUp(b);
        b.connect(static_cast<EcuConnect*>(b.txn.get()));
        EXPECT_EQ(b.completions(), Strings{completed(row.code)});
        if (*row.logLine) {
            EXPECT_TRUE(b.logged(row.logLine)) << testing::PrintToString(b.logs());
        }
        EXPECT_EQ(b.host.closeConnections > 0, row.closes);
        EXPECT_TRUE(b.host.active.empty());
    }
}

TEST(EcuConnectTest, BlankSerialFailsOnlyUnderTheCommissioningCheck)
{
    struct Row
    {
        Bytes serial;
        bool commissioning;
        EcuError code;
    };
    const std::vector<Row> rows = {
        {{0, 0, 0, 0}, true, ecuerror::kUnitNotCommissioned},
        {{0xFF, 0xFF, 0xFF, 0xFF}, true, ecuerror::kUnitNotCommissioned},
        {{}, true, ecuerror::kUnitNotCommissioned},
        {{0x00, 0xFF, 0x00, 0xFF}, true, 0},
        {{0, 0, 0, 0}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.serial));
        Bench b(row.commissioning ? commissioningServices() : nullptr);
        b.scriptConnect(row.serial);
        b.connect();
        EXPECT_EQ(b.completions(), Strings{completed(row.code)});
        if (row.code == 0) {
            EXPECT_EQ(b.host.ecu()->serialNumber(), row.serial);
        }
    }
    EXPECT_TRUE(EcuConnect::isBlankSerial({}));
    EXPECT_TRUE(EcuConnect::isBlankSerial({0}));
    EXPECT_TRUE(EcuConnect::isBlankSerial({0xFF, 0xFF}));
    EXPECT_FALSE(EcuConnect::isBlankSerial({0x00, 0xFF}));
    EXPECT_FALSE(EcuConnect::isBlankSerial({0x01}));
}

TEST(EcuConnectTest, RestrictedUnitConnectsWhenAllowed)
{
    Bench b;
    b.definition->restrictedToIsp = true;
    b.scriptConnect();
    // The ISP enable write is not made for a restricted unit.
    auto* c = new EcuConnect(0);
    c->options |= EcuConnect::kOptionAllowIspRestricted;
    b.engine().script("write", {}); // nothing consumed
    b.connect(c);
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.engine().count("write"), 0);
    EXPECT_EQ(c->doneFlags() & EcuConnect::kDoneIspEnable, EcuConnect::kDoneIspEnable);
}

// ---- Opening the port ----

TEST(EcuConnectTest, OpensThePortOfTheHostsFactory)
{
    Bench b;
    b.engine().setStatus(0);
    auto factory = std::make_shared<FakePortFactory>("COM3", PortKind::Com, 0);
    b.host.factory = factory;
    b.host.ecu()->setContinueWithoutUnlocking(true);
    b.host.ecu()->setSynchronised(true);
    auto* c = new EcuConnect(0);
    b.txn = c;
    c->setTimerService(&b.timers);
    std::vector<std::string> hints;
    b.client.signals.guiMessage->connect(
        [&](const korr::String& text) { hints.push_back(text.toUtf8()); });
    b.host.runImmediately(c, b.client.signals);
    ASSERT_NE(factory->last, nullptr);
    b.host.engine = factory->last;
    b.engine().setIdentity(b.definition->identity());
    b.engine().setStatus(0x03);
    b.scriptConnect();
    b.pump();

    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.logs().front(), "log 0 Opening Connection on COM3...");
    EXPECT_FALSE(b.host.ecu()->continueWithoutUnlocking());
    EXPECT_FALSE(b.host.ecu()->synchronised());
    EXPECT_EQ(b.host.ecu()->portKind(), PortKind::Com);
    ASSERT_EQ(b.host.identifications.size(), 1u);
    EXPECT_EQ(b.host.identifications[0].portKind, PortKind::Com);
    // A serial port shows its hint.
    EXPECT_EQ(hints, Strings{""});
}

TEST(EcuConnectTest, EthernetPortListensForOtherUnitsBeacons)
{
    struct Listener : EcuBeaconListener
    {};
    Listener* made = nullptr;
    Bench b;
    b.engine().setStatus(0);
    auto factory = std::make_shared<FakePortFactory>("ECU 1234", PortKind::Ethernet, 1234);
    b.host.factory = factory;
    auto* c = new EcuConnect(0);
    c->beaconListenerFactory = [&made] {
        auto listener = std::make_unique<Listener>();
        made = listener.get();
        return listener;
    };
    b.txn = c;
    c->setTimerService(&b.timers);
    b.host.runImmediately(c, b.client.signals);

    EXPECT_EQ(c->targetSerial(), 1234u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(c->broadcastListener(), made);
    made->beaconHeard.emit(1234, "the target");
    made->beaconHeard.emit(77, "Bench unit 2");
    const Strings logs = b.logs();
    ASSERT_EQ(logs.size(), 3u) << testing::PrintToString(logs);
    EXPECT_EQ(logs[0], "log 0 Opening Connection on ECU 1234...");
    EXPECT_EQ(logs[1], "log 0 Note: Detected ECU with serial number 77, trying to connect to 1234");
    EXPECT_EQ(logs[2], "log 0 Note: Bench unit 2");
}

// ---- Definition selection and identify retries ----

TEST(EcuConnectTest, SelectsTheInstalledDefinitionForANewUnit)
{
    Bench b;
    const std::shared_ptr<Vdf> installed = b.definition;
    b.host.setVdf(makeConnectDefinition(R"({"Name":"OTHER","Version":"2.00"})"));
    b.scriptConnect();
    b.connect();
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.host.closeCalibrationRequests, 1);
    EXPECT_EQ(b.host.ecu()->vdf(), installed.get());
    ASSERT_EQ(b.host.identifications.size(), 1u);
    // The identity of the selected definition is reported.
    EXPECT_EQ(b.host.identifications[0].identity, installed->identity());
}

TEST(EcuConnectTest, BusyLookupIdentifiesAgainAfterThreeSeconds)
{
    Bench b;
    b.host.setVdf(nullptr);
    b.host.lookupFailure = [](int lookup) {
        if (lookup <= 2)
            throw EcuInstallationInProgress();
    };
    b.engine().script("identify", {{0}, {0}, {0}});
    b.scriptChecks();
    EcuConnect& c = b.connect();
    EXPECT_EQ(b.engine().count("identify"), 1);
    EXPECT_TRUE(c.isPending());

    b.advance(2999);
    EXPECT_EQ(b.engine().count("identify"), 1);
    b.advance(1);
    EXPECT_EQ(b.engine().count("identify"), 2);
    b.advance(3000);
    EXPECT_EQ(b.engine().count("identify"), 3);
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.host.ecu()->vdf(), b.definition.get());
}

TEST(EcuConnectTest, AbortWhileWaitingForABusyLookupEndsAtTheTimer)
{
    Bench b;
    b.host.setVdf(nullptr);
    b.host.lookupFailure = [](int) { throw EcuInstallationInProgress(); };
    b.engine().script("identify", {{0}});
    EcuConnect& c = b.connect();
    c.abort();
    b.advance(3000);
    EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kAborted)});
    EXPECT_EQ(b.engine().count("identify"), 1);
}

TEST(EcuConnectTest, FifthFailedIdentifyGivesDefinitionFileError)
{
    Bench b;
    b.host.setVdf(nullptr);
    b.host.lookupFailure = [](int) { throw korr::Exception("definition store unreadable"); };
    b.engine().script("identify", {{0}, {0}, {0}, {0}, {0}, {0}});
    b.connect();
    EXPECT_EQ(b.engine().count("identify"), 5);
    EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kDefinitionFileError)});
}

TEST(EcuConnectTest, XcpUnitWithoutIdentityIsNotIdentifiedAgain)
{
    Bench b;
    b.host.setVdf(nullptr);
    EcuIdentity identity = b.definition->identity();
    identity.setBool("IsXcpIdentityNotSupported", true);
    b.engine().setIdentity(identity);
    b.host.lookupFailure = [](int) { throw EcuInstallationInProgress(); };
    b.engine().script("identify", {{0}});
    b.connect();
    EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kBusy)});
    b.advance(EcuConnect::kBusyRetryMs);
    EXPECT_EQ(b.engine().count("identify"), 1);
    EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kBusy)});
}

// ---- Waiting for the unit ----

// The identify of the engine that connects: the last one queued.
FakeComms::Queued& lastIdentify(Bench& b)
{
    for (auto it = b.engine().requests.rbegin(); it != b.engine().requests.rend(); ++it)
        if (it->kind == "identify")
            return *it;
    throw std::logic_error("no identify queued");
}

// A port that keeps failing to open ends the connect at the tenth failure
// (5 s at the engine's 500 ms pace), a silent unit after 5000 ms without an
// answer; an answer or a failed open in between starts the wait again. The
// identify is cancelled, the reason logged and the connection closed.
TEST(EcuConnectTest, APortThatDoesNotOpenOrASilentUnitEndsTheConnect)
{
    struct Case
    {
        const char* name;
        std::function<void(Bench&)> wait;
        EcuError code;
        const char* line;
    };
    auto openFailures = [](Bench& b, int count) {
        for (int i = 0; i < count; ++i) {
            b.advance(500);
            lastIdentify(b).signals.progress->emit(-1.0);
        }
    };
    const Case cases[] = {
        {"port", [&](Bench& b) { openFailures(b, EcuConnect::kMaxOpenFailures); },
         ecuerror::kInvalidPort, "log 3 Cannot open port COM3."},
        {"silent", [](Bench& b) { b.advance(EcuConnect::kIdentifySilenceMs); },
         ecuerror::kRx | ecuerror::kTimeout, "log 3 The ECU did not answer."},
        // Bytes answered, then silence: the wait counts from the last answer.
        {"answered",
         [](Bench& b) {
             b.advance(4000);
             lastIdentify(b).signals.progress->emit(0.25);
             b.advance(4999);
             ASSERT_TRUE(b.txn->isPending());
             b.advance(1);
         },
         ecuerror::kRx | ecuerror::kTimeout, "log 3 The ECU did not answer."},
        // The port opens after nine failures, and the unit stays silent.
        {"opened",
         [&](Bench& b) {
             openFailures(b, EcuConnect::kMaxOpenFailures - 1);
             b.advance(EcuConnect::kIdentifySilenceMs - 1);
             ASSERT_TRUE(b.txn->isPending());
             b.advance(1);
         },
         ecuerror::kRx | ecuerror::kTimeout, "log 3 The ECU did not answer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.engine().setStatus(0);
        auto factory = std::make_shared<FakePortFactory>("COM3", PortKind::Com, 0);
        b.host.factory = factory;
        b.connect();
        ASSERT_NE(factory->last, nullptr);
        b.host.engine = factory->last;
        const RequestId identify = lastIdentify(b).id;
        c.wait(b);
        EXPECT_EQ(b.completions(), Strings{completed(c.code)});
        EXPECT_EQ(b.logs().back(), c.line);
        EXPECT_EQ(b.engine().cancelled, std::vector<RequestId>{identify});
        EXPECT_EQ(b.host.closeConnections, 1);
        // The cancelled identify's own end changes nothing.
        b.engine().finish(identify, ecuerror::kAborted);
        b.pump();
        b.advance(EcuConnect::kIdentifySilenceMs);
        EXPECT_EQ(b.completions(), Strings{completed(c.code)});
    }
}

// A unit that answers while the engine still retries (the port opened at
// the ninth attempt, the unit started late) connects; so does one whose
// engine bounds its identify itself, however long it takes.
TEST(EcuConnectTest, AUnitThatAnswersInTimeConnects)
{
    for (const bool endsByItself : {false, true}) {
        SCOPED_TRACE(endsByItself);
        Bench b;
        b.engine().identifyEnds = endsByItself;
        b.scriptChecks();
        EcuConnect& c = b.connect();
        for (int i = 0; i + 1 < EcuConnect::kMaxOpenFailures; ++i) {
            b.advance(500);
            lastIdentify(b).signals.progress->emit(-1.0);
        }
        b.advance(endsByItself ? 60000 : EcuConnect::kIdentifySilenceMs - 1);
        EXPECT_TRUE(c.isPending());
        b.engine().script("identify", {{0}});
        b.pump();
        EXPECT_EQ(b.completions(), Strings{completed(0)});
        EXPECT_EQ(b.engine().cancelled, std::vector<RequestId>{});
        b.advance(EcuConnect::kIdentifySilenceMs);
        EXPECT_EQ(b.completions(), Strings{completed(0)});
    }
}

// The busy lookup's wait is no identify: the silence counts again from the
// next identify, and an abort while the unit is silent ends the connect as
// aborted, not timed out.
TEST(EcuConnectTest, TheBusyWaitAndAnAbortAreNoSilence)
{
    {
        Bench b;
        b.host.setVdf(nullptr);
        b.host.lookupFailure = [](int lookup) {
            if (lookup <= 1)
                throw EcuInstallationInProgress();
        };
        b.engine().script("identify", {{0}});
        EcuConnect& c = b.connect();
        b.advance(EcuConnect::kBusyRetryMs);
        ASSERT_EQ(b.engine().count("identify"), 2);
        b.advance(EcuConnect::kIdentifySilenceMs - 1);
        EXPECT_TRUE(c.isPending());
        b.advance(1);
        EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kRx | ecuerror::kTimeout)});
    }
    {
        Bench b;
        b.engine().onCancel = [&b](RequestId id) { b.engine().finish(id, ecuerror::kAborted); };
        EcuConnect& c = b.connect();
        b.advance(1000);
        c.abort();
        b.pump();
        b.advance(EcuConnect::kIdentifySilenceMs);
        EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kAborted)});
    }
}

// ---- Unlocking ----

TEST(EcuConnectTest, PasswordsAreTriedInOrderAndNeverLogged)
{
    Bench b;
    b.host.password = "stored";
    b.host.promptAnswers = {{0, "typed"}};
    auto* c = new EcuConnect(3);
    c->passwords = {"", "first", "second"};
    b.engine().script("identify", {{0}});
    b.engine().script("write", {{0}});
    // Secured until the typed password is written.
    b.engine().script("security", {{ecuerror::kSecured},
                                   {ecuerror::kSecured},
                                   {ecuerror::kSecured},
                                   {ecuerror::kSecured},
                                   {ecuerror::kSecured},
                                   {0}});
    b.engine().script("password", {{0}, {0}, {0}, {0}, {0}});
    b.engine().script("read", {{0, {1, 2, 3, 4}}, {0, textBytes("03x00")}});
    b.connect(c);

    EXPECT_EQ(b.engine().passwordsWritten,
              (Strings{"first", "second", "stored", EcuConnect::kDefaultPasswordValue, "typed"}));
    EXPECT_EQ(b.host.passwordPrompts, std::vector<int>{3});
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    for (const std::string& line : b.client.events)
        for (const char* secret : {"first", "second", "stored", "000000", "typed"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const auto& message : b.host.messages)
        EXPECT_EQ(message.text.toUtf8().find("typed"), std::string::npos);
}

TEST(EcuConnectTest, DefaultPasswordComesFromTheUserSettings)
{
    EXPECT_EQ(EcuConnect::defaultPassword(), "000000"); // no user settings
    SettingsScope scope;
    EXPECT_EQ(EcuConnect::defaultPassword(), "000000"); // no such setting
    scope.settings.setValue(EcuConnect::kDefaultPasswordSetting,
                            korr::Variant(korr::String("A1B2C3")));
    EXPECT_EQ(EcuConnect::defaultPassword(), "A1B2C3");

    // An empty setting turns the default password off: the user is asked
    // at once.
    scope.settings.setValue(EcuConnect::kDefaultPasswordSetting, korr::Variant(korr::String()));
    Bench b;
    b.engine().script("identify", {{0}});
    b.engine().script("write", {{0}});
    b.engine().script("security", {{ecuerror::kSecured}});
    b.connect();
    EXPECT_TRUE(b.engine().passwordsWritten.empty());
    EXPECT_EQ(b.host.passwordPrompts.size(), 1u);
    EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kAbortedByUser)});
}

TEST(EcuConnectTest, PromptAnswersDecideHowToGoOn)
{
    struct Row
    {
        const char* name;
        int action;
        const char* text;
        EcuError code;
        int destroys;
        bool withoutUnlocking;
    };
    const std::vector<Row> rows = {
        {"cancel", 1, "ignored", ecuerror::kAbortedByUser, 0, false},
        {"destroy the secure calibration", 2, "", 0, 1, false},
        {"continue without unlocking", 3, "", 0, 0, true},
        {"typed password", 0, "typed", 0, 0, false},
        {"nothing typed", 0, "", ecuerror::kAbortedByUser, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsScope scope; // no default password
        scope.settings.setValue(EcuConnect::kDefaultPasswordSetting, korr::Variant(korr::String()));
        Bench b;
        b.host.promptAnswers = {{row.action, row.text}};
        b.engine().script("identify", {{0}});
        b.engine().script("write", {{0}});
        b.engine().script("security", {{ecuerror::kSecured}, {0}});
        b.engine().script("password", {{0}});
        b.engine().script("destroy", {{0}});
        b.engine().script("read", {{0, {1, 2, 3, 4}}, {0, textBytes("03x00")}});
        b.connect();
        EXPECT_EQ(b.completions(), Strings{completed(row.code)});
        EXPECT_EQ(b.engine().count("destroy"), row.destroys);
        EXPECT_EQ(b.host.ecu()->continueWithoutUnlocking(), row.withoutUnlocking);
    }
}

// ---- ISP enable ----

TEST(EcuConnectTest, FailingIspEnableWriteEndsAfterThreeAttempts)
{
    struct Row
    {
        std::vector<Reply> writes;
        int writesMade;
        EcuError code;
    };
    const std::vector<Row> rows = {
        {{{ecuerror::kWriteFailed}, {ecuerror::kWriteFailed}, {ecuerror::kWriteFailed}},
         3,
         ecuerror::kWriteFailed},
        {{{ecuerror::kWriteFailed}, {ecuerror::kWriteFailed}, {0}}, 3, 0},
        {{{ecuerror::kWriteFailed}, {0}}, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.writesMade);
        Bench b;
        b.engine().script("identify", {{0}});
        b.engine().script("write", row.writes);
        b.engine().script("security", {{0}, {0}, {0}});
        b.engine().script("read", {{0, {1, 2, 3, 4}}, {0, textBytes("03x00")}});
        b.connect();
        EXPECT_EQ(b.engine().count("write"), row.writesMade);
        EXPECT_EQ(b.completions(), Strings{completed(row.code)});
    }
}

TEST(EcuConnectTest, StoppingEngineEndsTheChecksWithSuccess)
{
    Bench b;
    b.engine().script("identify", {{0}});
    b.engine().stopping = true;
    b.connect();
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_EQ(b.engine().count("write"), 0);
}

// ---- Co-processor versions and compatibility settings ----

TEST(CoProVersionTest, ReadsMajorLetterAndMinor)
{
    struct Row
    {
        const char* text;
        bool valid;
        std::uint32_t major;
        char32_t letter;
        std::uint32_t minor;
    };
    const std::vector<Row> rows = {
        {"02S12", true, 2, U'S', 12}, {"v03x00", true, 3, U'x', 0}, {"CoPro 1.7", true, 1, U'.', 7},
        {"02S12 ", false, 0, 0, 0},   {"02S", false, 0, 0, 0},      {"0212", false, 0, 0, 0},
        {"", false, 0, 0, 0},         {"abc", false, 0, 0, 0},      {"02S12b", false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CoProVersion v{korr::String(row.text)};
        EXPECT_EQ(v.isValid(), row.valid);
        if (row.valid) {
            EXPECT_EQ(v.major(), row.major);
            EXPECT_EQ(v.letter(), row.letter);
            EXPECT_EQ(v.minor(), row.minor);
        }
    }
}

TEST(CoProVersionTest, OrdersByMajorMinorThenLetter)
{
    struct Row
    {
        const char* lower;
        const char* higher;
    };
    const std::vector<Row> rows = {
        {"02S11", "02S12"}, {"02S12", "03x00"}, {"04S00", "04S01"},
        {"01x06", "01x07"}, {"02A12", "02B12"}, {"01Z99", "02A00"},
        {"junk", "00x00"},  {"abc", "abd"},     {"02S12x", "00x00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lower) + " < " + row.higher);
        const CoProVersion lower{korr::String(row.lower)};
        const CoProVersion higher{korr::String(row.higher)};
        EXPECT_TRUE(lower < higher);
        EXPECT_FALSE(higher < lower);
    }
    EXPECT_EQ(CoProVersion(korr::String("02S12")), CoProVersion(korr::String("x02S12")));
}

TEST(EcuConnectTest, LegacyCoProFirmwareTurnsCommsOptimisationsOff)
{
    const std::string rw =
        "log 0 Disabling comms read/write optimizations due to legacy CoPro firmware.  This will "
        "result in less efficient bandwidth usage.";
    const std::string zr = "log 0 Disabling multiple command packets due to legacy CoPro firmware "
                           "(< 04S01).  This will result in less efficient bandwidth usage.";
    const std::string other = "log 0 Disabling multiple command packets due to legacy CoPro "
                              "firmware (< 01x07).  This will result in less efficient bandwidth "
                              "usage.";
    struct Row
    {
        const char* identity;
        const char* copro;
        const char* setting; // null: absent
        bool read, write, multi;
        Strings warnings;
    };
    const char* zr80 = R"({"Name":"ZR80_M","Version":"1.00","DefinitionType":"vdf"})";
    const std::vector<Row> rows = {
        {zr80, "02S11", nullptr, false, false, false, {rw, zr}},
        {zr80, "02S12", nullptr, true, true, false, {zr}},
        {zr80, "04S00", nullptr, true, true, false, {zr}},
        {zr80, "04S01", nullptr, true, true, true, {}},
        {kNativeIdentity, "01x07", nullptr, false, false, true, {rw}},
        {kNativeIdentity, "01x06", nullptr, false, false, false, {rw, other}},
        {kNativeIdentity, "03x00", nullptr, true, true, true, {}},
        {kNativeIdentity, "01x06", "1", true, true, true, {}},
        {kNativeIdentity, "01x06", "0", false, false, true, {}},
        {kNativeIdentity, "garbled", nullptr, true, true, true, {}},
        {R"({"Name":"KX9","Path":"/defs/kx9.VDF"})",
         "01x06",
         nullptr,
         false,
         false,
         false,
         {rw, other}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.identity) + " " + row.copro);
        Bench b;
        b.definition->setIdentity(EcuIdentity::fromJson(row.identity));
        b.engine().setIdentity(b.definition->identity());
        if (row.setting)
            b.definition->addSystemConstant({"COMMS_READ_OPTIMIZE", row.setting});
        b.scriptConnect({1, 2, 3, 4}, row.copro);
        b.connect();
        ASSERT_EQ(b.completions(), Strings{completed(0)});
        EXPECT_EQ(b.engine().liveDataOption, std::optional<int>(row.read ? 1 : 0));
        EXPECT_EQ(b.engine().writeCacheOption, std::optional<bool>(row.write));
        EXPECT_EQ(b.engine().batching, std::optional<bool>(row.multi));
        Strings warnings;
        for (const std::string& line : b.logs())
            if (line.find("Disabling") != std::string::npos)
                warnings.push_back(line);
        EXPECT_EQ(warnings, row.warnings);
    }
}

TEST(EcuConnectTest, ForeignDefinitionsKeepTheEngineSettings)
{
    Bench b;
    b.definition->setIdentity(EcuIdentity::fromJson(R"({"Name":"m","DefinitionType":"A2L"})"));
    b.engine().setIdentity(b.definition->identity());
    b.scriptConnect({1, 2, 3, 4}, "01x06");
    b.connect();
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_FALSE(b.engine().liveDataOption.has_value());
    EXPECT_FALSE(b.engine().batching.has_value());
}

TEST(EcuConnectTest, OutdatedCoProIsReported)
{
    struct Row
    {
        const char* copro;
        const char* warning; // empty: none
    };
    const std::vector<Row> rows = {
        {"03x01",
         "log 2 CoPro version 03x01 is outdated and may have compatibility issues with KX9 1.00.  "
         "Upgrading to at least CoPro version 03x02 is recommended."},
        {"03x02", ""},
        {" 03x03 ", ""},
        {"bad", "log 2 CoPro version parse failed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.copro);
        Bench b;
        b.definition->addSystemConstant({EcuConnect::kRecommendedCoProSetting, "03x02"});
        b.scriptConnect({1, 2, 3, 4}, row.copro);
        b.connect();
        Strings warnings = b.client.only("log 2");
        EXPECT_EQ(warnings, *row.warning ? Strings{row.warning} : Strings{});
    }
}

// ---- Not-running check ----

TEST(EcuCheckNotRunningTest, RunningSystemFailsUnlessTheUserStopsIt)
{
    struct Row
    {
        const char* name;
        std::vector<Reply> reads;
        bool noPrompt;
        std::deque<bool> stopAnswers;
        EcuError code;
        int stopRequests;
        Strings logs;
    };
    const std::vector<Row> rows = {
        {"not running",
         {{0, {0x00}}},
         false,
         {},
         0,
         0,
         {"log 0 Checking not running flag...", "log 0 System is not running."}},
        {"running, no prompt",
         {{0, {0x20}}},
         true,
         {},
         ecuerror::kNotRunningFlagSet,
         0,
         {"log 0 Checking not running flag...", "log 3 System is running."}},
        {"running, user declines",
         {{0, {0x21}}},
         false,
         {false},
         ecuerror::kNotRunningFlagSet,
         1,
         {"log 0 Checking not running flag...", "log 3 System is running."}},
        {"running, user stops it",
         {{0, {0x20}}, {0, {0x01}}},
         false,
         {true},
         0,
         1,
         {"log 0 Checking not running flag...", "log 3 System is running.",
          "log 0 Checking not running flag...", "log 0 System is not running."}},
        {"read fails",
         {{ecuerror::kReadFailed}},
         false,
         {},
         ecuerror::kReadFailed,
         0,
         {"log 0 Checking not running flag..."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bench b;
        b.host.engineStopAnswers = row.stopAnswers;
        b.engine().script("read", row.reads);
        EcuTransactionPtr t(new EcuCheckNotRunning);
        t->setNoPrompt(row.noPrompt);
        b.host.runImmediately(t.get(), b.client.signals);
        b.pump();
        EXPECT_EQ(b.completions(), Strings{completed(row.code)});
        EXPECT_EQ(b.host.engineStopRequests, row.stopRequests);
        EXPECT_EQ(b.logs(), row.logs);
        ASSERT_FALSE(b.engine().requests.empty());
        EXPECT_EQ(b.engine().requests.front().command.address, 0x1F8u);
    }
}

TEST(EcuCheckNotRunningTest, DefinitionWithoutStat1OrWithoutDefinition)
{
    {
        Bench b;
        b.definition->registerAt(2)->setAddress(EcuDataRef::kNoAddress, 1);
        EcuTransactionPtr t(new EcuCheckNotRunning);
        b.host.runImmediately(t.get(), b.client.signals);
        EXPECT_EQ(b.completions(), Strings{completed(0)});
        EXPECT_TRUE(b.engine().requests.empty());
    }
    {
        Bench b;
        b.engine().refuseRequests = true;
        EcuTransactionPtr t(new EcuCheckNotRunning);
        b.host.runImmediately(t.get(), b.client.signals);
        EXPECT_EQ(b.completions(), Strings{completed(ecuerror::kRequestNotCreated)});
        EXPECT_TRUE(b.logged("log 3 Cannot create STAT1 request."));
    }
}

TEST(EcuCheckNotRunningTest, ConnectsFirstWhenTheEcuIsNotReady)
{
    Bench b;
    b.engine().setStatus(0x01); // open, not identified
    b.scriptConnect();
    EcuTransactionPtr t(new EcuCheckNotRunning);
    b.host.runImmediately(t.get(), b.client.signals);
    b.engine().setStatus(0x03);
    b.engine().script("read", {{0, {0x00}}});
    b.pump();
    EXPECT_EQ(b.engine().count("identify"), 1);
    EXPECT_EQ(b.completions(), Strings{completed(0)});
    EXPECT_TRUE(b.logged("log 0 System is not running."));
}

} // namespace
} // namespace vellora::txntest
