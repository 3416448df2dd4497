// The Ethernet ECU file streams as the port adapter opens them, against the
// in-test ECU on loopback UDP: files read in bursts through lost, duplicated
// and reordered datagrams, the log and setup stream, and a file written.
#include "core/ports/PortCanRunChecker.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/ethernet/ZEthernetPort.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"
#include "ecu/ethernet/ZEthernetStreams.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace zethernetstreamsloopback {

// Opens file streams through a real port object against an ECU on loopback and compares every byte
// that crosses. The rig owns the ECU and the open port, files are placed in the ECU with addFile,
// and the stream made for the port is opened before it is read or written. This reader keeps bytes
// that arrive together with an error and goes on after them, so a stream passes only if a failed
// read neither repeats nor skips data.
std::vector<std::uint8_t> readStream(comms::PortCustomFileIStream& s, std::uint64_t size)
{
    korr::PortCanRunCheckerAlways go;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buf(4096);
    // The limit is 50 failed reads in all, not in a row, so a stream that keeps failing ends the
    // test with short data.
    for (int failures = 0; out.size() < size && failures < 50;) {
        std::uint32_t got = 0;
        const EcuError e = s.read(buf.data(), std::uint32_t(buf.size()), got, go);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        failures += e != 0;
        // No error and no bytes means the end; without this exit a file shorter than announced
        // would loop for ever.
        if (e == 0 && got == 0)
            break;
    }
    return out;
}

// The ECU is declared before the port because the constructor needs its port number. The
// destructor closes the port while the ECU still exists, since members are destroyed after its
// body.
struct Rig
{
    test::ZEthernetEcu ecu;
    std::shared_ptr<ZEthernetPort> port;

    Rig()
    {
        port = std::make_shared<ZEthernetPort>(korr::String("127.0.0.1"), ecu.port());
        EXPECT_EQ(port->open(), 0u);
    }
    ~Rig() { port->close(); }

    std::vector<std::uint8_t> addFile(std::uint8_t kind, std::size_t size, std::uint32_t blockSize)
    {
        test::ZEthernetEcu::File f;
        f.bytes = test::ZEthernetEcu::patternBytes(size, kind);
        f.blockSize = blockSize;
        ecu.setFile(kind, f);
        return f.bytes;
    }
};

} // namespace zethernetstreamsloopback

using namespace zethernetstreamsloopback;

TEST(ZEthernetStreamsLoopback, FilesComeWholeThroughLossDuplicatesAndReordering)
{
    struct Case
    {
        const char* name;
        std::function<void(test::ZEthernetEcu&)> fault;
        std::uint32_t blockSize = 512;
    };
    const Case cases[] = {
        {"clean", [](test::ZEthernetEcu&) {}},
        {"lossy", [](test::ZEthernetEcu& e) { e.setDropRate(0.02, 3); }},
        {"duplicated", [](test::ZEthernetEcu& e) { e.setDuplicate(true); }},
        {"reordered", [](test::ZEthernetEcu& e) { e.setReorder(true); }},
        {"blocks of 2048", [](test::ZEthernetEcu& e) { e.setDropRate(0.02, 5); }, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The odd 77 bytes make a short last block: with blocks of 512 the file is 25677 bytes, 50
        // full blocks and one of 77.
        const auto bytes = rig.addFile(12, c.blockSize * 50 + 77, c.blockSize);
        auto stream = openZEthernetInputStream(rig.port, 12);
        ASSERT_TRUE(stream);
        korr::PortCanRunCheckerAlways go;
        std::uint64_t size = 0;
        ASSERT_EQ(stream->open(size, go), 0u);
        ASSERT_EQ(size, bytes.size());
        // Faults start after open, so the size is learned over an undisturbed link and just the
        // reading has to cope with them.
        c.fault(rig.ecu);
        EXPECT_EQ(readStream(*stream, size), bytes);
        rig.ecu.flush();
    }
}

TEST(ZEthernetStreamsLoopback, TheLogAndSetupStreamAndAWrittenFile)
{
    Rig rig;
    const auto log = rig.addFile(0, 3000, 512);
    const auto setup = rig.addFile(1, 700, 256);
    auto las = openZEthernetInputStream(rig.port, 1);
    ASSERT_TRUE(las);
    EXPECT_TRUE(las->isSetup());
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(las->open(size, go), 0u);
    // The stream is a 44-byte header, then the log, then the setup, so the setup starts at 3044.
    ASSERT_EQ(size, 44u + 3000 + 700);
    const auto all = readStream(*las, size);
    ASSERT_EQ(all.size(), size);
    EXPECT_EQ(std::string(all.begin(), all.begin() + 23), "ECU LOG AND SETUP 00v01");
    EXPECT_TRUE(std::equal(log.begin(), log.end(), all.begin() + 44));
    EXPECT_TRUE(std::equal(setup.begin(), setup.end(), all.begin() + 44 + 3000));

    EXPECT_FALSE(openZEthernetInputStream(rig.port, 15));
    EXPECT_FALSE(openZEthernetOutputStream(rig.port, 9));
    auto out = openZEthernetOutputStream(rig.port, 6);
    ASSERT_TRUE(out);
    rig.ecu.setWriteBlockSize(512);
    const auto bytes = test::ZEthernetEcu::patternBytes(5000, 6);
    std::uint32_t blockSize = 0;
    ASSERT_EQ(out->open(bytes.size(), blockSize, go), 0u);
    EXPECT_EQ(blockSize, 512u);
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t written = 0;
        // Calls of 300 bytes do not line up with blocks of 512, so the stream has to gather them.
        // The last call carries 200 bytes, and the position moves by what was taken, not by what
        // was offered.
        const auto n = std::uint32_t(std::min<std::size_t>(300, bytes.size() - at));
        ASSERT_EQ(out->write(bytes.data() + at, n, written, go), 0u);
        at += written;
    }
    EXPECT_EQ(out->close(go), 0u);
    EXPECT_EQ(rig.ecu.writtenFile(6), bytes);
    // Comparing with a filled optional also fails when no end of the write was recorded.
    EXPECT_EQ(rig.ecu.writeEnded(6), std::optional<bool>(true));
    ASSERT_TRUE(openZEthernetOutputStream(rig.port, 2));
}
