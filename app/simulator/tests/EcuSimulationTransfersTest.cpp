// The simulated ECU's block transfers, spoken byte by byte by the test as a
// host would, against the running simulator thread: the block size and
// check byte from the identity header, 'G', 'f', 'X' and 'Z', the
// calibration in both directions, firmware into the ECU, the raw log and
// the bootloader and firmware files out of it.
#include "app/simulator/testsupport/SimRequestFixture.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/comms/IProtocol.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace simtest;

namespace simtransferstest {

// Transfers start at once: no "comok" to count down first.
Options withoutComok(Options options)
{
    options.withComok = false;
    return options;
}

// The calibration region alone: block counts below cover its 256 bytes.
Options oneRegion()
{
    Options options;
    options.withDataRegion = false;
    return options;
}

// One simulated ECU with its thread and the host end that talks to it. Construction starts the
// thread and destruction stops it, so a new instance per case begins without any block position or
// transfer state from the case before.
class Running
{
public:
    explicit Running(std::uint8_t flags, std::uint8_t sizeCode = 0, Options options = oneRegion())
        : vdf(makeDefinition(withoutComok(options))), sim(EcuSimulation::Mode::Serial), host(sim)
    {
        sim.setup(korr::String("COM"), vdf.get());
        sim.setHeader(makeHeader(flags, sizeCode));
        sim.start();
    }
    ~Running()
    {
        // The members are destroyed after this body, so the thread has ended and pending events
        // have been pumped while sim, host and the definition still exist.
        sim.stop();
        korr::testing::pumpEvents();
    }

    void poke(std::uint32_t address, const Bytes& bytes) { pokeMemory(sim, address, bytes); }
    Bytes peek(std::uint32_t address, std::size_t size) { return peekMemory(sim, address, size); }
    // True when nothing arrives for a while.
    bool quiet(int ms = 300) { return host.receive(1, ms).empty(); }
    bool backToIdle()
    {
        // The last reply can reach the host before the simulator thread has left the transfer
        // state, so the state is polled until it is Idle instead of being read once.
        return korr::testing::waitUntil([&] { return sim.state() == EcuSimulation::State::Idle; });
    }

    // Declared before sim because setup() gets a raw pointer to it. Members are destroyed in
    // reverse order, so the definition outlives the simulation, and host goes before sim.
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim;
    Host host;
};

Bytes block(const Bytes& data, std::uint8_t check)
{
    Bytes out = data;
    out.push_back(check);
    return out;
}

std::uint8_t crcLow(const Bytes& data)
{
    // The cast keeps the low eight bits of the 16-bit CRC: a CRC of 0x1234 would be sent as 0x34.
    // Headers with bit 1 set in the flags (0x92, 0x96) get this check byte, 0x90 and 0x94 get the
    // sum.
    return std::uint8_t(vellora::crc16CcittFalse(data.data(), data.size()));
}

} // namespace simtransferstest

using namespace simtransferstest;

TEST(EcuSimulationTransfers, BlockSizeComesFromTheHeader)
{
    // Flags 0x9x with bit 2: the code in byte 18; without it 256 for the
    // calibration (the host's default).
    struct Case
    {
        std::uint8_t flags;
        std::uint8_t code;
        std::uint32_t count; // blocks of the 256-byte region
    };
    // With 0x94 the codes 0, 1 and 2 cut the 256 bytes into blocks of 256, 128 and 64 bytes,
    // giving 1, 2 and 4 blocks; code 3 still covers the region with one. In 0x90 bit 2 is clear
    // and in 0x04 the upper digit is not 9, so their code 2 has no effect and one 256-byte block
    // remains.
    const Case cases[] = {{0x94, 0, 1}, {0x94, 1, 2}, {0x94, 2, 4},
                          {0x94, 3, 1}, {0x90, 2, 1}, {0x04, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags) * 256 + c.code);
        Running r(c.flags, c.code);
        EXPECT_EQ(r.host.exchange({'L'}, 4), (Bytes{0, 0, 0, std::uint8_t(c.count)}));
        EXPECT_EQ(r.host.exchange({'X'}, 1), Bytes{'X'});
        EXPECT_TRUE(r.backToIdle());
    }
    {
        SCOPED_TRACE("a size code above 3 is refused");
        Running r(0x94, 4);
        EXPECT_EQ(r.host.exchange({'L'}, 4), kError);
        EXPECT_TRUE(r.backToIdle());
        EXPECT_EQ(r.host.exchange({0xC1, 0x00}, 4).size(), 4u);
    }
}

