// Identify: identifications in the reply and uploaded from the MTA, the
// types a slave does not offer, refused sizes, failing replies, the passes
// and the connection made first.
#include "ecu/xcp/XcpRequestIdentify.h"

#include "ecu/xcp/tests/XcpRequestHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace xcp_identify_tests {

using namespace xcp_request_harness;
using vellora::XcpRequestIdentify;

struct Identification
{
    Identification(std::uint8_t m, std::string t, std::optional<std::uint32_t> l = std::nullopt)
        : mode(m), text(std::move(t)), length(l)
    {}

    std::uint8_t mode; // bit 0: in the reply
    std::string text;
    // A length other than the text's.
    std::optional<std::uint32_t> length;
};

// A slave that connects, offers the identifications given, answers the
// others with `missing` and uploads from its MTA.
struct IdSlave
{
    std::uint8_t maxCto = 255;
    std::uint8_t basic = 0x00;
    std::map<std::uint8_t, Identification> ids;
    std::uint8_t missing = 0x22; // ERR_OUT_OF_RANGE
    // Every GET_ID of this type fails with ERR_GENERIC.
    std::optional<std::uint8_t> failingType;
    bool uploadFails = false;

    std::string mta;
    std::size_t mtaPos = 0;
    std::vector<std::uint8_t> asked;

    Answer operator()(const Bytes& c)
    {
        switch (c[0]) {
        case 0xFF:
            return reply({0xFF, 0x15, basic, maxCto, maxCto, 0, 1, 1});
        case 0xFC:
            return error(0x00);
        case 0xFE:
            return silence();
        case 0xFA: {
            const std::uint8_t type = c[1];
            asked.push_back(type);
            if (failingType && *failingType == type)
                return error(0x31);
            auto it = ids.find(type);
            if (it == ids.end())
                return error(missing);
            const Identification& id = it->second;
            const std::uint32_t length = id.length ? *id.length : std::uint32_t(id.text.size());
            Bytes r{0xFF, id.mode, 0, 0};
            if (basic & 1)
                r.insert(r.end(), {std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                   std::uint8_t(length >> 8), std::uint8_t(length)});
            else
                r.insert(r.end(), {std::uint8_t(length), std::uint8_t(length >> 8),
                                   std::uint8_t(length >> 16), std::uint8_t(length >> 24)});
            if (id.mode & 1)
                r.insert(r.end(), id.text.begin(), id.text.end());
            else {
                mta = id.text;
                mtaPos = 0;
            }
            if (r.size() > maxCto)
                r.resize(maxCto);
            return reply(r);
        }
        case 0xF5: {
            if (uploadFails)
                return error(0x24);
            Bytes r{0xFF};
            for (std::size_t i = 0; i < c[1]; ++i, ++mtaPos)
                r.push_back(mtaPos < mta.size() ? std::uint8_t(mta[mtaPos]) : 0);
            return reply(r);
        }
        default:
            return error(0x20);
        }
    }
};

struct IdentifyHarness : Harness
{
    explicit IdentifyHarness(IdSlave& slave, bool connected = true)
        : Harness(slave.maxCto, slave.basic)
    {
        if (!connected) {
            core->resetLink();
            core->setLinkState(vellora::XcpLinkState::Disconnected);
        }
        log.events.clear();
        transport->slave = [&slave](const Bytes& c) { return slave(c); };
    }

    void identify() { core->addRequest(std::make_unique<XcpRequestIdentify>(*core, 9)); }

    // The identity posted last.
    vellora::EcuIdentity posted() const
    {
        const auto ids = log.all<vellora::xcpevent::Identity>();
        return ids.empty() ? vellora::EcuIdentity() : ids.back().identity;
    }
};

std::string member(const vellora::EcuIdentity& identity, const char* key)
{
    return identity.stringValue(key).value_or("<none>");
}

const std::vector<std::uint8_t> kSweep = {0, 1, 2, 3, 5, 6, 7};

