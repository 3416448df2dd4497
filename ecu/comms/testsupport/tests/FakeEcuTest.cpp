// The fake ECU itself: each frame form answered as the protocols expect,
// register scripts, faults and extensions.
#include "ecu/comms/IProtocol.h"
#include "ecu/comms/testsupport/FakeEcu.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::commstest;

namespace {

// The one protocol setup of these tests. Encoding, checking and decoding each build it anew, so
// they agree on the form of a frame.
ProtocolSpec extendedSpec()
{
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::KorrExtended);
    s.readLength = s.writeLength = 64;
    return s;
}

// Encodes with the engine's own protocol code, so the fake ECU is fed real request frames instead
// of bytes written out by hand.
Bytes request(const CommsCommand& c)
{
    Bytes out;
    protocolOf(extendedSpec()).encodeRequest(extendedSpec(), out, c);
    return out;
}

// `extra` picks the area of a block command: the tests below reach plain memory with 0 and a
// separate blob area with 3. Plain reads and writes leave it unset.
CommsCommand command(std::uint16_t code, std::uint32_t address, std::uint32_t size,
                     Bytes data = {}, std::optional<std::uint32_t> extra = std::nullopt)
{
    CommsCommand c;
    c.set(EcuDataRef{address, size, 0}, code, 1, true);
    c.data.assign(data);
    c.extra = extra;
    return c;
}

bool accepted(const CommsCommand& c, const Bytes& reply)
{
    // The validator compares a reply with its request, so the request is encoded again here. A
    // protocol that has no validator for the command accepts any reply.
    const Bytes req = request(c);
    ReplyValidator check = protocolOf(extendedSpec()).replyValidator(extendedSpec(), c);
    return check == nullptr || check(req, reply);
}

} // namespace

TEST(FakeEcu, AnswersEveryMemoryFrameFormAsTheProtocolChecksIt)
{
    FakeEcu ecu;
    // Each byte holds its own offset, so a read's expected data follows from its address: 2 bytes
    // at 0x1002 are {2, 3}.
    for (int i = 0; i < 64; ++i)
        ecu.memory[0x1000 + i] = std::uint8_t(i);
    struct Case
    {
        CommsCommand c;
        Bytes data;
    } cases[] = {
        {command(commscode::kRead, 0x1001, 1), {1}},
        {command(commscode::kRead, 0x1002, 2), {2, 3}},
        {command(commscode::kRead, 0x1000, 8), {0, 1, 2, 3, 4, 5, 6, 7}},
        {command(commscode::kWrite, 0x2000, 4, {9, 8, 7, 6}), {}},
        {command(commscode::kBlockRead, 0x1004, 4, {}, 0), {4, 5, 6, 7}},
        {command(commscode::kBlockWrite, 0x3000, 2, {0xAA, 0xBB}, 0), {}},
    };
    for (const Case& k : cases) {
        const Bytes reply = ecu.feed(request(k.c));
        EXPECT_TRUE(accepted(k.c, reply)) << k.c.code << " at " << k.c.address;
        // Writes carry no expected data. Their effect is checked in memory after the loop, on the
        // last byte of each: 0x2003 holds 6 and 0x3001 holds 0xBB.
        if (!k.data.empty()) {
            comms::SmallBuffer data;
            protocolOf(extendedSpec()).decodeReply(extendedSpec(), reply, nullptr, &data);
            EXPECT_EQ(data.toVector(), k.data);
        }
    }
    EXPECT_EQ(ecu.memory[0x2003], 6);
    EXPECT_EQ(ecu.memory[0x3001], 0xBB);
}

TEST(FakeEcu, BlobAreasAreSeparateAndErased)
{
    FakeEcu ecu;
    EXPECT_EQ(ecu.feed(request(command(commscode::kBlockWrite, 4, 2, {1, 2}, 3))).size(), 7u);
    const Bytes reply = ecu.feed(request(command(commscode::kBlockRead, 0, 8, {}, 3)));
    // Six bytes before the data, 8 data bytes and one after them make 15. A shorter reply must
    // stop the test here, since the iterators below would run past its end.
    ASSERT_EQ(reply.size(), 15u);
    EXPECT_EQ(Bytes(reply.begin() + 6, reply.end() - 1),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0xFF, 0xFF}));
    // The write to offset 4 of area 3 must not show up at memory address 4.
    EXPECT_EQ(ecu.memory[4], 0);
    EXPECT_EQ(ecu.feed(request(command(commscode::kBlockCommand, 6, 0, {}, 3))).size(), 7u);
}