TEST(EcuSimulationTransfers, SendCalibrationRepeatsAndEnds)
{
    Running r(0x96, 2); // 64-byte blocks, CRC check bytes
    const Bytes image = pattern(kCalSize, 3);
    r.poke(kCalStart, image);
    EXPECT_EQ(r.host.exchange({'L'}, 4), (Bytes{0, 0, 0, 4}));
    // An 'f' before any block has nothing to repeat.
    r.host.send({'f'});
    EXPECT_TRUE(r.quiet());
    // Two different blocks are used so that a repeat can be told from an advance: after the second
    // 'G' the answer to 'f' must be bytes 64 to 127 again with the same check byte, neither the
    // first block nor the third.
    const Bytes first(image.begin(), image.begin() + 64);
    const Bytes second(image.begin() + 64, image.begin() + 128);
    EXPECT_EQ(r.host.exchange({'G'}, 65), block(first, crcLow(first)));
    EXPECT_EQ(r.host.exchange({'G'}, 65), block(second, crcLow(second)));
    EXPECT_EQ(r.host.exchange({'f'}, 65), block(second, crcLow(second)));
    r.host.send({'?'}); // ignored
    EXPECT_TRUE(r.quiet(150));
    EXPECT_EQ(r.host.exchange({'X'}, 1), Bytes{'X'});
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.host.exchange({0xC1, 0x00}, 4).size(), 4u);
}

TEST(EcuSimulationTransfers, SendBlocksPadsTheLastBlockWithZeros)
{
    Running r(0x90); // 256-byte blocks, sum check bytes
    korr::testing::TempDir dir;
    const Bytes file = pattern(300, 9);
    korr::testing::writeFile(dir / "fw.bin", std::string(file.begin(), file.end()));
    r.sim.setFirmwarePath(korr::testing::pathText(dir / "fw.bin"));
    // Firmware goes out in 64-byte blocks unless the header names a size.
    EXPECT_EQ(r.host.exchange({'J'}, 4), (Bytes{0, 0, 0, 5}));
    for (int i = 0; i < 5; ++i) {
        Bytes data(64, 0);
        // 300 bytes need five blocks of 64. For i = 4 there are 300 - 256 = 44 bytes left, so the
        // last block carries 44 file bytes and 20 zeros, and its check byte is taken over all 64.
        const std::size_t n = std::min<std::size_t>(64, file.size() - 64 * i);
        std::copy_n(file.begin() + 64 * i, n, data.begin());
        EXPECT_EQ(r.host.exchange({'G'}, 65), block(data, sum8(data.data(), 64)));
    }
    EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
}

TEST(EcuSimulationTransfers, FilesThatAreNotSetSendNoBlocks)
{
    Running r(0x90);
    for (std::uint8_t request : {std::uint8_t('N'), std::uint8_t('J')}) {
        SCOPED_TRACE(int(request));
        // The host ends an empty transfer without a finishing byte.
        EXPECT_EQ(r.host.exchange({request}, 4), (Bytes{0, 0, 0, 0}));
        // With a count of 0 the ECU must go idle by itself. If it waited for a closing byte, it
        // would take the following 0xC1 request for transfer input and the read would fail.
        EXPECT_TRUE(r.backToIdle());
        EXPECT_EQ(r.host.exchange({0xC1, 0x00}, 4).size(), 4u);
    }
}

