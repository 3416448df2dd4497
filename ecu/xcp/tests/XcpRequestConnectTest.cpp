// Connect: the handshake, the connection parameters and their byte order,
// the optional modes, and the start-over on every failure.
#include "ecu/xcp/XcpRequestConnect.h"

#include "ecu/xcp/tests/XcpRequestHarness.h"

#include <gtest/gtest.h>

namespace xcp_connect_tests {

using namespace xcp_request_harness;
using vellora::XcpConnectionParameters;
using vellora::XcpRequestConnect;

// CONNECT's reply: resource, COMM_MODE_BASIC, MAX_CTO, MAX_DTO (2 bytes as
// given), protocol and transport layer versions.
Bytes connectReply(std::uint8_t basic, std::uint8_t maxCto, std::uint8_t dto0, std::uint8_t dto1)
{
    // The MAX_DTO bytes are passed through raw because their order depends on bit 0 of basic. The
    // two versions differ so that swapped fields would be noticed.
    return {0xFF, 0x15, basic, maxCto, dto0, dto1, 0x01, 0x02};
}

struct ConnectHarness : Harness
{
    // Puts the link back to unconnected and only then clears the log, so the state changes made
    // here do not show up in linkStates().
    ConnectHarness()
    {
        core->resetLink();
        core->setLinkState(vellora::XcpLinkState::Disconnected);
        log.events.clear();
    }

    // Request id 7 is the one that the completion check and the cancel test refer to.
    void connect() { core->addRequest(std::make_unique<XcpRequestConnect>(*core, 7)); }

