// The test slave, driven through the master's own transports over loopback:
// what the tests of the XCP master build on must answer as the standard says.
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "core/ports/CanPortUDP.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportEthernet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vellora::XcpCommandSlot;
using vellora::XcpReceiveRecord;
using vellora::test::XcpSlaveMedium;
using vellora::test::XcpSlaveRule;
using vellora::test::XcpTestSlave;
using vellora::test::XcpTestSlaveOptions;
using SlaveTestBytes = std::vector<std::uint8_t>;

// Gives the text for SCOPED_TRACE, so that a failure inside a loop over the media tells which pass
// it came from. The switch has no default; the empty string after it only serves a value outside
// the three enumerators.
const char* mediumName(XcpSlaveMedium medium)
{
    switch (medium) {
    case XcpSlaveMedium::Tcp:
        return "TCP";
    case XcpSlaveMedium::Udp:
        return "UDP";
    case XcpSlaveMedium::CanOverUdp:
        return "CAN over UDP";
    }
    return "";
}

// A slave and a master transport connected to it.
struct SlaveLink
{
    // Starts the slave first, because its port is needed to build the transport, then opens the
    // transport. It does not send CONNECT: each test does that itself, after setting up memory,
    // seeds or rules.
    explicit SlaveLink(const XcpTestSlaveOptions& options) : slave(options)
    {
        // EXPECT and not ASSERT: a fatal gtest assertion returns from its function, which does not
        // compile in a constructor. The set-up therefore goes on after a failure here.
        EXPECT_TRUE(slave.isRunning());
        if (options.medium == XcpSlaveMedium::CanOverUdp) {
            // Local port 0 lets the system choose, so links do not compete for a fixed port. The
            // raw pointer is kept beside the counted one handed to the transport because the
            // chosen port is asked for below.
            auto* port = new korr::CanPortUDP("127.0.0.1", slave.port(), 0);
            vellora::XcpCanSettings settings;
            settings.commandId = options.commandId;
            settings.responseId = options.responseId;
            // The master's own frames stay unpadded whatever options.padFrames says; that option
            // concerns the slave's replies.
            settings.padFrames = 0;
            settings.incrementalIds = options.incrementalIds ? 1 : 0;
            transport = std::make_unique<vellora::XcpTransportCAN>(
                korr::RefCountedGuardedPtr<korr::CanPort>(port), settings);
            EXPECT_EQ(transport->open(), 0u);
            // Comes after open(), when the port number chosen by the system can be read. From here
            // on the slave replies to this port instead of to the sender of the last datagram.
            slave.setMasterPort(port->localPort());
            return;
        }
        vellora::XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = slave.port();
        transport = vellora::test::ethernetTransport(options.medium, settings);
        EXPECT_EQ(transport->open(), 0u);
    }

    // Sends a command; the replies that arrive (at most `expected`, waiting
    // up to a second for each).
    std::vector<SlaveTestBytes> request(const SlaveTestBytes& command, std::size_t expected = 1,
                                        std::uint32_t waitMs = 1000)
    {
        XcpCommandSlot slot;
        slot.packet = command;
        EXPECT_EQ(transport->send(slot), 0u);
        return replies(expected, waitMs);
    }
    // Collects packets without sending anything, so it also serves for unsolicited ones. It stops
    // as soon as `expected` packets are in; a surplus packet is not read here and would turn up in
    // the next call. To prove that no further packet comes, a test must ask for one more than it
    // expects.
    std::vector<SlaveTestBytes> replies(std::size_t expected, std::uint32_t waitMs = 1000)
    {
        std::vector<SlaveTestBytes> got;
        while (got.size() < expected) {
            XcpReceiveRecord record;
            record.waitMs = waitMs;
            const vellora::EcuError result = transport->receive(record);
            if (result == 0) {
                got.push_back(record.packet);
                continue;
            }
            // A low byte of 1 is the result of a wait that ran out. It ends the loop quietly,
            // since tests of silence rely on getting an empty list; every other error is also
            // reported as a failure.
            if ((result & 0xFF) != 1)
                ADD_FAILURE() << "receive failed with " << std::hex << result;
            break;
        }
        return got;
    }
    // For commands with a single reply. No reply gives an empty vector, which equals none of the
    // expected packets and so fails the comparison at the caller.
    SlaveTestBytes one(const SlaveTestBytes& command)
    {
        const auto got = request(command);
        return got.empty() ? SlaveTestBytes{} : got.front();
    }

