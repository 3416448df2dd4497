/*
 * Maps channel values into plot pixels and strokes one trace per channel. drawScopeTraces gets a
 * scaling from traceScaling, wraps the channel's buckets in a ScopeTraceSource, and the AGG stroke
 * then pulls vertices from it one at a time. The source keeps its place in index_ (bucket) and
 * state_ (step inside the bucket), so a pass has to begin with rewind.
 */
#include "app/dashboard/gauges/ScopeTraceSource.h"

#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_conv_transform.h>
#include <cmath>

namespace txcore {

namespace {

// Held to [low, high]; NaN goes to low.
double hold(double v, double low, double high)
{
    // The test is negated because every comparison with NaN is false: NaN enters this branch too,
    // where a plain v < low would let it through.
    if (!(v >= low))
        return low;
    return v > high ? high : v;
}

// One straight segment, as an AGG vertex source.
struct LineSource
{
    double x1, y1, x2, y2;
    unsigned step = 0;
    void rewind(unsigned) { step = 0; }
    unsigned vertex(double* x, double* y)
    {
        switch (step++) {
        case 0:
            *x = x1;
            *y = y1;
            return agg::path_cmd_move_to;
        case 1:
            *x = x2;
            *y = y2;
            return agg::path_cmd_line_to;
        default:
            return agg::path_cmd_stop;
        }
    }
};

} // namespace

bool scopeWindow(double min, double max, double percentMul, double percentOffset, double amplitude,
                 double offset, ScopeValueWindow& window)
{
    if (max - min == 0 || percentMul == 0)
        return false;
    // Limits 0 and 100 with 50 percent height and 25 percent offset give a span of 200 and a low
    // of -50, so the window is -50..150: 0 sits a quarter of the way up and 100 three quarters.
    const double span = (max - min) / (percentMul / 100.0);
    double low = min - (percentOffset / 100.0) * span;
    double width = span;
    if (std::isfinite(amplitude) && amplitude > 0 && !(amplitude == 1.0 && offset == 0.0)) {
        const double narrowed = span * amplitude;
        // The offset picks the part of the span that is kept: 0 keeps its top, 1 its bottom. With
        // the window -50..150 and amplitude 0.5, offset 0 gives 50..150 and offset 1 gives
        // -50..50.
        low = (span - narrowed) * (1.0 - offset) + low;
        width = narrowed;
    }
    window.low = low;
    window.high = low + width;
    return true;
}

ScopeTraceScaling traceScaling(double min, double max, double percentMul, double percentOffset,
                               double amplitude, double offset)
{
    ScopeTraceScaling s;
    if (max - min == 0)
        return s;
    if (amplitude == 1.0 && offset == 0.0) {
        // The same mapping as the window's, without building it: limits 0..100, 50 percent height
        // and 25 percent offset give scale 0.005 and band offset 0.25, so 100 lands at 0.75 of the
        // height.
        s.scale = percentMul / ((max - min) * 100.0);
        s.offset = -min;
        s.bandOffset = percentOffset / 100.0;
        return s;
    }
    ScopeValueWindow window;
    // Only a percent height of 0 can fail here, as equal limits have already returned. The call
    // with default amplitude and offset takes the direct branch above, so it goes one level deep,
    // and its scale of 0 draws a flat line.
    if (!scopeWindow(min, max, percentMul, percentOffset, amplitude, offset, window))
        return traceScaling(min, max, percentMul, percentOffset);
    s.scale = 1.0 / (window.high - window.low);
    s.offset = -window.low;
    s.bandOffset = 0.0;
    return s;
}

// The samples and the write position are held by reference and must outlive the source; the
// scaling is copied.
ScopeTraceSource::ScopeTraceSource(const std::vector<ScopeSample>& samples,
                                   const std::uint32_t& writePosition,
                                   const ScopeTraceScaling& scaling, double width, double height,
                                   double points, bool scrolling)
    : samples_(samples), writePosition_(writePosition), scale_(scaling.scale),
      offset_(scaling.offset), bandOffset_(scaling.bandOffset), width_(width), height_(height),
      points_(points), scrolling_(scrolling)
{}

unsigned ScopeTraceSource::vertex(double* x, double* y)
{
    const std::size_t n = samples_.size();
    if (index_ >= n)
        return Stop;

    std::size_t slot = index_;
    const ScopeSample* bucket = &samples_[index_];
    static const ScopeSample kEmpty{};
    if (scrolling_) {
        // Index 0 is the bucket at the write position and later indexes go back in time, wrapping
        // at the start. With 4 buckets and write position 1, the buckets read are 1, 0, 3, 2 and
        // they go to slots 3, 2, 1, 0.
        std::int64_t at = std::int64_t(writePosition_) - std::int64_t(index_);
        if (at < 0)
            at += std::int64_t(n);
        if (at < 0)
            at = 0;
        bucket = std::size_t(at) < n ? &samples_[std::size_t(at)] : &kEmpty;
        slot = n - index_ - 1;
    }

    double value = 0.0;
    switch (state_) {
    case 0:
        value = bucket->first;
        // state_ moves on before the vertex is finished, so the second switch below sees the new
        // state: 2 there means the maximum is being emitted, 3 the minimum and 4 the last value.
        state_ = (bucket->max == bucket->min || !bucket->valid) ? 5 : 1;
        break;
    case 1:
        value = bucket->max;
        state_ = 2;
        break;
    case 2:
        value = bucket->min;
        state_ = 3;
        break;
    default:
        value = bucket->last;
        state_ = 4;
        break;
    }

    double vx = double(slot) * width_ / points_;
    double vy = height_ - height_ * scale_ * (value + offset_) - height_ * bandOffset_;
    vx = hold(vx, -1.0, width_ + 1.0);
    vy = hold(vy, -1.0, height_ + 1.0) - 0.5;

    unsigned command = LineTo;
    switch (state_) {
    case 2:
        command = MoveTo;
        vx += 0.5;
        break;
    case 3:
        vx += 0.5;
        break;
    case 4:
        command = MoveTo;
        break;
    default:
        break;
    }
    *x = vx;
    *y = vy;
    // States 4 and 5 both end a bucket: 4 after its last value, 5 after a bucket that gives a
    // single vertex.
    if (state_ > 3) {
        ++index_;
        state_ = 0;
    }
    return command;
}

void drawScopeTraces(korr::gui::wx::AggCanvas& canvas, const ScopeBuffers& buffers,
                     const std::vector<ScopeChannelInfo>& channels, int x, int y, int width,
                     int height, ScopeType type, double amplitude, double offset)
{
    const std::uint32_t n = buffers.bucketCount();
    if (buffers.channelCount() == 0 || n == 0 || width <= 0 || height <= 0)
        return;
    canvas.setClipBox(x, y, x + width - 1, y + height - 1);
    agg::trans_affine shift = agg::trans_affine_translation(x, y);
    if (type == ScopeType::Normal) {
        // The product is formed in 64 bits so that it can't overflow, and the integer division
        // puts the cursor on a whole pixel: index 50 of 200 at width 300 gives 75.
        const double cx = double(std::uint64_t(buffers.writeIndex()) * std::uint64_t(width) / n);
        LineSource cursor{cx, 0, cx, double(height)};
        agg::conv_transform<LineSource> moved(cursor, shift);
        canvas.strokePath(moved,
                          agg::rgba8(kScopeCursorRgba[0], kScopeCursorRgba[1], kScopeCursorRgba[2],
                                     kScopeCursorRgba[3]),
                          1.0);
    }
    const bool scrolling = type == ScopeType::ScrollFromRight;
    for (std::size_t i = 0; i < channels.size() && i < buffers.channelCount(); ++i) {
        const ScopeChannelInfo& channel = channels[i];
        if (!channel.parameter())
            continue;
        const ScopeTraceScaling scaling =
            traceScaling(channel.min.toDouble(), channel.max.toDouble(), channel.percentMul,
                         channel.percentOffset, amplitude, offset);
        ScopeTraceSource source(buffers.buffers()[i], buffers.writePosition(), scaling, width,
                                height, n, scrolling);
        source.rewind(0);
        agg::conv_transform<ScopeTraceSource> moved(source, shift);
        const korr::RgbaColour c = channel.colour.value();
        canvas.strokePath(moved, agg::rgba8(c.red, c.green, c.blue, c.alpha), 1.0);
    }
    canvas.resetPath();
    canvas.resetClipBox();
}

} // namespace txcore
