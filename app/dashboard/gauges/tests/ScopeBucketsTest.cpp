// The scope's arithmetic without a display: the bucket store (time base,
// sweeps, restarts, held gaps, resizing, bad times per division and bad
// values), the time axis and axis columns, the plot layout, and the trace
// geometry (vertices per bucket, rolling, clamping, scaling, the view's
// amplitude and offset).
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeLayout.h"
#include "app/dashboard/gauges/ScopeTraceSource.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace scope_buckets_test {

using korr::String;
using txcore::ScopeBucket;
using txcore::ScopeBuffers;
using txcore::ScopeTraceSource;
using txcore::ScopeType;

// Feeds the bucket store and the trace source hand-computed samples and checks every result as a
// plain number. A sample's time picks a bucket: the sweep's base time is rounded down to a whole
// bucket period, and the periods elapsed since then, wrapped at the plot width, give the write
// index. The later tests skip the store and build bucket lists by hand, so the drawing order,
// scaling and clamping of the trace are checked apart from the sampling. The layout tests call
// free functions that share no state with either.
constexpr std::uint64_t P = 3333; // 100 ms per division

// Two channels over a plot `width` pixels wide at 100 ms per division.
ScopeBuffers store(int width = 100)
{
    ScopeBuffers buffers;
    buffers.setChannelCount(2);
    // The channel count is set before the size, so the resize lays out buckets for both channels,
    // one per pixel of width. Tests that pass 10 get a sweep of 10 * P, short enough to wrap by
    // hand.
    buffers.resize(width, 100.0);
    return buffers;
}

void expectHeld(const ScopeBuffers& b, std::size_t from, std::size_t to, double value)
{
    // Checks the buckets from `from` to `to`, both included. A held bucket is not valid but still
    // carries the last value. All channels must be invalid there, since time is shared, but the
    // value is compared on channel 0 only, the one the tests feed through.
    for (std::size_t c = 0; c < b.channelCount(); ++c)
        for (std::size_t i = from; i <= to; ++i) {
            const ScopeBucket& bucket = b.buffers()[c][i];
            EXPECT_FALSE(bucket.valid) << c << ":" << i;
            if (c == 0) {
                EXPECT_EQ(bucket.last, value) << i;
            }
        }
}

TEST(ScopeBuffers, TheFirstSampleStartsTheSweepAndSkippedBucketsHoldTheLastValue)
{
    ScopeBuffers b = store();
    ASSERT_EQ(b.bucketPeriod(), P);
    EXPECT_TRUE(b.addSample(0, 12345, 7.0));
    EXPECT_EQ(b.writeIndex(), 0u);
    // 12345 / 3333 is 3.7, so the base is rounded down to 3 * 3333 = 9999 and the sample falls
    // inside bucket 0 rather than on its start.
    EXPECT_EQ(b.baseTime(), 9999u);
    EXPECT_TRUE(b.buffers()[0][0].valid);

    b.addSample(0, 12345 + 5 * P, 9.0);
    // The time since the base is 12345 + 16665 - 9999 = 19011, which is 5.7 periods, so the sample
    // lands in bucket 5.
    EXPECT_EQ(b.writeIndex(), 5u);
    expectHeld(b, 1, 4, 7.0);
    const ScopeBucket& fifth = b.buffers()[0][5];
    EXPECT_TRUE(fifth.valid);
    EXPECT_EQ(fifth.first, 9.0);
    // The other channel's bucket 5 was passed over too.
    EXPECT_FALSE(b.buffers()[1][5].valid);

    // More in the same bucket widens it; first stays, last follows.
    b.addSample(0, 12345 + 5 * P + 10, 2.0);
    // Still 5.7 periods after the base; bucket 5 ends at 9999 + 6 * 3333 = 29997, and this sample
    // is at 29030.
    b.addSample(0, 12345 + 5 * P + 20, 4.0);
    EXPECT_EQ(fifth.min, 2.0);
    EXPECT_EQ(fifth.max, 9.0);
    EXPECT_EQ(fifth.first, 9.0);
    EXPECT_EQ(fifth.last, 4.0);
}

