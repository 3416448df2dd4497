/*
 * Checks the log rate value type: its texts, its conversions from and to time units, its ordering,
 * and the checked conversion of seconds to nanosecond timestamps. A rate pairs a kind with a
 * period in seconds as a fraction, and the kind decides whether that period counts.
 */
#include "analysis/logs/LogRate.h"

#include <gtest/gtest.h>

#include "core/foundation/base/Exception.h"

#include <stdexcept>

namespace lumo {
namespace {

using R = korr::RationalS64;

TEST(LogRate, PeriodTexts)
{
    // Periods below one second are shown as frequencies and longer ones as times, so 1/250 s is
    // 250 Hz and 90 s is 1.5 min. 2/4 s gives 2 Hz, so unreduced fractions work. Zero is still
    // printed, while a negative period or a zero denominator is invalid.
    const struct
    {
        R period;
        const wchar_t* text;
    } cases[] = {
        {{1, 100}, L"100 Hz"},
        {{1, 1000}, L"1 KHz"},
        {{90, 1}, L"1.5 min"},
        {{0, 1}, L"0 Hz"},
        {{1, 0}, L"Invalid Rate"},
        {{-1, 10}, L"Invalid Rate"},
        {{2, 4}, L"2 Hz"},
        {{5, 1}, L"5 s"},
        {{1, 1}, L"1 s"},
        {{60, 1}, L"1 min"},
        {{1, 1'000'000}, L"1 MHz"},
        {{1, 2'000'000}, L"2 MHz"},
        {{1, 1'000'000'000}, L"1 GHz"},
        {{1, 250}, L"250 Hz"},
        {{1, 4000}, L"4 KHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogRate::periodText(c.period), c.text)
            << c.period.numerator << "/" << c.period.denominator;
}

TEST(LogRate, TextsByKind)
{
    EXPECT_EQ(LogRate().rateText(), L"Undefined");
    EXPECT_EQ(LogRate(LogRate::Off, {1, 1}).rateText(), L"OFF");
    EXPECT_EQ(LogRate(LogRate::Burst, {1, 50}).rateText(), L"Burst: 50 Hz");
    EXPECT_EQ(LogRate(LogRate::Period, {1, 50}).rateText(), L"50 Hz");
    EXPECT_EQ(LogRate(LogRate::Constant, {1, 1}).rateText(), L"Constant");
    EXPECT_EQ(LogRate(LogRate::Variable, {1, 1}).rateText(), L"Variable");
    EXPECT_EQ(LogRate(7, {1, 1}).rateText(), L"Invalid");
}

TEST(LogRate, ConstructionAndPeriods)
{
    EXPECT_EQ(LogRate::fromMilliseconds(10), LogRate(LogRate::Fixed, {1, 100}));
    // A zero period means not logging, so the factory turns it into Off.
    EXPECT_EQ(LogRate::fromMicroseconds(0).kind, LogRate::Off);
    EXPECT_EQ(LogRate::fromNanoseconds(500).periodTime(), 500);
    EXPECT_EQ(LogRate::fromMilliseconds(10).periodTime(), 10'000'000);
    // The kind outranks the stored fraction: a variable rate has no period time, even with 1/100 s
    // in it.
    EXPECT_EQ(LogRate(LogRate::Variable, {1, 100}).periodTime(), 0);
    EXPECT_FALSE(LogRate(LogRate::Fixed, {0, 1}).hasPeriod());
    EXPECT_DOUBLE_EQ(LogRate::fromMilliseconds(10).frequency(), 100.0);
    EXPECT_EQ(LogRate(LogRate::Off, {1, 1}).frequency(), 0.0);
    // -1 marks a rate without a fixed frequency, distinct from the 0 of Off. A fixed rate with a
    // zero or negative period throws instead.
    EXPECT_EQ(LogRate(LogRate::Variable, {1, 1}).frequency(), -1.0);
    EXPECT_THROW(LogRate(LogRate::Fixed, {0, 1}).frequency(), std::domain_error);
    EXPECT_THROW(LogRate(LogRate::Fixed, {-1, 1}).frequency(), std::domain_error);
}

TEST(LogRate, Ordering)
{
    const LogRate fast = LogRate::fromMilliseconds(1);
    const LogRate slow = LogRate::fromMilliseconds(10);
    const LogRate thirds(LogRate::Fixed, {1, 3});
    const LogRate variable(LogRate::Variable, {1, 1});
    const LogRate constant(LogRate::Constant, {1, 1});
    const LogRate off(LogRate::Off, {1, 1});
    const LogRate undefined;
    // Rates with a period are ordered by it; after them come variable, constant, off and
    // undefined. A rate is not faster than itself, as a strict ordering requires.
    const struct
    {
        LogRate a, b;
        bool before;
    } cases[] = {
        {fast, fast, false},         {fast, slow, true},
        {slow, fast, false},         {thirds, slow, false},
        {slow, thirds, true},        {slow, variable, true},
        {variable, slow, false},     {variable, constant, true},
        {constant, variable, false}, {constant, off, true},
        {off, constant, false},      {off, undefined, true},
        {undefined, off, false},     {undefined, LogRate(9, {1, 1}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.fasterThan(c.b), c.before) << c.a.rateText() << " / " << c.b.rateText();
    // Comparing addresses shows that faster returns one of its arguments by reference, so the
    // result must not outlive them.
    EXPECT_EQ(&LogRate::faster(slow, fast), &fast);
    EXPECT_EQ(&LogRate::faster(fast, slow), &fast);
}

TEST(LogRate, CheckedTimestamps)
{
    EXPECT_EQ(ToTimestampChecked(R{3, 2}), 1'500'000'000);
    EXPECT_EQ(ToTimestampChecked(R{-1, 1000}), -1'000'000);
    // 6/2'000'000'000 s is exactly 3 ns; a large denominator is fine as long as the result is
    // whole.
    EXPECT_EQ(ToTimestampChecked(R{6, 2'000'000'000}), 3);
    // Finer than a nanosecond, and more seconds than 64 bits of nanoseconds.
    for (const R seconds : {R{1, 3}, R{1, 2'000'000'000}, R{10'000'000'000, 1}}) {
        try {
            ToTimestampChecked(seconds);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << seconds.numerator << "/" << seconds.denominator;
        } catch (const korr::narrow_cast_error& e) {
            EXPECT_STREQ(
                e.what(),
                "lumo::TimeValue lumo::ToTimestampChecked(const korr::RationalS64&) failed");
        }
    }
}

} // namespace
} // namespace lumo
