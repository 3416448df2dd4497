// The simulator's datagram protocol without a socket: golden datagrams in,
// the captured datagrams out.
#include "app/simulator/EthernetSimProtocol.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ethsim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Same header as on the wire: byte 0 flags, 1 and 2 payload length, 3 to 6 sequence, byte 7 the
// XOR of the seven before it, so it has to be filled last. Flags 0xFF, sequence 5 and payload AA
// BB give FF 02 00 05 00 00 00 F8 AA BB.
Bytes datagram(std::uint8_t flags, std::uint32_t sequence, const Bytes& payload)
{
    Bytes d(8 + payload.size());
    d[0] = flags;
    d[1] = std::uint8_t(payload.size());
    d[2] = std::uint8_t(payload.size() >> 8);
    for (int i = 0; i < 4; ++i)
        d[3 + i] = std::uint8_t(sequence >> (8 * i));
    d[7] = headerXor(d.data());
    if (!payload.empty())
        std::memcpy(d.data() + 8, payload.data(), payload.size());
    return d;
}

Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes le64(std::uint64_t v)
{
    Bytes b = le32(std::uint32_t(v));
    Bytes h = le32(std::uint32_t(v >> 32));
    b.insert(b.end(), h.begin(), h.end());
    return b;
}
Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::uint16_t lengthOf(const Bytes& d) { return std::uint16_t(d[1] | (d[2] << 8)); }
std::uint32_t u32At(const Bytes& d, std::size_t at)
{
    return std::uint32_t(d[at]) | (std::uint32_t(d[at + 1]) << 8) | (std::uint32_t(d[at + 2]) << 16) |
           (std::uint32_t(d[at + 3]) << 24);
}

// A stream command datagram (flags 0x83: sequenced stream class).
Bytes command(std::uint32_t sequence, std::uint8_t cmd, std::uint8_t kind, const Bytes& rest = {})
{
    return datagram(0x83, sequence, cat({cmd, kind}, rest));
}

class ProtocolFixture : public ::testing::Test
{
protected:
    ProtocolFixture()
        : protocol(EthernetSimProtocol::Hooks{
              [this](const std::uint8_t* b, std::size_t n) { sent.emplace_back(b, b + n); },
              [this] { ++reopens; },
              [this](int kind) {
                  auto found = paths.find(kind);
                  return found == paths.end() ? korr::String() : korr::String::fromUtf8(found->second.string());
              },
              [this] { return ehlAllowed; },
              [this] { return korr::String::fromUtf8((dir / "SimCoProISP.bin").string()); },
              [this] { ++uploadsDone; },
              {}})
    {
    }

    void feed(const Bytes& d) { protocol.onDatagram(d.data(), d.size()); }
    // Feeds the datagram with the next sequence number.
    Bytes next(std::uint8_t cmd, std::uint8_t kind, const Bytes& rest = {})
    {
        // Old replies are dropped first so that sent holds just the answers to this command. The
        // sequence rises with each call, since a reused one would count as a repeat; the request
        // is returned for comparing echoes.
        sent.clear();
        const Bytes d = command(++sequence, cmd, kind, rest);
        feed(d);
        return d;
    }
    void addFile(int kind, const std::string& name, const std::string& bytes)
    {
        korr::testing::writeFile(dir / name, bytes);
        paths[kind] = dir / name;
    }
    static std::string pattern(std::size_t size)
    {
        std::string s(size, '\0');
        // i * 7 alone repeats every 256 bytes; i / 256 adds one per page, so bytes 0, 256 and 512
        // are 0, 1 and 2. A chunk taken from the wrong offset therefore does not match.
        for (std::size_t i = 0; i < size; ++i)
            s[i] = char(i * 7 + i / 256);
        return s;
    }
    // A header-only failure reply to the datagram d.
    static void expectFailure(const Bytes& reply, const Bytes& d)
    {
        ASSERT_EQ(reply.size(), 8u);
        EXPECT_EQ(reply[0], std::uint8_t(d[0] & 0x7F));
        EXPECT_EQ(lengthOf(reply), 0);
        EXPECT_EQ(u32At(reply, 3), u32At(d, 3));
        EXPECT_EQ(reply[7], headerXor(reply.data()));
    }

    korr::testing::TempDir dir;
    std::map<int, std::filesystem::path> paths;
    std::vector<Bytes> sent;
    int reopens = 0;
    int uploadsDone = 0;
    bool ehlAllowed = true;
    std::uint32_t sequence = 100;
    EthernetSimProtocol protocol;
};

} // namespace

