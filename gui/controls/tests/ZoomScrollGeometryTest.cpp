/*
 * Checks the pixel arithmetic behind the zoom scroll bars with plain values and no window. A
 * state, held as fractions or as a position, a visible length and a total, is turned into a thumb
 * span, and a drag or scroll by pixels turns a state into the next one. The bar of 217 pixels and
 * the shortest thumb of 17 leave 200 free pixels, which keeps the expected numbers easy to work
 * out by hand. Limits, bars too short to drag and totals near the end of 64 bits are covered too.
 */
#include "gui/controls/ZoomScrollGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace korr::gui::wx;

namespace {
constexpr int kLength = 217; // client length
constexpr int kMin = 17;     // shortest thumb at 100 %
constexpr double kMinZoom = 0.0001;
} // namespace

TEST(ZoomScrollGeometry, MetricsFollowTheDisplayScale)
{
    // The scale is in percent and fractions are dropped: 17 * 1.5 = 25.5 gives 25.
    const ZoomBarMetrics m = ZoomBarMetrics::forScale(150);
    EXPECT_EQ(m.minThumb, 25);
    EXPECT_EQ(m.handle, 9);
    EXPECT_EQ(m.inset, 4);
}

TEST(ZoomScrollGeometry, ThumbParts)
{
    // The span is a start and a length, so it covers 10 to 39 and 40 is already outside. Handles
    // of 6 pixels take 10 to 15 and 34 to 39.
    const ThumbSpan thumb{10, 30};
    struct Case
    {
        int at;
        bool zoomable;
        ThumbPart part;
    } cases[] = {
        {9, true, ThumbPart::None},       {10, true, ThumbPart::StartHandle},
        {15, true, ThumbPart::StartHandle}, {16, true, ThumbPart::Body},
        {33, true, ThumbPart::Body},      {34, true, ThumbPart::EndHandle},
        {39, true, ThumbPart::EndHandle}, {40, true, ThumbPart::None},
        {10, false, ThumbPart::Body},     {39, false, ThumbPart::Body},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbPartAt(thumb, c.at, 6, c.zoomable), c.part) << c.at;
    // A thumb shorter than two handles: the start handle is tested first.
    EXPECT_EQ(thumbPartAt({0, 8}, 5, 6), ThumbPart::StartHandle);
    // The end handle would reach back to 8 - 6 = 2, but 0 to 5 already went to the start handle,
    // so just 6 and 7 are left for it.
    EXPECT_EQ(thumbPartAt({0, 8}, 6, 6), ThumbPart::EndHandle);
}

TEST(ZoomScrollGeometry, FractionThumb)
{
    EXPECT_EQ(fractionThumb(kLength, kMin, kMinZoom, kMinZoom, 0.0).length, kMin);
    // At zoom 1 there is no free track, so the position 0.7 has no effect on where the thumb
    // starts.
    const ThumbSpan full = fractionThumb(kLength, kMin, 1.0, kMinZoom, 0.7);
    EXPECT_EQ(full.start, 0);
    EXPECT_EQ(full.length, kLength);
    const ThumbSpan half = fractionThumb(kLength, kMin, 0.5, kMinZoom, 1.0);
    EXPECT_EQ(half.end(), kLength);
}

TEST(ZoomScrollGeometry, FractionDrags)
{
    const FractionState state{0.5, 0.5};
    // A drag is computed from the state and the thumb at the press plus the whole distance since
    // then, not step by step, so rounding does not pile up.
    const ThumbSpan thumb = fractionThumb(kLength, kMin, state.zoom, kMinZoom, state.position);

    // The start handle dragged far past the end stops at the shortest
    // thumb, its end where it was.
    const FractionState shrunk =
        dragFraction(ThumbPart::StartHandle, state, thumb, 500, kLength, kMin, kMinZoom);
    // Compared with a tolerance because the zoom is worked back from pixels.
    EXPECT_NEAR(shrunk.zoom, kMinZoom, 1e-12);
    const ThumbSpan after = fractionThumb(kLength, kMin, shrunk.zoom, kMinZoom, shrunk.position);
    EXPECT_EQ(after.length, kMin);
    EXPECT_EQ(after.end(), thumb.end());

    // The body keeps the zoom and stops at either end.
    const FractionState toEnd =
        dragFraction(ThumbPart::Body, state, thumb, 1000, kLength, kMin, kMinZoom);
    EXPECT_EQ(toEnd.zoom, state.zoom);
    EXPECT_EQ(toEnd.position, 1.0);
    EXPECT_EQ(dragFraction(ThumbPart::Body, state, thumb, -1000, kLength, kMin, kMinZoom).position,
              0.0);

    // The end handle grows up to the bar's end: zoom 1 keeps the position.
    const FractionState grown =
        dragFraction(ThumbPart::EndHandle, state, {0, 100}, 1000, kLength, kMin, kMinZoom);
    EXPECT_NEAR(grown.zoom, 1.0, 1e-12);
    // A full thumb has no free track from which a position could be derived, so the old one is
    // carried over.
    EXPECT_EQ(grown.position, state.position);
}

TEST(ZoomScrollGeometry, BarsNoLongerThanTheShortestThumbDoNotDrag)
{
    // Here length - kMin is 0 or negative and cannot serve as a divisor. The drag has to give the
    // state back unchanged.
    for (int length : {0, kMin - 1, kMin}) {
        const FractionState f =
            dragFraction(ThumbPart::StartHandle, {0.5, 0.5}, {0, kMin}, 4, length, kMin, kMinZoom);
        EXPECT_EQ(f.zoom, 0.5);
        EXPECT_EQ(f.position, 0.5);
        EXPECT_FALSE(std::isnan(f.zoom));
        const RangeState r = dragRange(ThumbPart::EndHandle, {10, 20, 100}, 10, 30, 4, length, kMin,
                                       -1, -1);
        EXPECT_EQ(r.position, 10);
        EXPECT_EQ(r.visible, 20);
    }
}

