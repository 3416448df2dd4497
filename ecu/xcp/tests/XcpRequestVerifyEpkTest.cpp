// EPK check: bytes compared as they are, the mismatch published, the
// retries of failed reads.
#include "ecu/xcp/XcpRequestVerifyEPK.h"

#include "ecu/xcp/tests/XcpRequestHarness.h"

#include <gtest/gtest.h>

#include <map>

namespace xcp_epk_tests {

using namespace xcp_request_harness;
using vellora::XcpRequestVerifyEPK;

// Memory at `base` (Intel order), read with SHORT_UPLOAD or SET_MTA +
// UPLOAD; the first `failures` reads answer ERR_ACCESS_DENIED.
struct MemorySlave
{
    std::uint32_t base = 0x8000;
    std::string memory;
    int failures = 0;
    std::uint32_t mta = 0;
    int reads = 0;

    Bytes readAt(std::uint32_t address, std::size_t n)
    {
        Bytes r{0xFF};
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = address + std::uint32_t(i) - base;
            r.push_back(at < memory.size() ? std::uint8_t(memory[at]) : 0xEE);
        }
        return r;
    }

    Answer operator()(const Bytes& c)
    {
        auto address = [&c] {
            return std::uint32_t(c[4]) | std::uint32_t(c[5]) << 8 | std::uint32_t(c[6]) << 16 |
                   std::uint32_t(c[7]) << 24;
        };
        switch (c[0]) {
        case 0xF4:
            ++reads;
            if (failures > 0 && failures--)
                return error(0x24);
            return reply(readAt(address(), c[1]));
        case 0xF6:
            ++reads;
            if (failures > 0 && failures--)
                return error(0x24);
            mta = address();
            return reply({0xFF});
        case 0xF5: {
            Bytes r = readAt(mta, c[1]);
            mta += c[1];
            return reply(r);
        }
        case 0xFC:
            return error(0x00);
        default:
            return error(0x20);
        }
    }
};

struct EpkHarness : Harness
{
    explicit EpkHarness(MemorySlave& slave, std::uint8_t maxCto = 8) : Harness(maxCto)
    {
        transport->slave = [&slave](const Bytes& c) { return slave(c); };
    }

    void verify(std::string expected, std::uint32_t address = 0x8000)
    {
        core->addRequest(
            std::make_unique<XcpRequestVerifyEPK>(*core, 5, address, std::move(expected)));
    }
};

TEST(XcpVerifyEpk, BytesAreComparedAsTheyAre)
{
    struct Case
    {
        const char* name;
        std::string memory;
        std::string expected;
        std::uint8_t maxCto;
        bool match;
    };
    const std::vector<Case> cases = {
        {"equal, SHORT_UPLOAD", "EPK_1.2", "EPK_1.2", 8, true},
        {"equal, SET_MTA and UPLOADs", "A longer EPK text of the ECU",
         "A longer EPK text of the ECU", 8, true},
        {"longer in memory", "EPK_1.2 and more", "EPK_1.2", 8, true},
        {"trailing spaces expected", "EPK_1.2", "EPK_1.2  ", 8, false},
        {"trailing spaces on both sides", "EPK_1.2  ", "EPK_1.2  ", 8, true},
        {"NUL bytes count", std::string("EPK\0\0", 5), std::string("EPK\0\0", 5), 8, true},
        {"a NUL where text is expected", std::string("EP\0", 3), "EPK", 8, false},
        {"differ in case", "epk_1.2", "EPK_1.2", 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySlave slave;
        slave.memory = c.memory;
        EpkHarness h(slave, c.maxCto);
        h.verify(c.expected);
        ASSERT_TRUE(h.run());
        EXPECT_TRUE(h.log.hasMessage("Verifying EPK..."));
        if (c.match) {
            EXPECT_EQ(h.completion(), 0u);
            EXPECT_TRUE(h.log.all<vellora::xcpevent::Identity>().empty());
        } else {
            EXPECT_EQ(h.completion(), 51u);
            EXPECT_EQ(h.log.messages(vellora::CommsMsgError).size(), 1u);
            const auto identities = h.log.all<vellora::xcpevent::Identity>();
            ASSERT_EQ(identities.size(), 1u);
            EXPECT_TRUE(identities[0].identity.has("EPK"));
        }
    }
}

TEST(XcpVerifyEpk, MessagesShowBothTexts)
{
    MemorySlave slave;
    slave.memory = "EPK_2.0";
    {
        EpkHarness h(slave);
        h.verify("EPK_2.0");
        ASSERT_TRUE(h.run());
        EXPECT_TRUE(h.log.hasMessage("EPK verified \"EPK_2.0\""));
    }
    {
        EpkHarness h(slave);
        h.verify("EPK_1.0");
        ASSERT_TRUE(h.run());
        EXPECT_TRUE(
            h.log.hasMessage("EPK verification failed.  Expected \"EPK_1.0\", got \"EPK_2.0\""));
        EXPECT_EQ(h.core->identity().stringValue("EPK").value_or(""), "EPK_2.0");
        EXPECT_EQ(h.log.all<vellora::xcpevent::Identity>()[0].identity.stringValue("EPK"),
                  std::optional<std::string>("EPK_2.0"));
    }
}

TEST(XcpVerifyEpk, FailedReadsAreRetriedThreeTimes)
{
    struct Case
    {
        int failures;
        vellora::EcuError completion;
        int reads;
    };
    for (const Case& c : {Case{3, 0, 4}, Case{4, 38, 4}, Case{1, 0, 2}}) {
        SCOPED_TRACE(c.failures);
        MemorySlave slave;
        slave.memory = "EPK";
        slave.failures = c.failures;
        EpkHarness h(slave);
        h.verify("EPK");
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.completion(), c.completion);
        EXPECT_EQ(slave.reads, c.reads);
        // The MTA is given back after every read.
        EXPECT_EQ(h.core->mtaOwner(), nullptr);
    }
}

TEST(XcpVerifyEpk, AnEmptyExpectedTextReadsNothing)
{
    MemorySlave slave;
    EpkHarness h(slave);
    h.verify("");
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_TRUE(h.transport->sent.empty());
}

} // namespace xcp_epk_tests
