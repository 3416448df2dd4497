#include "core/ports/CanPort.h"

#include "core/ports/testsupport/PortTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using korr::CanFrame;
using korr::CanId;
namespace CanStatus = korr::CanStatus;

TEST(CanId, WordsMasksAndText)
{
    const struct
    {
        std::uint32_t word;
        std::uint32_t value;
        std::uint32_t id;
        bool extended;
        korr::CanMsgType type;
        const char* text;
    } cases[] = {
        {0x123, 0x123, 0x123, false, korr::CanMsgStandard, "0x123"},
        {0xFFFFFFFF, 0, 0, false, korr::CanMsgStandard, "0x000"}, // -1 reads as 0
        {0x20000123, 0x20000123, 0x123, true, korr::CanMsgExtended, "0x00000123"},
        {0x3FFFFFFF, 0x3FFFFFFF, 0x1FFFFFFF, true, korr::CanMsgExtended, "0x1FFFFFFF"},
        {0x1234, 0x1234, 0x234, false, korr::CanMsgStandard, "0x234"}, // standard: 11 bits
        {0x40000012, 0x40000012, 0x12, false, korr::CanMsgRemote, "0x012"},
        {0x60000012, 0x60000012, 0x12, true, korr::CanMsgRemote, "0x00000012"}, // bit 30 wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const CanId id(c.word);
        EXPECT_EQ(id.value(), c.value);
        EXPECT_EQ(id.id(), c.id);
        EXPECT_EQ(id.isExtended(), c.extended);
        EXPECT_EQ(id.frameType(), c.type);
        EXPECT_EQ(id.text(), c.text);
    }
}

