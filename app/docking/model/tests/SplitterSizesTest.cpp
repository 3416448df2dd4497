/*
 * Pins down the arithmetic that divides a splitter's length between two panes and a sash. The
 * functions under test take plain numbers and PaneAxis values, so no window or component tree is
 * built and the tests share no state. Most tests walk a table of cases and compare a Sizes pair,
 * pane 1 first, with the expected pair. The tables cover ordinary splits as well as negative
 * lengths, minimums that do not fit, NaN and values at the limits of int.
 */
#include "app/docking/model/SplitterSizes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace txcore::splitter;

namespace txcore::splitter {
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Sizes. Moved into the unnamed namespace below, it would no longer be picked up and failures
// would not read as "200/200".
std::ostream& operator<<(std::ostream& out, const Sizes& sizes)
{
    return out << sizes.size1 << "/" << sizes.size2;
}
} // namespace txcore::splitter

namespace {

// Inputs at the limits of int make sums and differences leave its range. Signed overflow is
// undefined in C++, so the functions have to saturate or calculate in a wider type.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A present and visible pane. A minimum of -1 sets no lower limit, a best of -1 means there is
// none, and a length of 0 makes settlePanes treat the pane as empty.
PaneAxis pane(int min = -1, int best = -1, int priority = 0, int length = 0)
{
    PaneAxis p;
    p.present = true;
    p.visible = true;
    p.min = min;
    p.best = best;
    p.priority = priority;
    p.length = length;
    return p;
}

TEST(SplitterSizes, ProportionAndTheSizesItGives)
{
    EXPECT_DOUBLE_EQ(proportionOf(200, 200), 0.5);
    EXPECT_DOUBLE_EQ(proportionOf(1, 3), 0.25);
    // No room at all: the panes share equally once there is some.
    EXPECT_DOUBLE_EQ(proportionOf(0, 0), 0.5);
    // A negative length counts as none.
    EXPECT_DOUBLE_EQ(proportionOf(5, -5), 1.0);
    // Both lengths count as 0, which leads back to the equal share instead of -5 / -10.
    EXPECT_DOUBLE_EQ(proportionOf(-5, -5), 0.5);

    struct Case
    {
        int length, sash;
        double proportion;
        Sizes expected;
    };
    // Pane 1 gets the truncated product and pane 2 the remainder, so no pixel is lost: 11 * 0.5 is
    // 5.5, which gives 5 and 11 - 5 = 6. A length of 2 with a sash of 4 leaves -2, which counts as
    // no room.
    for (const Case& c : {Case{404, 4, 0.5, {200, 200}}, Case{504, 4, 0.5, {250, 250}},
                          Case{104, 4, 0.25, {25, 75}}, Case{11, 0, 0.5, {5, 6}},
                          Case{0, 0, 0.5, {0, 0}}, Case{2, 4, 0.5, {0, 0}}}) {
        // Every case fails at the same source line, so the trace tells which one it was.
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.proportion);
        EXPECT_EQ(sizesFromProportion(c.length, c.sash, c.proportion), c.expected);
    }
}

// Lengths that fill the room give themselves back through their proportion,
// whatever rounding the division and the product bring.
TEST(SplitterSizes, LengthsComeBackFromTheirProportion)
{
    // The step keeps large rooms to about a hundred samples: 65535 / 97 steps by 675. For rooms
    // below 97 the division gives 0, and without the max the loop would not end.
    for (int room : {1, 3, 49, 97, 1000, 1919, 65535})
        for (int size1 = 0; size1 <= room; size1 += std::max(1, room / 97)) {
            // Plain truncation is not enough here: in doubles 1.0 / 49 * 49 comes out just below
            // 1, which would turn size 1 into 0.
            const Sizes back = sizesFromProportion(room + 4, 4, proportionOf(size1, room - size1));
            ASSERT_EQ(back, (Sizes{size1, room - size1})) << room;
        }
}

// A stored value from 0 to 1, both ends included, wins over the sizes: 0.3 stands although 1/1
// would give 0.5. Otherwise the result is that of proportionOf, negative lengths included: NaN
// with -6/5 gives 0 / 5 = 0.
TEST(SplitterSizes, ProportionReadFromALayoutIsCheckedAgainstTheSizes)
{
    // Comparisons with NaN are false, so a check for "below 0 or above 1" alone would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double stored;
        int size1, size2;
        double expected;
    };
    for (const Case& c :
         {Case{0.3, 1, 1, 0.3}, Case{0.0, 1, 1, 0.0}, Case{1.0, 1, 1, 1.0}, Case{nan, 1, 3, 0.25},
          Case{inf, 3, 1, 0.75}, Case{-inf, 0, 0, 0.5}, Case{-0.1, 1, 1, 0.5}, Case{1.5, 0, 4, 0.0},
          Case{nan, -6, 5, 0.0}, Case{2.0, 7, -3, 1.0}}) {
        SCOPED_TRACE(::testing::Message() << c.stored << " " << c.size1 << "/" << c.size2);
        EXPECT_DOUBLE_EQ(checkedProportion(c.stored, c.size1, c.size2), c.expected);
    }
}