std::vector<std::uint8_t> sweeps(int n)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < n; ++i)
        all.insert(all.end(), kSweep.begin(), kSweep.end());
    return all;
}

TEST(XcpIdentify, IdentificationsFillTheIdentityAndTheLog)
{
    IdSlave slave;
    slave.ids = {
        {0, {1, "Station 1"}},
        {1, {1, std::string("engine.a2l\0junk", 15)}},
        {2, {1, "/data/engine.a2l"}},
        {3, {1, "http://ecu/engine.a2l"}},
        {5, {1, "EPK 1.0 "}},
        {6, {1, "ECU-7"}},
        {7, {1, ""}},
    };
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(h.completion(), 0u);

    const vellora::EcuIdentity identity = h.posted();
    EXPECT_EQ(member(identity, "DefinitionType"), "a2l");
    EXPECT_TRUE(identity.boolValue("IsXcpConnect"));
    EXPECT_EQ(member(identity, "XcpStationID"), "Station 1");
    EXPECT_EQ(member(identity, "FileName"), "engine.a2l");
    EXPECT_EQ(member(identity, "Path"), "/data/engine.a2l");
    EXPECT_EQ(member(identity, "URL"), "http://ecu/engine.a2l");
    EXPECT_EQ(member(identity, "EPK"), "EPK 1.0 ");
    EXPECT_EQ(member(identity, "ECU"), "ECU-7");
    EXPECT_FALSE(identity.has("POD"));
    EXPECT_EQ(h.core->identity(), identity);

    for (const char* text :
         {"XCP Station ID: Station 1", "A2L Source: engine.a2l", "A2L URL: http://ecu/engine.a2l",
          "EPK Identifier: EPK 1.0 ", "ECU Identifier: ECU-7", "Identified ECU"})
        EXPECT_TRUE(h.log.hasMessage(text)) << text;
    for (const std::string& m : h.log.messages())
        EXPECT_EQ(m.find("POD Identifier"), std::string::npos);

    // The file name and the EPK name the description: one sweep is enough.
    EXPECT_EQ(slave.asked, sweeps(1));
    EXPECT_FALSE(identity.has("IsXcpIdentityNotSupported"));
    EXPECT_EQ(h.log.all<vellora::xcpevent::Identity>().size(), 1u);
}

TEST(XcpIdentify, IdentificationsThatNameNoDescriptionSweepFiveTimes)
{
    IdSlave slave;
    slave.ids = {{0, {1, "S"}}, {2, {1, "P"}}, {3, {1, "U"}}};
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(h.completion(), 0u);
    // Types the slave does not offer answer ERR_OUT_OF_RANGE: asked once per
    // sweep, never again.
    EXPECT_EQ(slave.asked, sweeps(5));
    EXPECT_EQ(member(h.posted(), "XcpStationID"), "S");
    EXPECT_TRUE(h.posted().boolValue("IsXcpIdentityNotSupported"));
    EXPECT_TRUE(h.log.hasMessage("No ID information could be read from the ECU that this software "
                                 "can use to identify the A2L file automatically."));
    EXPECT_EQ(h.log.all<vellora::xcpevent::Identity>().size(), 1u);
}