    std::vector<vellora::XcpLinkState> linkStates() const
    {
        std::vector<vellora::XcpLinkState> states;
        for (const auto& s : log.all<vellora::xcpevent::ConnectionState>())
            states.push_back(s.linkState);
        return states;
    }
};

TEST(XcpConnect, ASlaveWithoutOptionalModesGetsNoCommModeInfo)
{
    ConnectHarness h;
    h.transport->slave = [](const Bytes& c) -> Answer {
        if (c[0] == 0xFF)
            return reply(connectReply(0x00, 8, 0x08, 0x00));
        // In XCP the proper answer to SYNCH is an error packet with code 0x00, so this "error" is
        // the success case of the handshake.
        if (c[0] == 0xFC)
            return error(0x00);
        // An unexpected command is refused, and it would also show up in the list of sent frames.
        return error(0x20);
    };
    h.connect();
    ASSERT_TRUE(h.run());

    // The handshake is CONNECT, SYNCH, CONNECT. Bit 7 of COMM_MODE_BASIC is clear, so no 0xFB
    // follows.
    EXPECT_EQ(h.transport->sent, (std::vector<Bytes>{{0xFF, 0x00}, {0xFC}, {0xFF, 0x00}}));
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_EQ(h.log.all<vellora::xcpevent::Completion>().back().id, 7u);
    EXPECT_EQ(h.core->linkState(), vellora::XcpLinkState::Connected);
    EXPECT_EQ(h.linkStates(),
              (std::vector<vellora::XcpLinkState>{vellora::XcpLinkState::Connecting,
                                                  vellora::XcpLinkState::Connected}));

    const auto posted = h.log.all<vellora::xcpevent::ConnectionParameters>();
    // One set of parameters is posted, as there is no second step that could add to it.
    ASSERT_EQ(posted.size(), 1u);
    XcpConnectionParameters expected;
    expected.resource = 0x15;
    expected.commModeBasic = 0x00;
    expected.maxCto = 8;
    expected.maxDto = 8;
    expected.protocolLayerVersion = 1;
    expected.transportLayerVersion = 2;
    EXPECT_EQ(posted[0].parameters, expected);
    EXPECT_EQ(posted[0].parameters.reserved, -1);
    EXPECT_EQ(h.core->connectionParameters(), expected);
    EXPECT_TRUE(
        h.log.hasMessage("Resource: 15h, Mode: 00h, Max CTO: 8, Protocol v1, Transport v2"));
}

TEST(XcpConnect, AMotorolaSlaveWithOptionalModes)
{
    ConnectHarness h;
    h.transport->slave = [](const Bytes& c) -> Answer {
        // 0x81 sets bit 7, optional modes available, and bit 0, Motorola order. Read the wrong way
        // round, MAX_DTO would be 1 and the reply would be refused as below 8.
        if (c[0] == 0xFF)
            return reply(connectReply(0x81, 248, 0x01, 0x00)); // MAX_DTO 0x0100
        if (c[0] == 0xFC)
            return error(0x00);
        if (c[0] == 0xFB)
            return reply({0xFF, 0x00, 0x03, 0x00, 0x10, 0x05, 0x20, 0x17});
        return error(0x20);
    };
    h.connect();
    ASSERT_TRUE(h.run());

    EXPECT_EQ(h.transport->sent.back(), (Bytes{0xFB}));
    EXPECT_EQ(h.completion(), 0u);
    const auto posted = h.log.all<vellora::xcpevent::ConnectionParameters>();
    // The parameters are posted twice: after CONNECT with the optional fields still 0, and again
    // once GET_COMM_MODE_INFO has filled them. The second set must keep what CONNECT gave.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].parameters.maxDto, 0x0100);
    EXPECT_EQ(posted[0].parameters.commModeOptional, 0);
    const XcpConnectionParameters& full = posted[1].parameters;
    EXPECT_EQ(full.maxDto, 0x0100);
    EXPECT_EQ(full.maxCto, 248);
    EXPECT_EQ(full.commModeOptional, 0x03);
    EXPECT_EQ(full.maxBs, 0x10);
    EXPECT_EQ(full.minSt, 0x05);
    EXPECT_EQ(full.queueSize, 0x20);
    EXPECT_EQ(full.driverVersion, 0x17);
    EXPECT_EQ(h.core->connectionParameters(), full);
    EXPECT_TRUE(
        h.log.hasMessage("Resource: 15h, Mode: 81h, Max CTO: 248, Protocol v1, Transport v2"));
    EXPECT_TRUE(h.log.hasMessage(
        "Optional Mode: 03h, MAX_BS: 16, MIN_ST: 5, Queue Size: 32, XCP Driver v23"));
}

TEST(XcpConnect, CommModeInfoIsSentOnceMoreOnStatus0x2000)
{
    for (int failures : {1, 2}) {
        SCOPED_TRACE(failures);
        ConnectHarness h;
        int infos = 0;
        h.transport->slave = [&](const Bytes& c) -> Answer {
            if (c[0] == 0xFF)
                return reply(connectReply(0x80, 8, 8, 0));
            if (c[0] == 0xFC)
                return error(0x00);
            // An answer without a packet and with status 0x2000, given to the first one or two
            // requests.
            if (++infos <= failures)
                return Answer{{}, 0x2000};
            return reply({0xFF, 0, 0, 0, 0, 0, 0, 0});
        };
        h.connect();
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.completion(), 0u);
        // One failure: resent at once; two: the handshake starts over.
        EXPECT_EQ(h.sentWith(0xFB).size(), failures == 1 ? 2u : 3u);
        EXPECT_EQ(h.sentWith(0xFF).size(), failures == 1 ? 2u : 4u);
    }
}