TEST(EcuSimulationTransfers, DefaultRawLog)
{
    Running r(0x90);
    EXPECT_EQ(r.host.exchange({'H'}, 4), (Bytes{0, 0, 0, 128}));
    const Bytes first = r.host.exchange({'G'}, 257);
    ASSERT_EQ(first.size(), 257u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 22), "ECU LOGGING FILE V0.01");
    EXPECT_EQ(first[22], 0x1A);
    EXPECT_EQ((Bytes{first[23], first[24], first[25]}), (Bytes{0x0F, 0x04, 0x04}));
    // "Run Time": 2 bytes at 0x6004 give the code 0x2004.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // The entries start at 26, after 22 bytes of text, the 0x1A and three more bytes. Fifteen
        // entries of four bytes end at 26 + 60 = 86, which is where the zero fill tested below
        // begins.
        const Bytes entry(first.begin() + 26 + 4 * i, first.begin() + 30 + 4 * i);
        EXPECT_EQ(entry, (Bytes{0x20, 0x04, 0x00, std::uint8_t(i < 7 ? 1 : 8)}));
    }
    EXPECT_TRUE(
        std::all_of(first.begin() + 86, first.end() - 1, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(first.back(), sum8(first.data(), 256));
    EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
}

TEST(EcuSimulationTransfers, RawSetupAndLogFiles)
{
    korr::testing::TempDir dir;
    const Bytes setup = pattern(40, 1);
    const Bytes log = pattern(500, 2);
    korr::testing::writeFile(dir / "setup.bin", std::string(setup.begin(), setup.end()));
    korr::testing::writeFile(dir / "log.bin", std::string(log.begin(), log.end()));
    // Fetches a whole raw log: 'H' for the count, one 'G' per block, then 'Z' to end. The check
    // bytes are cut off, so the result is a multiple of 256 bytes long.
    const auto download = [](Running& r) {
        Bytes count = r.host.exchange({'H'}, 4);
        EXPECT_EQ(count.size(), 4u);
        Bytes all;
        // The last count byte alone is used, which is enough for files of up to 255 blocks. A
        // short reply gives 0 blocks, so count[3] is not read from a vector that has no such
        // element.
        for (int i = 0; i < (count.size() == 4 ? count[3] : 0); ++i) {
            Bytes b = r.host.exchange({'G'}, 257);
            EXPECT_EQ(b.size(), 257u);
            all.insert(all.end(), b.begin(), b.end() - (b.empty() ? 0 : 1));
        }
        EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
        return all;
    };
    // Header words are stored low byte first, so 84, 0, 0, 0 reads as 84. The block counts in the
    // replies run the other way, with the low byte last.
    const auto word = [](const Bytes& b, std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    {
        SCOPED_TRACE("setup and log");
        Running r(0x90);
        r.sim.setRawSetupPath(korr::testing::pathText(dir / "setup.bin"));
        r.sim.setRawLogPath(korr::testing::pathText(dir / "log.bin"));
        const Bytes all = download(r);
        ASSERT_EQ(all.size(), 768u); // 44 + 40 + 500 in three blocks
        EXPECT_EQ(std::string(all.begin(), all.begin() + 23), "ECU LOG AND SETUP 00v01");
        EXPECT_EQ(all[23], 0x1A);
        // The text and its 0x1A fill 24 bytes and five words follow, which makes the 44-byte
        // header. The word at 24 is where the setup starts (44), the word at 36 where the log
        // starts: 44 + 40 = 84.
        EXPECT_EQ(word(all, 24), 44u);
        EXPECT_EQ(word(all, 28), 0u);
        EXPECT_EQ(word(all, 32), 1u);
        EXPECT_EQ(word(all, 36), 84u);
        EXPECT_EQ(word(all, 40), 0u);
        EXPECT_EQ(Bytes(all.begin() + 44, all.begin() + 84), setup);
        EXPECT_EQ(Bytes(all.begin() + 84, all.begin() + 584), log);
    }
    {
        SCOPED_TRACE("setup only: no log offset");
        Running r(0x90);
        r.sim.setRawSetupPath(korr::testing::pathText(dir / "setup.bin"));
        const Bytes all = download(r);
        ASSERT_EQ(all.size(), 256u);
        EXPECT_EQ(word(all, 36), 0u);
        EXPECT_EQ(Bytes(all.begin() + 44, all.begin() + 84), setup);
    }
    {
        SCOPED_TRACE("log only: the file as it is");
        Running r(0x90);
        r.sim.setRawLogPath(korr::testing::pathText(dir / "log.bin"));
        const Bytes all = download(r);
        ASSERT_EQ(all.size(), 512u);
        EXPECT_EQ(Bytes(all.begin(), all.begin() + 500), log);
    }
    {
        SCOPED_TRACE("an unreadable file gives the default log");
        Running r(0x90);
        r.sim.setRawLogPath(korr::testing::pathText(dir / "missing.bin"));
        EXPECT_EQ(r.host.exchange({'H'}, 4), (Bytes{0, 0, 0, 128}));
        EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
    }
}

TEST(EcuSimulationTransfers, ReceiveCalibration)
{
    Running r(0x94, 2); // 64-byte blocks, sum check bytes
    const Bytes image = pattern(kCalSize, 5);
    const auto blockOf = [&](int i) {
        const Bytes data(image.begin() + 64 * i, image.begin() + 64 * (i + 1));
        return block(data, sum8(data.data(), data.size()));
    };
    // A count that does not cover the region is refused.
    EXPECT_EQ(r.host.exchange({'\\', 0, 0, 5}, 4), kError);
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.host.exchange({'\\', 0, 0, 4}, 4), (Bytes{'\\', 0, 0, 4}));
    // Anything but 'G' is refused while the ECU waits to start.
    EXPECT_EQ(r.host.exchange({'Q'}, 4), kError);
    EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
    // A wrong check byte: 'f', then the block again.
    Bytes bad = blockOf(0);
    bad.back() ^= 0x55;
    EXPECT_EQ(r.host.exchange(bad, 1), Bytes{'f'});
    EXPECT_EQ(r.host.exchange(blockOf(0), 1), Bytes{'G'});
    // A block that arrives only in part: 'f'; sent again it lands at the
    // same position.
    const Bytes second = blockOf(1);
    // 30 of the 65 bytes leave the ECU waiting for the rest until it gives up with 'f'. The host
    // must wait for that answer before sending again, otherwise the new block would be joined to
    // the leftover 30 bytes and its check byte would land in the wrong place.
    const Bytes part(second.begin(), second.begin() + 30);
    EXPECT_EQ(r.host.exchange(part, 1), Bytes{'f'});
    EXPECT_EQ(r.host.exchange(blockOf(1), 1), Bytes{'G'});
    EXPECT_EQ(r.host.exchange(blockOf(2), 1), Bytes{'G'});
    EXPECT_EQ(r.host.exchange(blockOf(3), 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.peek(kCalStart, kCalSize), image);
}

TEST(EcuSimulationTransfers, CalibrationBlocksWalkEveryRegionInTurn)
{
    // As the host streams it: 256 + 64 bytes in 64-byte blocks, the fifth
    // block is the second region.
    const Bytes image = pattern(kCalSize + kDataSize, 7);
    const auto blockOf = [&](int i) {
        const Bytes data(image.begin() + 64 * i, image.begin() + 64 * (i + 1));
        return block(data, sum8(data.data(), data.size()));
    };
    {
        SCOPED_TRACE("receive");
        Running r(0x94, 2, Options());
        EXPECT_EQ(r.host.exchange({'\\', 0, 0, 4}, 4), kError);
        EXPECT_TRUE(r.backToIdle());
        EXPECT_EQ(r.host.exchange({'\\', 0, 0, 5}, 4), (Bytes{'\\', 0, 0, 5}));
        EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.host.exchange(blockOf(i), 1), Bytes{'G'});
        EXPECT_EQ(r.host.exchange(blockOf(4), 1), Bytes{'Z'});
        EXPECT_TRUE(r.backToIdle());
        // The stream has no marker between the regions. Byte 256 of the image has to be the first
        // byte of the second region, so the image is split at kCalSize.
        EXPECT_EQ(r.peek(kCalStart, kCalSize), Bytes(image.begin(), image.begin() + kCalSize));
        EXPECT_EQ(r.peek(kDataStart, kDataSize), Bytes(image.begin() + kCalSize, image.end()));
    }
    {
        SCOPED_TRACE("send");
        Running r(0x94, 2, Options());
        r.poke(kCalStart, Bytes(image.begin(), image.begin() + kCalSize));
        r.poke(kDataStart, Bytes(image.begin() + kCalSize, image.end()));
        EXPECT_EQ(r.host.exchange({'L'}, 4), (Bytes{0, 0, 0, 5}));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r.host.exchange({'G'}, 65), blockOf(i));
        EXPECT_EQ(r.host.exchange({'X'}, 1), Bytes{'X'});
        EXPECT_TRUE(r.backToIdle());
    }
}