    // Declared before the transport on purpose: members are built in this order and destroyed in
    // reverse, so the transport goes away while the slave it talks to still exists.
    XcpTestSlave slave;
    std::unique_ptr<vellora::XcpTransport> transport;
};

// The other fields keep their defaults: occurrence 0 and times 1 make a rule that applies to the
// next command with this code and is then used up.
XcpSlaveRule slaveRule(std::uint8_t command, XcpSlaveRule::Action action)
{
    XcpSlaveRule rule;
    rule.command = command;
    rule.action = action;
    return rule;
}

constexpr XcpSlaveMedium kAllMedia[] = {XcpSlaveMedium::Tcp, XcpSlaveMedium::Udp,
                                        XcpSlaveMedium::CanOverUdp};

TEST(XcpTestSlave, AnswersTheBasicCommandsOnEveryMediumInBothByteOrders)
{
    for (const XcpSlaveMedium medium : kAllMedia)
        for (const bool motorola : {false, true}) {
            SCOPED_TRACE(std::string(mediumName(medium)) + (motorola ? " Motorola" : " Intel"));
            XcpTestSlaveOptions options;
            options.medium = medium;
            options.motorola = motorola;
            // This value and the session id below have two different bytes, so a reply in the
            // wrong byte order cannot pass.
            options.maxDto = 0x0108;
            options.sessionConfigId = 0x1234;
            options.masterBlockMode = true;
            options.maxBs = 16;
            options.minSt = 2;
            // Each pass gets a new slave, so the connection state and the command count checked at
            // the end start from nothing.
            SlaveLink link(options);
            // Nothing but CONNECT is answered before CONNECT.
            EXPECT_TRUE(link.request({0xFD}, 1, 200).empty());
            // Bit 7 says that GET_COMM_MODE_INFO is offered, bit 0 stands for Motorola. The
            // granularity bits are 0 for one byte per element.
            const std::uint8_t basic = motorola ? 0x81 : 0x80;
            const SlaveTestBytes dto =
                motorola ? SlaveTestBytes{0x01, 0x08} : SlaveTestBytes{0x08, 0x01};
            // 0x1D is the default resource mask: CAL/PAG 0x01, DAQ 0x04, STIM 0x08 and PGM 0x10.
            // MAX_CTO is one byte and has no byte order; the two bytes after it are MAX_DTO.
            EXPECT_EQ(link.one({0xFF, 0x00}),
                      (SlaveTestBytes{0xFF, 0x1D, basic, 8, dto[0], dto[1], 1, 1}));
            EXPECT_TRUE(link.slave.isConnected());
            const SlaveTestBytes id =
                motorola ? SlaveTestBytes{0x12, 0x34} : SlaveTestBytes{0x34, 0x12};
            EXPECT_EQ(link.one({0xFD}), (SlaveTestBytes{0xFF, 0, 0, 0, id[0], id[1]}));
            // SYNCH is answered with an error packet, FE 00, even when all is well; that is its
            // regular reply.
            EXPECT_EQ(link.one({0xFC}), (SlaveTestBytes{0xFE, 0x00}));
            // The 1 is the master block mode bit, followed after a reserved byte by MAX_BS 16,
            // MIN_ST 2, the queue size 0 and the driver version 0x10.
            EXPECT_EQ(link.one({0xFB}), (SlaveTestBytes{0xFF, 0, 1, 0, 16, 2, 0, 0x10}));
            // A command the slave does not implement gets ERR_CMD_UNKNOWN, 0x20, and the
            // connection stays up for the DISCONNECT that follows.
            EXPECT_EQ(link.one({0xE3}), (SlaveTestBytes{0xFE, 0x20}));
            EXPECT_EQ(link.one({0xFE}), (SlaveTestBytes{0xFF}));
            EXPECT_FALSE(link.slave.isConnected());
            EXPECT_EQ(link.slave.count(0xFF), 1u);
        }
}

struct MemoryCase
{
    const char* name;
    std::uint8_t ag;
    bool motorola;
};

