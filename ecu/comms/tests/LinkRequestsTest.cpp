// Identification, link confirmation, the security check, passwords and the
// baud-rate switch, through the engine against the fake ECU.
#include "ecu/comms/BlockXferRequest.h"
#include "ecu/comms/IdentifyRequest.h"
#include "ecu/comms/tests/RequestTestFixture.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/SecurityChar.h"

#include <cstring>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace {

// The address and, for writes, the first data byte of a memory frame.
struct Frame
{
    bool write = false;
    std::uint32_t address = 0;
    std::uint8_t data = 0;
};

std::optional<Frame> memoryFrame(const Bytes& f)
{
    if (f.empty())
        return std::nullopt;
    const std::uint8_t b = f[0];
    if ((b & 0xC0) == 0xC0 || (b & 0xC0) == 0x80) {
        Frame r{(b & 0xC0) == 0x80, (((std::uint32_t(b) << 8) | f[1]) & 0x1FFF), 0};
        if (r.write)
            r.data = f[3];
        return r;
    }
    if ((b & 0xE0) == 0x20 && f.size() >= 3) {
        Frame r{(b & 0x10) == 0, (std::uint32_t(f[1]) << 8) | f[2], 0};
        if (r.write && f.size() > 3)
            r.data = f[3];
        return r;
    }
    return std::nullopt;
}

class LinkRequests : public EngineFixture
{
protected:
    void writeIdentity(const char* type, const char* version, std::uint8_t capability)
    {
        withEcu([&](FakeEcu& ecu) {
            std::memcpy(&ecu.memory[0x1F00], type, std::strlen(type));
            std::memcpy(&ecu.memory[0x1F08], version, std::strlen(version));
            ecu.memory[0x1F14] = capability;
            return 0;
        });
    }

    std::vector<Frame> frames()
    {
        std::lock_guard g(port->lock);
        std::vector<Frame> out;
        for (const Bytes& f : port->ecu.received)
            if (auto m = memoryFrame(f))
                out.push_back(*m);
        return out;
    }

    std::vector<Frame> writes()
    {
        std::vector<Frame> out;
        for (const Frame& f : frames())
            if (f.write)
                out.push_back(f);
        return out;
    }

    bool hasMessage(RequestId id, const char* text)
    {
        for (const korr::String& m : messagesOf(id))
            if (m == text)
                return true;
        return false;
    }
};

} // namespace

TEST_F(LinkRequests, IdentifiesFromTwentyOneShortReads)
{
    writeIdentity("KORRTEST", "01.23", 0x91);
    start(false);
    const RequestId id = engine->identify();
    ASSERT_EQ(waitFor(id), 0);
    std::vector<std::uint32_t> reads;
    for (const Frame& f : frames())
        if (!f.write && f.address >= 0x1F00 && f.address <= 0x1F14)
            reads.push_back(f.address);
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    EXPECT_EQ(reads.size(), 21u);
    EXPECT_EQ(engine->identityBytes().size(), 21u);
    EXPECT_EQ(engine->identityBytes()[20], 0x91);
    EXPECT_EQ(engine->baseIdentity().stringValue("Name").value_or(""), "KORRTEST");
    EXPECT_TRUE(engine->baseIdentity().boolValue("HasCalBlockTransfer"));
    EXPECT_TRUE(engine->baseIdentity().boolValue("LegacyIdentity"));
    EXPECT_TRUE(hasMessage(id, "Identifying ECU"));
}

TEST_F(LinkRequests, CapabilityByteNeedsItsValidNibbleForBlockTransfers)
{
    writeIdentity("KORRTEST", "01.23", 0x81);
    start(false);
    ASSERT_EQ(waitFor(engine->identify()), 0);
    EXPECT_FALSE(engine->baseIdentity().boolValue("HasCalBlockTransfer", true));
}