TEST(XcpIdentify, ASlaveWithoutGetIdIsMarkedAtOnce)
{
    IdSlave slave;
    slave.missing = 0x20; // ERR_CMD_UNKNOWN
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_EQ(slave.asked, (std::vector<std::uint8_t>{0}));
    EXPECT_TRUE(h.posted().boolValue("IsXcpIdentityNotSupported"));
    EXPECT_TRUE(h.log.hasMessage("Identified ECU"));
    // The MTA is given back.
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

TEST(XcpIdentify, AnIdentificationAtTheMtaIsUploaded)
{
    IdSlave slave;
    slave.maxCto = 8;
    slave.ids = {{1, {0, "a-twenty-byte-name.x"}}};
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(member(h.posted(), "FileName"), "a-twenty-byte-name.x");
    // No SET_MTA: the slave has set it. UPLOADs of MAX_CTO - 1 bytes.
    EXPECT_TRUE(h.sentWith(0xF6).empty());
    const std::vector<Bytes> uploads = h.sentWith(0xF5);
    ASSERT_GE(uploads.size(), 3u);
    EXPECT_EQ(uploads[0], (Bytes{0xF5, 7}));
    EXPECT_EQ(uploads[1], (Bytes{0xF5, 7}));
    EXPECT_EQ(uploads[2], (Bytes{0xF5, 6}));
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

TEST(XcpIdentify, OnCanATextInTheReplyDoesNotFit)
{
    IdSlave slave;
    slave.maxCto = 8;
    slave.ids = {{0, {1, "Station"}}};
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_FALSE(h.posted().has("XcpStationID"));
}

TEST(XcpIdentify, AMotorolaSlaveGivesItsLengthBigEndian)
{
    IdSlave slave;
    slave.basic = 0x01;
    slave.ids = {{6, {1, "ECU-M"}}};
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(member(h.posted(), "ECU"), "ECU-M");
}

TEST(XcpIdentify, AnOversizedLengthStartsOver)
{
    IdSlave slave;
    slave.ids = {{0, {1, "S"}}, {1, {1, "F", 300}}};
    IdentifyHarness h(slave);
    h.identify();
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_TRUE(h.log.hasMessage("Bad size reported for GET_ID:1 (300)"));
    // Each pass ends at type 1 and reconnects.
    EXPECT_EQ(slave.asked, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_GE(h.sentWith(0xFF).size(), 8u);
    EXPECT_TRUE(h.posted().boolValue("IsXcpIdentityNotSupported"));
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

TEST(XcpIdentify, FailingRepliesAreAskedAgainSixteenTimes)
{
    struct Case
    {
        const char* name;
        bool uploadFails;
    };
    for (const Case& c : {Case{"GET_ID fails", false}, Case{"the upload fails", true}}) {
        SCOPED_TRACE(c.name);
        IdSlave slave;
        slave.maxCto = 8;
        slave.uploadFails = c.uploadFails;
        if (c.uploadFails)
            slave.ids = {{2, {0, "path"}}};
        else
            slave.failingType = 2;
        IdentifyHarness h(slave);
        h.identify();
        ASSERT_TRUE(h.run(50000));
        EXPECT_EQ(h.completion(), 0u);
        std::size_t type2 = 0;
        for (std::uint8_t t : slave.asked)
            type2 += t == 2;
        // 17 asks per pass, five passes.
        EXPECT_EQ(type2, 17u * 5u);
        EXPECT_TRUE(h.posted().boolValue("IsXcpIdentityNotSupported"));
    }
}

TEST(XcpIdentify, ConnectsFirstWhenTheLinkIsDown)
{
    IdSlave slave;
    slave.missing = 0x20;
    IdentifyHarness h(slave, false);
    h.identify();
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    ASSERT_GE(h.transport->sent.size(), 4u);
    EXPECT_EQ(h.transport->sent[0], (Bytes{0xFF, 0x00}));
    EXPECT_EQ(h.transport->sent[1], (Bytes{0xFC}));
    EXPECT_EQ(h.transport->sent[2], (Bytes{0xFF, 0x00}));
    EXPECT_EQ(h.transport->sent[3], (Bytes{0xFA, 0x00}));
    EXPECT_EQ(h.core->linkState(), vellora::XcpLinkState::Connected);
    // The connection's messages carry the identify's transaction id.
    for (const auto& m : h.log.all<vellora::xcpevent::Message>())
        EXPECT_EQ(m.id, 9u);
}

TEST(XcpIdentify, CancelledWhileConnecting)
{
    IdSlave slave;
    IdentifyHarness h(slave, false);
    h.transport->slave = [](const Bytes&) { return silence(); };
    h.identify();
    EXPECT_FALSE(h.run(300));
    h.core->cancelRequest(9);
    ASSERT_TRUE(h.run(10));
    EXPECT_EQ(h.completion(), 0x1000000u);
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

} // namespace xcp_identify_tests