TEST(XcpTestSlave, ReadsAndWritesItsMemory)
{
    const MemoryCase cases[] = {
        {"AG 1 Intel", 1, false}, {"AG 1 Motorola", 1, true}, {"AG 4 Intel", 4, false}};
    for (const XcpSlaveMedium medium : kAllMedia)
        for (const MemoryCase& c : cases) {
            SCOPED_TRACE(std::string(mediumName(medium)) + " " + c.name);
            XcpTestSlaveOptions options;
            options.medium = medium;
            options.addressGranularity = c.ag;
            options.motorola = c.motorola;
            SlaveLink link(options);
            link.slave.setMemory(0x12345678, {1, 2, 3, 4, 5, 6, 7, 8}, 2);
            ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);
            // Lays out an address as the four bytes of a command, in the byte order of the case.
            // 0x12345678 gives 12 34 56 78 for Motorola and 78 56 34 12 for Intel.
            auto address = [&](std::uint32_t a) {
                return c.motorola ? SlaveTestBytes{std::uint8_t(a >> 24), std::uint8_t(a >> 16),
                                                   std::uint8_t(a >> 8), std::uint8_t(a)}
                                  : SlaveTestBytes{std::uint8_t(a), std::uint8_t(a >> 8),
                                                   std::uint8_t(a >> 16), std::uint8_t(a >> 24)};
            };
            // Byte 3 is the address extension. It must be the 2 used in setMemory, as each
            // extension has a memory of its own.
            SlaveTestBytes setMta{0xF6, 0, 0, 2};
            const SlaveTestBytes a = address(0x12345678);
            setMta.insert(setMta.end(), a.begin(), a.end());
            EXPECT_EQ(link.one(setMta), SlaveTestBytes{0xFF});
            if (c.ag == 1) {
                // Seven bytes are the most that fit beside the 0xFF at MAX_CTO 8. The upload moves
                // the MTA by 7, so the next one reads the eighth byte.
                EXPECT_EQ(link.one({0xF5, 7}), (SlaveTestBytes{0xFF, 1, 2, 3, 4, 5, 6, 7}));
                EXPECT_EQ(link.one({0xF5, 1}), (SlaveTestBytes{0xFF, 8}));
                // Too much for one reply without slave block mode.
                EXPECT_EQ(link.one({0xF5, 8}), (SlaveTestBytes{0xFE, 0x22}));
            } else {
                // The count is in elements: one element is 4 bytes. With the 0xFF and three
                // alignment bytes the reply fills MAX_CTO exactly, 1 + 3 + 4 = 8.
                EXPECT_EQ(link.one({0xF5, 1}), (SlaveTestBytes{0xFF, 0, 0, 0, 1, 2, 3, 4}));
            }
            // SHORT_UPLOAD of the second half.
            SlaveTestBytes shortUpload{0xF4, std::uint8_t(4 / c.ag), 0, 2};
            const SlaveTestBytes a4 = address(0x1234567C);
            shortUpload.insert(shortUpload.end(), a4.begin(), a4.end());
            SlaveTestBytes expected{0xFF};
            // Growing to AG bytes puts AG - 1 zeros after the 0xFF: FF 0 0 0 for AG 4, and no
            // change for AG 1.
            expected.resize(c.ag, 0);
            expected.insert(expected.end(), {5, 6, 7, 8});
            EXPECT_EQ(link.one(shortUpload), expected);

            // DOWNLOAD after SET_MTA, then SHORT_DOWNLOAD where it fits.
            EXPECT_EQ(link.one(setMta), SlaveTestBytes{0xFF});
            // The uploads above moved the MTA, which is why SET_MTA was sent again. The count is 4
            // for AG 1 and 1 for AG 4, four bytes either way.
            SlaveTestBytes download{0xF0, std::uint8_t(4 / c.ag)};
            // Two fill bytes after the command and the count make the data start at byte 4.
            if (c.ag == 4)
                download.insert(download.end(), {0, 0});
            download.insert(download.end(), {0xA1, 0xA2, 0xA3, 0xA4});
            EXPECT_EQ(link.one(download), SlaveTestBytes{0xFF});
            EXPECT_EQ(link.slave.memory(0x12345678, 8, 2),
                      (SlaveTestBytes{0xA1, 0xA2, 0xA3, 0xA4, 5, 6, 7, 8}));
            // SHORT_DOWNLOAD has 8 bytes before its data, so with four data bytes it is 12 long.
            // That cannot go into an 8-byte CAN frame and needs a larger MAX_CTO on Ethernet.
            if (medium != XcpSlaveMedium::CanOverUdp) {
                link.slave.setOptions([&] {
                    XcpTestSlaveOptions wide = options;
                    wide.maxCto = 16;
                    return wide;
                }());
                // The new MAX_CTO takes effect only with a CONNECT, so this one must come before
                // the longer command.
                ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);
                SlaveTestBytes shortDownload{0xED, std::uint8_t(4 / c.ag), 0, 2};
                shortDownload.insert(shortDownload.end(), a4.begin(), a4.end());
                shortDownload.insert(shortDownload.end(), {0xB1, 0xB2, 0xB3, 0xB4});
                EXPECT_EQ(link.one(shortDownload), SlaveTestBytes{0xFF});
                EXPECT_EQ(link.slave.memory(0x1234567C, 4, 2),
                          (SlaveTestBytes{0xB1, 0xB2, 0xB3, 0xB4}));
            }
        }
}