TEST(ScopeBuffers, TimeGoingBackOrTwoSweepsRestart)
{
    ScopeBuffers b = store(10);
    b.addSample(0, 100000, 1.0);
    b.addSample(0, 100000 + 3 * P, 3.0);
    ASSERT_EQ(b.writeIndex(), 3u);

    // Time 50 lies before the base of 99990, so the sweep restarts: 50 / 3333 rounds down to 0,
    // giving base 0 and index 0. The other buckets are not cleared but take the last value, 3.0.
    b.addSample(0, 50, 8.0);
    EXPECT_EQ(b.writeIndex(), 0u);
    EXPECT_EQ(b.baseTime(), 0u);
    expectHeld(b, 1, 9, 3.0);
    EXPECT_EQ(b.buffers()[0][0].first, 8.0);

    // Two whole sweeps later every bucket holds the last value.
    b.addSample(0, 50 + 20 * P + 4 * P, 5.0);
    // 24 periods after base 0 in a sweep of 10 buckets: 24 modulo 10 is 4. A jump this long keeps
    // the position within the sweep instead of going back to index 0.
    EXPECT_EQ(b.writeIndex(), 4u);
    expectHeld(b, 0, 3, 8.0);
    expectHeld(b, 5, 9, 8.0);
    // The base is the start of the sweep that holds the sample, 20 * P, so that base plus index
    // times period still gives the sample's bucket.
    EXPECT_EQ(b.baseTime(), 24 * P - 4 * P);
}

TEST(ScopeBuffers, OneAndAHalfSweepsWrapAndAdvanceTheBaseBySweep)
{
    ScopeBuffers b = store(10);
    b.addSample(0, 0, 1.0);
    b.addSample(0, 2 * P, 2.0);
    const std::uint64_t base = b.baseTime();
    // From bucket 2 the write position moves on 15 buckets to 17, which wraps to 7. One sweep end
    // is crossed, so the base grows by exactly 10 * P.
    b.addSample(0, 2 * P + 15 * P, 3.0);
    EXPECT_EQ(b.writeIndex(), 7u);
    EXPECT_EQ(b.baseTime(), base + 10 * P);
    // The buckets passed over run from 3 to 9 and then from 0 to 6. Bucket 7 is left out because
    // the new sample makes it valid again.
    expectHeld(b, 3, 6, 2.0);
    expectHeld(b, 8, 9, 2.0);
    expectHeld(b, 0, 6, 2.0);
    EXPECT_TRUE(b.buffers()[0][7].valid);
    EXPECT_EQ(b.buffers()[0][7].first, 3.0);
}

TEST(ScopeBuffers, BadTimesPerDivisionGiveNoPeriodAndIgnoreSamples)
{
    struct Case
    {
        double timePerDivision;
        std::uint64_t period;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{100.0, 3333}, Case{0.03, 1}, Case{0.029, 0}, Case{0.0, 0}, Case{-5.0, 0},
          Case{std::nan(""), 0}, Case{inf, 0}, Case{-inf, 0}, Case{1e300, UINT64_MAX}}) {
        SCOPED_TRACE(c.timePerDivision);
        // The period is the milliseconds per division times 1000 over 30 pixels, cut to a whole
        // number: 100 gives 3333, 0.03 gives 1, and 0.029 gives 0.97 and so 0. A result too big
        // for 64 bits is held at the largest value.
        EXPECT_EQ(ScopeBuffers::bucketPeriodFor(c.timePerDivision), c.period);
        // Only the times that give no period go on to check that a store refuses samples.
        if (c.period != 0)
            continue;
        // A period of 0 cannot divide time into buckets, so the sample is refused and the restart
        // stays pending until a usable time base is set.
        ScopeBuffers b;
        b.setChannelCount(1);
        b.resize(10, c.timePerDivision);
        EXPECT_FALSE(b.addSample(0, 12345, 1.0));
        EXPECT_TRUE(b.resetPending());
    }
    // Before the first layout there are no buckets.
    ScopeBuffers unmeasured;
    // Channels alone are not enough: without a resize there is no bucket to write to.
    unmeasured.setChannelCount(1);
    EXPECT_FALSE(unmeasured.addSample(0, 12345, 1.0));
}

