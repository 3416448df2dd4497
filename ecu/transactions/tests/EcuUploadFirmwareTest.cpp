// Firmware programming: the fin upload (base skip, co-processor version
// test, ISP enable, programming, baud-rate change, identity wait) and the
// co-processor upload (image size limit, bootloader reset, definition switch,
// sending, reconnect or identity wait), driven through the scripted engine
// and a host whose answers the test sets.
#include "ecu/transactions/EcuUploadFirmware.h"

#include "core/runtime/threads/TimerService.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuUploadCoProcessorFirmware.h"
#include "ecu/transactions/tests/TransactionFakes.h"
#include "platform/clock/Clock.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vellora::txntest::firmwaretest {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

const char* const kAppIdentity = R"({"Name":"ZR80_A","Version":"02X00","DefinitionType":"vdf"})";
const char* const kOldAppIdentity = R"({"Name":"ZR80_A","Version":"01X50","DefinitionType":"vdf"})";
const char* const kBootIdentity = R"({"Name":"ZR80CPB","Version":"00X01","DefinitionType":"vdf"})";

struct DefinitionParts
{
    bool coProVersion = true;
    bool ispEnable = true;
    bool resetBoot = false;
};

// A definition named after its identity, with "copro version" (5
// characters at 0x300), "isp enable code" (0x100) and "CoProResetBoot"
// (one byte at 0x400) as asked.
std::shared_ptr<Vdf> makeDefinition(const char* identityJson, DefinitionParts parts = {})
{
    auto definition = std::make_shared<Vdf>();
    const EcuIdentity identity = EcuIdentity::fromJson(identityJson);
    definition->setIdentity(identity);
    definition->setName(korr::String::fromUtf8(identity.name()));
    if (parts.ispEnable) {
        Parameter* isp = definition->createParameter();
        isp->setName("isp enable code");
        isp->setDataType(11); // unsigned byte
        isp->setAddress(0x100, 1);
    }
    if (parts.coProVersion) {
        EcuString* copro = definition->createEcuString();
        copro->setName("copro version");
        copro->setAddress(0x300, 1);
        copro->setLength(5);
    }
    if (parts.resetBoot) {
        Parameter* reset = definition->createParameter();
        reset->setName("CoProResetBoot");
        reset->setDataType(11);
        reset->setAddress(0x400, 1);
    }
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

// The host as firmware programming sees it: the test scripts failing
// lookups, the answer to the reset prompt of kind 2 and a port that closes
// when the definition is switched.
class FirmwareHost : public FakeHost
{
public:
    void setVdf(const std::shared_ptr<Vdf>& definition) override
    {
        FakeHost::setVdf(definition);
        if (portClosesOnSwitch)
            engine->setStatus(0);
    }
    std::shared_ptr<Vdf> findDefinition(const EcuIdentityList& identities) override
    {
        std::shared_ptr<Vdf> found = FakeHost::findDefinition(identities);
        if (!lookupFailures.empty()) {
            auto failure = lookupFailures.front();
            lookupFailures.pop_front();
            if (failure)
                failure();
        }
        return found;
    }
    bool promptResetEcu(ResetPrompt kind) override
    {
        FakeHost::promptResetEcu(kind);
        return kind == ResetPrompt::AfterProgramming ? resetAnswer : true;
    }

    bool portClosesOnSwitch = false;
    // Each lookup takes the next entry (when any) and runs it; it may throw.
    std::deque<std::function<void()>> lookupFailures;
    bool resetAnswer = true;
};

// One firmware upload: a host whose ECU runs the application definition,
// timers on the pinned millisecond tick, a folder for the images.
class FirmwareTest : public ::testing::Test
{
public:
    korr::platform::PinnedTick pinnedTick;
    FirmwareTest() : timers(std::make_unique<ManualTimer>(), nullptr)
    {
        pinnedTick.set(tick);
        app = makeDefinition(kAppIdentity);
        loadDefinition(app);
        engine().setIdentity(app->identity());
    }
    ~FirmwareTest() override { pinnedTick.release(); }

    FakeComms& engine() { return *host->engine; }
    // A new host and client for the next case of a table.
    void freshHost()
    {
        txn = nullptr;
        host = std::make_unique<FirmwareHost>();
        client.events.clear();
    }
    void loadDefinition(const std::shared_ptr<Vdf>& definition)
    {
        host->loaded = definition;
        host->ecu()->setDefinition(definition.get());
        host->installed = definition;
    }

    // An image file of the size, with an embedded identity when given.
    korr::String image(const std::string& name, std::size_t size, const char* identityJson = "")
    {
        std::string bytes(identityJson);
        bytes.resize(std::max(size, bytes.size()), 'x');
        korr::testing::writeFile(dir / name, bytes);
        return korr::testing::pathText(dir / name);
    }

    template <class T>
    T& start(T* transaction)
    {
        txn = transaction;
        transaction->setTimerService(&timers);
        started = host->runImmediately(transaction, client.signals);
        engine().pump();
        return *transaction;
    }
    void advance(std::uint64_t ms)
    {
        tick += std::uint32_t(ms);
        pinnedTick.set(tick);
        timers.tick();
        engine().pump();
    }
    // Advances in steps of a second until the transaction ends (or the
    // limit passes); answers the milliseconds it took.
    std::uint64_t runUntilDone(std::uint64_t limitMs)
    {
        std::uint64_t waited = 0;
        while (txn->isPending() && waited < limitMs) {
            advance(1000);
            waited += 1000;
        }
        return waited;
    }

    Strings completions() const { return client.only("completed"); }
    Strings logs() const { return client.only("log"); }
    bool logged(const std::string& line) const
    {
        const Strings all = logs();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    Strings kinds() const
    {
        Strings out;
        for (const auto& q : host->engine->requests)
            out.push_back(q.kind);
        return out;
    }

    std::uint32_t tick = 100000;
    korr::TimerService timers;
    std::unique_ptr<FirmwareHost> host = std::make_unique<FirmwareHost>();
    ClientRecorder client;
    std::shared_ptr<Vdf> app;
    korr::testing::TempDir dir;
    EcuTransactionPtr txn;
    bool started = false;
};

// ---- The fin upload ----

TEST_F(FirmwareTest, FinUploadOfAnUnrestrictedUnitReadsCoProEnablesIspProgramsAndVerifies)
{
    engine().script("read", {{0, textBytes("00X40")}});
    engine().script("write", {{0}});
    engine().script("block", {{0}});
    engine().script("identify", {{0}});
    auto& t = start(new EcuUploadFirmware(image("app.fin", 64, kAppIdentity)));

    EXPECT_TRUE(started);
    EXPECT_EQ(t.firmwareIdentity.name(), "ZR80_A");
    EXPECT_EQ(kinds(), (Strings{"read", "write", "block", "identify"}));
    const CommsCommand& read = engine().requests[0].command;
    EXPECT_EQ(read.address, 0x300u);
    EXPECT_EQ(read.size, 5u);
    const CommsCommand& isp = engine().requests[1].command;
    EXPECT_EQ(isp.address, 0x100u);
    EXPECT_EQ(Bytes(isp.data.begin(), isp.data.end()), Bytes{1});
    EXPECT_EQ(host->resetPrompts, (std::vector<int>{2}));
    EXPECT_EQ(t.resultCode(), 0u);
    EXPECT_EQ(completions(), Strings{"completed 0x0"});
    EXPECT_EQ(logs(),
              (Strings{"log 0 Reading CoPro version...", "log 0 CoPro version: 00X40",
                       "log 0 Enabling ISP...", "log 0 Programming ZR80_A 02X00 Firmware...",
                       "log 0 Programmed ZR80_A 02X00 in 0 seconds.",
                       "log 0 Checking updated ECU identity is \"ZR80_A 02X00\"",
                       "log 0 ECU name verified"}));
    // The selection looked up the ECU's identity with connect reason 2.
    ASSERT_EQ(host->lookups.size(), 1u);
    ASSERT_EQ(host->lookups[0].size(), 1u);
    EXPECT_TRUE(host->lookups[0][0].has("ConnectReason"));
    EXPECT_EQ(host->lookups[0][0].toJson().find("\"ConnectReason\":2") != std::string::npos, true);
}

TEST_F(FirmwareTest, FinUploadOnARestrictedUnitProgramsDirectly)
{
    app->restrictedToIsp = true;
    engine().script("block", {{0}});
    auto& t = start(new EcuUploadFirmware(image("app.fin", 64)));
    EXPECT_TRUE(t.firmwareIdentity.empty());
    EXPECT_EQ(kinds(), Strings{"block"});
    EXPECT_EQ(logs(), (Strings{"log 0 Programming Firmware...",
                               "log 0 Programmed firmware in 0 seconds."}));
    EXPECT_EQ(completions(), Strings{"completed 0x0"});
}

TEST_F(FirmwareTest, FinUploadNotReadyFailsUnspecified)
{
    engine().setStatus(0);
    start(new EcuUploadFirmware(image("app.fin", 64)));
    EXPECT_FALSE(started);
    EXPECT_EQ(txn->resultCode(), ecuerror::kUnspecified);
    EXPECT_TRUE(engine().requests.empty());
}

TEST_F(FirmwareTest, AnUnreadableFinFileIsRefusedAtConstruction)
{
    EXPECT_THROW(EcuUploadFirmware(korr::testing::pathText(dir / "missing.fin")), korr::Exception);
    EcuUploadFirmware withIdentity(korr::testing::pathText(dir / "missing.fin"),
                                   EcuIdentity::fromJson(kAppIdentity));
    EXPECT_EQ(withIdentity.firmwareIdentity.name(), "ZR80_A");
}

TEST_F(FirmwareTest, ProgrammedMessageShowsTheElapsedSeconds)
{
    app->restrictedToIsp = true;
    start(new EcuUploadFirmware(image("app.fin", 64)));
    tick += 2500;
    pinnedTick.set(tick);
    engine().finish(engine().requests.back().id, 0);
    engine().pump();
    EXPECT_TRUE(logged("log 0 Programmed firmware in 2.5 seconds."));
}

TEST_F(FirmwareTest, SkipIfSameBaseSkipsOnlyTheSameBaseFirmware)
{
    struct Case
    {
        const char* ecu;
        bool skips;
    };
    const Case cases[] = {
        {R"({"Name":"ZR80_A","Version":"02X00","ModelBuildID":"77","ModelVersion":"3"})", true},
        {R"({"Name":"ZR80_A","Version":"02X00","VirtualVersion":"02X07"})", true},
        {R"({"Name":"ZR80_A","Version":"02X00"})", true},
        {R"({"Name":"ZR80_A","Version":"02X01"})", false},
        {R"({"Name":"ZR80_B","Version":"02X00"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ecu);
        FirmwareHost caseHost;
        auto definition = makeDefinition(c.ecu, {false, false, false});
        definition->restrictedToIsp = true; // programs without further steps
        caseHost.ecu()->setDefinition(definition.get());
        ClientRecorder caseClient;
        EcuTransactionPtr t(new EcuUploadFirmware(
            korr::String("unused.fin"),
            EcuIdentity::fromJson(R"({"Name":"ZR80_A","Version":"02X00","ModelBuildID":"90"})")));
        auto* upload = static_cast<EcuUploadFirmware*>(t.get());
        upload->skipIfSameBase = true;
        caseHost.runImmediately(t.get(), caseClient.signals);
        if (c.skips) {
            EXPECT_EQ(t->resultCode(), 0u);
            EXPECT_TRUE(caseHost.engine->requests.empty());
            EXPECT_EQ(caseClient.only("log"),
                      Strings{"log 0 Base ECU type is already ZR80_A 02X00, skipping upgrade..."});
        } else {
            EXPECT_TRUE(t->isPending());
            EXPECT_EQ(caseHost.engine->count("block"), 1); // no ISP enable object: programs
        }
    }
}

TEST_F(FirmwareTest, SkipIfSameBaseWithoutDefinitionEndsWithTheException)
{
    host->ecu()->setDefinition(nullptr);
    auto* upload = new EcuUploadFirmware(image("app.fin", 64, kAppIdentity));
    upload->skipIfSameBase = true;
    start(upload);
    EXPECT_EQ(txn->resultCode(), ecuerror::kException);
    EXPECT_TRUE(logged("log 3 Invalid ECU definition pointer"));
}

TEST_F(FirmwareTest, CoProVersionTest)
{
    struct Case
    {
        const char* definition;
        const char* firmware;
        const char* coPro;
        bool passes;
    };
    const Case cases[] = {
        {"ZR80_A", "02X00", "00X34", false},  {"ZR80_A", "02X00", "00X35", true},
        {"ZR80_A", "01X99", "00X01", true},   {"ZR80_A", "02X00", "", true},
        {" PXN80 ", "03Y10", "00S34", false}, {"PXN80", "02X00", "01X00", true},
        {"ZR81", "02X00", "00X34", true},     {"ZR80_A", "", "00X34", true},
        {"ZR80_A", "02X00", "junk", true},    {"ZR80_A", "02X00", "00X34 beta", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " " + c.firmware + " " + c.coPro);
        korr::String message;
        EXPECT_EQ(EcuUploadFirmware::coProVersionAllows(c.definition, c.firmware, c.coPro, message),
                  c.passes);
        EXPECT_EQ(message.empty(), c.passes);
    }
    korr::String message;
    EcuUploadFirmware::coProVersionAllows(" PXN80 ", "02X00", "00X34", message);
    EXPECT_EQ(message.toUtf8(), "PXN80 upgrade to version 02X00 failed: ECU must be running CoPro "
                                "version of at least 00X35.  Current CoPro: 00X34.");
}

TEST_F(FirmwareTest, AnOldCoProStopsTheUpgradeBeforeIsp)
{
    engine().script("read", {{0, textBytes("00X34")}});
    start(new EcuUploadFirmware(image("app.fin", 64, kAppIdentity)));
    EXPECT_EQ(txn->resultCode(), ecuerror::kIspRestricted);
    EXPECT_EQ(kinds(), Strings{"read"});
    EXPECT_TRUE(logged("log 3 ZR80_A upgrade to version 02X00 failed: ECU must be running CoPro "
                       "version of at least 00X35.  Current CoPro: 00X34."));
}

TEST_F(FirmwareTest, FinStepFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(FirmwareTest&)> arrange;
        EcuError code;
        const char* line; // a log line expected, or empty
    };
    const Case cases[] = {
        {"co-processor read fails",
         [](FirmwareTest& f) { f.engine().script("read", {{ecuerror::kTimeout}}); },
         ecuerror::kTimeout, ""},
        {"ISP enable object missing",
         [](FirmwareTest& f) {
             f.app = makeDefinition(kAppIdentity, {true, false, false});
             f.loadDefinition(f.app);
             f.engine().script("read", {{0, textBytes("00X40")}});
         },
         ecuerror::kRequestNotCreated,
         "log 3 Could not create ISP Enable request.  Is the \"ISP Enable Code\" channel missing "
         "in the VDF file?."},
        {"ISP enable fails",
         [](FirmwareTest& f) {
             f.engine().script("read", {{0, textBytes("00X40")}});
             f.engine().script("write", {{ecuerror::kWriteFailed}});
         },
         ecuerror::kWriteFailed, ""},
        {"programming fails",
         [](FirmwareTest& f) {
             f.app->restrictedToIsp = true;
             f.engine().script("block", {{ecuerror::kVerify}});
         },
         ecuerror::kVerify, ""},
        {"user refuses the reset",
         [](FirmwareTest& f) {
             f.app->restrictedToIsp = true;
             f.engine().script("block", {{0}});
             f.host->resetAnswer = false;
         },
         ecuerror::kAbortedByUser, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshHost();
        app = makeDefinition(kAppIdentity);
        loadDefinition(app);
        engine().setIdentity(app->identity());
        c.arrange(*this);
        start(new EcuUploadFirmware(image("app.fin", 64, kAppIdentity)));
        EXPECT_EQ(txn->resultCode(), c.code);
        if (*c.line) {
            EXPECT_TRUE(logged(c.line));
        }
        EXPECT_EQ(engine().count("identify"), 0);
    }
}

TEST_F(FirmwareTest, TheBaudRateChangesOnlyWhenKnownAndDifferent)
{
    struct Case
    {
        std::uint32_t current;
        std::uint32_t after;
        bool changes;
    };
    const Case cases[] = {
        {57600, 115200, true}, {115200, 115200, false}, {0, 115200, false}, {57600, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        FirmwareHost caseHost;
        caseHost.ecu()->setDefinition(app.get());
        app->restrictedToIsp = true;
        caseHost.baudRate = c.current;
        caseHost.engine->script("block", {{0}});
        ClientRecorder caseClient;
        EcuTransactionPtr t(new EcuUploadFirmware(korr::String("unused.fin"), EcuIdentity()));
        static_cast<EcuUploadFirmware*>(t.get())->baudRateAfter = c.after;
        caseHost.runImmediately(t.get(), caseClient.signals);
        caseHost.engine->pump();
        EXPECT_EQ(t->resultCode(), 0u);
        if (c.changes) {
            EXPECT_EQ(caseHost.baudChanges, std::vector<std::uint32_t>{c.after});
            const Strings lines = caseClient.only("log");
            EXPECT_NE(std::find(lines.begin(), lines.end(), "log 0 Setting baudrate to 115200."),
                      lines.end());
        } else {
            EXPECT_TRUE(caseHost.baudChanges.empty());
        }
    }
}

TEST_F(FirmwareTest, WithoutVerifyTheUploadEndsAfterProgramming)
{
    app->restrictedToIsp = true;
    engine().script("block", {{0}});
    auto* upload = new EcuUploadFirmware(image("app.fin", 64, kAppIdentity));
    upload->verifyAfter = false;
    start(upload);
    EXPECT_EQ(txn->resultCode(), 0u);
    EXPECT_EQ(engine().count("identify"), 0);
}

// ---- The identity wait ----

class IdentityWaitTest : public FirmwareTest
{
protected:
    // A fin upload of the application firmware to a restricted unit, up to
    // the first identify of the wait.
    void programmed()
    {
        app->restrictedToIsp = true;
        engine().script("block", {{0}});
        start(new EcuUploadFirmware(image("app.fin", 64, kAppIdentity)));
        ASSERT_EQ(engine().count("identify"), 1);
    }
    // Answers the pending identify with the code.
    void answerIdentify(EcuError code = 0)
    {
        engine().finish(engine().requests.back().id, code);
        engine().pump();
    }
};

TEST_F(IdentityWaitTest, AnotherIdentityGetsTheResetPromptAfter5sAndFails15sLater)
{
    engine().setIdentity(EcuIdentity::fromJson(kOldAppIdentity));
    programmed();
    std::vector<std::uint64_t> identifiesAt;
    std::uint64_t elapsed = 0;
    std::uint64_t promptAt = 0;
    while (txn->isPending() && elapsed < 60000) {
        if (engine().requests.back().kind == "identify" && !engine().requests.back().finished) {
            identifiesAt.push_back(elapsed);
            answerIdentify();
            if (host->resetPrompts.size() == 2 && promptAt == 0)
                promptAt = elapsed;
        }
        advance(1000);
        elapsed += 1000;
    }
    // Retries every 3 s; the prompt at the first retry after more than 5 s;
    // failure at the first retry more than 15 s after the prompt.
    EXPECT_EQ(identifiesAt,
              (std::vector<std::uint64_t>{0, 3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000}));
    EXPECT_EQ(promptAt, 6000u);
    EXPECT_EQ(host->resetPrompts, (std::vector<int>{2, 7}));
    EXPECT_EQ(txn->resultCode(), ecuerror::kIncorrectEcuType);
    EXPECT_TRUE(logged("log 3 ECU name verification failed"));
    EXPECT_EQ(host->closeConnections, 1);
}

TEST_F(IdentityWaitTest, TheWaitLimitsAreStrictlyMoreThan)
{
    engine().setIdentity(EcuIdentity::fromJson(kOldAppIdentity));
    programmed();
    advance(5000);
    answerIdentify(); // exactly 5 s: no prompt yet
    EXPECT_EQ(host->resetPrompts, std::vector<int>{2});
    advance(3000);
    advance(1);
    answerIdentify(); // 8.001 s: the prompt
    EXPECT_EQ(host->resetPrompts, (std::vector<int>{2, 7}));
    advance(3000);
    advance(15000 - 3000);
    answerIdentify(); // exactly 15 s after the prompt: still waiting
    EXPECT_TRUE(txn->isPending());
    advance(3000);
    answerIdentify();
    EXPECT_EQ(txn->resultCode(), ecuerror::kIncorrectEcuType);
}

TEST_F(IdentityWaitTest, TheNewIdentityAfterTheResetPromptIsVerified)
{
    engine().setIdentity(EcuIdentity::fromJson(kOldAppIdentity));
    programmed();
    for (int i = 0; i < 3; ++i) {
        answerIdentify();
        advance(3000);
    }
    EXPECT_EQ(host->resetPrompts, (std::vector<int>{2, 7}));
    engine().setIdentity(app->identity());
    answerIdentify();
    EXPECT_EQ(txn->resultCode(), 0u);
    EXPECT_TRUE(logged("log 0 ECU name verified"));
    EXPECT_EQ(host->closeConnections, 0);
}

TEST_F(IdentityWaitTest, AFailedIdentifyClosesTheConnection)
{
    programmed();
    answerIdentify(ecuerror::kTimeout);
    EXPECT_EQ(txn->resultCode(), ecuerror::kTimeout);
    EXPECT_EQ(host->closeConnections, 1);
}

TEST_F(IdentityWaitTest, ABusyDefinitionLookupWaitsAndTriesAgain)
{
    host->lookupFailures.push_back([] { throw EcuInstallationInProgress(); });
    programmed();
    answerIdentify();
    EXPECT_TRUE(txn->isPending());
    advance(2999);
    EXPECT_EQ(engine().count("identify"), 1);
    advance(1);
    EXPECT_EQ(engine().count("identify"), 2);
    answerIdentify();
    EXPECT_EQ(txn->resultCode(), 0u);
}

TEST_F(IdentityWaitTest, SelectionFailuresEndTheWait)
{
    struct Case
    {
        const char* name;
        std::function<void(FirmwareHost&)> arrange;
        EcuError code;
    };
    const Case cases[] = {
        {"no definition installed", [](FirmwareHost& h) { h.installed = nullptr; },
         ecuerror::kDefinitionFileError},
        {"calibration kept open",
         [](FirmwareHost& h) {
             // Another version of the definition is installed.
             h.installed = makeDefinition(R"({"Name":"ZR80_A","Version":"02X01"})");
             h.closeCalibrationAnswer = false;
         },
         ecuerror::kAbortedByUser},
        {"lookup error",
         [](FirmwareHost& h) {
             h.lookupFailures.push_back([] { throw korr::Exception("broken store"); });
         },
         ecuerror::kException},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshHost();
        app = makeDefinition(kAppIdentity);
        loadDefinition(app);
        engine().setIdentity(app->identity());
        c.arrange(*host);
        programmed();
        answerIdentify();
        EXPECT_EQ(txn->resultCode(), c.code);
        EXPECT_EQ(completions(), Strings{"completed " + ClientRecorder::hex(c.code)});
    }
}

TEST_F(IdentityWaitTest, AbortWhileWaitingEndsAtTheNextShot)
{
    engine().setIdentity(EcuIdentity::fromJson(kOldAppIdentity));
    programmed();
    answerIdentify();
    EXPECT_TRUE(txn->abort());
    advance(3000);
    EXPECT_EQ(txn->resultCode(), ecuerror::kAborted);
    EXPECT_EQ(engine().count("identify"), 1);
}

TEST_F(IdentityWaitTest, AShotAfterCompletionDoesNothing)
{
    engine().setIdentity(EcuIdentity::fromJson(kOldAppIdentity));
    programmed();
    answerIdentify();
    txn->complete(ecuerror::kAbortedByUser);
    advance(3000);
    EXPECT_EQ(engine().count("identify"), 1);
    EXPECT_EQ(completions().size(), 1u);
}

// ---- The co-processor upload ----

class CoProTest : public FirmwareTest
{
public:
    CoProTest()
    {
        app = makeDefinition(kAppIdentity, {false, false, true});
        loadDefinition(app);
        boot = makeDefinition(kBootIdentity, {false, false, false});
    }
    // Starts the upload of an image of the size (no identity).
    void startImage(std::size_t size)
    {
        start(new EcuUploadCoProcessorFirmware(image("copro.bin", size)));
    }
    // Scripts a supported reset, the bootloader's identity and its
    // definition.
    void scriptReset()
    {
        engine().script("read", {{0, {1}}});
        engine().script("write", {{0}});
        engine().script("identify", {{0}});
        engine().setIdentity(boot->identity());
        host->installed = boot;
    }

    std::shared_ptr<Vdf> boot;
    // The replies of the reset path's requests.
    Bytes readReply{1};
    EcuError readCode = 0;
    EcuError writeCode = 0;
    EcuError identifyCode = 0;
};

TEST_F(CoProTest, WithoutResetObjectTheImageIsSentAtOnceAndTheEcuReconnected)
{
    app = makeDefinition(kAppIdentity, {false, false, false});
    loadDefinition(app);
    engine().script("block", {{0}});
    startImage(500000);
    EXPECT_EQ(logs(),
              (Strings{"log 0 Programming Co-Processor Firmware...", "log 0 Sending Binary...",
                       "log 0 Programmed Co-Processor in 0 seconds.",
                       "log 0 Re-connecting to ECU.  This may take several seconds."}));
    EXPECT_EQ(txn->resultCode(), 0u);
    // The connect runs as the follow-up.
    ASSERT_FALSE(host->started.empty());
    EXPECT_NE(dynamic_cast<EcuConnect*>(host->started.back()), nullptr);
    EXPECT_EQ(kinds(), (Strings{"block", "identify"}));
}

TEST_F(CoProTest, TheImageSizeLimit)
{
    struct Case
    {
        const char* constant; // "COPRO_ISP_MAX_SIZE_BYTES", or none
        std::size_t size;
        bool resets;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {nullptr, 401408, false, 401408}, {nullptr, 401409, true, 401408},
        {"1000", 1000, false, 1000},      {"1000", 1001, true, 1000},
        {"", 401409, true, 401408},       {"12ab", 401408, false, 401408},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + (c.constant ? c.constant : "-"));
        freshHost();
        app = makeDefinition(kAppIdentity, {false, false, true});
        if (c.constant)
            app->addSystemConstant({"COPRO_ISP_MAX_SIZE_BYTES", c.constant});
        loadDefinition(app);
        EXPECT_EQ(EcuUploadCoProcessorFirmware::maxImageSize(app.get()), c.limit);
        startImage(c.size);
        EXPECT_TRUE(logged("log 0 Firmware image size: " + std::to_string(c.size)));
        EXPECT_TRUE(logged("log 0 Max image size without reset: " + std::to_string(c.limit)));
        if (c.resets) {
            EXPECT_TRUE(logged("log 0 Checking support for bootloader reset..."));
            ASSERT_EQ(kinds(), Strings{"read"});
            const CommsCommand& read = engine().requests[0].command;
            EXPECT_EQ(read.address, 0x400u);
            EXPECT_EQ(read.size, 1u);
        } else {
            EXPECT_TRUE(logged("log 0 Bootloader reset not required"));
            EXPECT_EQ(kinds(), Strings{"block"});
        }
    }
}

TEST_F(CoProTest, ResetToTheBootloaderThenSend)
{
    scriptReset();
    engine().script("block", {{0}});
    startImage(401409);
    ASSERT_EQ(kinds(), (Strings{"read", "write"}));
    const CommsCommand& write = engine().requests[1].command;
    EXPECT_EQ(write.address, 0x400u);
    EXPECT_EQ(write.option, CommsCommand::kNoReply);
    EXPECT_EQ(Bytes(write.data.begin(), write.data.end()), Bytes{1});
    // The host hears of the reset at once, the identify comes 2 s later.
    ASSERT_EQ(host->identifications.size(), 1u);
    EXPECT_TRUE(host->identifications[0].identity.empty());
    EXPECT_EQ(host->identifications[0].portKind, PortKind::None);
    advance(1999);
    EXPECT_EQ(engine().count("identify"), 0);
    advance(1);
    EXPECT_EQ(host->closeCalibrationRequests, 1);
    EXPECT_EQ(host->loaded, boot);
    ASSERT_EQ(host->identifications.size(), 2u);
    EXPECT_EQ(host->identifications[1].identity.name(), "ZR80CPB");
    EXPECT_TRUE(logged("log 0 Bootloader confirmed.  Programming..."));
    EXPECT_EQ(txn->resultCode(), 0u);
    EXPECT_TRUE(logged("log 0 Waiting for reset..."));
    EXPECT_TRUE(logged("log 0 Checking for bootloader..."));
}

TEST_F(CoProTest, BootloaderDefinitions)
{
    EXPECT_TRUE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(boot.get()));
    auto named = makeDefinition(R"({"Name":"ZR80CPB ","Version":"00X01"})", {false, false, false});
    EXPECT_TRUE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(named.get()));
    auto marked = makeDefinition(R"({"Name":"LOADER","Version":"00X01"})", {false, false, false});
    EXPECT_FALSE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(marked.get()));
    marked->addSystemConstant({"COPRO_BOOTLOADER"});
    EXPECT_TRUE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(marked.get()));
    EXPECT_FALSE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(app.get()));
    EXPECT_FALSE(EcuUploadCoProcessorFirmware::isBootloaderDefinition(nullptr));
}