TEST(CanId, FormsOfTheText)
{
    using namespace korr::CanIdFormat;
    const struct
    {
        std::uint32_t id;
        std::uint8_t flags;
        const char* text;
    } cases[] = {
        {0x123, 0, "0x123"},
        {0x123, Register, "0x2460"},
        {0x7FF, Register, "0xFFE0"},
        {0x20000123, 0, "0x00000123"},
        {0x20000123, Register, "0x00000918"},
        {0x3FFFFFFF, Register, "0xFFFFFFF8"},
        {0x123, Decimal, "291"},
        {0x123, Decimal | Register, "291"}, // decimal shows the identifier itself
        {0x3FFFFFFF, Decimal, "536870911"}, // the flag bit is not part of it
        {0, 0, "0x000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korr::formatCanId(c.id, c.flags), c.text);
    }
}

// Typed identifiers: the prefixes choose the base, bare digits are
// hexadecimal unless the decimal flag is set; what is not a number is 0.
TEST(CanId, ReadsTypedText)
{
    using namespace korr::CanIdFormat;
    const struct
    {
        const char* text;
        std::uint8_t flags;
        std::uint32_t value;
        bool ok;
    } cases[] = {
        {"123", 0, 0x123, true},
        {"123", Decimal, 123, true},
        {"0x123", Decimal, 0x123, true},
        {"$7ff", 0, 0x7FF, true},
        {"1Fh", Decimal, 0x1F, true},
        {"0b101", Decimal, 5, true},
        {"b11", Decimal, 3, true},
        {"0b101", 0, 0xB101, true}, // hexadecimal digits as shown, no binary prefix
        {"B0", 0, 0xB0, true},
        {"0b12", Decimal, 0, false},
        {"abc", 0, 0xABC, true},
        {" 18DAF110 ", 0, 0x18DAF110, true},
        {"FFFFFFFF", 0, 0xFFFFFFFF, true},
        {"100000000", 0, 0, false}, // more than 32 bits
        {"4294967296", Decimal, 0, false},
        {"abc", Decimal, 0, false},
        {"12x", 0, 0, false},
        {"-5", Decimal, 0, false},
        {"0x", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        EXPECT_EQ(korr::parseCanIdText(c.text, c.flags, &ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(CanId, ReadsStandardAndExtendedIdentifiers)
{
    using namespace korr::CanIdFormat;
    const struct
    {
        const char* text;
        std::uint8_t flags;
        std::uint32_t standard;
        std::uint32_t extended;
    } cases[] = {
        {"0x1FFF", 0, 0x7FF, 0x20001FFF},
        {"0x2460", Register, 0x123, 0x2000048C},
        {"0x00000918", Register, 0x48, 0x20000123},
        {"0xFFFFFFFF", 0, 0x7FF, 0x3FFFFFFF},
        {"0xFFFFFFFF", Register, 0x7FF, 0x3FFFFFFF},
        {"291", Decimal, 0x123, 0x20000123},
        {"junk", Decimal, 0, 0x20000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korr::parseStandardCanId(c.text, c.flags), c.standard);
        EXPECT_EQ(korr::parseExtendedCanId(c.text, c.flags), c.extended);
    }
    // What is shown reads back as the same identifier, in every form.
    for (const std::uint8_t flags : {std::uint8_t(0), Register, Decimal}) {
        SCOPED_TRACE(int(flags));
        EXPECT_EQ(korr::parseStandardCanId(korr::formatCanId(0x5A5, flags), flags), 0x5A5u);
        EXPECT_EQ(korr::parseExtendedCanId(korr::formatCanId(0x35A5A5A5, flags), flags),
                  0x35A5A5A5u);
    }
}

TEST(CanId, ExtendedFlagAndFrames)
{
    EXPECT_EQ(CanId::make(0xFFFFFFFF, true).value(), 0x3FFFFFFFu);
    EXPECT_EQ(CanId::make(0x1FFF, false).value(), 0x7FFu);

    CanId id(0xC0012345); // bits 31 and 30 set, an id beyond 11 bits
    id.setExtended(true);
    EXPECT_EQ(id.value(), 0xE0012345u);
    id.setExtended(false); // keeps the 11-bit id and the top flag bits
    EXPECT_EQ(id.value(), 0xC0000345u);

    CanFrame f;
    f.type = korr::CanMsgExtended;
    f.id = 0x18DAF110;
    EXPECT_EQ(CanId::fromFrame(f).value(), 0x38DAF110u);
    EXPECT_TRUE(CanId(0x38DAF110).matches(f));
    EXPECT_FALSE(CanId(0x18DAF110 & 0x7FF).matches(f)); // a standard id of the same low bits
    f.type = korr::CanMsgStandard;
    f.id = 0x7E8;
    EXPECT_TRUE(CanId(0x7E8).matches(f));
    EXPECT_FALSE(CanId(0x7E0).matches(f));
    EXPECT_FALSE(CanId(0x200007E8).matches(f));
    f.type = korr::CanMsgRemote;
    EXPECT_EQ(CanId::fromFrame(f).value(), 0x400007E8u);
    EXPECT_TRUE(CanId(0x400007E8).matches(f));
}

namespace {

// A CAN port whose transmit queue stays full for a number of writes.
class FullQueuePort : public korr::CanPort
{
public:
    int fullWrites = 0; // negative: for ever
    int writes = 0;
    unsigned fullStatus = CanStatus::TxQueueFull;

    bool isOpen() const override { return true; }
    unsigned open(std::uint64_t, std::uint64_t) override { return 0; }
    void close() override {}
    unsigned flush() override { return 0; }
    unsigned busStatus() override { return 0; }
    unsigned read(CanFrame&, std::uint64_t&, unsigned) override { return CanStatus::NothingRead; }
    unsigned write(const CanFrame&) override
    {
        ++writes;
        if (fullWrites < 0 || writes <= fullWrites)
            return fullStatus;
        return 0;
    }
    unsigned setListenOnly(bool) override { return 0; }
    bool isHealthy() override { return true; }
};

} // namespace

TEST(CanPort, AWriteIntoAFullQueueEndsWithinItsTimeOutOrWhenStopped)
{
    korr::PortCanRunCheckerAlways always;
    CanFrame frame;

    korr::RefCountedGuardedPtr<FullQueuePort> port(new FullQueuePort);
    port->fullWrites = 3;
    EXPECT_EQ(port->writeWithin(frame, 10000, always), 0u);
    EXPECT_EQ(port->writes, 4);

    port = new FullQueuePort;
    port->fullWrites = -1;
    port->fullStatus = CanStatus::TxFull;
    EXPECT_EQ(port->writeWithin(frame, 20, always), CanStatus::TxFull);
    EXPECT_GE(port->writes, 1);

    port = new FullQueuePort;
    port->fullWrites = -1;
    korr::testing::CountdownChecker checker(2);
    EXPECT_EQ(port->writeWithin(frame, 60000, checker), CanStatus::TxQueueFull);
    EXPECT_EQ(port->writes, 3);

    // Other failures are not tried again.
    port = new FullQueuePort;
    port->fullWrites = -1;
    port->fullStatus = CanStatus::BusOff;
    EXPECT_EQ(port->writeWithin(frame, 60000, always), CanStatus::BusOff);
    EXPECT_EQ(port->writes, 1);
}

TEST(CanPort, BitTimingCarriesTheRateInTheOpenBlock)
{
    korr::RefCountedGuardedPtr<FullQueuePort> port(new FullQueuePort);
    // Nominal rate, then the data rate, each low word first.
    const auto t = port->bitTiming(500000);
    EXPECT_EQ(std::vector<std::uint32_t>(t.words, t.words + 4),
              (std::vector<std::uint32_t>{500000, 0, 500000, 0}));
    const auto wide = port->bitTiming(0x100000000ull + 7);
    EXPECT_EQ(std::vector<std::uint32_t>(wide.words, wide.words + 4),
              (std::vector<std::uint32_t>{7, 1, 7, 1}));
}