TEST(ScopeBuffers, NaNIsDroppedInfinitiesHeldAndUnknownChannelsMoveTimeOnly)
{
    ScopeBuffers b = store(10);
    b.addSample(0, 0, 1.0);
    // The return value says whether a value was stored, not whether time moved. The NaN is
    // refused, yet the write index goes on to 2 and bucket 2 stays invalid.
    EXPECT_FALSE(b.addSample(0, 2 * P, std::nan("")));
    EXPECT_EQ(b.writeIndex(), 2u);
    EXPECT_FALSE(b.buffers()[0][2].valid);
    // Same bucket as the dropped NaN, so this is its first real value. Infinities are held at the
    // finite limits, which keeps later arithmetic on min and max finite.
    EXPECT_TRUE(b.addSample(0, 2 * P, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(b.addSample(1, 2 * P, -std::numeric_limits<double>::infinity()));
    EXPECT_EQ(b.buffers()[0][2].max, DBL_MAX);
    EXPECT_EQ(b.buffers()[1][2].min, -DBL_MAX);

    // Channel 7 does not exist, but its time still moves the shared write position from 2 to 4.
    EXPECT_FALSE(b.addSample(7, 4 * P, 1.0));
    EXPECT_EQ(b.writeIndex(), 4u);
    // Bucket 4 is the current one and is held as well, because no channel has stored a value in
    // it.
    expectHeld(b, 3, 4, DBL_MAX);
}

TEST(ScopeBuffers, ResizingKeepsTheCurrentSweepInPlace)
{
    // Narrower with the write position beyond the new width: the newest
    // data moves to the right edge and the base advances.
    ScopeBuffers b = store(10);
    for (int i = 0; i <= 7; ++i)
        b.addSample(0, std::uint64_t(i) * P, double(i));
    // The write index 7 does not fit in 5 buckets. It becomes 4, the last one, so the contents
    // move left by 3 and the base rises by 3 * P to keep each bucket's time.
    b.resize(5, 100.0);
    ASSERT_EQ(b.bucketCount(), 5u);
    EXPECT_EQ(b.writeIndex(), 4u);
    EXPECT_EQ(b.baseTime(), 3 * P);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.buffers()[0][std::size_t(i)].first, double(i + 3));

    // Narrower with the write position inside: the oldest buckets of the
    // previous sweep go.
    ScopeBuffers c = store(10);
    for (int i = 0; i < 10; ++i)
        c.addSample(0, std::uint64_t(i) * P, double(i));
    // The second pass overwrites buckets 0 to 2 and leaves 3 to 9 from the previous sweep, with
    // the write position at 2.
    for (int i = 10; i <= 12; ++i)
        c.addSample(0, std::uint64_t(i) * P, double(i));
    ASSERT_EQ(c.writeIndex(), 2u);
    c.resize(6, 100.0);
    // Four buckets must go. Those right after the write position, 3 to 6, are the oldest; 7 to 9
    // stay against the right edge.
    const std::vector<double> expected = {10, 11, 12, 7, 8, 9};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(c.buffers()[0][i].first, expected[i]) << i;

    // Wider: empty buckets after the write position.
    c.resize(8, 100.0);
    // The two added buckets open a gap between the newest data and the previous sweep, whose
    // remains stay at the right edge. An empty bucket reads as 0.
    const std::vector<double> wider = {10, 11, 12, 0, 0, 7, 8, 9};
    for (std::size_t i = 0; i < wider.size(); ++i)
        EXPECT_EQ(c.buffers()[0][i].first, wider[i]) << i;

    // No width forgets everything and the next sample starts a sweep.
    c.resize(0, 100.0);
    EXPECT_TRUE(c.buffers()[0].empty());
    EXPECT_TRUE(c.resetPending());
}

TEST(ScopeLayout, TimeUnitsAndLabels)
{
    struct Case
    {
        double timePerDivision;
        ScopeType type;
        const wchar_t* title;
        std::vector<String> labels;
    };
    // The unit changes with the time per division: 0.05 ms is shown in microseconds, 0.1 and 100
    // in milliseconds, and 150 in seconds. Labels carry ten significant digits, as the thirds
    // show, and count downwards when the scope scrolls from the right.
    const std::vector<Case> cases = {
        {0.05, ScopeType::Normal, L"Time [\u00b5s]", {"0", "50", "100"}},
        {150, ScopeType::Normal, L"Time [s]", {"0", "0.15", "0.3"}},
        {0.1, ScopeType::Normal, L"Time [ms]", {"0", "0.1", "0.2"}},
        {100, ScopeType::Normal, L"Time [ms]", {"0", "100", "200"}},
        {100, ScopeType::ScrollFromRight, L"Time [ms]", {"0", "-100", "-200"}},
        {1.0 / 3, ScopeType::Normal, L"Time [ms]", {"0", "0.3333333333", "0.6666666667"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timePerDivision);
        EXPECT_EQ(txcore::scopeTimeUnit(c.timePerDivision).title, String(c.title));
        // 61 pixels: divisions at 0, 30 and 60.
        EXPECT_EQ(txcore::scopeTimeLabels(61, c.timePerDivision, c.type), c.labels);
    }
    EXPECT_TRUE(txcore::scopeTimeLabels(0, 100, ScopeType::Normal).empty());
    // The second division would be at pixel 30, just past the last pixel 29, so only the label at
    // 0 remains.
    EXPECT_EQ(txcore::scopeTimeLabels(30, 100, ScopeType::Normal).size(), 1u);
}

TEST(ScopeLayout, AxisColumns)
{
    struct Case
    {
        std::vector<txcore::ScopeAxisRequest> channels;
        std::vector<int> columns;
        int maxColumn;
    };
    // A request is whether the axis is drawn and its column, -1 for automatic. Automatic channels
    // take the lowest columns nobody asked for: with 2 requested first, the other three get 0, 1
    // and 3. An undrawn axis gets -1 and reserves nothing, and two channels may ask for the same
    // column.
    const std::vector<Case> cases = {
        {{{true, 0}, {true, -1}, {true, -1}}, {0, 1, 2}, 2},
        {{{true, -1}, {true, 0}, {true, -1}}, {1, 0, 2}, 2},
        {{{true, 2}, {true, -1}, {true, -1}, {true, -1}}, {2, 0, 1, 3}, 3},
        {{{false, 0}, {true, -1}}, {-1, 0}, 0},
        {{{true, 1}, {true, 1}}, {1, 1}, 1},
        {{{false, -1}}, {-1}, -1},
        {{}, {}, -1},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the function has to write it even when there are
        // no channels.
        int maxColumn = 99;
        EXPECT_EQ(txcore::assignScopeAxisColumns(c.channels, maxColumn), c.columns);
        EXPECT_EQ(maxColumn, c.maxColumn);
    }
}

TEST(ScopeLayout, ALowPlotDropsTheAxesAndThenTheLegend)
{
    // 20 pixels with 40-pixel labels: no axes, the whole window.
    txcore::ScopePlotLayout plot = txcore::scopePlotLayout(300, 20, 12, 40, true, false, 0);
    EXPECT_FALSE(plot.axes);
    EXPECT_EQ(plot.y, 0);
    EXPECT_EQ(plot.height, 20);

    // The axes take 72 pixels of height and the legend 25, leaving 103. The plot starts below the
    // legend, at 5 + 25 = 30.
    plot = txcore::scopePlotLayout(300, 200, 12, 40, true, true, 25);
    EXPECT_TRUE(plot.axes);
    EXPECT_TRUE(plot.legend);
    EXPECT_EQ(plot.y, 30);
    EXPECT_EQ(plot.height, 200 - 72 - 25);

    // Room for the axes but not for the legend as well.
    plot = txcore::scopePlotLayout(300, 90, 12, 40, true, true, 25);
    EXPECT_TRUE(plot.axes);
    EXPECT_FALSE(plot.legend);
    EXPECT_EQ(plot.y, 5);
    EXPECT_EQ(plot.height, 18);
}

// ---- trace geometry

struct Vertex
{
    unsigned command;
    double x, y;
};

std::vector<Vertex> vertices(ScopeTraceSource& source)
{
    std::vector<Vertex> out;
    // The source keeps its read position, so it has to be rewound before each pass; one test reads
    // the same source twice.
    source.rewind(0);
    double x = 0, y = 0;
    for (unsigned cmd; (cmd = source.vertex(&x, &y)) != ScopeTraceSource::Stop;)
        out.push_back({cmd, x, y});
    return out;
}

TEST(ScopeTrace, VerticesOfABucket)
{
    const std::uint32_t write = 0;
    const txcore::ScopeTraceScaling identity;
    std::vector<ScopeBucket> none;
    ScopeTraceSource empty(none, write, identity, 100, 100, 10, false);
    EXPECT_TRUE(vertices(empty).empty());

    // Flat and invalid buckets: one line-to each; an excursion: four.
    std::vector<ScopeBucket> buckets = {
        {0.25, 0.25, 0.25, 0.25, true},
        {0.5, 0.5, 0.5, 0.5, false},
        {0.1, 0.9, 0.2, 0.3, true},
    };
    ScopeTraceSource source(buckets, write, identity, 100, 100, 10, false);
    const std::vector<Vertex> got = vertices(source);
    // Buckets are 10 pixels apart and y is 100 - 100 * value - 0.5, so 0.25 gives 74.5. The last
    // bucket draws to its first value (79.5), then a vertical stroke half a pixel to the right
    // from its maximum (9.5) to its minimum (89.5), and moves to its last value (69.5), where the
    // next line would begin.
    const std::vector<Vertex> expected = {
        {ScopeTraceSource::LineTo, 0, 74.5},    {ScopeTraceSource::LineTo, 10, 49.5},
        {ScopeTraceSource::LineTo, 20, 79.5},   {ScopeTraceSource::MoveTo, 20.5, 9.5},
        {ScopeTraceSource::LineTo, 20.5, 89.5}, {ScopeTraceSource::MoveTo, 20, 69.5},
    };
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].command, expected[i].command);
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].y);
    }
}

