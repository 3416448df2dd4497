#include "app/calmodel/ViewRange.h"

#include "app/settings/UserSettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korr {
namespace {

// The ranges of a test ask it for the default range mode preference, as a
// range asks its owner; it starts unset.
class ViewRangeTest : public ::testing::Test
{
protected:
    RangeMode& preference() { return preference_; }

    // Fills a range the test owns.
    void fill(ViewRange& r, double fixedMin, double fixedMax, double fullMin, double fullMax,
              double dataMin, double dataMax)
    {
        r.setPreference([this] { return preference_; });
        r.setFixedRange(fixedMin, fixedMax);
        r.setFullRange(fullMin, fullMax);
        r.setDataRange(dataMin, dataMax);
    }

private:
    RangeMode preference_ = RangeMode::defaultMode;
};

TEST_F(ViewRangeTest, NothingSetBehavesAsPreferred)
{
    ViewRange r;
    fill(r, 0, 100, -50, 150, 10, 120);
    EXPECT_EQ(r.effectiveMode(), RangeMode::preferred);
    EXPECT_EQ(r.minimum(), 0.0);
    EXPECT_EQ(r.maximum(), 120.0);
}

TEST_F(ViewRangeTest, EachModeTakesItsInterval)
{
    struct Case
    {
        RangeMode mode;
        double dataMin, dataMax;
        double min, max;
    };
    // Fixed 0..100, full -50..150, user 7..8.
    const Case cases[] = {
        {RangeMode::preferred, 10, 120, 0, 120},  {RangeMode::preferred, -10, 90, -10, 100},
        {RangeMode::preferred, -60, 90, 0, 100}, // data below the full minimum
        {RangeMode::preferred, 20, 160, 0, 100}, // data above the full maximum
        {RangeMode::none, 10, 120, -50, 150},     {RangeMode::fixed, 10, 120, 0, 100},
        {RangeMode::automatic, 10, 120, 10, 120}, {RangeMode::automatic, -60, 160, -50, 150},
        {RangeMode::user, 10, 120, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.dataMin << ".." << c.dataMax);
        ViewRange r;
        fill(r, 0, 100, -50, 150, c.dataMin, c.dataMax);
        r.setUserMinimum(7);
        r.setUserMaximum(8);
        r.setMode(c.mode);
        double min = 0, max = 0;
        r.bounds(min, max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
}

// The numbers are the settings' ones: 3 is Auto, 4 Fixed.
TEST_F(ViewRangeTest, ModeNumbersFollowTheSettings)
{
    ViewRange r;
    fill(r, 0, 100, -50, 150, 10, 120);
    r.setMode(RangeMode(3));
    EXPECT_EQ(r.maximum(), 120.0);
    r.setMode(RangeMode(4));
    EXPECT_EQ(r.maximum(), 100.0);
}

TEST_F(ViewRangeTest, ModeFallsBackToPreferenceThenDefaultThenAuto)
{
    ViewRange r;
    fill(r, 0, 100, -50, 150, 10, 120);
    preference() = RangeMode::none;
    EXPECT_EQ(r.minimum(), -50.0);
    r.setMode(RangeMode::fixed); // the object's own mode wins
    EXPECT_EQ(r.minimum(), 0.0);
    r.setMode(RangeMode::defaultMode);
    preference() = RangeMode::defaultMode;
    r.setDefaultMode(RangeMode::defaultMode);
    EXPECT_EQ(r.effectiveMode(), RangeMode::automatic);
    EXPECT_EQ(r.minimum(), 10.0);
}

// A copy takes the values and no owner; an assignment keeps the owner of
// the range assigned to.
TEST_F(ViewRangeTest, CopiesLeaveTheOwnersPreferenceBehind)
{
    preference() = RangeMode::none;
    ViewRange owned;
    fill(owned, 0, 100, -50, 150, 10, 120);
    EXPECT_EQ(owned.minimum(), -50.0);
    ViewRange copy(owned);
    EXPECT_EQ(copy.preference(), RangeMode::defaultMode);
    EXPECT_EQ(copy.minimum(), 0.0); // Preferred, its own default
    ViewRange other;
    other.setFixedRange(1, 2);
    owned = other;
    EXPECT_EQ(owned.preference(), RangeMode::none);
    EXPECT_EQ(owned.fixedMinimum(), 1.0);
    EXPECT_EQ(owned.minimum(), 0.0); // None: the full interval, now 0..0
}

TEST_F(ViewRangeTest, DerivedOnlyWhenStale)
{
    ViewRange r;
    fill(r, 0, 100, -50, 150, 10, 120);
    r.setMode(RangeMode::fixed);
    EXPECT_EQ(r.maximum(), 100.0);
    // A changed preference alone marks nothing: the old interval stays
    // until a setter or invalidate().
    r.setMode(RangeMode::defaultMode);
    EXPECT_EQ(r.maximum(), 120.0);
    preference() = RangeMode::fixed;
    EXPECT_EQ(r.maximum(), 120.0);
    r.invalidate();
    EXPECT_EQ(r.maximum(), 100.0);
    // An unknown mode keeps the current interval.
    r.setMode(RangeMode(9));
    r.setFixedRange(1, 2);
    EXPECT_EQ(r.maximum(), 100.0);
    r.resetCurrentToFixed();
    EXPECT_EQ(r.maximum(), 2.0);
}

TEST_F(ViewRangeTest, PairsAreStoredInOrder)
{
    ViewRange r;
    r.setFullRange(5, 1);
    r.setDataRange(3, -3);
    r.setFixedRange(2, 2);
    EXPECT_EQ(r.fullMinimum(), 1.0);
    EXPECT_EQ(r.fullMaximum(), 5.0);
    EXPECT_EQ(r.dataMinimum(), -3.0);
    EXPECT_EQ(r.dataMaximum(), 3.0);
    EXPECT_EQ(r.fixedMinimum(), 2.0);
    EXPECT_EQ(r.fixedMaximum(), 2.0);
}

TEST_F(ViewRangeTest, WideningStaysInsideTheFullInterval)
{
    struct Case
    {
        double fullMin, fullMax;
        double amount; // 0: widenFixed(1.1), else widenFixedBy(amount)
        double min, max;
    };
    const Case cases[] = {
        {-1000, 1000, 0, -10, 110},  {0, 100, 0, 0, 100},      {-5, 1000, 0, -5, 110},
        {-1000, 1000, 30, -30, 130}, {-20, 120, 30, -20, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fullMin << ".." << c.fullMax << " " << c.amount);
        ViewRange r;
        r.setFixedRange(0, 100);
        r.setFullRange(c.fullMin, c.fullMax);
        if (c.amount == 0)
            r.widenFixed(1.1);
        else
            r.widenFixedBy(c.amount);
        EXPECT_NEAR(r.fixedMinimum(), c.min, 1e-9);
        EXPECT_NEAR(r.fixedMaximum(), c.max, 1e-9);
    }
}

// The object's margin is the width of its scaled raw values 0 and 255.
TEST_F(ViewRangeTest, FitToObjectAddsTheObjectsByteSpan)
{
    vellora::Vdf vdf;
    vellora::Option* o = vdf.createOption();
    o->setDataType(11);
    o->setScale(vellora::Var::ofDouble(2.0));
    ViewRange r;
    r.setFixedRange(0, 100);
    r.setFullRange(-1000, 1000);
    r.fitFixedToObject(o);
    EXPECT_NEAR(r.fixedMinimum(), -520, 1e-9);
    EXPECT_NEAR(r.fixedMaximum(), 620, 1e-9);
    r.setFixedRange(0, 100);
    r.fitFixedToObject(nullptr);
    EXPECT_NEAR(r.fixedMinimum(), -10, 1e-9);
    EXPECT_NEAR(r.fixedMaximum(), 110, 1e-9);
    // A scaling from the definition that gives no number adds no margin.
    o->setScale(vellora::Var::ofDouble(std::nan("")));
    r.setFixedRange(0, 100);
    r.fitFixedToObject(o);
    EXPECT_NEAR(r.fixedMinimum(), -10, 1e-9);
    EXPECT_NEAR(r.fixedMaximum(), 110, 1e-9);
}

} // namespace
} // namespace korr
