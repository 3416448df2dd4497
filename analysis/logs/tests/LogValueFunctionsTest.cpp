// The small value operations the logger code and the log readers share: the
// sum of two rationals, time values in decimal units, the split of a
// duration, the 16-bit message argument and the assignment of sensor
// descriptions.
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/TimeParts.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace logvaluefunctionstest {

using lumo::DurationParts;
using lumo::TimeValue;
using S = korr::RationalS64;

// Prints the two fields as stored, without reducing them, so the examples can tell 0/2 from 0/1.
std::string text(const S& value)
{
    return std::to_string(value.numerator) + "/" + std::to_string(value.denominator);
}

// The fields are not zero-padded: the digits after the point are a count of nanoseconds, so "1.1"
// means 1 s and 1 ns, not 1.1 s.
std::string text(const DurationParts& parts)
{
    return std::string(parts.negative ? "-" : "+") + std::to_string(parts.days) + "d " +
           std::to_string(parts.hours) + ":" + std::to_string(parts.minutes) + ":" +
           std::to_string(parts.seconds) + "." + std::to_string(parts.nanoseconds);
}

// The parameter type turns plain literals such as 10 into 16-bit values before they reach arg().
// The brackets make stray characters around the number visible.
std::string argText(std::int16_t value)
{
    return korr::String("[%0]").arg(value).toStdString();
}

struct Example
{
    const char* what;
    // Held as a callable, so the value is computed when the loop reaches the row, not while the
    // table is built.
    std::function<std::string()> actual;
    const char* expected;
};

TEST(LogValueFunctions, Examples)
{
    // Being constexpr, this can be read by the lambda below without a capture.
    constexpr TimeValue kLowest = std::numeric_limits<TimeValue>::min();
    // Some of the expected values, worked out: 10^20 - 5 * 2^64 = 7766279631452241920, and 10^64
    // contains the factor 2^64, which leaves 0 in 64 bits. 90,061 s is 86,400 + 3,600 + 60 + 1,
    // one of each unit. The lowest time is -9,223,372,036 s and a fraction: 106,751 days take
    // 9,223,286,400 s, and the remaining 85,636 s are 23:47:16.
    const Example examples[] = {
        {"1/2 + 1/3",
         [] {
             return text(S{1, 2} + S{1, 3});
         },
         "5/6"},
        {"1/4 + 1/4",
         [] {
             return text(S{1, 4} + S{1, 4});
         },
         "1/2"},
        {"3/1000 + 7/1000",
         [] {
             // The raw sum 10/1000 has to come back reduced by 10.
             return text(S{3, 1000} + S{7, 1000});
         },
         "1/100"},
        {"-1/2 + 1/2 keeps the common denominator",
         [] {
             // A zero sum is the exception to reduction: the denominator stays 2 instead of
             // becoming 1.
             return text(S{-1, 2} + S{1, 2});
         },
         "0/2"},
        {"10^0", [] { return std::to_string(lumo::powerOfTen(0)); }, "1"},
        {"10^12 from the table", [] { return std::to_string(lumo::powerOfTen(12)); },
         "1000000000000"},
        {"10^13 computed", [] { return std::to_string(lumo::powerOfTen(13)); }, "10000000000000"},
        {"10^19 still fits", [] { return std::to_string(lumo::powerOfTen(19)); },
         "10000000000000000000"},
        {"10^20 wraps", [] { return std::to_string(lumo::powerOfTen(20)); }, "7766279631452241920"},
        {"10^64: 2^64 is 0", [] { return std::to_string(lumo::powerOfTen(64)); }, "0"},
        {"1,234,567,890 ns in ms",
         [] { return std::to_string(lumo::timeInDecimalUnits(1'234'567'890, 3)); }, "1234"},
        {"1,234,567,890 ns in s",
         [] { return std::to_string(lumo::timeInDecimalUnits(1'234'567'890, 0)); }, "1"},
        {"-1,500,000 ns in ms truncates toward zero",
         [] { return std::to_string(lumo::timeInDecimalUnits(-1'500'000, 3)); }, "-1"},
        {"5 ns in units of 10^-12 s",
         [] { return std::to_string(lumo::timeInDecimalUnits(5, 12)); }, "5000"},
        {"ns in ns", [] { return std::to_string(lumo::timeInDecimalUnits(-7, 9)); }, "-7"},
        {"5 ns in units of 10^-18 s",
         [] { return std::to_string(lumo::timeInDecimalUnits(5, 18)); }, "5000000000"},
        {"split of 90,061,000,000,001 ns", [] { return text(DurationParts(90'061'000'000'001)); },
         "+1d 1:1:1.1"},
        {"split of -1 ns", [] { return text(DurationParts(-1)); }, "-0d 0:0:0.1"},
        {"split of the most negative value", [] { return text(DurationParts(kLowest)); },
         "-106751d 23:47:16.854775808"},
        {"reassigned split",
         [] {
             // Starts negative with 1 ns, so a sign or nanosecond left over from the old value
             // would show in the result.
             DurationParts parts(-1);
             parts = 3'600'000'000'000;
             return text(parts);
         },
         "+0d 1:0:0.0"},
        {"milliseconds of 999,999,999 ns",
         [] { return std::to_string(DurationParts(999'999'999).milliseconds()); }, "999"},
        {"16-bit argument 0x8000", [] { return argText(std::int16_t(0x8000)); }, "[-32768]"},
        {"16-bit argument 0x7FFF", [] { return argText(0x7FFF); }, "[32767]"},
        {"16-bit argument 10", [] { return argText(10); }, "[10]"},
        {"16-bit argument 0", [] { return argText(0); }, "[0]"},
        {"16-bit argument -5", [] { return argText(-5); }, "[-5]"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's label identifies the
    // one that failed.
    for (const auto& example : examples)
        EXPECT_EQ(example.actual(), example.expected) << example.what;
}

TEST(LogValueFunctions, DecimalUnitsWithoutACountFail)
{
    // Turns the outcome into text: the exception's message, or "no failure" when nothing was
    // thrown, so a missing exception appears as an ordinary mismatch.
    const auto failure = [](TimeValue time, std::uint8_t places) -> std::string {
        try {
            lumo::timeInDecimalUnits(time, places);
        } catch (const korr::Exception& e) {
            return e.message().toStdString();
        }
        return "no failure";
    };
    // The unit itself is refused here, not the size of the result: 1 ns would be 10^10 units,
    // which fits easily.
    EXPECT_EQ(failure(1, 19), "Time value 1 ns has no count in units of 10^-19 s");
    EXPECT_EQ(failure(1, 255), "Time value 1 ns has no count in units of 10^-255 s");
    // 9,300,000,000 * 10^9 is 9.3 * 10^18, just above the signed 64-bit maximum of about 9.223 *
    // 10^18. The 9,200,000,000 case below stays just under it.
    EXPECT_EQ(failure(9'300'000'000, 18),
              "Time value 9300000000 ns has no count in units of 10^-18 s");
    EXPECT_EQ(failure(std::numeric_limits<TimeValue>::min(), 12),
              "Time value -9223372036854775808 ns has no count in units of 10^-12 s");
    // Coarser units divide, so even the lowest time has a count; the fraction is cut toward zero.
    EXPECT_EQ(lumo::timeInDecimalUnits(std::numeric_limits<TimeValue>::min(), 0), -9'223'372'036);
    EXPECT_EQ(lumo::timeInDecimalUnits(9'200'000'000, 18), 9'200'000'000'000'000'000);
}

// ---- Assignment of sensor descriptions ----

class SensorAssignment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = new lumo::LogSensorInfo;
        target = new lumo::LogSensorInfo;
        source->setName("Oil pressure");
        source->setDescription("Gallery");
        source->attachToItem(17, 3);
        source->setRange(-1.5, 10.25);
        source->setMask(0x0FF0);
        source->setFormatText("%.2f");
        source->rebuildFormatter();
        // Two bits on each side of the boundary between bits 14 and 15: 0x0001 and 0x4000 are to
        // be copied, 0x8000 and 0x10000 are not.
        source->setFlagBits(0x0001 | 0x4000 | 0x8000 | 0x10000, true);
        vellora::BitString states;
        states.appendBit(3, "Low");
        source->setBitString(states);

        target->setName("Old");
        target->attachToItem(4, 0);
        // A high bit that the source lacks, so the test can see that the target keeps its own.
        target->setFlagBits(0x20000, true);
        target->setFormatText("%.1f");
        target->rebuildFormatter();
        // This extra reference keeps the old formatter alive after the target drops it, so its
        // count can still be read.
        oldTargetFormatter = target->formatter();
    }

    korr::RCPtr<lumo::LogSensorInfo> source;
    korr::RCPtr<lumo::LogSensorInfo> target;
    lumo::FormatterPtr oldTargetFormatter;
};

TEST_F(SensorAssignment, FollowsTheFiveRules)
{
    // The counts must be read before the assignment, since the checks compare against them.
    const int sourceCount = source->refCount();
    const int targetCount = target->refCount();
    // Stops the test on a null formatter, which the next line would dereference.
    ASSERT_TRUE(source->formatter());
    // Read through the same expression after the assignment, so a reference held by the getter's
    // own result would cancel out.
    const int formatterCount = source->formatter()->refCount();
    const int oldFormatterCount = oldTargetFormatter->refCount();

    *target = *source;

    // 1: each keeps its own reference count.
    EXPECT_EQ(target->refCount(), targetCount);
    EXPECT_EQ(source->refCount(), sourceCount);
    // 2: the copy is bound to no store item.
    EXPECT_EQ(target->identifier(), -1);
    EXPECT_EQ(source->identifier(), 17);
    // Unlike the identifier, the item index is copied: the target had 0 before.
    EXPECT_EQ(target->itemIndex(), 3);
    // 3: bits 0 to 14 come from the source, the higher ones stay.
    EXPECT_EQ(target->flags() & 0x7FFF, source->flags() & 0x7FFF);
    // An exact match proves both halves: 0x20000 survived, and the source's 0x8000 and 0x10000 did
    // not arrive.
    EXPECT_EQ(target->flags() & ~0x7FFFu, 0x20000u);
    // 4: the states are copied.
    EXPECT_EQ(target->bitString().entries(), source->bitString().entries());
    // 5: the formatter is shared; the old one is released.
    EXPECT_EQ(target->formatter().get(), source->formatter().get());
    EXPECT_EQ(source->formatter()->refCount(), formatterCount + 1);
    // The target's reference is gone, while the fixture's own remains.
    EXPECT_EQ(oldTargetFormatter->refCount(), oldFormatterCount - 1);
    // The rest is copied.
    EXPECT_EQ(target->name().toStdString(), "Oil pressure");
    EXPECT_EQ(target->description().toStdString(), "Gallery");
    EXPECT_EQ(target->mask(), 0x0FF0u);
    // Exact comparison is sound because -1.5 and 10.25 have exact binary representations.
    EXPECT_EQ(target->minimum(), -1.5);
    EXPECT_EQ(target->maximum(), 10.25);
    EXPECT_EQ(target->formatText().toStdString(), "%.2f");
}

// Without special treatment, self-assignment would apply the second rule to the source and reset
// its identifier from 17 to -1.
TEST_F(SensorAssignment, ToItselfChangesNothing)
{
    const auto flags = source->flags();
    lumo::LogSensorInfo& self = *source;
    *source = self;
    EXPECT_EQ(source->identifier(), 17);
    EXPECT_EQ(source->flags(), flags);
    // Must hold before entry 0 is read below.
    ASSERT_EQ(source->bitString().entries().size(), 1u);
    EXPECT_EQ(source->bitString().entries()[0].name.toStdString(), "Low");
}

} // namespace logvaluefunctionstest
