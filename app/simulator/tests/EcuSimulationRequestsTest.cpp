// The simulated ECU's answers to single requests: the golden table of
// requests and replies, the security gate and the unlock sequence, the
// "comok" gate of the special requests and the states they start. Driven
// one idle step at a time on the test's thread through the in-process port.
#include "app/simulator/testsupport/SimRequestFixture.h"

#include "app/simulator/EcuSimCal.h"
#include "ecu/comms/IProtocol.h"
#include "ecu/memory/EcuComCode.h"
#include "testing/HexText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace simtest;

namespace simrequeststest {

class Stepped
{
public:
    explicit Stepped(const Options& options = Options())
        : vdf(makeDefinition(options)), sim(EcuSimulation::Mode::Serial), host(sim)
    {
        sim.setup(korr::String("COM"), vdf.get());
        sim.setHeader(makeHeader(0x90, 0));
        sim.resetForRun();
    }
    ~Stepped() { korr::testing::pumpEvents(); }

    void poke(std::uint32_t address, const Bytes& bytes) { pokeMemory(sim, address, bytes); }
    Bytes peek(std::uint32_t address, std::size_t size) { return peekMemory(sim, address, size); }
    // One request through one idle step; the reply is everything the
    // simulator wrote back.
    Bytes ask(const Bytes& request)
    {
        host.send(request);
        sim.idleStep();
        return drain();
    }
    // Everything the simulator wrote back: it ran on this thread, so all of
    // it is there and nothing more is to come.
    Bytes drain()
    {
        Bytes out;
        sim.takeBuffered(out);
        return out;
    }
    void allowSpecials() { poke(kComok, {0}); }
    void secure(bool on) { poke(kSecstat, {std::uint8_t(on ? 0x80 : 0x00)}); }

    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim;
    Host host;
};

struct Row
{
    const char* name;
    std::function<void(Stepped&)> before;
    Bytes request;
    Bytes reply;
    std::function<void(Stepped&)> after;
};

void presetMemory(Stepped& s)
{
    s.poke(0x0100, {0x12, 0x34, 0x56});
    s.poke(0x7000, {1, 2, 3, 4, 5, 6, 7, 8});
    // Log table: entry 2 names 0x0100 (2 bytes), entry 3 0x0102 (1 byte).
    s.poke(kLogTable, {0, 0, 0, 0, 0x00, 0x21, 0x02, 0x01});
}

} // namespace simrequeststest

using namespace simrequeststest;