TEST(ScopeTrace, RollingDrawsTheNewestBucketAtTheRightEdge)
{
    std::vector<ScopeBucket> buckets(10);
    // Only `first` differs between the buckets. As they are invalid, each gives a single vertex at
    // that value, so y tells which bucket was drawn.
    for (std::size_t i = 0; i < buckets.size(); ++i)
        buckets[i] = {0, 0, double(i) / 10, 0, false};
    const std::uint32_t write = 2;
    ScopeTraceSource source(buckets, write, {}, 100, 100, 10, true);
    // The vertices run from the newest bucket at the right to the oldest at the left, stepping
    // back from the write position and wrapping below 0: index 3 is 2 - 3 + 10 = 9.
    const std::vector<Vertex> got = vertices(source);
    ASSERT_EQ(got.size(), 10u);
    // Index 0: the bucket at the write position, at slot 9.
    EXPECT_DOUBLE_EQ(got[0].x, 90);
    EXPECT_DOUBLE_EQ(got[0].y, 100 - 20 - 0.5);
    // Index 3: bucket 9, slot 6.
    EXPECT_DOUBLE_EQ(got[3].x, 60);
    EXPECT_DOUBLE_EQ(got[3].y, 100 - 90 - 0.5);
}

TEST(ScopeTrace, ValuesFarOutsideAreHeldOnePixelBeyondThePlot)
{
    const std::uint32_t write = 0;
    // The third bucket has its minimum above its maximum and a NaN as its first value, so the
    // vertices must come out finite even for contents the store would not produce from samples.
    std::vector<ScopeBucket> buckets = {{1e9, 1e9, 1e9, 1e9, true},
                                        {-1e9, -1e9, -1e9, -1e9, true},
                                        {DBL_MAX, -DBL_MAX, std::nan(""), 0.0, true}};
    // A percent height of 0 makes the infinite value's product undefined.
    ScopeTraceSource source(buckets, write, {0.0, 0.0, 0.0}, 100, 50, 3, false);
    ScopeTraceSource steep(buckets, write, {1.0, 0.0, 0.0}, 100, 50, 3, false);
    for (ScopeTraceSource* s : {&steep, &source}) {
        for (const Vertex& v : vertices(*s)) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            EXPECT_GE(v.y, -1.5);
            EXPECT_LE(v.y, 50.5);
        }
    }
    const std::vector<Vertex> got = vertices(steep);
    // In a plot 50 pixels high the scaled value is held between -1 and 51, so y = 50 - value - 0.5
    // runs from -1.5 to 50.5.
    EXPECT_DOUBLE_EQ(got[0].y, -1.5);
    EXPECT_DOUBLE_EQ(got[1].y, 50.5);
    // At most four vertices a bucket.
    EXPECT_LE(got.size(), 4 * buckets.size());
}