TEST(XcpTestSlave, BlockModesMoveLongRanges)
{
    for (const XcpSlaveMedium medium : kAllMedia) {
        SCOPED_TRACE(mediumName(medium));
        XcpTestSlaveOptions options;
        options.medium = medium;
        options.slaveBlockMode = true;
        options.masterBlockMode = true;
        SlaveLink link(options);
        // 255 is the largest count that the one-byte field of UPLOAD can hold.
        SlaveTestBytes bytes(255);
        // Because 7 is odd, i * 7 modulo 256 gives no value twice here, so a lost, repeated or
        // swapped reply changes the joined bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7);
        link.slave.setMemory(0x1000, bytes);
        ASSERT_EQ(link.one({0xFF, 0x00})[2], 0xC0); // block mode and optional bits
        EXPECT_EQ(link.one({0xF6, 0, 0, 0, 0x00, 0x10, 0, 0}), SlaveTestBytes{0xFF});
        // 255 bytes at MAX_CTO 8 come in 37 replies of up to 7 bytes.
        const auto replies = link.request({0xF5, 255}, 37);
        ASSERT_EQ(replies.size(), 37u);
        SlaveTestBytes joined;
        // Each reply of the block has its own 0xFF, which is cut off before joining. 36 replies of
        // 7 bytes and a last one of 3 make 255.
        for (const SlaveTestBytes& r : replies) {
            ASSERT_FALSE(r.empty());
            EXPECT_EQ(r[0], 0xFF);
            joined.insert(joined.end(), r.begin() + 1, r.end());
        }
        EXPECT_EQ(joined, bytes);

        // A master block: DOWNLOAD of 10 bytes, the rest in DOWNLOAD_NEXT;
        // only the last is answered.
        EXPECT_EQ(link.one({0xF6, 0, 0, 0, 0x00, 0x20, 0, 0}), SlaveTestBytes{0xFF});
        // Only 6 data bytes fit after the command and the count at MAX_CTO 8. The count is that of
        // the whole block, so 4 bytes remain and the slave stays silent.
        EXPECT_TRUE(link.request({0xF0, 10, 1, 2, 3, 4, 5, 6}, 1, 200).empty());
        // The count of DOWNLOAD_NEXT is what remains of the block, here 10 - 6 = 4. The same rule
        // makes the 3 further down wrong and gives ERR_SEQUENCE, 0x29.
        EXPECT_EQ(link.one({0xEF, 4, 7, 8, 9, 10}), SlaveTestBytes{0xFF});
        EXPECT_EQ(link.slave.memory(0x2000, 10), (SlaveTestBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // A DOWNLOAD_NEXT with the wrong count is out of sequence.
        EXPECT_TRUE(link.request({0xF0, 10, 1, 2, 3, 4, 5, 6}, 1, 200).empty());
        EXPECT_EQ(link.one({0xEF, 3, 7, 8, 9}), (SlaveTestBytes{0xFE, 0x29}));
    }
}

// The memory is kept in pages: runs that cross pages, pages never written
// (they read 0), addresses that wrap within their extension.
TEST(XcpTestSlave, MemoryRunsCrossPagesAndWrapWithinTheirExtension)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Tcp;
    // Lets one command or reply reach over the page boundary instead of stopping short of it at 8
    // bytes.
    options.maxCto = 64;
    SlaveLink link(options);
    XcpTestSlave& slave = link.slave;
    SlaveTestBytes run(40);
    // Values from 0x80 up are never 0 and so cannot be mistaken for memory that was not written.
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = std::uint8_t(0x80 + i);
    // 0x0FF0..0x1017 across a page boundary; one byte alone two pages on.
    slave.setMemory(0x0FF0, run);
    slave.setMemory(0x3000, {0x77});
    EXPECT_EQ(slave.memory(0x0FF0, 40), run);
    // Address 0x1010 is offset 32 of the run, so its last 8 bytes come first. Address 0x3000 lies
    // 0x1FF0 bytes further on, where 0x77 must appear; all between reads 0.
    SlaveTestBytes across = slave.memory(0x1010, 0x2000);
    EXPECT_EQ(SlaveTestBytes(across.begin(), across.begin() + 8),
              SlaveTestBytes(run.begin() + 32, run.end()));
    EXPECT_TRUE(std::all_of(across.begin() + 8, across.begin() + 0x1FF0,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(across[0x1FF0], 0x77);
    // The last bytes of the address space run on at address 0 of the same
    // extension, not into the next one.
    slave.setMemory(0xFFFFFFFE, {1, 2, 3, 4}, 1);
    EXPECT_EQ(slave.memory(0xFFFFFFFE, 4, 1), (SlaveTestBytes{1, 2, 3, 4}));
    EXPECT_EQ(slave.memory(0, 2, 1), (SlaveTestBytes{3, 4}));
    // Extensions 2 and 0 are the neighbours of extension 1. Reading 0 there shows that neither the
    // wrap nor the write itself reached them.
    EXPECT_EQ(slave.memory(0, 2, 2), (SlaveTestBytes{0, 0}));
    EXPECT_EQ(slave.memory(0xFFFFFFFE, 2, 0), (SlaveTestBytes{0, 0}));

    // UPLOAD and DOWNLOAD over the page boundary.
    ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);
    EXPECT_EQ(link.one({0xF6, 0, 0, 0, 0x00, 0x10, 0, 0}), SlaveTestBytes{0xFF});
    SlaveTestBytes firstPage{0xFF};
    // 0x1000 is 16 bytes into the run, which leaves 24 bytes for the upload.
    firstPage.insert(firstPage.end(), run.begin() + 16, run.end());
    EXPECT_EQ(link.one({0xF5, 24}), firstPage);
    EXPECT_EQ(link.one({0xF6, 0, 0, 0, 0xF8, 0x0F, 0, 0}), SlaveTestBytes{0xFF});
    SlaveTestBytes expected{0xFF};
    expected.insert(expected.end(), run.begin() + 8, run.begin() + 40);
    // From 0x0FF8, offset 8, the run has 32 bytes left. The other 16 of the 48 lie past its end
    // and were never written, so they are 0.
    expected.resize(1 + 48, 0);
    EXPECT_EQ(link.one({0xF5, 48}), expected);
    // Eight bytes from 0x2FFC end at 0x3003: four on each side of the boundary at 0x3000,
    // replacing the 0x77 there. The byte at 0x3004 must stay 0.
    EXPECT_EQ(link.one({0xF6, 0, 0, 0, 0xFC, 0x2F, 0, 0}), SlaveTestBytes{0xFF});
    EXPECT_EQ(link.one({0xF0, 8, 1, 2, 3, 4, 5, 6, 7, 8}), SlaveTestBytes{0xFF});
    EXPECT_EQ(slave.memory(0x2FFC, 8), (SlaveTestBytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(slave.memory(0x3004, 1), SlaveTestBytes{0});
}

// Every command is traced with its bytes until clearCommands; count follows.
TEST(XcpTestSlave, TracesCommandsUntilCleared)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Udp;
    options.maxCto = 32;
    SlaveLink link(options);
    // The order matters: CONNECT comes first, or nothing is answered, and SET_MTA gives DOWNLOAD
    // its address.
    const std::vector<SlaveTestBytes> sent = {
        {0xFF, 0x00}, {0xFD}, {0xF6, 0, 0, 0, 0, 0x10, 0, 0}, {0xF0, 4, 9, 8, 7, 6}, {0xFD}};
    for (const SlaveTestBytes& command : sent)
        EXPECT_FALSE(link.one(command).empty());
    auto traced = link.slave.commands();
    ASSERT_EQ(traced.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(traced[i].packet, sent[i]);
        // The transport numbers its frames from 0 and sends one frame for each command, so the
        // counter equals the index.
        EXPECT_EQ(traced[i].counter, i);
    }
    EXPECT_EQ(link.slave.count(0xFD), 2u);
    EXPECT_EQ(link.slave.count(0xF0), 1u);
    EXPECT_EQ(link.slave.count(0xF5), 0u);

    link.slave.clearCommands();
    EXPECT_TRUE(link.slave.commands().empty());
    EXPECT_EQ(link.slave.count(0xFD), 0u);
    EXPECT_EQ(link.one({0xFD})[0], 0xFF);
    EXPECT_TRUE(link.slave.waitForCommands(1, 1000));
    traced = link.slave.commands();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].packet, SlaveTestBytes{0xFD});
    // The five commands before used the counters 0 to 4. Clearing the trace does not touch the
    // master's numbering, so it goes on with 5.
    EXPECT_EQ(traced[0].counter, 5);
    EXPECT_EQ(link.slave.count(0xFD), 1u);
}

TEST(XcpTestSlave, UnlocksWithSeedAndKeyInParts)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Udp;
    options.protection = vellora::xcp::kResourceCalPag;
    SlaveLink link(options);
    const SlaveTestBytes seed{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    link.slave.setSeed(vellora::xcp::kResourceCalPag, seed);
    // A ten-byte key does not fit into one UNLOCK at MAX_CTO 8, which forces the key into two
    // parts. The function reads ten bytes of the seed, so a shorter seed must not be used with it.
    link.slave.setKeyFunction([](const SlaveTestBytes& s, std::uint8_t) {
        return SlaveTestBytes(s.begin(), s.begin() + 10);
    });
    ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);
    // The third byte is the protection status; 1 is the locked CAL/PAG resource. The two commands
    // after this need that resource and get ERR_ACCESS_LOCKED, 0x25.
    EXPECT_EQ(link.one({0xFD}), (SlaveTestBytes{0xFF, 0, 1, 0, 0, 0}));
    EXPECT_EQ(link.one({0xF0, 1, 0xAA}), (SlaveTestBytes{0xFE, 0x25}));
    EXPECT_EQ(link.one({0xF9, 0x01, 0, 0}), (SlaveTestBytes{0xFE, 0x25}));
    // Key before seed.
    EXPECT_EQ(link.one({0xF7, 1, 0}), (SlaveTestBytes{0xFE, 0x29}));

    // A 12-byte seed at MAX_CTO 8 comes as 6 + 6.
    EXPECT_EQ(link.one({0xF8, 0, 1}), (SlaveTestBytes{0xFF, 12, 1, 2, 3, 4, 5, 6}));
    // Mode 1 asks for the rest of the seed, and the length byte then counts what is left, 6, not
    // the whole 12.
    EXPECT_EQ(link.one({0xF8, 1, 1}), (SlaveTestBytes{0xFF, 6, 7, 8, 9, 10, 11, 12}));
    // A wrong key keeps the lock.
    EXPECT_EQ(link.one({0xF7, 10, 9, 9, 9, 9, 9, 9}), (SlaveTestBytes{0xFF, 1}));
    // The first part was answered positively with the lock still shown as 1; the key is judged
    // only once all ten bytes are in.
    EXPECT_EQ(link.one({0xF7, 4, 9, 9, 9, 9}), (SlaveTestBytes{0xFE, 0x25}));
    EXPECT_EQ(link.slave.protection(), 1);
    // The right one, as F7 0A + 6 bytes, then F7 04 + 4.
    link.request({0xF8, 0, 1});
    // After the refused key the seed is fetched again, both parts of it, before the next try.
    link.request({0xF8, 1, 1});
    // The length byte counts the key bytes still to come including this part: 10, then 4 after six
    // were sent.
    EXPECT_EQ(link.one({0xF7, 10, 1, 2, 3, 4, 5, 6}), (SlaveTestBytes{0xFF, 1}));
    EXPECT_EQ(link.one({0xF7, 4, 7, 8, 9, 10}), (SlaveTestBytes{0xFF, 0}));
    EXPECT_EQ(link.slave.protection(), 0);
    EXPECT_EQ(link.one({0xF0, 1, 0xAA}), SlaveTestBytes{0xFF});
    // An unprotected resource has an empty seed.
    EXPECT_EQ(link.one({0xF8, 0, 1}), (SlaveTestBytes{0xFF, 0}));
    // CONNECT locks again.
    link.request({0xFF, 0x00});
    EXPECT_EQ(link.slave.protection(), 1);
}