TEST_F(ProtocolFixture, BrokenDatagramsGetNoAnswer)
{
    Bytes good = datagram(0xFF, 1, {1, 2, 3});
    Bytes badXor = good;
    badXor[7] ^= 1;
    Bytes noPayloadBit = datagram(0x7F, 2, {1});
    // In turn: one byte short of a header, a wrong XOR, a valid XOR but bit 0x80 missing, and
    // nothing at all. All four are dropped in silence, without even the header-only failure reply.
    const std::vector<Bytes> cases = {Bytes(good.begin(), good.begin() + 7), badXor, noPayloadBit, {}};
    for (const Bytes& d : cases)
        feed(d);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(protocol.inputEmpty());
}

TEST_F(ProtocolFixture, DataIsQueuedOnceAndRepeatsAreAnsweredWithTheirHeader)
{
    const Bytes d = datagram(0xFF, 5, {0xAA, 0xBB});
    feed(d);
    EXPECT_TRUE(sent.empty());
    feed(d);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x7F, 0, 0, 5, 0, 0, 0, std::uint8_t(0x7F ^ 5)}));
    EXPECT_EQ(protocol.inputSize(), 2u);

    // An older sequence, or one more than 0xFFFFFF ahead, is a repeat too.
    sent.clear();
    // From sequence 5, 4 lies behind and 0x1000005 is 0x1000000 ahead, one too many. Neither may
    // move the stored sequence, or 5 + 0xFFFFFF, the largest step still accepted, would be
    // rejected below.
    feed(datagram(0xFF, 4, {1}));
    feed(datagram(0xFF, 5 + 0x1000000, {1}));
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(protocol.inputSize(), 2u);
    feed(datagram(0xFF, 5 + 0xFFFFFF, {0xCC}));
    EXPECT_EQ(protocol.inputSize(), 3u);

    Bytes taken;
    EXPECT_EQ(protocol.takeInput(taken, 10), 3u);
    EXPECT_EQ(taken, (Bytes{0xAA, 0xBB, 0xCC}));
}

TEST_F(ProtocolFixture, RepliesToQueuedRequestsLeaveInOneDatagram)
{
    feed(datagram(0xFF, 7, {1, 2, 3, 4}));
    Bytes taken;
    protocol.takeInput(taken, 2); // one request read, one still queued
    // Two of the four input bytes are still waiting, so this reply is held. After the second
    // takeInput the queue is empty, and the next queueReply sends all three bytes in one datagram
    // that bears the request's sequence 7.
    protocol.queueReply({0x10, 0x11});
    EXPECT_TRUE(sent.empty());
    protocol.takeInput(taken, 2);
    protocol.queueReply({0x12});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0xFF, 3, 0, 7, 0, 0, 0, std::uint8_t(0xFF ^ 3 ^ 7), 0x10, 0x11, 0x12}));
}

TEST_F(ProtocolFixture, ControlWordsKeepOrReopenTheSocket)
{
    const Bytes keep = datagram(0x81, 1, {0xFD, 0x91}); // 37373
    feed(keep);
    EXPECT_EQ(reopens, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], keep);

    const Bytes other = datagram(0x81, 2, {0x34, 0x12});
    feed(other);
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(sent.back(), other);
    // The word is compared with the last one, not with 37373 alone: 0x1234 reopened the socket
    // once, and the same word with a new sequence must not reopen it again.
    feed(datagram(0x81, 3, {0x34, 0x12}));
    EXPECT_EQ(reopens, 1);

    sent.clear();
    const Bytes shortControl = datagram(0x81, 4, {0x01});
    feed(shortControl);
    ASSERT_EQ(sent.size(), 1u);
    expectFailure(sent[0], shortControl);
}

TEST_F(ProtocolFixture, OtherDataClassDatagrams)
{
    const Bytes sequenced = datagram(0x87, 1, {9});
    feed(sequenced);
    ASSERT_EQ(sent.size(), 1u);
    expectFailure(sent[0], sequenced);
    const Bytes unsequenced = datagram(0x86, 0, {9});
    feed(unsequenced);
    EXPECT_EQ(sent.back(), unsequenced);
}