// Each failure of the reset path: what the test changes after scripting a
// working reset, and the code and line it ends with.
TEST_F(CoProTest, ResetPathFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(CoProTest&)> arrange;
        EcuError code;
        const char* line; // a log line expected, or empty
        bool sends;
    };
    const Case cases[] = {
        {"reset reads 0", [](CoProTest& f) { f.readReply = Bytes{0}; }, ecuerror::kNotSupported,
         "log 3 Bootloader reset not supported", false},
        {"reset read fails", [](CoProTest& f) { f.readCode = ecuerror::kTimeout; },
         ecuerror::kTimeout, "", false},
        {"no definition for the bootloader", [](CoProTest& f) { f.host->installed = nullptr; },
         ecuerror::kDefinitionFileError, "", false},
        {"lookup throws",
         [](CoProTest& f) {
             f.host->lookupFailures.push_back([] { throw korr::Exception("broken store"); });
         },
         ecuerror::kDefinitionFileError, "", false},
        {"calibration kept open", [](CoProTest& f) { f.host->closeCalibrationAnswer = false; },
         ecuerror::kAbortedByUser, "", false},
        {"port closed by the switch", [](CoProTest& f) { f.host->portClosesOnSwitch = true; },
         ecuerror::kDisconnected, "", false},
        {"not a bootloader definition",
         [](CoProTest& f) {
             auto other =
                 makeDefinition(R"({"Name":"ZR80_X","Version":"00X01"})", {false, false, false});
             f.host->installed = other;
             f.engine().setIdentity(other->identity());
         },
         ecuerror::kIncorrectEcuType,
         "log 3 Bootloader reset failed - loaded VDF file does not appear to be a bootloader VDF "
         "//[META,COPRO_BOOTLOADER].",
         false},
        {"identify fails", [](CoProTest& f) { f.identifyCode = ecuerror::kTimeout; },
         ecuerror::kTimeout, "", false},
        {"the write fails, the wait goes on",
         [](CoProTest& f) { f.writeCode = ecuerror::kTimeout; }, 0, "", true},
        {"the loaded definition is the bootloader's already",
         [](CoProTest& f) {
             f.app->setIdentity(f.boot->identity());
             f.app->setName("ZR80CPB");
         },
         0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshHost();
        app = makeDefinition(kAppIdentity, {false, false, true});
        loadDefinition(app);
        boot = makeDefinition(kBootIdentity, {false, false, false});
        host->installed = boot;
        engine().setIdentity(boot->identity());
        readReply = Bytes{1};
        readCode = writeCode = identifyCode = 0;
        c.arrange(*this);
        engine().script("read", {{readCode, readReply}});
        engine().script("write", {{writeCode}});
        engine().script("identify", {{identifyCode}});
        engine().script("block", {{0}});
        const int lookupsBefore = int(host->lookups.size());
        startImage(401409);
        advance(2000);
        EXPECT_EQ(txn->resultCode(), c.code);
        if (*c.line) {
            EXPECT_TRUE(logged(c.line));
        }
        EXPECT_EQ(engine().count("block"), c.sends ? 1 : 0);
        if (std::string(c.name) == "the loaded definition is the bootloader's already") {
            EXPECT_EQ(int(host->lookups.size()), lookupsBefore);
        }
    }
}

