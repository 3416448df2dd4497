// Log rates and packed rate codes on STF items: the order in which the three
// rate values are read, what writing leaves on the item, and the two forms
// of a packed code.
#include "analysis/logs/StfRates.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <optional>

namespace stfratestest {

using namespace lumo;
using namespace lumo::stf;
using lumo::test::StfBuilder;
using lumo::test::StfItemBuilder;
using lumo::test::StfRate;

constexpr korr::RationalU64 kMs{1, 1000};

class StfRates : public ::testing::Test
{
protected:
    StfItemBuilder fresh() { return builder_.source("S"); }
    StfBuilder builder_{6};
};

TEST_F(StfRates, readsTicksThenMicrosecondsThenTheTableCode)
{
    const struct
    {
        StfRate stored;
        korr::RationalU64 unit;
        LogRate expected;
    } cases[] = {
        {{250, 2500, 3}, kMs, LogRate(LogRate::Fixed, {1, 4})},
        {{250, std::nullopt, std::nullopt}, {1, 10000}, LogRate(LogRate::Fixed, {1, 40})},
        {{0, 2500, std::nullopt}, kMs, LogRate(LogRate::Off, {0, 1})},
        {{std::nullopt, 2500, 3}, kMs, LogRate(LogRate::Fixed, {25, 10000})},
        {{std::nullopt, -1, 3}, kMs, LogRate(LogRate::Variable, {1, 1})},
        {{std::nullopt, -2, std::nullopt}, kMs, LogRate(LogRate::Undefined, {1, 1})},
        {{std::nullopt, -3, std::nullopt}, kMs, LogRate(LogRate::Constant, {1, 1})},
        {{std::nullopt, 0, 3}, kMs, LogRate(LogRate::Fixed, {10, 1000})},
        {{std::nullopt, std::nullopt, 3}, kMs, LogRate(LogRate::Fixed, {1, 100})},
        {{std::nullopt, std::nullopt, 16}, kMs, LogRate(LogRate::Fixed, {300, 1})},
        {{std::nullopt, std::nullopt, 17}, kMs, LogRate(LogRate::Off, {1, 1})},
        {{std::nullopt, std::nullopt, std::nullopt}, kMs, LogRate(LogRate::Off, {1, 1})},
        // The whole 64-bit range of ticks stays a positive period (0/0:
        // any such period).
        {{~0ull, std::nullopt, std::nullopt}, {3, 7}, LogRate(LogRate::Fixed, {0, 0})},
    };
    for (const auto& c : cases) {
        StfItemBuilder item = fresh();
        item.rate(c.stored);
        const LogRate rate = readRate(c.unit, item.item());
        EXPECT_EQ(rate.kind, c.expected.kind) << int(c.expected.kind);
        if (c.expected.period.denominator != 0)
            EXPECT_EQ(rate, c.expected) << rate.period.numerator << "/" << rate.period.denominator;
        else
            EXPECT_GT(rate.period.toDouble(), 1e18);
    }
}

TEST_F(StfRates, valuesOfAnotherWidthCountAsAbsent)
{
    StfItemBuilder item = fresh();
    item.set<std::uint32_t>(VID_RATE_TICKS, 250).set<std::int16_t>(VID_RATE_MICROSECONDS, -4);
    item.set<std::uint16_t>(VID_RATE_TABLE, 3).set<std::uint8_t>(VID_RATE_CODE_SHORT, 0x20);
    EXPECT_EQ(readRate(kMs, item.item()).kind, LogRate::Off);
    EXPECT_EQ(readRateCode(item.item()), std::nullopt);
}

TEST_F(StfRates, anUnknownNegativeRateFailsWithItsValue)
{
    StfItemBuilder item = fresh();
    item.set<std::int32_t>(VID_RATE_MICROSECONDS, -4);
    try {
        readRate(kMs, item.item());
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown log rate -4");
    }
}

TEST_F(StfRates, writingLeavesTheValuesOfItsKind)
{
    const struct
    {
        LogRate rate;
        korr::RationalU64 unit;
        bool hadTicks;
        std::optional<std::uint64_t> ticks;
        std::optional<std::int32_t> microseconds;
        std::optional<std::uint8_t> table;
    } cases[] = {
        {LogRate::fromMilliseconds(10), kMs, false, std::nullopt, 10000, 3},
        {LogRate::fromMilliseconds(3), kMs, false, std::nullopt, 3000, std::nullopt},
        {LogRate::fromMicroseconds(2500), kMs, false, std::nullopt, 2500, std::nullopt},
        {LogRate::fromMilliseconds(300000), kMs, false, std::nullopt, 300000000, 16},
        {LogRate::fromMilliseconds(10), kMs, true, 10, 10000, 3},
        {LogRate::fromMilliseconds(10), {1, 10000}, false, 100, 10000, 3},
        {LogRate(LogRate::Variable, {1, 1}), kMs, false, std::nullopt, -1, std::nullopt},
        // Ticks would read back as a fixed period.
        {LogRate(LogRate::Variable, {1, 1}), {1, 10000}, false, std::nullopt, -1, std::nullopt},
        {LogRate(LogRate::Constant, {1, 1}), kMs, true, std::nullopt, -3, std::nullopt},
        {LogRate(LogRate::Undefined, {1, 1}), kMs, false, std::nullopt, -2, std::nullopt},
        {LogRate(LogRate::Constant, {1, 1}), kMs, false, std::nullopt, -3, std::nullopt},
        {LogRate(LogRate::Off, {1, 1}), kMs, false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        StfItemBuilder item = fresh();
        item.set<std::uint8_t>(VID_RATE_TABLE, 9).set<std::int32_t>(VID_RATE_MICROSECONDS, 7);
        if (c.hadTicks)
            item.set<std::uint64_t>(VID_RATE_TICKS, 1);
        writeRate(c.unit, item.item(), c.rate);
        EXPECT_EQ(optionalValue<std::uint64_t>(item.item(), VID_RATE_TICKS), c.ticks);
        EXPECT_EQ(optionalValue<std::int32_t>(item.item(), VID_RATE_MICROSECONDS), c.microseconds);
        EXPECT_EQ(optionalValue<std::uint8_t>(item.item(), VID_RATE_TABLE), c.table);
        if (c.rate.kind != LogRate::Off)
            EXPECT_EQ(readRate(c.unit, item.item()), c.rate);
    }
}

TEST_F(StfRates, writingFailsForKindsWithoutAStoredForm)
{
    StfItemBuilder item = fresh();
    try {
        writeRate(kMs, item.item(), LogRate(LogRate::Burst, {1, 100}));
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "stf::File::writeRate: Log rate type not handled.");
    }
    // Whole milliseconds beyond 32 bits cannot be a table code.
    EXPECT_THROW(writeRate(kMs, item.item(), LogRate::fromMilliseconds(std::int64_t(1) << 33)),
                 korr::narrow_cast_error);
}

TEST_F(StfRates, packedCodesTakeOneFormAndDeleteTheOther)
{
    for (const bool display : {false, true}) {
        const std::uint16_t shortVid = display ? VID_DISPLAY_RATE_CODE_SHORT : VID_RATE_CODE_SHORT;
        const std::uint16_t longVid = display ? VID_DISPLAY_RATE_CODE_LONG : VID_RATE_CODE_LONG;
        StfItemBuilder item = fresh();
        writeRateCode(item.item(), 0x0123, display);
        EXPECT_EQ(optionalValue<std::uint16_t>(item.item(), shortVid), 0x0123 * 32);
        EXPECT_EQ(readRateCode(item.item(), display), 0x0123u);

        const std::uint32_t code = kLongRateCodeBit | 5;
        writeRateCode(item.item(), code, display);
        EXPECT_EQ(optionalValue<std::uint32_t>(item.item(), longVid), 40u);
        EXPECT_FALSE(hasValue(item.item(), shortVid));
        EXPECT_EQ(readRateCode(item.item(), display), code);
        EXPECT_EQ(readRateCode(item.item(), !display), std::nullopt);

        writeRateCode(item.item(), 7, display);
        EXPECT_FALSE(hasValue(item.item(), longVid));
        EXPECT_EQ(readRateCode(item.item(), display), 7u);
    }
}

TEST_F(StfRates, canIdentifiersTakeTheShortFormFirst)
{
    const struct
    {
        const char* name;
        std::optional<std::uint16_t> stored1124;
        std::optional<std::uint32_t> stored1144;
        std::uint32_t read;
    } reads[] = {
        {"none", std::nullopt, std::nullopt, 0},
        {"standard 0x7FF", 0xFFE0, std::nullopt, 0x7FF},
        {"extended", std::nullopt, 0x12345678u << 3, (0x12345678u & 0x1FFFFFFF) | kLongRateCodeBit},
        {"both: the short form", 0x0020, 0x80, 1},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        StfItemBuilder item = fresh();
        if (c.stored1124)
            item.set<std::uint16_t>(VID_DISPLAY_RATE_CODE_SHORT, *c.stored1124);
        if (c.stored1144)
            item.set<std::uint32_t>(VID_DISPLAY_RATE_CODE_LONG, *c.stored1144);
        EXPECT_EQ(readCanIdentifier(item.item()), c.read);
    }

    StfItemBuilder item = fresh();
    writeCanIdentifier(item.item(), 0x7FF);
    EXPECT_EQ(optionalValue<std::uint16_t>(item.item(), VID_DISPLAY_RATE_CODE_SHORT), 0xFFE0);
    EXPECT_FALSE(hasValue(item.item(), VID_DISPLAY_RATE_CODE_LONG));
    const std::uint32_t read = readCanIdentifier(item.item());
    EXPECT_EQ(read, 0x7FFu);
    EXPECT_EQ(read & kLongRateCodeBit, 0u);

    const std::uint32_t extended = kLongRateCodeBit | 0x1ABCDEF;
    writeCanIdentifier(item.item(), extended);
    EXPECT_EQ(optionalValue<std::uint32_t>(item.item(), VID_DISPLAY_RATE_CODE_LONG),
              std::uint32_t(extended * 8));
    EXPECT_FALSE(hasValue(item.item(), VID_DISPLAY_RATE_CODE_SHORT));
    EXPECT_EQ(readCanIdentifier(item.item()), extended);
}

} // namespace stfratestest
