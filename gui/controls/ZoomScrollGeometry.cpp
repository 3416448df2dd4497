/*
 * Converts between scroll bar state and thumb pixels in both directions, for a bar in fractions
 * (zoom and position as doubles) and a bar in 64-bit caller units. fractionThumb and rangeThumb
 * give the thumb, thumbPartAt tells which part a point hits, and the drag functions turn a pixel
 * offset into a new state. Nothing is remembered between calls, so the caller keeps the values
 * from the start of a drag and passes the whole offset since then. The range functions work in 128
 * bits and saturate their results.
 */
#include "gui/controls/ZoomScrollGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korr::gui::wx {

namespace {

using Wide = __int128;

std::int64_t saturate(Wide value)
{
    constexpr Wide low = std::numeric_limits<std::int64_t>::min();
    constexpr Wide high = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp(value, low, high));
}

// a * b / c without overflowing the product: totals of sample or time counts
// reach far beyond 2^63 / L.
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The product of two 64-bit values fits in 128 bits. The division truncates toward zero, and c
    // must not be 0, which the callers check beforehand.
    return saturate(Wide(a) * b / c);
}

std::int64_t add(std::int64_t a, std::int64_t b)
{
    return saturate(Wide(a) + b);
}

std::int64_t sub(std::int64_t a, std::int64_t b)
{
    return saturate(Wide(a) - b);
}

} // namespace

ThumbPart thumbPartAt(ThumbSpan thumb, std::int64_t at, int handle, bool zoomable)
{
    if (at < thumb.start || at >= thumb.end())
        return ThumbPart::None;
    if (!zoomable)
        return ThumbPart::Body;
    // With a handle of 6 and a thumb at 10..19 the handles overlap: 14 and 15 belong to both and
    // go to the start handle.
    if (at < thumb.start + handle)
        return ThumbPart::StartHandle;
    if (at >= thumb.end() - handle)
        return ThumbPart::EndHandle;
    return ThumbPart::Body;
}

ThumbSpan fractionThumb(int length, int minThumb, double zoom, double minZoom, double position)
{
    ThumbSpan thumb;
    // Zoom minZoom maps to minThumb and zoom 1 to the whole length, so minZoom must not be 1. For
    // length 100, minThumb 20, minZoom 0.5, zoom 0.75 and position 0.5 the thumb is 60 long and
    // starts at 20.
    thumb.length =
        static_cast<std::int64_t>((length - minThumb) * (zoom - minZoom) / (1 - minZoom) + minThumb);
    thumb.start = static_cast<std::int64_t>(std::floor((length - thumb.length) * position + 0.5));
    return thumb;
}

FractionState dragFraction(ThumbPart part, const FractionState& state, ThumbSpan startThumb,
                           int delta, int length, int minThumb, double minZoom)
{
    if (length <= minThumb || part == ThumbPart::None)
        return state;
    const std::int64_t s = startThumb.start;
    const std::int64_t n = startThumb.length;
    std::int64_t start = s;
    std::int64_t size = n;
    switch (part) {
    case ThumbPart::Body:
        start = std::max<std::int64_t>(std::min<std::int64_t>(s + delta, length - n), 0);
        break;
    case ThumbPart::StartHandle:
        // The far end stays put. From start 20 and length 60, a delta of -30 gives size 90 and
        // start -10, which the clipping below turns into 0 and 80.
        size = std::max<std::int64_t>(minThumb, n - delta);
        start = s + n - size;
        break;
    case ThumbPart::EndHandle:
        size = std::max<std::int64_t>(minThumb, n + delta);
        break;
    case ThumbPart::None:
        break;
    }
    // Clip to the client area.
    const std::int64_t first = std::max<std::int64_t>(start, 0);
    const std::int64_t last = std::min<std::int64_t>(start + size, length);
    start = first;
    size = std::max<std::int64_t>(last - first, 0);

    FractionState next = state;
    if (part != ThumbPart::Body)
        next.zoom =
            double(size - minThumb) * (1 - minZoom) / double(length - minThumb) + minZoom;
    // A thumb that fills the bar has no travel to divide by, so the old position is kept.
    if (size < length)
        next.position = double(start) / double(length - size);
    return next;
}

std::int64_t limitVisible(std::int64_t visible, std::int64_t minVisible, std::int64_t maxVisible)
{
    if (minVisible >= 0 && visible < minVisible)
        visible = minVisible;
    // The maximum is applied last and wins if the two limits contradict each other.
    if (maxVisible >= 0 && visible > maxVisible)
        visible = maxVisible;
    return visible;
}

ThumbSpan rangeThumb(int length, int minThumb, const RangeState& state)
{
    if (state.total == 0)
        return {0, length};
    // For length 120, minThumb 20, total 1000, visible 200 and position 800 the thumb starts at 80
    // and is 40 long, ending exactly at the bar's end.
    const std::int64_t free = length - minThumb;
    return {mulDiv(state.position, free, state.total),
            add(minThumb, mulDiv(state.visible, free, state.total))};
}

RangeState dragRange(ThumbPart part, const RangeState& state, std::int64_t startPosition,
                     std::int64_t startEnd, int delta, int length, int minThumb,
                     std::int64_t minVisible, std::int64_t maxVisible)
{
    if (length <= minThumb || part == ThumbPart::None)
        return state;
    // Units for the pixels moved, the inverse of rangeThumb: 10 pixels with 100 free and a total
    // of 1000 are 100 units.
    const std::int64_t u = mulDiv(delta, state.total, length - minThumb);
    RangeState next = state;
    switch (part) {
    case ThumbPart::Body:
        next.position = std::max<std::int64_t>(add(startPosition, u), 0);
        next.position = std::min(next.position, sub(state.total, state.visible));
        break;
    case ThumbPart::StartHandle:
        next.position =
            std::min(std::max<std::int64_t>(add(startPosition, u), 0), sub(startEnd, 1));
        next.visible = limitVisible(sub(startEnd, next.position), minVisible, maxVisible);
        break;
    case ThumbPart::EndHandle: {
        // The lower bound is applied last, so at least one unit stays between the start and the
        // end.
        const std::int64_t end =
            std::max(std::min(add(startEnd, u), state.total), add(startPosition, 1));
        next.position = startPosition;
        next.visible = limitVisible(sub(end, startPosition), minVisible, maxVisible);
        break;
    }
    case ThumbPart::None:
        break;
    }
    return next;
}

std::int64_t scrollRangeByPixels(const RangeState& state, int pixels, int length)
{
    const std::int64_t free = sub(state.total, state.visible);
    const std::int64_t delta = length <= 0 ? 0 : mulDiv(pixels, free, length);
    // std::clamp needs a lower bound not above the upper one, hence the 0 when visible exceeds
    // total.
    return std::clamp<std::int64_t>(add(state.position, delta), 0, std::max<std::int64_t>(free, 0));
}

} // namespace korr::gui::wx