TEST(XcpTestSlave, DefaultKeyIsTheDocumentedOne)
{
    // 0x00 XOR 0x5A is 0x5A, plus resource 1 is 0x5B; 0x5A XOR 0x5A is 0, plus 1 is 0x01.
    EXPECT_EQ(XcpTestSlave::defaultKey({0x00, 0x5A}, 1), (SlaveTestBytes{0x5B, 0x01}));
}

TEST(XcpTestSlave, IdentificationAndStoreRequests)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Tcp;
    // The GET_ID answer has 8 bytes before the identification, which leaves 8 for it: three
    // letters fit, the nine of LONG_NAME do not.
    options.maxCto = 16;
    SlaveLink link(options);
    link.slave.setIdentification(1, {'A', 'B', 'C'}, true);
    link.slave.setIdentification(5, {'E', 'P', 'K', '_', '1', '2', '3'});
    ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);
    EXPECT_EQ(link.one({0xFA, 1}), (SlaveTestBytes{0xFF, 1, 0, 0, 3, 0, 0, 0, 'A', 'B', 'C'}));
    link.slave.setIdentification(2, {'L', 'O', 'N', 'G', '_', 'N', 'A', 'M', 'E'}, true);
    // Too long for the reply: read with UPLOAD instead.
    EXPECT_EQ(link.one({0xFA, 2}), (SlaveTestBytes{0xFF, 0, 0, 0, 9, 0, 0, 0}));
    // Seven bytes would fit, but this identification was set without inReply, so mode 0 is
    // reported and only the length is given.
    EXPECT_EQ(link.one({0xFA, 5}), (SlaveTestBytes{0xFF, 0, 0, 0, 7, 0, 0, 0}));
    // No SET_MTA is needed: GET_ID left the MTA at the start of the identification.
    EXPECT_EQ(link.one({0xF5, 7}), (SlaveTestBytes{0xFF, 'E', 'P', 'K', '_', '1', '2', '3'}));
    EXPECT_EQ(link.one({0xFA, 6}), (SlaveTestBytes{0xFF, 0, 0, 0, 0, 0, 0, 0}));
    link.slave.setUnknownIdentificationError(vellora::XcpError::OutOfRange);
    EXPECT_EQ(link.one({0xFA, 6}), (SlaveTestBytes{0xFE, 0x22}));

    // Two polls show the bit set and the third shows it cleared.
    link.slave.setStoreCalPolls(2);
    EXPECT_EQ(link.one({0xF9, 0x01, 0, 0}), SlaveTestBytes{0xFF});
    EXPECT_EQ(link.slave.storeCalRequests(), 1u);
    EXPECT_EQ(link.one({0xFD})[1], 0x01);
    EXPECT_EQ(link.one({0xFD})[1], 0x01);
    EXPECT_EQ(link.one({0xFD})[1], 0x00);
}