TEST(ScopeTrace, ScalingPutsTheLimitsInTheChannelsBand)
{
    // 50 % height, 25 % offset: the minimum at 25 % from the bottom, the
    // maximum at 75 %.
    const txcore::ScopeTraceScaling s = txcore::traceScaling(10, 30, 50, 25);
    const std::uint32_t write = 0;
    std::vector<ScopeBucket> buckets = {{10, 10, 10, 10, true}, {30, 30, 30, 30, true}};
    ScopeTraceSource source(buckets, write, s, 100, 200, 2, false);
    const std::vector<Vertex> got = vertices(source);
    EXPECT_DOUBLE_EQ(got[0].y, 150 - 0.5);
    EXPECT_DOUBLE_EQ(got[1].y, 50 - 0.5);

    // Equal limits: unscaled.
    const txcore::ScopeTraceScaling flat = txcore::traceScaling(5, 5, 50, 25);
    EXPECT_EQ(flat.scale, 1.0);
    EXPECT_EQ(flat.offset, 0.0);
    EXPECT_EQ(flat.bandOffset, 0.0);

    // Amplitude 1 and offset 0 change nothing; amplitude 0.5 with offset 1
    // shows the lower half of the band over the whole height.
    for (double offset : {0.0, 1.0}) {
        // With amplitude 1 the window already covers the whole band, so the offset has nothing to
        // move and both 0 and 1 must match the plain scaling.
        const txcore::ScopeTraceScaling same = txcore::traceScaling(10, 30, 50, 25, 1.0, offset);
        std::vector<ScopeBucket> probe = {{20, 20, 20, 20, true}};
        ScopeTraceSource a(probe, write, same, 100, 200, 1, false);
        ScopeTraceSource b(probe, write, s, 100, 200, 1, false);
        EXPECT_DOUBLE_EQ(vertices(a)[0].y, vertices(b)[0].y) << offset;
    }
    txcore::ScopeValueWindow window;
    // Amplitude 0.5 shows half of the range of 100. The offset slides that half: 1 puts it at the
    // bottom, 0 to 50, and 0 puts it at the top, 50 to 100.
    ASSERT_TRUE(txcore::scopeWindow(0, 100, 100, 0, 0.5, 1.0, window));
    EXPECT_DOUBLE_EQ(window.low, 0);
    EXPECT_DOUBLE_EQ(window.high, 50);
    ASSERT_TRUE(txcore::scopeWindow(0, 100, 100, 0, 0.5, 0.0, window));
    EXPECT_DOUBLE_EQ(window.low, 50);
    EXPECT_DOUBLE_EQ(window.high, 100);
    // Equal limits span no range, so there is no window to compute and the call reports failure.
    EXPECT_FALSE(txcore::scopeWindow(3, 3, 100, 0, 1, 0, window));
}

} // namespace scope_buckets_test