TEST_F(ProtocolFixture, SizeAndChunkReads)
{
    const std::string file = pattern(1000);
    addFile(kStreamRawSetup, "setup.bin", file);

    next(0, kStreamRawSetup);
    ASSERT_EQ(sent.size(), 1u);
    // 8 header bytes and 14 of payload: the size as 64 bits at 8 and 12 and the chunk size at 16.
    // A kind without a file gets zeros for size and chunk size below, not a failure.
    ASSERT_EQ(sent[0].size(), 22u);
    EXPECT_EQ(lengthOf(sent[0]), 14);
    EXPECT_EQ(u32At(sent[0], 8), 1000u);
    EXPECT_EQ(u32At(sent[0], 12), 0u);
    EXPECT_EQ(u32At(sent[0], 16), 512u);
    EXPECT_EQ(sent[0][7], headerXor(sent[0].data()));

    next(0, 6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(u32At(sent[0], 8), 0u);
    EXPECT_EQ(u32At(sent[0], 16), 0u);

    next(1, kStreamRawSetup, le32(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(lengthOf(sent[0]), 488);
    EXPECT_EQ(std::string(sent[0].begin() + 8, sent[0].end()), file.substr(512));

    Bytes d = next(1, kStreamRawSetup, le32(2));
    ASSERT_EQ(sent.size(), 1u);
    expectFailure(sent[0], d);
    // 0x80000000 * 512 is 2^40, which cut to 32 bits is 0. Without a wider calculation this
    // request would return chunk 0 of the file instead of a failure.
    d = next(1, kStreamRawSetup, le32(0x80000000u)); // offset beyond 32 bits
    expectFailure(sent.at(0), d);
}

TEST_F(ProtocolFixture, CommandFailures)
{
    addFile(kStreamRawSetup, "setup.bin", pattern(100));
    struct Case
    {
        const char* what;
        Bytes d;
    };
    // The sequences rise from 1 to 10 because a repeat is also answered with a bare header;
    // reusing a number would let a case succeed without its command being looked at.
    const std::vector<Case> cases = {
        {"command 1 too short", command(1, 1, 0, {0, 0})},
        {"command 1 without a stream", command(2, 1, 7, le32(0))},
        {"command 7 count 0", command(3, 7, 0, cat(le32(0), {0, 0}))},
        {"command 7 beyond the end", command(4, 7, 0, cat(le32(1), {1, 0}))},
        {"command 7 too short", command(5, 7, 0, le32(0))},
        {"command 8", command(6, 8, 0, le32(0))},
        {"command 3 too short", command(7, 3, 2, le32(0))},
        {"upload above the bound", command(8, 3, 2, le64(kMaxUploadBytes + 1))},
        {"only the command byte", datagram(0x83, 9, {0})},
        {"no command byte", datagram(0x83, 10, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        feed(c.d);
        ASSERT_EQ(sent.size(), 1u);
        expectFailure(sent[0], c.d);
    }
}

TEST_F(ProtocolFixture, StatusAndCommandSix)
{
    next(2, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(lengthOf(sent[0]), 1);
    EXPECT_EQ(sent[0].size(), 9u);
    EXPECT_EQ(sent[0][8], 0);

    const Bytes d = next(6, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 9u);
    EXPECT_EQ(sent[0][8], 1);
    EXPECT_EQ(u32At(sent[0], 3), u32At(d, 3));
    EXPECT_EQ(sent[1], d);
}

TEST_F(ProtocolFixture, ReadManySendsEachChunkAlone)
{
    const std::string file = pattern(1300);
    addFile(kStreamQls, "log.qls", file);
    // Asks for five chunks from chunk 1 on, but 1300 bytes hold just 512 + 512 + 276. The reply
    // stops at the end of the file with payloads of 4 + 512 = 516 and 4 + 276 = 280, the four
    // bytes being the chunk number.
    const Bytes d = next(7, kStreamQls, cat(le32(1), {5, 0}));
    ASSERT_EQ(sent.size(), 2u); // chunks 1 and 2, no echo
    EXPECT_EQ(lengthOf(sent[0]), 516);
    EXPECT_EQ(u32At(sent[0], 8), 1u);
    EXPECT_EQ(std::string(sent[0].begin() + 12, sent[0].end()), file.substr(512, 512));
    EXPECT_EQ(lengthOf(sent[1]), 280);
    EXPECT_EQ(u32At(sent[1], 8), 2u);
    EXPECT_EQ(std::string(sent[1].begin() + 12, sent[1].end()), file.substr(1024));
    for (const Bytes& s : sent) {
        EXPECT_EQ(s[0], d[0]);
        EXPECT_EQ(u32At(s, 3), u32At(d, 3));
        EXPECT_EQ(s[7], headerXor(s.data()));
    }
}

TEST_F(ProtocolFixture, RawLogIsReopenedAfterItsLastByte)
{
    addFile(kStreamRawLog, "raw.log", "first");
    next(1, kStreamRawLog, le32(0));
    EXPECT_EQ(std::string(sent.at(0).begin() + 8, sent[0].end()), "first");
    // Chunk 0 already took in the last byte of "first", so the next read must open the new file.
    // The three bytes of "one" below are read to the end as well, yet the size stays 3 after the
    // file has grown to 4.
    addFile(kStreamRawLog, "raw.log", "second");
    next(1, kStreamRawLog, le32(0));
    EXPECT_EQ(std::string(sent.at(0).begin() + 8, sent[0].end()), "second");

    // Other streams stay cached.
    addFile(kStreamQld, "a.qld", "one");
    next(1, kStreamQld, le32(0));
    addFile(kStreamQld, "a.qld", "two!");
    next(0, kStreamQld);
    EXPECT_EQ(u32At(sent.at(0), 8), 3u);
}

TEST_F(ProtocolFixture, DefinitionAndInfoStreamsFollowTheDefinition)
{
    korr::testing::writeFile(dir / "def.vdf", "DEFINITION");
    protocol.setDefinition(korr::String::fromUtf8((dir / "def.vdf").string()), "{\"Name\":\"X\"}");
    next(1, kStreamDefinition, le32(0));
    EXPECT_EQ(std::string(sent.at(0).begin() + 8, sent[0].end()), "DEFINITION");
    next(1, kStreamInfo, le32(0));
    EXPECT_EQ(std::string(sent.at(0).begin() + 8, sent[0].end()), "{\"Name\":\"X\"}");
    protocol.setDefinition(korr::String(), "{}");
    next(0, kStreamInfo);
    EXPECT_EQ(u32At(sent.at(0), 8), 2u);
}

namespace {
struct UploadStep
{
    std::uint32_t chunk;
    std::size_t size;
    std::uint8_t status;
};
} // namespace

TEST_F(ProtocolFixture, CoProcessorUploadLandsEachChunkAtItsOffset)
{
    const std::string image = pattern(1200);
    Bytes d = next(3, kStreamCoProFirmware, le64(image.size()));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 12u);
    EXPECT_EQ(lengthOf(sent[0]), 4);
    EXPECT_EQ(u32At(sent[0], 8), 512u);
    EXPECT_EQ(sent[1], d);

    // Out of order, with a duplicate and refused chunks in between.
    const std::vector<UploadStep> steps = {
        {2, 176, 0}, {0, 512, 0}, {0, 512, 0}, {1, 100, 2}, {3, 10, 2}, {1, 512, 0},
    };
    // Chunk 2 is the last, 1200 - 1024 = 176 bytes. A repeated chunk 0 is answered like a new one.
    // Chunk 1 with 100 bytes is refused since a chunk before the end must have 512, and chunk 3
    // would begin at 1536, past the end. The refusal must not mark chunk 1 as received, for its
    // full copy comes afterwards.
    for (const UploadStep& step : steps) {
        SCOPED_TRACE(step.chunk);
        const std::size_t offset = std::size_t(step.chunk) * 512;
        // substr throws when the offset lies beyond the string, so chunk 3 gets filler bytes.
        std::string data = offset < image.size() ? image.substr(offset, step.size) : std::string(step.size, 'x');
        d = next(4, kStreamCoProFirmware, cat(le32(step.chunk), Bytes(data.begin(), data.end())));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].size(), 13u);
        EXPECT_EQ(u32At(sent[0], 8), step.chunk);
        EXPECT_EQ(sent[0][12], step.status);
    }
    next(5, kStreamCoProFirmware, {1});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 9u);
    EXPECT_EQ(sent[0][8], 0);
    EXPECT_EQ(uploadsDone, 1);
    EXPECT_EQ(korr::testing::readFile(dir / "SimCoProISP.bin"), image);
}

TEST_F(ProtocolFixture, UploadWithAChunkMissingIsIncompleteAndTriggersNothing)
{
    const std::string image = pattern(1200);
    next(3, kStreamCoProFirmware, le64(image.size()));
    for (std::uint32_t chunk : {0u, 2u}) {
        std::string data = image.substr(chunk * 512, 512);
        next(4, kStreamCoProFirmware, cat(le32(chunk), Bytes(data.begin(), data.end())));
    }
    next(5, kStreamCoProFirmware, {1});
    // Chunk 1, bytes 512 to 1023, was left out, so the closing flag 1 gets status 1 and the
    // completion hook stays silent.
    EXPECT_EQ(sent.at(0)[8], 1);
    EXPECT_EQ(uploadsDone, 0);

    // An aborted upload answers 0 and triggers nothing either.
    next(3, kStreamCoProFirmware, le64(10));
    next(5, kStreamCoProFirmware, {0});
    EXPECT_EQ(sent.at(0)[8], 0);
    EXPECT_EQ(uploadsDone, 0);
}

TEST_F(ProtocolFixture, EngineHistoryLogWritesNeedTheEditEnableValue)
{
    next(3, kStreamEngineHistoryLog, le64(4));
    // Permission is asked at the write, not just at the start: the open upload refuses the chunk
    // with status 2 while the hook says no and takes the same chunk once it says yes.
    ehlAllowed = false;
    next(4, kStreamEngineHistoryLog, cat(le32(0), {1, 2, 3, 4}));
    EXPECT_EQ(sent.at(0)[12], 2);
    ehlAllowed = true;
    next(4, kStreamEngineHistoryLog, cat(le32(0), {1, 2, 3, 4}));
    EXPECT_EQ(sent.at(0)[12], 0);
    next(5, kStreamEngineHistoryLog, {1});
    EXPECT_EQ(sent.at(0)[8], 0);
    EXPECT_EQ(uploadsDone, 0);
}

TEST(UploadWindowTest, WindowAdvancesAndCompleteness)
{
    UploadWindow window;
    window.total = 40 * 512;
    for (std::uint32_t i = 0; i < 32; ++i)
        ASSERT_EQ(window.receive(i, nullptr, 512), UploadWindow::ChunkStatus::Accepted);
    // base is the first chunk still missing. Chunks that arrive in order move it on each time, so
    // 32 of them leave it at 32, and mask is 0 because nothing has been received ahead of it.
    EXPECT_EQ(window.base, 32u);
    EXPECT_EQ(window.mask, 0u);
    EXPECT_EQ(window.receive(3, nullptr, 512),
              UploadWindow::ChunkStatus::OutsideWindow); // behind the window
    // The window now covers 32 to 63, so 64 is outside it too, but the total of 40 chunks takes
    // precedence and the answer is Refused.
    EXPECT_EQ(window.receive(64, nullptr, 512),
              UploadWindow::ChunkStatus::Refused); // beyond the total
    EXPECT_FALSE(window.complete());
    for (std::uint32_t i = 32; i < 40; ++i)
        ASSERT_EQ(window.receive(i, nullptr, 512), UploadWindow::ChunkStatus::Accepted);
    EXPECT_TRUE(window.complete());

    UploadWindow far;
    far.total = 100 * 512;
    // Chunk 32 is within the 100 of the total, but with base 0 the window reaches from 0 to 31.
    EXPECT_EQ(far.receive(32, nullptr, 512), UploadWindow::ChunkStatus::OutsideWindow);

    UploadWindow empty;
    EXPECT_TRUE(empty.complete());
}

TEST(EthernetBeaconTest, GoldenBytes)
{
    const Beacon beacon = makeBeacon("SIMULATED-ECU", "1.2", true, {0x12, 0x34}, 0x7F000001);
    // The name is cut to 8 characters and the version filled with blanks to 5. Byte 20 is the
    // bool, bytes 21 to 24 the serial in reverse, so 12 34 ends as 00 00 34 12, and 25 to 28 the
    // address low byte first.
    const Bytes expected = {'V', 'E', 'L', 'L', 'O', 'R', 'A', 'S', 'I', 'M', 'U', 'L', 'A', 'T', 'E', '1',
                            '.', '2', ' ', ' ', 1,   0,   0,   0x34, 0x12, 1, 0, 0, 0x7F, 0};
    EXPECT_EQ(Bytes(beacon.begin(), beacon.end()), expected);

    // Four serial bytes fit: 1 to 4 are kept, 5 is dropped.
    Beacon longSerial = makeBeacon("A", "B", false, {1, 2, 3, 4, 5}, 0xC0A80105);
    EXPECT_EQ(Bytes(longSerial.begin() + 20, longSerial.end()), (Bytes{0, 4, 3, 2, 1, 5, 1, 0xA8, 0xC0, 0}));

    const Beacon none = makeBeacon("", "1", true, {1}, 0x7F000001);
    EXPECT_EQ(none, Beacon{});
}