TEST(EcuSimulationTransfers, ReceiveCalibrationIntoARegionSmallerThanABlock)
{
    Options options = oneRegion();
    options.calSize = 20;
    Running r(0x90, 0, options);
    // A marker directly behind the 20-byte region. The block carries 0xEE at that position, so a
    // write that went past the region's end would turn 0x99 into 0xEE.
    r.poke(kCalStart + 20, {0x99});
    EXPECT_EQ(r.host.exchange({'\\', 0, 0, 1}, 4), (Bytes{'\\', 0, 0, 1}));
    EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
    Bytes data(256, 0xEE);
    for (int i = 0; i < 20; ++i)
        data[i] = std::uint8_t(i);
    EXPECT_EQ(r.host.exchange(block(data, sum8(data.data(), 256)), 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.peek(kCalStart, 20), Bytes(data.begin(), data.begin() + 20));
    EXPECT_EQ(r.peek(kCalStart + 20, 1), Bytes{0x99});
}

TEST(EcuSimulationTransfers, ReceiveCalibrationEndsOnTheHostsAbort)
{
    Running r(0x90);
    EXPECT_EQ(r.host.exchange({'\\', 0, 0, 1}, 4), (Bytes{'\\', 0, 0, 1}));
    EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
    EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.host.exchange({0xC1, 0x00}, 4).size(), 4u);
}