TEST(FakeEcu, ScriptedReadsComeBeforeMemoryAndProgramControlSetsPack)
{
    FakeEcu ecu;
    ecu.scriptReads(0x100, {3, 3});
    ecu.setProgramControl(0x200, 0x201, 0x80, 1);
    // The reply to a one-byte read is four bytes long with the value last; at() throws if the
    // reply is shorter.
    auto readOne = [&](std::uint32_t a) { return ecu.feed(request(command(2, a, 1))).at(3); };
    EXPECT_EQ(readOne(0x100), 3);
    EXPECT_EQ(readOne(0x100), 3);
    // Both scripted values are used up, so this read falls through to memory, which is still 0.
    EXPECT_EQ(readOne(0x100), 0);
    ecu.feed(request(command(commscode::kWrite, 0x200, 1, {0x80})));
    // The order of these reads matters: the first one still sees the 0x80 just written, the second
    // sees it cleared, and then 0x201 shows 0x80.
    EXPECT_EQ(readOne(0x200), 0x80);
    EXPECT_EQ(readOne(0x200), 0);
    EXPECT_EQ(readOne(0x201), 0x80);
}

TEST(FakeEcu, DataListReadAnswersTheTableFromTheEntryToTheEnd)
{
    FakeEcu ecu;
    ecu.setDataList({0x400, 2, 4, false});
    // Entries 2 and 3: a 2-byte value at 0x10 and a byte at 0x20.
    ecu.memory[0x404] = 0x10;
    // Entries are 2 bytes wide, so entry 2 lies at 0x400 + 2 * 2 = 0x404. The 0x20 in its second
    // byte makes the value two bytes long; entry 3 leaves that byte 0 for a single byte.
    ecu.memory[0x405] = 0x20;
    ecu.memory[0x406] = 0x20;
    ecu.memory[0x10] = 0xA1;
    ecu.memory[0x11] = 0xA2;
    ecu.memory[0x20] = 0xB1;
    EXPECT_EQ(ecu.feed(Bytes{0x62}), (Bytes{0x62, 0xA1, 0xA2, 0xB1}));
}

TEST(FakeEcu, InjectedFaultsHitTheNextRepliesThatTheFilterAccepts)
{
    FakeEcu ecu;
    const CommsCommand read = command(commscode::kRead, 0x1000, 4);
    ecu.faultFilter = [](std::span<const std::uint8_t> f) { return f[0] == 0x32; };
    ecu.injectFaults({FakeEcu::Fault::Lost, FakeEcu::Fault::BadChecksum,
                      FakeEcu::Fault::WrongTag});
    // A one-byte read has another first byte than 0x32, so it gets its normal reply and uses up no
    // fault. The 4-byte reads below then take the three faults in order, and the fourth finds none
    // left.
    EXPECT_EQ(ecu.feed(request(command(commscode::kRead, 0x1000, 1))).size(), 4u);
    EXPECT_TRUE(ecu.feed(request(read)).empty());
    EXPECT_FALSE(accepted(read, ecu.feed(request(read))));
    EXPECT_FALSE(accepted(read, ecu.feed(request(read))));
    EXPECT_TRUE(accepted(read, ecu.feed(request(read))));
}

TEST(FakeEcu, ExtensionsTakeTheirFramesFirst)
{
    struct Letters : FakeEcuExtension
    {
        std::size_t frameLength(const FakeEcu&, std::span<const std::uint8_t> p) override
        {
            return p[0] == 'Z' ? 1 : kNotMine;
        }
        void answer(FakeEcu&, std::span<const std::uint8_t>, Bytes& out) override
        {
            out.push_back('Z');
        }
    };
    FakeEcu ecu;
    ecu.addExtension(std::make_shared<Letters>());
    // One feed holds two frames: the extension claims only the 'Z', and the rest goes to the ECU's
    // built-in handling, which answers C0 01 00 00.
    EXPECT_EQ(ecu.feed(Bytes{'Z', 0xC0, 0x01}), (Bytes{'Z', 0xC0, 0x01, 0, 0}));
}