TEST_F(LinkRequests, BaudSearchTriesTheCandidatesInOrderSkippingDisallowedRates)
{
    struct Case
    {
        std::vector<std::uint32_t> allowed;
        bool triesNineThousandSixHundred;
    } cases[] = {{{}, true}, {{38400, 115200}, false}};
    for (const Case& c : cases) {
        SetUp();
        writeIdentity("KORRTEST", "01.23", 0x91);
        FakePortState* s = port.get();
        port->responder = [s](const Bytes& request) {
            Bytes reply;
            if (s->baud == 38400)
                s->ecu.feed(request.data(), request.size(), reply);
            return reply;
        };
        services->portOptions.permittedBaudRates = c.allowed;
        start(false);
        engine->setBaudSearch(true);
        const RequestId id = engine->identify();
        EXPECT_EQ(waitFor(id), 0);
        EXPECT_EQ(hasMessage(id, "Baud rate set at 9600"), c.triesNineThousandSixHundred);
        EXPECT_TRUE(hasMessage(id, "Baud rate set at 38400"));
        EXPECT_EQ(engine->baseIdentity().stringValue("Name").value_or(""), "KORRTEST");
        TearDown();
    }
}

TEST_F(LinkRequests, TheExtendedIdentityComesThroughTheBlockTransfersByDefault)
{
    start(false);
    using Make = std::unique_ptr<Request> (*)(KorrCommsRequest&, std::shared_ptr<Bytes>);
    const Make* make = engine->extendedIdentityMaker().target<Make>();
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(*make, &makeExtendedIdentityDownload);
}

TEST_F(LinkRequests, ExtendedIdentityIsAskedOnlyOfUnitsThatAreNoBootLoaders)
{
    struct Case
    {
        const char* type;
        const char* extended;
        bool asked;
        const char* name;
        bool mismatch;
    } cases[] = {
        {"KORRTEST", "{\"Name\":\" KORRTEST \",\"Version\":\"01.23\",\"ModelBuildID\":\"77\"}",
         true, "KORRTEST", false},
        {"KORRTEST", "{\"Name\":\"OTHER\",\"Version\":\"01.23\"}", true, "KORRTEST", true},
        {"KORRBOOT", "{\"Name\":\"X\"}", false, "KORRBOOT", false},
        {"KORR CPB", "{\"Name\":\"X\"}", false, "KORR CPB", false},
    };
    for (const Case& c : cases) {
        SetUp();
        writeIdentity(c.type, "01.23", 0x91);
        port->hasStream = [](int type, bool input) { return input && type == 9; };
        bool asked = false;
        // A handler that downloads the text at once.
        struct Handler : Request
        {
            KorrCommsRequest* owner = nullptr;
            std::shared_ptr<Bytes> sink;
            std::string text;
            bool fillOp(Operation&) override
            {
                sink->assign(text.begin(), text.end());
                owner->complete(0);
                return false;
            }
            void onOpDone(Operation&, bool&) override {}
            bool hasWork() override { return !owner->isFinished(); }
            int queueClass() override { return 1; }
        };
        start(false);
        engine->setExtendedIdentityMaker(
            [&](KorrCommsRequest& owner, std::shared_ptr<Bytes> sink) -> std::unique_ptr<Request> {
                asked = true;
                auto h = std::make_unique<Handler>();
                h->owner = &owner;
                h->sink = sink;
                h->text = c.extended;
                return h;
            });
        const RequestId id = engine->identify();
        EXPECT_EQ(waitFor(id), 0) << c.type;
        EXPECT_EQ(asked, c.asked) << c.type;
        EXPECT_EQ(korr::String::fromUtf8(engine->baseIdentity().stringValue("Name").value_or(""))
                      .trimmed(),
                  c.name);
        bool warned = false;
        for (const auto& m : client.messages)
            warned = warned || m.text.startsWith("Multi-Processor firmware mismatch");
        EXPECT_EQ(warned, c.mismatch) << c.extended;
        if (c.asked && !c.mismatch) {
            EXPECT_TRUE(hasMessage(id, "Build ID: 77"));
            EXPECT_EQ(engine->baseIdentity().stringValue("ModelBuildID").value_or(""), "77");
        }
        TearDown();
    }
}