// Every failed command, and every reply the master cannot use, starts over
// with the first CONNECT; the slave below answers properly from then on.
TEST(XcpConnect, FailuresStartOverWithTheFirstConnect)
{
    struct Case
    {
        const char* name;
        std::uint8_t command; // the command that fails the first time
        Answer first;
    };
    // Bit 7 is set so that the handshake reaches GET_COMM_MODE_INFO, which the last two rows let
    // fail.
    const Bytes good = connectReply(0x80, 8, 8, 0);
    // The rows with 7 are one below the smallest accepted value; the good reply uses 8 for both
    // sizes.
    const std::vector<Case> cases = {
        {"CONNECT refused", 0xFF, error(0x10)},
        {"SYNCH not answered", 0xFC, silence()},
        {"a CONNECT reply too short", 0xFF, reply({0xFF, 0x15, 0x00})},
        {"MAX_CTO below 8", 0xFF, reply(connectReply(0x00, 7, 8, 0))},
        {"MAX_DTO below 8", 0xFF, reply(connectReply(0x00, 8, 7, 0))},
        {"an empty packet", 0xFF, reply({})},
        {"GET_COMM_MODE_INFO too short", 0xFB, reply({0xFF, 0x00})},
        {"GET_COMM_MODE_INFO refused", 0xFB, error(0x31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectHarness h;
        bool failed = false;
        int connects = 0;
        h.transport->slave = [&](const Bytes& cmd) -> Answer {
            if (cmd[0] == 0xFF)
                ++connects;
            // The CONNECT case fails at the second CONNECT, where the reply
            // is read; the others the first time their command comes.
            const bool turn = cmd[0] == c.command && (c.command != 0xFF || connects == 2);
            if (!failed && turn) {
                failed = true;
                return c.first;
            }
            if (cmd[0] == 0xFF)
                return reply(good);
            if (cmd[0] == 0xFC)
                return error(0x00);
            return reply({0xFF, 0, 0, 0, 0, 0, 0, 0});
        };
        h.connect();
        ASSERT_TRUE(h.run());
        // Without this a row whose command was never sent would pass unnoticed.
        EXPECT_TRUE(failed);
        EXPECT_EQ(h.completion(), 0u);
        EXPECT_EQ(h.core->linkState(), vellora::XcpLinkState::Connected);
        // The handshake ran twice from its start.
        EXPECT_GE(h.sentWith(0xFF).size(), 3u);
    }
}

TEST(XcpConnect, ASlaveThatNeverAnswersIsTriedUntilCancelled)
{
    ConnectHarness h;
    h.transport->slave = [](const Bytes&) { return silence(); };
    h.connect();
    // false means that the request was still busy when the limit of 500 was reached; silence alone
    // does not end it.
    EXPECT_FALSE(h.run(500));
    EXPECT_GE(h.sentWith(0xFF).size(), 2u);
    h.core->cancelRequest(7);
    ASSERT_TRUE(h.run(10));
    // 0x1000000 is the completion code of a cancelled request.
    EXPECT_EQ(h.completion(), 0x1000000u);
}

TEST(XcpConnect, ParsingTheConnectReply)
{
    struct Case
    {
        Bytes reply;
        bool ok;
        std::uint16_t maxDto;
    };
    // The same 0x1234 is read from both byte orders. In the third row 00 07 is 7 in Motorola order
    // and too small, while 00 01 in Intel order is 256. Seven bytes are too few, and a ninth byte
    // is ignored.
    const std::vector<Case> cases = {
        {{0xFF, 0x00, 0x00, 8, 0x34, 0x12, 1, 1}, true, 0x1234},
        {{0xFF, 0x00, 0x01, 8, 0x12, 0x34, 1, 1}, true, 0x1234},
        {{0xFF, 0x00, 0x01, 8, 0x00, 0x07, 1, 1}, false, 0},
        {{0xFF, 0x00, 0x00, 8, 0x00, 0x01, 1, 1}, true, 0x0100},
        {{0xFF, 0x00, 0x00, 8, 0x08, 0x00, 1}, false, 0},
        {{0xFF, 0x00, 0x00, 8, 0x08, 0x00, 1, 1, 0xAA}, true, 8},
    };
    for (const Case& c : cases) {
        XcpConnectionParameters p;
        EXPECT_EQ(XcpRequestConnect::parseConnectReply(vellora::XcpPacket(c.reply), p), c.ok);
        // After a refused reply the contents of p are left unchecked.
        if (c.ok) {
            EXPECT_EQ(p.maxDto, c.maxDto);
            EXPECT_EQ(p.commModeOptional, 0);
            EXPECT_EQ(p.reserved, -1);
        }
    }
}

} // namespace xcp_connect_tests