TEST_F(CoProTest, ResetObjectGoneBeforeTheWrite)
{
    startImage(401409);
    // The definition loses the object while the read is out.
    ASSERT_EQ(kinds(), Strings{"read"});
    auto other = makeDefinition(kAppIdentity, {false, false, false});
    host->ecu()->setDefinition(other.get());
    engine().finish(engine().requests.back().id, 0, {1});
    engine().pump();
    EXPECT_EQ(txn->resultCode(), ecuerror::kGenericError);
}

TEST_F(CoProTest, AbortDuringTheResetWaitEndsAtTheShot)
{
    scriptReset();
    startImage(401409);
    EXPECT_TRUE(txn->abort());
    advance(2000);
    EXPECT_EQ(txn->resultCode(), ecuerror::kAborted);
    EXPECT_EQ(engine().count("identify"), 0);
}

TEST_F(CoProTest, FailedSendingNamesTheFirmware)
{
    app = makeDefinition(kAppIdentity, {false, false, false});
    loadDefinition(app);
    engine().script("block", {{ecuerror::kVerify}});
    start(new EcuUploadCoProcessorFirmware(
        image("copro.bin", 100, R"({"Name":"CP9","Version":"00X40"})")));
    EXPECT_EQ(txn->resultCode(), ecuerror::kVerify);
    EXPECT_TRUE(logged("log 3 Failed programming CP9 00X40."));
}