TEST_F(LinkRequests, OperationsNeedingAConfirmedLinkWaitForComokToReadZero)
{
    value("COMOK", 0x40);
    withEcu([](FakeEcu& ecu) {
        ecu.scriptReads(0x40, {3, 3, 3});
        return 0;
    });
    start();
    ScriptedRequest* request = new ScriptedRequest(*engine);
    request->commands = {writeCommand(0x300, {0xAB})};
    engine->submit(std::unique_ptr<KorrCommsRequest>(request), RequestList::General);
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 1; }));
    EXPECT_EQ(request->results[0], 0u);
    int pollsBefore = 0;
    for (const Frame& f : frames()) {
        if (f.write && f.address == 0x300)
            break;
        if (!f.write && f.address == 0x40)
            ++pollsBefore;
    }
    EXPECT_GE(pollsBefore, 4);
    EXPECT_EQ(engine->keepAliveRequest().lastValue(), 0u);
}

TEST_F(LinkRequests, WithoutComokNothingIsPolled)
{
    start();
    EXPECT_FALSE(engine->keepAliveRequest().isEnabled());
    ScriptedRequest* request = new ScriptedRequest(*engine);
    request->commands = {writeCommand(0x300, {0xAB}), writeCommand(0x301, {0xCD})};
    engine->submit(std::unique_ptr<KorrCommsRequest>(request), RequestList::General);
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 2; }));
    for (const Frame& f : frames())
        EXPECT_TRUE(f.write || f.address == 0x1F00) << f.address;
}

TEST_F(LinkRequests, SecurityCheck)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    struct Case
    {
        const char* what;
        bool secstat;
        std::uint8_t secstatValue;
        bool probe;
        bool probeAnswers;
        std::int64_t code;
        bool locked;
        bool probeRead;
    } cases[] = {
        {"SECSTAT set", true, 0x80, false, true, 9, true, false},
        {"SECSTAT clear, nothing to probe", true, 0x00, false, true, 0, false, false},
        {"probe only", false, 0, true, true, 0, false, false},
        {"SECSTAT and a readable probe", true, 0x80, true, true, 0, false, true},
        {"SECSTAT and a refused probe", true, 0x00, true, false, 9, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        vdf->security().setWord(Security::kSecurable);
        if (c.secstat)
            value("SECSTAT", 0x44);
        if (c.probe)
            vdf->security().setProbe(EcuDataRef{0x70, 1, 0});
        withEcu([&](FakeEcu& ecu) {
            ecu.memory[0x44] = c.secstatValue;
            if (!c.probeAnswers)
                ecu.deafTo = 0x70;
            return 0;
        });
        start();
        const RequestId id = engine->readSecurityState();
        EXPECT_EQ(waitFor(id), c.code) << c.what;
        EXPECT_EQ(engine->securityState().locked.load(), c.locked) << c.what;
        bool probed = false;
        for (const Frame& f : frames())
            probed = probed || (!f.write && f.address == 0x70);
        EXPECT_EQ(probed, c.probeRead) << c.what;
        if (c.code == 0 && (c.secstat || c.probeRead)) {
            EXPECT_TRUE(hasMessage(id, "ECU is not locked.")) << c.what;
        }
        TearDown();
    }
}

TEST_F(LinkRequests, SecurityStateProbesTheFirstUnreadableByteOfARegion)
{
    Region* region = vdf->createRegion();
    region->setRange(0x8000, 0x400);
    vdf->addSystemConstant({"UNSECURE_PAGES", "0x80"});
    SecurityState state;
    state.prepare(vdf);
    ASSERT_EQ(state.probes.size(), 1u);
    EXPECT_EQ(state.probes[0].address, 0x8100u);
    EXPECT_EQ(state.probes[0].size, 1u);
}

