/*
 * Checks how the two rate models list, look up and round log rates. One holds absolute periods;
 * the other multiplies a base rate, so changing the base renames and rescales its rows and fires
 * the changed signal. Requests that are not offered are rounded by nearestRate or fall back to a
 * default item, and logger ticks go through the same rounding before a period is accepted.
 */
#include "analysis/logs/LogRateModel.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

// The period is a fraction of a second, so ms(20) is 20/1000 s and ms(300'000) is 300 s.
LogRate ms(std::int64_t n)
{
    return LogRate(LogRate::Fixed, korr::RationalS64{n, 1000});
}

LogRate us(std::int64_t n)
{
    return LogRate(LogRate::Fixed, korr::RationalS64{n, 1'000'000});
}

TEST(LogRateModel, OffersTheRatesOfEachKindStartingWithOff)
{
    LogRateModelRQ1 rq1;
    LogRateModelZR80 zr80;
    ASSERT_EQ(rq1.count(), 18);
    ASSERT_EQ(zr80.count(), 17);
    // Row 0 is OFF in both models, so the real rates start at row 1.
    for (const LogRateModel* model :
         {static_cast<LogRateModel*>(&rq1), static_cast<LogRateModel*>(&zr80)}) {
        EXPECT_EQ(model->at(0).kind, LogRate::Off);
        EXPECT_EQ(model->at(0).name, korr::String("OFF"));
        EXPECT_EQ(model->text(korr::ModelIndex(0, 0), korr::DisplayRole), korr::String("OFF"));
        EXPECT_EQ(model->columnTitle(0), korr::String("Rate"));
        EXPECT_EQ(model->at(1).rate(), ms(1));
    }
    EXPECT_EQ(rq1.at(17).rate(), ms(300'000));
    EXPECT_EQ(zr80.at(16).rate(), ms(1000)); // 1000 x the 1 ms base
    EXPECT_EQ(rq1.at(5).name, ms(20).rateText());
}

TEST(LogRateModel, NearestRateIsTheSlowestNotSlowerOrElseTheFastest)
{
    LogRateModelRQ1 model;
    // 3 ms lies between offered periods and becomes 2 ms, because a logger should not sample
    // slower than asked. Nothing offered is as fast as 500 us, so that request gets the fastest
    // rate, 1 ms.
    const struct
    {
        LogRate rate;
        LogRate expected;
    } cases[] = {
        {ms(3), ms(2)},
        {us(500), ms(1)},
        {ms(600'000), ms(300'000)},
        {ms(10), ms(10)},
        {LogRate(LogRate::Off, korr::RationalS64{1, 1}),
         LogRate(LogRate::Off, korr::RationalS64{1, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate.rateText().utf8_str().data());
        EXPECT_EQ(model.nearestRate(c.rate), c.expected);
    }
}

TEST(LogRateModel, LooksUpItemsByRateAndByName)
{
    LogRateModelRQ1 model;
    EXPECT_EQ(model.itemForRate(ms(5)).rate(), ms(5));
    // Not offered: the default item, a fixed 1 ms rate.
    const LogRateItem fallback = model.itemForRate(ms(7));
    EXPECT_EQ(fallback.kind, LogRate::Fixed);
    EXPECT_EQ(fallback.multiplier, 0u);
    EXPECT_EQ(fallback.rate(), ms(1));

    EXPECT_EQ(model.indexOfRate(ms(2)).row(), 2);
    // A miss is an invalid index here, whereas itemForRate answers with a default item. Code that
    // must notice a miss has to use the index.
    EXPECT_FALSE(model.indexOfRate(ms(7)).isValid());
    EXPECT_EQ(model.itemByName(ms(500).rateText()).rate(), ms(500));
    EXPECT_EQ(model.itemByName(korr::String("no such rate")).rate(), ms(1));
}

TEST(LogRateModel, TicksAreHundredNanosecondsOnRq1AndIgnoredOnZr80)
{
    LogRateModelRQ1 rq1;
    LogRateModelZR80 zr80;
    EXPECT_EQ(rq1.rateForTicks(30'000), ms(2)); // 3 ms
    EXPECT_EQ(zr80.rateForTicks(1), ms(1000));

    // The ticks are rounded to an offered rate first, and the nanoseconds must then match it
    // exactly. 30'000 ticks are 3 ms, which rounds to 2 ms, so 2'000'000 ns pass and one
    // nanosecond more does not. Zero ticks are refused.
    const struct
    {
        std::uint64_t ticks;
        std::uint64_t nanoseconds;
        bool accepted;
    } cases[] = {
        {0, 0, false},
        {30'000, 2'000'000, true},
        {30'000, 2'000'001, false},
        {100'000, 10'000'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(rq1.acceptsPeriod({c.ticks, c.nanoseconds}), c.accepted);
    }
}

TEST(LogRateModel, BaseRateRenamesTheMultipliedItemsOnly)
{
    LogRateModelZR80 zr80;
    int resets = 0;
    zr80.changed.connect([&] { ++resets; });
    zr80.setBaseRate(korr::RationalS64{1, 100});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(zr80.at(0).name, korr::String("OFF"));
    EXPECT_EQ(zr80.at(0).rate().kind, LogRate::Off);
    // With a base of 10 ms, row 3 is 4 x 10 ms and row 16 is 1000 x 10 ms.
    const struct
    {
        int row;
        std::int64_t milliseconds;
    } rows[] = {{1, 10}, {2, 20}, {3, 40}, {16, 10'000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(zr80.at(r.row).rate(), ms(r.milliseconds));
        EXPECT_EQ(zr80.at(r.row).name, ms(r.milliseconds).rateText());
    }

    zr80.setBaseRate(korr::RationalS64{1, 100});
    // 2/200 equals 1/100, so bases are compared by value, not term by term.
    zr80.setBaseRate(korr::RationalS64{2, 200});
    EXPECT_EQ(resets, 1); // the same base again changes nothing, in any terms

    // A clone keeps the base and its class.
    const std::unique_ptr<LogRateModel> copy = zr80.clone();
    ASSERT_NE(dynamic_cast<LogRateModelZR80*>(copy.get()), nullptr);
    EXPECT_EQ(copy->baseRate().numerator, 1);
    EXPECT_EQ(copy->baseRate().denominator, 100);
    EXPECT_EQ(copy->at(1).rate(), ms(10));

    // Absolute periods stay what they are.
    LogRateModelRQ1 rq1;
    rq1.setBaseRate(korr::RationalS64{1, 100});
    EXPECT_EQ(rq1.at(1).rate(), ms(1));
    EXPECT_EQ(rq1.at(17).rate(), ms(300'000));
}

} // namespace
} // namespace lumo