TEST(EcuSimulationTransfers, ReceiveFirmware)
{
    Running r(0x92); // no size code: 64-byte blocks; CRC check bytes
    int reloads = 0;
    r.sim.ispSignal.connect([&] { ++reloads; });
    const Bytes image = pattern(128, 11);
    const auto blockOf = [&](int i) {
        const Bytes data(image.begin() + 64 * i, image.begin() + 64 * (i + 1));
        return block(data, crcLow(data));
    };
    {
        SCOPED_TRACE("programming not enabled");
        r.poke(kIspEnable, {0});
        EXPECT_EQ(r.host.exchange({'X', 0, 0, 2}, 4), kError);
        EXPECT_TRUE(r.backToIdle());
    }
    r.poke(kIspEnable, {EcuSimulation::kIspEnableValue});
    {
        SCOPED_TRACE("more than 64 MiB");
        // The count is three bytes, high byte first: 0x100001 blocks of 64 bytes are 67108928,
        // which is 64 bytes over the 64 MiB bound.
        EXPECT_EQ(r.host.exchange({'X', 0x10, 0x00, 0x01}, 4), kError); // 0x100001 x 64
        EXPECT_TRUE(r.backToIdle());
    }
    EXPECT_EQ(r.host.exchange({'X', 0, 0, 2}, 4), (Bytes{'X', 0, 0, 2}));
    EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
    Bytes bad = blockOf(0);
    // Here a data bit is flipped and the check byte kept, so the ECU must compute the CRC over the
    // data to notice it.
    bad[3] ^= 1;
    EXPECT_EQ(r.host.exchange(bad, 1), Bytes{'f'});
    EXPECT_EQ(r.host.exchange(blockOf(0), 1), Bytes{'G'});
    // The last block is answered at once, before the image is handed on.
    EXPECT_EQ(r.host.exchange(blockOf(1), 1), Bytes{'Z'});
    // Waiting for Idle is needed before the image is read: 'Z' has already been sent while the
    // simulator thread may still be handing the image on.
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.sim.requests().firmwareImage(), image);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    EXPECT_TRUE(r.sim.isRunning());
}

TEST(EcuSimulationTransfers, ReceiveFirmwareEndsOnTheHostsAbort)
{
    Running r(0x90);
    r.poke(kIspEnable, {EcuSimulation::kIspEnableValue});
    EXPECT_EQ(r.host.exchange({'X', 0, 0, 3}, 4), (Bytes{'X', 0, 0, 3}));
    EXPECT_EQ(r.host.exchange({'G'}, 1), Bytes{'G'});
    // 64 bytes of value 1 add up to 64, hence the check byte. With one block of three received,
    // the lone 'Z' below must end the transfer.
    EXPECT_EQ(r.host.exchange(block(Bytes(64, 1), 64), 1), Bytes{'G'});
    EXPECT_EQ(r.host.exchange({'Z'}, 1), Bytes{'Z'});
    EXPECT_TRUE(r.backToIdle());
    EXPECT_EQ(r.host.exchange({0xC1, 0x00}, 4).size(), 4u);
}

TEST(EcuSimulationTransfers, StopEndsAStalledTransfer)
{
    Running r(0x90);
    EXPECT_EQ(r.host.exchange({'L'}, 4), (Bytes{0, 0, 0, 1}));
    const auto before = std::chrono::steady_clock::now();
    // stop() has to interrupt the wait for a 'G' within the two seconds allowed. The destructor of
    // Running calls it a second time on the stopped simulation, so a repeated stop must work too.
    r.sim.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(r.sim.isRunning());
}