TEST_F(LinkRequests, PasswordsGoToTheSixCharacterObjects)
{
    struct Case
    {
        WritePasswordRequest::Mode mode;
        const char* text;
        std::vector<std::uint8_t> bytes;
        const char* last;
    } cases[] = {
        {WritePasswordRequest::SetPassword, "ab", {'a', 'b', 0x14, 0x14, 0x14, 0x14},
         "Written password."},
        {WritePasswordRequest::ClearPassword, "ignored", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "Cleared password."},
        {WritePasswordRequest::Unlock, "secret", {'s', 'e', 'c', 'r', 'e', 't'}, "Unlocked ECU."},
    };
    for (const Case& c : cases) {
        SetUp();
        vdf->security().setWord(Security::kSecurable);
        for (int i = 0; i < 6; ++i)
            vdf->security().charAt(i)->setAddress(0x50 + i, 1);
        start();
        const RequestId id = engine->submit(
            std::make_unique<WritePasswordRequest>(*engine, vdf->security(), c.mode, c.text),
            RequestList::General);
        EXPECT_EQ(waitFor(id), 0);
        std::vector<std::uint8_t> written;
        for (const Frame& f : writes())
            if (f.address >= 0x50 && f.address < 0x56) {
                EXPECT_EQ(f.address, 0x50u + written.size());
                written.push_back(f.data);
            }
        EXPECT_EQ(written, c.bytes);
        EXPECT_TRUE(hasMessage(id, c.last));
        TearDown();
    }
}

TEST_F(LinkRequests, PasswordWritesRestartEightTimesThenFail)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    vdf->security().setWord(Security::kSecurable);
    for (int i = 0; i < 6; ++i)
        vdf->security().charAt(i)->setAddress(0x50 + i, 1);
    withEcu([](FakeEcu& ecu) {
        ecu.faultFilter = [](std::span<const std::uint8_t> f) {
            return f.size() > 3 && (f[0] & 0xF0) == 0x20 && f[2] == 0x53;
        };
        ecu.standingFault = FakeEcu::Fault::Lost;
        return 0;
    });
    start();
    const RequestId id = engine->submit(
        std::make_unique<WritePasswordRequest>(*engine, vdf->security(),
                                               WritePasswordRequest::SetPassword, "abcdef"),
        RequestList::General);
    EXPECT_EQ(waitFor(id), ecuerror::kWriteFailed);
    int firstCharacter = 0;
    for (const Frame& f : writes())
        firstCharacter += f.address == 0x50;
    EXPECT_EQ(firstCharacter, 9);
}

TEST_F(LinkRequests, NotSecurableEndsAtOnce)
{
    start();
    const RequestId id = engine->writePassword("ab");
    EXPECT_EQ(waitFor(id), 0);
    EXPECT_TRUE(hasMessage(id, "ECU is not securable."));
    EXPECT_TRUE(writes().empty());
}

TEST_F(LinkRequests, BaudSwitchNeverAnsweredRunsFourCyclesOfFourAttempts)
{
    value("TXBaudEx", 0x80, 2);
    FakePortState* s = port.get();
    port->responder = [s](const Bytes& request) {
        Bytes reply;
        if (s->baud == 19200)
            s->ecu.feed(request.data(), request.size(), reply);
        return reply;
    };
    start(false);
    ASSERT_EQ(waitFor(engine->identify()), 0);
    engine->onEcuDefinitionLoaded(vdf);
    const RequestId id = engine->switchBaudRate(115200);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(waitFor(id), ecuerror::kOperationFailed);
    std::vector<std::uint32_t> away;
    {
        std::lock_guard g(port->lock);
        for (std::uint32_t rate : port->baudChanges)
            if (rate != 19200)
                away.push_back(rate);
    }
    EXPECT_EQ(away, (std::vector<std::uint32_t>{115200, 49664, 115200, 49664}));
    // Every write went out, at whichever rate (the ECU heard only some).
    int switchWrites = 0;
    std::lock_guard g(port->lock);
    for (const Bytes& w : port->writes)
        if (auto f = memoryFrame(w))
            switchWrites += f->write && f->address == 0x80;
    EXPECT_EQ(switchWrites, 16);
}

TEST_F(LinkRequests, BaudSwitchAnsweredAtTheNewRateSucceeds)
{
    value("TXBaudEx", 0x80, 4);
    start();
    const RequestId id = engine->switchBaudRate(57600);
    EXPECT_EQ(waitFor(id), 0);
    std::lock_guard g(port->lock);
    EXPECT_EQ(port->baud, 57600u);
}