TEST(XcpTestSlave, ScriptedAnswers)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Tcp;
    SlaveLink link(options);
    ASSERT_EQ(link.one({0xFF, 0x00}).size(), 8u);

    // The second GET_STATUS from now answers an error; the rule then ends.
    XcpSlaveRule busy = slaveRule(0xFD, XcpSlaveRule::Action::Error);
    // Occurrences count from addRule on, so the GET_STATUS after it gets the usual answer and the
    // one after that the error 0x10.
    busy.occurrence = 2;
    busy.errorCode = vellora::XcpError::CmdBusy;
    link.slave.addRule(busy);
    EXPECT_EQ(link.one({0xFD})[0], 0xFF);
    EXPECT_EQ(link.one({0xFD}), (SlaveTestBytes{0xFE, 0x10}));
    EXPECT_EQ(link.one({0xFD})[0], 0xFF);

    // Silence: the master times out.
    link.slave.addRule(slaveRule(0xFD, XcpSlaveRule::Action::Silence));
    EXPECT_TRUE(link.request({0xFD}, 1, 300).empty());

    // EV_CMD_PENDING, then the answer.
    XcpSlaveRule pendingRule = slaveRule(0xFD, XcpSlaveRule::Action::Pending);
    pendingRule.delayMs = 50;
    link.slave.addRule(pendingRule);
    const auto pending = link.request({0xFD}, 2);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], (SlaveTestBytes{0xFD, 0x05}));
    EXPECT_EQ(pending[1][0], 0xFF);

    // Scripted packets, here two in one write.
    XcpSlaveRule twoInOne = slaveRule(0xFC, XcpSlaveRule::Action::Reply);
    twoInOne.packets = {{0xFE, 0x00}, {0xFF}};
    twoInOne.coalesce = true;
    link.slave.addRule(twoInOne);
    EXPECT_EQ(link.request({0xFC}, 2), (std::vector<SlaveTestBytes>{{0xFE, 0x00}, {0xFF}}));

    // Raw bytes: a frame split over two writes and a second frame after it.
    XcpSlaveRule raw = slaveRule(0xFC, XcpSlaveRule::Action::Raw);
    // A TCP frame is a two-byte length, a two-byte counter and the packet, low bytes first. Here
    // 2, 0, 9, 0 announces FE 00, but the write ends after FE; the second write brings the 00 and
    // then a whole frame with length 1, counter 10 and packet FF.
    raw.raw = {{2, 0, 9, 0, 0xFE}, {0x00, 1, 0, 10, 0, 0xFF}};
    link.slave.addRule(raw);
    EXPECT_EQ(link.request({0xFC}, 2), (std::vector<SlaveTestBytes>{{0xFE, 0x00}, {0xFF}}));

    // Unsolicited packets.
    link.slave.sendUnsolicited({0xFD, 0x01});
    EXPECT_EQ(link.replies(1), (std::vector<SlaveTestBytes>{{0xFD, 0x01}}));

    // Close: the master sees the stream end, opens again and is accepted.
    link.slave.addRule(slaveRule(0xFD, XcpSlaveRule::Action::Close));
    // Sent and received by hand, because replies() would report the expected error as a test
    // failure: its low byte is 23, not the 1 of a time-out.
    XcpCommandSlot slot;
    slot.packet = SlaveTestBytes{0xFD};
    EXPECT_EQ(link.transport->send(slot), 0u);
    XcpReceiveRecord record;
    record.waitMs = 2000;
    EXPECT_EQ(link.transport->receive(record), 0x4000000u | 23);
    // The transport has closed itself on the end of the stream, so the same object can simply be
    // opened again.
    EXPECT_FALSE(link.transport->isOpen());
    EXPECT_EQ(link.transport->open(), 0u);
    EXPECT_EQ(link.one({0xFF, 0x00}).size(), 8u);
    // One connection from SlaveLink's constructor and one from the second open().
    EXPECT_EQ(link.slave.connectionsAccepted(), 2u);

    // Every command was recorded with its counter.
    const auto commands = link.slave.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().packet, (SlaveTestBytes{0xFF, 0x00}));
    EXPECT_EQ(commands.front().counter, 0);
    EXPECT_EQ(commands[1].counter, 1);
}