TEST_F(CoProTest, AnImageWithIdentityWaitsForItFromConstruction)
{
    app = makeDefinition(kAppIdentity, {false, false, false});
    loadDefinition(app);
    // The co-processor firmware's identity is the one its definition has.
    auto copro = makeDefinition(R"({"Name":"CP9","Version":"00X40"})", {false, false, false});
    host->installed = copro;
    auto* upload = new EcuUploadCoProcessorFirmware(
        image("copro.bin", 100, R"({"Name":"CP9","Version":"00X40"})"));
    // 6 s pass between construction and the end of sending.
    upload->setTimerService(&timers);
    txn = upload;
    host->runImmediately(upload, client.signals);
    // Without a marker the image names its identity to the fin reader only.
    EXPECT_EQ(upload->firmwareIdentity.name(), "CP9");
    advance(6000);
    engine().finish(engine().requests.back().id, 0);
    engine().pump();
    ASSERT_EQ(engine().count("identify"), 1);
    // The first mismatch already prompts: more than 5 s since construction.
    engine().finish(engine().requests.back().id, 0);
    engine().pump();
    EXPECT_EQ(host->resetPrompts, std::vector<int>{7});
    advance(3000);
    engine().setIdentity(copro->identity());
    engine().finish(engine().requests.back().id, 0);
    engine().pump();
    EXPECT_EQ(txn->resultCode(), 0u);
    EXPECT_EQ(host->loaded, copro);
}

TEST_F(CoProTest, NotReadyFailsUnspecified)
{
    engine().setStatus(0);
    startImage(10);
    EXPECT_FALSE(started);
    EXPECT_EQ(txn->resultCode(), ecuerror::kUnspecified);
}

TEST_F(CoProTest, AMissingImageEndsWithTheException)
{
    start(new EcuUploadCoProcessorFirmware(korr::testing::pathText(dir / "missing.bin")));
    EXPECT_EQ(txn->resultCode(), ecuerror::kException);
    EXPECT_TRUE(engine().requests.empty());
}

} // namespace
} // namespace vellora::txntest::firmwaretest