TEST(EcuSimulationRequests, GoldenTable)
{
    const auto nothing = [](Stepped&) {};
    const auto readOnly = [](Stepped& s) { s.sim.setReadOnly(true); };
    const auto secured = [](Stepped& s) { s.secure(true); };
    const auto specials = [](Stepped& s) { s.allowSpecials(); };
    const auto expectAt = [](std::uint32_t address, Bytes bytes) {
        return [address, bytes](Stepped& s) { EXPECT_EQ(s.peek(address, bytes.size()), bytes); };
    };
    const std::vector<Row> rows = {
        // Memory reads.
        {"short read of 1 byte", nothing, {0xC1, 0x00}, {0xC1, 0x00, 0x00, 0x12}, nullptr},
        {"short read of 2 bytes", nothing, {0xE1, 0x00}, {0xE1, 0x00, 0x12, 0x34}, nullptr},
        {"extended read of 4 bytes",
         nothing,
         {0x32, 0x70, 0x00},
         withXor({0x32, 0x70, 0x00, 1, 2, 3, 4}),
         nullptr},
        {"extended read of 1 byte",
         nothing,
         {0x30, 0x70, 0x00},
         withXor({0x30, 0x70, 0x00, 1}),
         nullptr},
        {"extended read of unwritten memory",
         nothing,
         {0x33, 0x78, 0x00},
         withXor({0x33, 0x78, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         nullptr},
        // Memory writes.
        {"short write of 1 byte",
         nothing,
         {0x82, 0x00, 0x00, 0x5A},
         {0x82, 0x00, 0x00, 0x5A},
         expectAt(0x0200, {0x5A})},
        {"short write of 2 bytes",
         nothing,
         {0xA2, 0x02, 0xAB, 0xCD},
         {0xA2, 0x02, 0xAB, 0xCD},
         expectAt(0x0202, {0xAB, 0xCD})},
        {"extended write of 2 bytes",
         nothing,
         withXor({0x21, 0x71, 0x00, 0x11, 0x22}),
         {0x21, 0x71, 0x00, xorOf({0x21, 0x71, 0x00, 0x11, 0x22})},
         expectAt(0x7100, {0x11, 0x22})},
        // Read-only.
        {"read-only: extended write refused", readOnly, withXor({0x20, 0x70, 0x00, 0x99}), kError,
         expectAt(0x7000, {1})},
        {"read-only: short 2-byte write shows memory",
         readOnly,
         {0xA1, 0x00, 0xEE, 0xEE},
         {0xA1, 0x00, 0x12, 0x34},
         expectAt(0x0100, {0x12, 0x34})},
        {"read-only: short 1-byte write shows memory",
         readOnly,
         {0x81, 0x00, 0x07, 0xEE},
         {0x81, 0x00, 0x07, 0x12},
         expectAt(0x0100, {0x12})},
        // The security gate.
        {"secured: read inside a region refused", secured, {0x30, 0x40, 0x00}, kError, nullptr},
        {"secured: write inside a region refused", secured, withXor({0x20, 0x50, 0x00, 0x01}),
         kError, expectAt(0x5000, {0})},
        {"secured: identity header readable",
         secured,
         {0xDF, 0x05},
         {0xDF, 0x05, 0x00, 'S'},
         nullptr},
        {"secured: last open byte 0x1F1E readable",
         secured,
         {0x30, 0x1F, 0x1E},
         withXor({0x30, 0x1F, 0x1E, 0}),
         nullptr},
        {"secured: outside every region readable",
         secured,
         {0x30, 0x70, 0x00},
         withXor({0x30, 0x70, 0x00, 1}),
         nullptr},
        // Blobs.
        {"blob write",
         nothing,
         withXor({0x02, 0x12, 0, 0, 0, 4, 0xAA, 0xBB, 0xCC, 0xDD}),
         {0x02, 0x12, 0, 0, 0, 4, xorOf({0x02, 0x12, 0, 0, 0, 4, 0xAA, 0xBB, 0xCC, 0xDD})},
         nullptr},
        {"blob read of a fresh blob gives zeros",
         nothing,
         {0x03, 0x33, 0, 0, 0, 8},
         withXor({0x03, 0x33, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}),
         nullptr},
        {"blob query is echoed", nothing, withXor({0x02, 0x1F, 0, 0, 0, 0}),
         withXor({0x02, 0x1F, 0, 0, 0, 0}), nullptr},
        {"blob read past the declared size", nothing, {0x03, 0x12, 0, 0, 0, 14}, kError, nullptr},
        {"blob read at the declared end",
         nothing,
         {0x03, 0x12, 0, 0, 0, 12},
         withXor({0x03, 0x12, 0, 0, 0, 12, 0, 0, 0, 0}),
         nullptr},
        {"blob offset + size wraps 32 bits",
         nothing,
         {0x03, 0x12, 0xFF, 0xFF, 0xFF, 0xFE},
         kError,
         nullptr},
        {"blob number beyond the table", nothing, {0x03, 0x52, 0, 0, 0, 0}, kError, nullptr},
        {"blob number without a declaration", nothing, {0x03, 0x22, 0, 0, 0, 0}, kError, nullptr},
        {"blob while secured is served",
         secured,
         {0x03, 0x31, 0, 0, 0, 0},
         withXor({0x03, 0x31, 0, 0, 0, 0, 0, 0}),
         nullptr},
        // Log-table reads.
        {"log codes from entry 2", specials, {0x62}, {0x62, 0x12, 0x34, 0x56}, nullptr},
        {"log codes skip zero entries", specials, {0x60}, {0x60, 0x12, 0x34, 0x56}, nullptr},
        {"log codes from the last entry", specials, {0x63}, {0x63, 0x56}, nullptr},
        {"log codes past the table", specials, {0x64}, kError, nullptr},
        {"log codes while comok counts", nothing, {0x62}, kError, nullptr},
        {"log codes while secured",
         [](Stepped& s) {
             s.allowSpecials();
             s.secure(true);
         },
         {0x62},
         kError,
         nullptr},
        // The first system object: cleared, redirected to the second.
        {"command cell write goes to its target",
         nothing,
         withXor({0x20, 0x60, 0x10, 0x55}),
         {0x20, 0x60, 0x10, xorOf({0x20, 0x60, 0x10, 0x55})},
         [](Stepped& s) {
             EXPECT_EQ(s.peek(kSystem0, 1), Bytes{0});
             EXPECT_EQ(s.peek(kSystem1, 1), Bytes{0x55});
         }},
        // FTR_ACK: a write into it (with the sixth ECU string present) sets it to 1.
        {"FTR_ACK acknowledges a write",
         nothing,
         withXor({0x20, 0x60, 0x02, 0x00}),
         {0x20, 0x60, 0x02, xorOf({0x20, 0x60, 0x02, 0x00})},
         expectAt(kFtrAck, {1})},
        // Requests that decode as nothing served.
        {"special 0x00 refused", specials, {0x00}, kError, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stepped s;
        presetMemory(s);
        row.before(s);
        EXPECT_EQ(korr::testing::toHex(s.ask(row.request)), korr::testing::toHex(row.reply));
        if (row.after)
            row.after(s);
        EXPECT_EQ(s.sim.state(), EcuSimulation::State::Idle);
    }
}

TEST(EcuSimulationRequests, CrcCheckByteIsTheLowByteOfCcittFalse)
{
    const std::string text = "123456789";
    EXPECT_EQ(
        vellora::crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        0x29B1);
}

TEST(EcuSimulationRequests, SpecialRequestsChooseTheState)
{
    using S = EcuSimulation::State;
    struct Case
    {
        std::uint8_t request;
        std::optional<S> state; // none: refused
    };
    const Case cases[] = {
        {'\\', S::ReceiveCalibration}, {'X', S::ReceiveFirmware},  {'L', S::SendCalibration},
        {'H', S::SendRawLog},          {'N', S::SendBootloader},   {'J', S::SendFirmware},
        {0x14, S::ReceiveCalibration}, {0x10, S::ReceiveFirmware}, {0x04, S::SendCalibration},
        {0x01, S::SendRawLog},         {0x40, S::SendRawLog},      {0x06, S::SendBootloader},
        {0x0A, S::SendFirmware},       {0x00, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.request));
        Stepped s;
        s.allowSpecials();
        const Bytes reply = s.ask({c.request});
        if (!c.state) {
            EXPECT_EQ(reply, kError);
            EXPECT_EQ(s.sim.state(), S::Idle);
        } else {
            // The state's handler answers at the next pass of the loop.
            EXPECT_TRUE(reply.empty());
            EXPECT_EQ(s.sim.state(), *c.state);
        }
    }
}

TEST(EcuSimulationRequests, BlockTransfersWaitForThirtyOneGoodReplies)
{
    Stepped s;
    // After the thread's reset "comok" is 31: a transfer is refused, and the
    // refusal starts the count again.
    EXPECT_EQ(s.ask({'L'}), kError);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(s.ask({0xC1, 0x00}).size(), 4u);
    EXPECT_EQ(s.ask({'L'}), kError);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(s.ask({0xC1, 0x00}).size(), 4u);
    EXPECT_TRUE(s.ask({'L'}).empty());
    EXPECT_EQ(s.sim.state(), EcuSimulation::State::SendCalibration);
}

TEST(EcuSimulationRequests, UnlockSequence)
{
    const auto write = [](std::uint32_t address, std::uint8_t value) {
        return Bytes{0x20, std::uint8_t(address >> 8), std::uint8_t(address), value,
                     std::uint8_t(0x20 ^ (address >> 8) ^ (address & 0xFF) ^ value)};
    };
    const auto shortWrite = [](std::uint32_t address, std::uint8_t value) {
        return Bytes{std::uint8_t(0x80 | ((address >> 8) & 0x1F)), std::uint8_t(address), 0, value};
    };
    const Bytes regionRead{0x30, 0x40, 0x00};
    const std::string password = kPassword;
    const auto prepare = [&](Stepped& s) {
        s.poke(kPasswordAddress, Bytes(password.begin(), password.end()));
        s.poke(kCalStart, {0x77});
        s.secure(true);
    };

    {
        SCOPED_TRACE("the six characters in order unsecure");
        Stepped s;
        prepare(s);
        for (int i = 0; i < 6; ++i) {
            const Bytes request = write(kPasswordAddress + i, std::uint8_t(password[i]));
            // The reply echoes bytes 0-2 and the check byte.
            EXPECT_EQ(s.ask(request), (Bytes{request[0], request[1], request[2], request[4]}));
            EXPECT_EQ(s.sim.securityPosition(), i + 1 == 6 ? 0 : i + 1);
        }
        EXPECT_FALSE(s.sim.isSecured());
        EXPECT_EQ(s.peek(kSecstat, 1)[0] & 0x80, 0);
        EXPECT_EQ(s.ask(regionRead), withXor({0x30, 0x40, 0x00, 0x77}));
        // The characters were compared, never written.
        EXPECT_EQ(s.peek(kPasswordAddress, 6), Bytes(password.begin(), password.end()));
        // Secured again, the same sequence unlocks again.
        s.secure(true);
        for (int i = 0; i < 6; ++i)
            s.ask(write(kPasswordAddress + i, std::uint8_t(password[i])));
        EXPECT_FALSE(s.sim.isSecured());
    }
    {
        SCOPED_TRACE("a wrong character keeps it secured");
        Stepped s;
        prepare(s);
        for (int i = 0; i < 6; ++i) {
            const std::uint8_t c = i == 3 ? '?' : std::uint8_t(password[i]);
            s.ask(shortWrite(0x1FFF, 0)); // outside: answered, no effect on the sequence
            const Bytes request = write(kPasswordAddress + i, c);
            s.ask(request);
        }
        EXPECT_TRUE(s.sim.isSecured());
        EXPECT_EQ(s.ask(regionRead), kError);
    }
    {
        SCOPED_TRACE("out of order starts again");
        Stepped s;
        prepare(s);
        s.ask(write(kPasswordAddress + 0, std::uint8_t(password[0])));
        s.ask(write(kPasswordAddress + 1, std::uint8_t(password[1])));
        EXPECT_EQ(s.sim.securityPosition(), 2);
        s.ask(write(kPasswordAddress + 4, std::uint8_t(password[4])));
        EXPECT_EQ(s.sim.securityPosition(), 0);
        for (int i = 0; i < 6; ++i)
            s.ask(write(kPasswordAddress + i, std::uint8_t(password[i])));
        EXPECT_FALSE(s.sim.isSecured());
    }
    {
        SCOPED_TRACE("0xFF as the sixth character in order wipes the memory");
        Stepped s;
        prepare(s);
        for (int i = 0; i < 5; ++i)
            s.ask(write(kPasswordAddress + i, std::uint8_t(password[i])));
        const Bytes wipe = write(kPasswordAddress + 5, 0xFF);
        EXPECT_EQ(s.ask(wipe), (Bytes{wipe[0], wipe[1], wipe[2], wipe[4]}));
        EXPECT_EQ(s.sim.securityPosition(), 0);
        EXPECT_EQ(s.peek(kCalStart, 1), Bytes{0});
        EXPECT_EQ(s.peek(kPasswordAddress, 6), Bytes(6, 0));
    }
    {
        SCOPED_TRACE("short-form unlock writes echo the request");
        Stepped s;
        prepare(s);
        for (int i = 0; i < 6; ++i) {
            const Bytes request = shortWrite(kPasswordAddress + i, std::uint8_t(password[i]));
            EXPECT_EQ(s.ask(request), request);
        }
        // 0x4020 does not fit 13 bits: the short frames name 0x0020.., which
        // is no password address, so nothing unlocked.
        EXPECT_TRUE(s.sim.isSecured());
    }
}

TEST(EcuSimulationRequests, DefinitionWithoutComokOrSecstat)
{
    Options options;
    options.withComok = false;
    options.withSecstat = false;
    Stepped s(options);
    s.poke(0x0100, {0x12});
    // No "comok": special requests are never held back; no "secstat": never
    // secured.
    EXPECT_TRUE(s.ask({'L'}).empty());
    EXPECT_EQ(s.sim.state(), EcuSimulation::State::SendCalibration);
    s.sim.setState(EcuSimulation::State::Idle);
    EXPECT_FALSE(s.sim.isSecured());
    EXPECT_EQ(s.ask({0x30, 0x40, 0x00}), withXor({0x30, 0x40, 0x00, 0x00}));
}

TEST(EcuSimulationRequests, ThirteenBitProtocolAnswersShortFrames)
{
    Options options;
    options.protocolKind = vellora::ProtocolKind::Korr13Bit;
    Stepped s(options);
    s.poke(0x0100, {0x12, 0x34});
    EXPECT_EQ(s.ask({0xE1, 0x00}), (Bytes{0xE1, 0x00, 0x12, 0x34}));
    EXPECT_EQ(s.ask({0xA1, 0x10, 0x01, 0x02}), (Bytes{0xA1, 0x10, 0x01, 0x02}));
    EXPECT_EQ(s.peek(0x0110, 2), (Bytes{0x01, 0x02}));
}

TEST(EcuSimulationRequests, CommandCellWriteBringsTheRegionChecksumUpToDate)
{
    Stepped s;
    s.poke(kCalStart, {0x10, 0x20});
    std::int64_t expected = -1;
    ASSERT_TRUE(s.sim.memory()->regionChecksum(0, expected));
    ASSERT_NE(s.peek(kChecksumAddress, 2),
              (Bytes{std::uint8_t(expected >> 8), std::uint8_t(expected)}));
    s.ask(withXor({0x20, 0x60, 0x10, 0x80}));
    // Stored most significant byte first.
    EXPECT_EQ(s.peek(kChecksumAddress, 2),
              (Bytes{std::uint8_t(expected >> 8), std::uint8_t(expected)}));
    EXPECT_EQ(s.peek(kSystem0, 1), Bytes{0});
    EXPECT_EQ(s.peek(kSystem1, 1), Bytes{0x80});
}