TEST(ZoomScrollGeometry, RangeThumb)
{
    const ThumbSpan all = rangeThumb(kLength, kMin, {0, 0, 0});
    EXPECT_EQ(all.start, 0);
    EXPECT_EQ(all.length, kLength);
    // Of the 200 free pixels the position 500 / 1000 takes 100. The visible 250 / 1000 takes 50,
    // which are added to the shortest thumb: 17 + 50 = 67.
    const ThumbSpan quarter = rangeThumb(kLength, kMin, {500, 250, 1000});
    EXPECT_EQ(quarter.start, 100);
    EXPECT_EQ(quarter.length, kMin + 50);
}

TEST(ZoomScrollGeometry, RangeDrags)
{
    // 200 free pixels over a total of 1000: one pixel is 5 units.
    const RangeState state{100, 200, 1000};
    // Body by 10 pixels is 50 units, from 100 to 150. The start handle by 20 is 100 units: the
    // position becomes 200 and the visible length 100, so the end stays at 300. With minVisible 50
    // the position still stops at 299 and the length is then raised to 50.
    struct Case
    {
        ThumbPart part;
        int delta;
        std::int64_t minVisible;
        std::int64_t position, visible;
    } cases[] = {
        {ThumbPart::Body, 10, -1, 150, 200},
        {ThumbPart::Body, -100, -1, 0, 200},
        {ThumbPart::Body, 1000, -1, 800, 200},
        {ThumbPart::StartHandle, 20, -1, 200, 100},
        {ThumbPart::StartHandle, 1000, -1, 299, 1},  // stops one short of the end
        {ThumbPart::StartHandle, 1000, 50, 299, 50}, // never below minVisible
        {ThumbPart::StartHandle, -1000, -1, 0, 300},
        {ThumbPart::EndHandle, 20, -1, 100, 300},
        {ThumbPart::EndHandle, 1000, -1, 100, 900},
        {ThumbPart::EndHandle, -1000, -1, 100, 1},
        {ThumbPart::EndHandle, -1000, 50, 100, 50},
    };
    for (const auto& c : cases) {
        // 100 and 300 are the first and the end value of the visible part at the press, from which
        // the handles measure.
        const RangeState r = dragRange(c.part, state, 100, 300, c.delta, kLength, kMin,
                                       c.minVisible, -1);
        EXPECT_EQ(r.position, c.position) << int(c.part) << " " << c.delta;
        EXPECT_EQ(r.visible, c.visible) << int(c.part) << " " << c.delta;
        EXPECT_EQ(r.total, 1000);
    }
    // A negative limit means there is none on that side.
    EXPECT_EQ(limitVisible(5, 10, 20), 10);
    EXPECT_EQ(limitVisible(25, 10, 20), 20);
    EXPECT_EQ(limitVisible(25, -1, -1), 25);
}

TEST(ZoomScrollGeometry, RangeScrollsByPixels)
{
    const RangeState state{100, 200, 1000};
    // 1000 - 200 = 800 units spread over 200 pixels make 4 units a pixel, so 5 pixels lead from
    // 100 to 120.
    EXPECT_EQ(scrollRangeByPixels(state, 5, 200), 120);
    EXPECT_EQ(scrollRangeByPixels(state, -500, 200), 0);
    EXPECT_EQ(scrollRangeByPixels(state, 500, 200), 800);
    // A bar of no length cannot convert pixels to units and leaves the position alone.
    EXPECT_EQ(scrollRangeByPixels(state, 5, 0), 100);
    EXPECT_EQ(scrollRangeByPixels({0, 1000, 1000}, 5, 200), 0);
}

// Totals of nanoseconds or samples reach far past 2^63 / L: the pixel maths
// keeps its products out of 64 bits.
TEST(ZoomScrollGeometry, HugeRangesDoNotOverflow)
{
    // Multiplying this total by just the 200 free pixels would already pass the end of a signed 64
    // bit integer.
    constexpr std::int64_t kTotal = std::int64_t(1) << 62;
    const RangeState half{kTotal / 2, kTotal / 4, kTotal};
    const ThumbSpan thumb = rangeThumb(kLength, kMin, half);
    EXPECT_EQ(thumb.start, (kLength - kMin) / 2);
    EXPECT_EQ(thumb.length, kMin + (kLength - kMin) / 4);

    const RangeState body = dragRange(ThumbPart::Body, half, half.position,
                                      half.position + half.visible, kLength, kLength, kMin, -1, -1);
    EXPECT_EQ(body.position, kTotal - kTotal / 4); // stops at the end
    const RangeState end = dragRange(ThumbPart::EndHandle, half, half.position,
                                     half.position + half.visible, kLength, kLength, kMin, -1, -1);
    EXPECT_EQ(end.visible, kTotal / 2);
    // The full bar length stands for the whole scrollable three quarters of the total. Added to a
    // position of one half this passes the end and is limited there; taken away it falls below 0.
    EXPECT_EQ(scrollRangeByPixels(half, kLength, kLength), kTotal - kTotal / 4);
    EXPECT_EQ(scrollRangeByPixels(half, -kLength, kLength), 0);
}
