#pragma once
// ScopeTraceSource: the polyline of one scope channel, generated on the fly
// from its buckets as an Anti-Grain Geometry vertex source (rewind, vertex),
// so that a trace costs O(buckets) whatever the sample rate and allocates
// nothing. Each bucket gives at most four vertices: a line to its first
// value (from the previous bucket's last), a separate vertical stroke from
// its maximum to its minimum half a pixel to the right, and a move to its
// last value, where the next bucket's line starts. A bucket that is not
// valid, or whose maximum equals its minimum, gives only the line to its
// first value.
//
// A value v of a bucket drawn at slot a lies at x = a x width / points,
// y = height - height x scale x (v + offset) - height x bandOffset, both held
// to one pixel beyond the plot (a value that is not a number to the top), and
// y then raised by half a pixel. Scrolling draws the bucket at the write
// position at the right edge and older ones to its left.
//
// traceScaling gives a channel's scale, offset and band offset from its
// limits and percentages: a value at the minimum lies at the bottom of the
// band, the maximum percent-height of the plot above it, the band raised by
// the percent offset; equal limits map unscaled. The view's amplitude and
// offset narrow the value window the same way for the traces and the value
// axes (scopeWindow; amplitude 1 and offset 0 change nothing).
//
// Pure geometry: no display needed. The sweep cursor colour is
// RGBA 255, 0, 0, 221.
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "app/dashboard/gauges/ScopeType.h"

#include <cstdint>
#include <vector>

namespace korr::gui::wx {
class AggCanvas;
}

namespace txcore {

struct ScopeTraceScaling
{
    double scale = 1.0;
    double offset = 0.0;
    double bandOffset = 0.0;
};

// The value range lo..hi a channel's band spans over the whole plot height:
// lo' and hi' of its limits and percentages, then narrowed by the view's
// amplitude and offset. False when the limits are equal or the percent
// height is 0 (no window: the identity mapping).
struct ScopeValueWindow
{
    double low = 0.0;
    double high = 1.0;
};
bool scopeWindow(double min, double max, double percentMul, double percentOffset, double amplitude,
                 double offset, ScopeValueWindow& window);

ScopeTraceScaling traceScaling(double min, double max, double percentMul, double percentOffset,
                               double amplitude = 1.0, double offset = 0.0);

// The sweep cursor's colour, red, green, blue and alpha.
inline constexpr std::uint8_t kScopeCursorRgba[4] = {255, 0, 0, 221};

class ScopeTraceSource
{
public:
    // AGG's path commands.
    enum Command : unsigned
    {
        Stop = 0,
        MoveTo = 1,
        LineTo = 2,
    };

    ScopeTraceSource(const std::vector<ScopeSample>& samples, const std::uint32_t& writePosition,
                     const ScopeTraceScaling& scaling, double width, double height, double points,
                     bool scrolling);

    void rewind(unsigned = 0)
    {
        index_ = 0;
        state_ = 0;
    }
    unsigned vertex(double* x, double* y);

private:
    const std::vector<ScopeSample>& samples_;
    const std::uint32_t& writePosition_;
    double scale_;
    double offset_;
    double bandOffset_;
    std::size_t index_ = 0;
    int state_ = 0;
    double width_;
    double height_;
    double points_;
    bool scrolling_;
};

// The traces of the channels that have a parameter, in channel order, each
// in its colour, 1 pixel wide, into the canvas clipped to the plot
// (x, y, width, height); in the Normal mode the sweep cursor first. Nothing
// without buckets.
void drawScopeTraces(korr::gui::wx::AggCanvas& canvas, const ScopeBuffers& buffers,
                     const std::vector<ScopeChannelInfo>& channels, int x, int y, int width,
                     int height, ScopeType type, double amplitude, double offset);

} // namespace txcore