TEST(XcpTestSlave, UdpAnswersFromAForeignSenderAreDropped)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::Udp;
    SlaveLink link(options);
    link.slave.addRule(slaveRule(0xFF, XcpSlaveRule::Action::Foreign));
    // The foreign copy is dropped by the master: one answer arrives.
    const auto replies = link.request({0xFF, 0x00}, 2, 300);
    // Two replies were asked for, so a foreign copy that got through would be counted here; the
    // second wait is meant to run out after 300 ms.
    EXPECT_EQ(replies.size(), 1u);
}

TEST(XcpTestSlave, CanCommandsOnOtherIdentifiersAreIgnored)
{
    XcpTestSlaveOptions options;
    options.medium = XcpSlaveMedium::CanOverUdp;
    options.commandId = 0x7E0;
    options.responseId = 0x7E8;
    options.incrementalIds = true;
    options.padFrames = true;
    SlaveLink link(options);
    XcpCommandSlot slot;
    slot.packet = SlaveTestBytes{0xFF, 0x00};
    // An identifier set in the slot replaces the usual one for this command. 0x123 lies outside
    // the range that starts at commandId 0x7E0, so the slave does not answer.
    slot.canId = 0x123;
    EXPECT_EQ(link.transport->send(slot), 0u);
    EXPECT_TRUE(link.replies(1, 200).empty());
    // A block index counts the identifier up.
    slot.canId.reset();
    // With incremental identifiers the command goes out on commandId + index, 0x7E0 + 3 = 0x7E3,
    // and the slave must accept it there.
    slot.blockIndex = 3;
    EXPECT_EQ(link.transport->send(slot), 0u);
    const auto replies = link.replies(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].size(), 8u); // padded
    const auto commands = link.slave.commands();
    // Just one command in the trace: the frame on 0x123 was not even recorded.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].canId, 0x7E3u);
}

} // namespace