// A pane raised to its minimum takes the length from the other: 20/280 with a minimum of 50
// becomes 50 and 300 - 50 = 250. When both minimums cannot be met, pane 1 is served first.
// Clamping does not fill the room: negative lengths give 0/0, not 0/300.
TEST(SplitterSizes, ClampSizes)
{
    const PaneAxis none = pane();
    // Its minimum of 50 would raise the 20 in the case below if the pane were visible.
    PaneAxis hidden = pane(50);
    hidden.visible = false;
    struct Case
    {
        const char* what;
        Sizes in;
        PaneAxis first, second;
        Sizes expected;
    };
    // Length 304 with a sash of 4: 300 available.
    for (const Case& c : {
             Case{"pane 2 beyond the room", {0, 1000}, none, none, {0, 300}},
             Case{"pane 1 beyond the whole length", {305, 10}, none, none, {300, 0}},
             Case{"pane 1 between room and length", {302, 0}, none, none, {302, 0}},
             Case{"negatives", {-5, -7}, none, none, {0, 0}},
             Case{"pane 1 below its minimum", {20, 280}, pane(50), pane(10), {50, 250}},
             Case{"pane 2 below its minimum", {280, 20}, pane(10), pane(50), {250, 50}},
             Case{"pane 1 first when both are short", {20, 20}, pane(50), pane(50), {50, 250}},
             // 300 cannot hold both: the result is stable under clamping.
             Case{"minimums that do not fit, once", {100, 200}, pane(200), pane(200), {200, 100}},
             Case{"minimums that do not fit, again", {200, 100}, pane(200), pane(200), {200, 100}},
             Case{"minimum -1 lets a pane shrink to 0", {0, 300}, pane(-1), pane(-1), {0, 300}},
             Case{
                 "minimum of a hidden pane is not looked at", {20, 280}, hidden, pane(), {20, 280}},
             Case{"minimums larger than the room", {0, 0}, pane(400), pane(), {300, 0}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clampSizes(c.in, 304, 4, c.first, c.second), c.expected);
    }
    // A splitter shorter than its sash: no pane gets a negative length.
    EXPECT_EQ(clampSizes({1, 1}, 2, 4, none, none), (Sizes{0, 0}));
    // The room is 2 - 4 = -2, and even minimums of 3 give way to it.
    EXPECT_EQ(clampSizes({5, 0}, 2, 4, pane(3), pane(3)), (Sizes{0, 0}));
}

// In Layout mode equal priorities split the new room by the proportion; otherwise the pane with
// the higher priority takes the whole change, growing or shrinking. Results are not clamped: in
// the saturating case pane 1 stays at kIntMax and pane 2 gets (kIntMax - 4) - kIntMax = -4.
TEST(SplitterSizes, ShareLengthChange)
{
    struct Case
    {
        const char* what;
        Sizes in;
        int oldLength, newLength;
        DockLayoutMode mode;
        // Counts in Resize mode: the pane at the edge that moved takes the whole change, pane 1
        // for the leading edge and pane 2 for the trailing one.
        bool leadingMoved;
        int priority1, priority2;
        Sizes expected;
    };
    for (const Case& c : {
             Case{"first layout, equal priorities",
                  {1, 1},
                  0,
                  404,
                  DockLayoutMode::Layout,
                  false,
                  0,
                  0,
                  {200, 200}},
             Case{"growing, equal priorities",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Layout,
                  false,
                  0,
                  0,
                  {250, 250}},
             Case{"growing, pane 1 higher",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Layout,
                  false,
                  1,
                  0,
                  {300, 200}},
             Case{"growing, pane 2 higher",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Layout,
                  false,
                  0,
                  3,
                  {200, 300}},
             Case{"shrinking, pane 2 higher",
                  {200, 200},
                  404,
                  304,
                  DockLayoutMode::Layout,
                  false,
                  0,
                  3,
                  {200, 100}},
             Case{"resize, leading edge moved",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Resize,
                  true,
                  0,
                  0,
                  {300, 200}},
             Case{"resize, trailing edge moved",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Resize,
                  false,
                  0,
                  0,
                  {200, 300}},
             Case{"resize ignores priorities",
                  {200, 200},
                  404,
                  504,
                  DockLayoutMode::Resize,
                  false,
                  5,
                  0,
                  {200, 300}},
             Case{"huge sizes saturate",
                  {kIntMax, 0},
                  0,
                  kIntMax,
                  DockLayoutMode::Layout,
                  false,
                  1,
                  0,
                  {kIntMax, -4}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shareLengthChange(c.in, 0.5, c.oldLength, c.newLength, 4, c.mode, c.leadingMoved,
                                    c.priority1, c.priority2),
                  c.expected);
    }
}

// Empty panes start from their best length. For a new pair with different priorities, the lower
// one then gets its best and the other the rest of the old sum: fields 100/100 and a best of 30
// for pane 2 give 200 - 30 = 170, even if pane 1 is empty with a best of 40.
TEST(SplitterSizes, SettlePanes)
{
    struct Case
    {
        const char* what;
        Sizes fields;
        PaneAxis first, second;
        // True for a pair that was already there; its lengths are then kept whatever the
        // priorities say.
        bool hadBoth;
        Sizes expected;
    };
    // Left at its defaults, which have to mean "not present" for the missing pane case.
    PaneAxis absent;
    // In the huge sum case the best is subtracted before saturating. Capping the sum first would
    // give kIntMax - 10 for pane 1 instead of kIntMax.
    for (const Case& c : {
             Case{"fields stand",
                  {120, 80},
                  pane(-1, -1, 0, 120),
                  pane(-1, -1, 0, 80),
                  false,
                  {120, 80}},
             Case{"an empty pane starts from its best",
                  {120, 80},
                  pane(-1, 60),
                  pane(-1, 90, 0, 80),
                  false,
                  {60, 80}},
             Case{"lower priority takes its best of the old sum",
                  {100, 100},
                  pane(-1, 50, 0, 10),
                  pane(-1, -1, 1, 10),
                  false,
                  {50, 150}},
             Case{"pane 2 lower",
                  {100, 100},
                  pane(-1, -1, 2, 10),
                  pane(-1, 30, 1, 10),
                  false,
                  {170, 30}},
             Case{"the old fields, not the adjusted ones",
                  {100, 100},
                  pane(-1, 40, 1),
                  pane(-1, 30),
                  false,
                  {170, 30}},
             Case{"lower priority without a best keeps the lengths",
                  {100, 100},
                  pane(-1, 40, 1),
                  pane(-1, -1, 0),
                  false,
                  {40, 100}},
             Case{"priorities only count for a new pair",
                  {100, 100},
                  pane(-1, 50, 0, 10),
                  pane(-1, -1, 1, 10),
                  true,
                  {100, 100}},
             Case{"a missing pane keeps the fields", {7, 9}, pane(-1, 50), absent, false, {7, 9}},
             Case{"a huge sum saturates",
                  {kIntMax, kIntMax},
                  pane(-1, -1, 1, 1),
                  pane(-1, 10, 0, 1),
                  false,
                  {kIntMax, 10}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settlePanes(c.fields, c.first, c.second, c.hadBoth), c.expected);
    }
}

// The upper end is 100 + 404 - 4 = 500 less pane 2's minimum, so 490 with a minimum of 20 comes
// back as 480. Negative minimums count as 0: with -5 and -1 the sash can still reach 500 but not
// pass it.
TEST(SplitterSizes, ConstrainSash)
{
    struct Case
    {
        int coordinate, min1, min2, expected;
    };
    // A splitter at 100, 404 long, sash 4: the sash may go from 100 + min1
    // to 500 - min2.
    for (const Case& c :
         {Case{50, 30, 20, 130}, Case{130, 30, 20, 130}, Case{131, 30, 20, 131},
          Case{300, 30, 20, 300}, Case{490, 30, 20, 480}, Case{50, -1, -1, 100},
          Case{600, -5, -1, 500}, Case{kIntMin, 0, 0, 100}, Case{kIntMax, 0, 0, 500}}) {
        SCOPED_TRACE(::testing::Message() << c.coordinate << " " << c.min1 << " " << c.min2);
        EXPECT_EQ(constrainSash(c.coordinate, 100, 404, 4, c.min1, c.min2), c.expected);
    }
}

TEST(SplitterSizes, ToPixelsTruncatesAndSaturates)
{
    struct Case
    {
        double value;
        int expected;
    };
    for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{std::nan(""), 0}, Case{1e300, kIntMax},
                          Case{-std::numeric_limits<double>::infinity(), kIntMin}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toPixels(c.value), c.expected);
    }
}

} // namespace
