#pragma once
// The arithmetic of the zoom scroll bars, apart from the windows: where the
// thumb lies, which part a point hits, and what a drag of the thumb or of one
// of its end handles makes of the zoom and position. Lengths run along the
// bar; `length` is the bar's client length L, `minThumb` the shortest thumb m.
#include <cstdint>

namespace korr::gui::wx {

// Shortest thumb, handle length and inset across the bar, from the bar's
// display scale in percent.
struct ZoomBarMetrics
{
    int minThumb = 17;
    int handle = 6;
    int inset = 3;

    static ZoomBarMetrics forScale(int percent)
    {
        return {percent * 17 / 100, percent * 6 / 100, percent * 3 / 100};
    }
};

// A stretch along the bar.
struct ThumbSpan
{
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t end() const { return start + length; }
};

enum class ThumbPart
{
    None,
    Body,
    StartHandle,
    EndHandle,
};

// The part of `thumb` at `at` along the bar; the start handle (the first
// `handle` pixels) wins over the end handle (the last ones). Without handles
// the whole thumb is body.
ThumbPart thumbPartAt(ThumbSpan thumb, std::int64_t at, int handle, bool zoomable = true);

// Fraction bar: zoom minZoom..1, position 0..1.
ThumbSpan fractionThumb(int length, int minThumb, double zoom, double minZoom, double position);

struct FractionState
{
    double zoom = 1.0;
    double position = 0.0;
};

// The state after dragging `part` by `delta` pixels from `startThumb`. A bar
// not longer than the shortest thumb cannot be dragged: the state stays.
FractionState dragFraction(ThumbPart part, const FractionState& state, ThumbSpan startThumb,
                           int delta, int length, int minThumb, double minZoom);

// Range bar: position, visible and total in the caller's units.
struct RangeState
{
    std::int64_t position = 0;
    std::int64_t visible = 1;
    std::int64_t total = 1;
};

// Visible limited to minVisible and maxVisible (a negative limit is none).
std::int64_t limitVisible(std::int64_t visible, std::int64_t minVisible, std::int64_t maxVisible);

// A total of 0 gives the whole length.
ThumbSpan rangeThumb(int length, int minThumb, const RangeState& state);

// The state after dragging `part` by `delta` pixels; `startPosition` and
// `startEnd` are position and position + visible when the drag began. A bar
// not longer than the shortest thumb cannot be dragged: the state stays.
RangeState dragRange(ThumbPart part, const RangeState& state, std::int64_t startPosition,
                     std::int64_t startEnd, int delta, int length, int minThumb,
                     std::int64_t minVisible, std::int64_t maxVisible);

// The position after scrolling by `pixels`, within 0..total - visible.
std::int64_t scrollRangeByPixels(const RangeState& state, int pixels, int length);

} // namespace korr::gui::wx
