/*
 * Draws a live multi-channel trace plot into a cached bitmap and copies that to the window.
 * Samples go into per-channel buffers and set a dirty flag; a shared animation timer turns the
 * flag into a repaint, and painting renders again only while it is set. Rendering lays out legend
 * and axes, draws the grid, stores the final plot rectangle and then blends the traces over the
 * pixels. That rectangle is shared state: the axis and trace steps read it, and the setters size
 * the buffers by its last width. Channels, buffers, legend entries and axis columns are matched by
 * index.
 */
#include "app/dashboard/gauges/Scope.h"

#include "app/dashboard/gauges/ScopeLayout.h"
#include "app/dashboard/gauges/ScopeTraceSource.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/AxisTickGen.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cmath>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// A double as a pixel coordinate, held far inside int's range.
int pixel(double v)
{
    // Written as a negated test so that NaN lands here too and never reaches the cast. Values
    // inside the limits are cut towards zero, 12.9 to 12 and -12.9 to -12.
    if (!(v > -1e6))
        return -1000000;
    if (v > 1e6)
        return 1000000;
    return static_cast<int>(v);
}

bool sameParameter(const ScopeChannelInfo& a, const ScopeChannelInfo& b)
{
    // Objects decide only when both sides have one; otherwise the stored references are compared.
    if (a.param.object() && b.param.object())
        return a.param.object() == b.param.object();
    return a.param == b.param;
}

} // namespace

Scope::Scope(wxWindow* parent)
    : Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
            wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, "Scope"),
      canvas_(std::make_unique<gw::AggCanvas>())
{
    // The paint handler covers the whole client area from the bitmap, so the system need not erase
    // first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    channels_.resize(1);
    buffers_.setChannelCount(1);
    axisFont_ = GetFont();
    Bind(wxEVT_SIZE, &Scope::onSize, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION,
                             wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        Bind(type, &Scope::onMouse, this);
    // Without a shared timer nothing polls the dirty flag, and new samples show at the next paint
    // that happens for another reason.
    timer_ = gw::AnimTimer::shared();
    if (timer_)
        tick_ = timer_->connect([this] { onAnimTick(); });
}

Scope::~Scope()
{
    // The timer is shared and its callback captures this, so the connection must end before the
    // members go.
    tick_.disconnect();
}

void Scope::markDirty()
{
    dirty_ = true;
}

void Scope::changed()
{
    dirty_ = true;
    Refresh(false);
}

void Scope::setChannels(const std::vector<ScopeChannelInfo>& channels)
{
    // Traces survive a change of the channel list when id and parameter both match. Going from A,
    // B to B, C copies B's buffer to index 0 and leaves C an empty one. The search needs the old
    // list, so channels_ is replaced only afterwards.
    std::vector<ScopeBuffers::Buffer> kept(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        for (std::size_t j = 0; j < channels_.size() && j < buffers_.channelCount(); ++j) {
            if (channels_[j].channelId == channels[i].channelId &&
                sameParameter(channels_[j], channels[i])) {
                kept[i] = buffers_.buffers()[j];
                break;
            }
        }
    }
    channels_ = channels;
    buffers_.buffers() = std::move(kept);
    // Brings carried-over and new buffers to one width and time scale. The width is that of the
    // last render; drawTraces repeats the call with the current one.
    buffers_.resize(plot_.width, timePerDivision_);
    legend_.resize(channels_.size());
    changed();
}

void Scope::addSample(unsigned channel, std::uint64_t micros, const vellora::Var& value)
{
    // Only sets the flag and requests no repaint, so all samples between two ticks share one
    // drawing. A sample for which the buffers return false causes none.
    if (buffers_.addSample(channel, micros, value.toDouble()))
        dirty_ = true;
}

void Scope::clear()
{
    // Going through zero channels drops the old buffers, so no samples carry over into the new
    // ones.
    buffers_.setChannelCount(0);
    buffers_.setChannelCount(channels_.size());
    buffers_.resize(plot_.width, timePerDivision_);
    changed();
}

void Scope::setTimePerDivision(double milliseconds)
{
    timePerDivision_ = milliseconds;
    dirty_ = true;
    buffers_.resize(plot_.width, timePerDivision_);
    Refresh(false);
}

void Scope::setDrawAxes(bool on)
{
    drawAxes_ = on;
    changed();
}

void Scope::setDrawLegend(bool on)
{
    drawLegend_ = on;
    changed();
}

void Scope::setAxisFontSize(int points)
{
    if (points > 0)
        axisFont_.SetPointSize(points);
    changed();
}

int Scope::axisFontSize() const
{
    return axisFont_.GetPointSize();
}

void Scope::setAmplitude(double amplitude)
{
    amplitude_ = amplitude;
    changed();
}

void Scope::setOffset(double offset)
{
    offset_ = offset;
    changed();
}

void Scope::setScopeType(ScopeType type)
{
    scopeType_ = type;
    // Samples gathered under the previous type are discarded, and clear also requests the repaint.
    clear();
}

void Scope::onAnimTick()
{
    // While the scope is off screen the flag stays set, so the first tick after it appears draws
    // everything gathered meanwhile.
    if (dirty_ && IsShownOnScreen())
        Refresh(false);
}

void Scope::onEraseBackground(wxEraseEvent&) {}

void Scope::onSize(wxSizeEvent& event)
{
    // The flag must be set before Update, which paints at once; otherwise the bitmap of the old
    // size would be shown.
    dirty_ = true;
    Refresh(false);
    Update();
    event.Skip();
}

void Scope::onMouse(wxMouseEvent& event)
{
    event.Skip();
    // Mouse events do not travel to parent windows by default; skipping them and resuming
    // propagation lets the parents handle them as well.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}

void Scope::onPaint(wxPaintEvent&)
{
    // wxWidgets requires a paint DC in each paint handler, even when the cached bitmap is merely
    // copied.
    wxPaintDC dc(this);
    if (dirty_) {
        const wxSize size = GetClientSize();
        // A bitmap cannot have zero extent, so a collapsed window still gets one pixel each way.
        const int w = std::max(size.x, 1);
        const int h = std::max(size.y, 1);
        if (!bitmap_.IsOk() || bitmap_.GetWidth() != w || bitmap_.GetHeight() != h)
            bitmap_.Create(w, h, 24);
        render(bitmap_);
    }
    if (bitmap_.IsOk())
        dc.DrawBitmap(bitmap_, 0, 0);
    dirty_ = false;
}

// ------------------------------------------------------------------ layout

void Scope::layoutLegend(wxDC& dc, int clientWidth)
{
    legend_.assign(channels_.size(), ScopeLegendEntry{});
    dc.SetFont(GetFont());
    const int th = dc.GetTextExtent("Ag").y;
    const int rowH = th + 4;
    // Entries flow left to right and wrap. With a text height of 15 a row is 19 high, and the left
    // margin is 19 with axes or 2 without, so axesShown_ must be set before this runs.
    const int xStart = axesShown_ ? rowH : 2;
    int x = xStart;
    int y = 4;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        ScopeLegendEntry& entry = legend_[i];
        const ScopeChannelInfo& channel = channels_[i];
        entry.colour = channel.colour.toWxColour();
        // The entry keeps its empty rectangle, which drawLegendEntries skips, so legend indices
        // still match channel indices.
        if (!channel.parameter())
            continue;
        entry.text = channel.parameter()->displayName();
        const int entryW = dc.GetTextExtent(entry.text).x + 18;
        // The first test keeps an entry wider than the window on its row instead of wrapping it
        // again from an empty one.
        if (x > xStart && x + entryW > clientWidth) {
            y += rowH;
            x = xStart;
        }
        entry.rect = wxRect(x, y - 2, entryW, rowH);
        entry.swatch = wxRect(x + 2, y, th, th);
        // For a text height of 15 the square shrinks by 3 on each side to 9 pixels; the text then
        // starts 17 pixels into the entry, leaving 1 of the 18 added to its width.
        if (th / 2 - 4 > 0)
            entry.swatch.Deflate(th / 2 - 4);
        entry.textPosition = wxPoint(entry.swatch.x + entry.swatch.width + 3, y);
        x += entryW;
    }
}

void Scope::drawLegendEntries(wxDC& dc)
{
    dc.SetFont(GetFont());
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const ScopeLegendEntry& entry : legend_) {
        if (entry.rect.width <= 0 || entry.rect.height <= 0)
            continue;
        dc.SetBrush(wxBrush(entry.colour));
        dc.DrawRectangle(entry.swatch);
        dc.DrawText(entry.text, entry.textPosition);
    }
}

// ------------------------------------------------------------------ drawing

void Scope::render(wxBitmap& bitmap)
{
    ++renders_;
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    if (w <= 0 || !bitmap.IsOk())
        return;
    wxMemoryDC dc(bitmap);
    const wxColour window = gw::systemColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = gw::systemColour(wxSYS_COLOUR_WINDOWTEXT);
    dc.SetBackground(wxBrush(window));
    dc.Clear();
    dc.SetFont(axisFont_);
    const int th = dc.GetTextExtent("A").y;

    const ScopeTimeUnit unit = scopeTimeUnit(timePerDivision_);
    timeTitle_ = unit.title;
    // Labels are measured now, in the axis font, because they are drawn upright and their width
    // decides how much height the layout must reserve below the plot.
    timeLabels_ = scopeTimeLabels(w, timePerDivision_, scopeType_);
    int maxLabelWidth = 0;
    for (const korr::String& label : timeLabels_)
        maxLabelWidth = std::max(maxLabelWidth, dc.GetTextExtent(label).x);

    // The legend's band depends on whether the axes stay on.
    ScopePlotLayout layout = scopePlotLayout(w, h, th, maxLabelWidth, drawAxes_, false, 0);
    axesShown_ = layout.axes;
    int band = 0;
    if (drawLegend_) {
        layoutLegend(dc, GetClientSize().x > 0 ? GetClientSize().x : w);
        if (!channels_.empty()) {
            int bottom = 0;
            for (const ScopeLegendEntry& entry : legend_)
                bottom = std::max(bottom, entry.rect.y + entry.rect.height);
            // With 15-pixel text, two rows end at 21 + 19 = 40 and the band is 47.
            band = bottom + 7;
        }
    }
    // The second pass has the real legend band and may switch axes or legend off, so both flags
    // are taken from its result.
    layout = scopePlotLayout(w, h, th, maxLabelWidth, drawAxes_, drawLegend_, band);
    axesShown_ = layout.axes;
    legendShown_ = layout.legend;
    wxRect plot(layout.x, layout.y, layout.width, layout.height);
    axisColumns_.assign(channels_.size(), -1);

    if (plot.height > 0) {
        // The grid follows the first channel.
        double lo = 0, hi = 0, mul = 1, base = 0;
        if (!channels_.empty()) {
            const ScopeChannelInfo& first = channels_.front();
            lo = first.min.toDouble();
            hi = first.max.toDouble();
            // The multiplier scales the grid and the offset moves it up: a height of 200 with an
            // offset of 25 percent shifts the lines by 50 pixels.
            mul = first.percentMul / 100.0;
            base = plot.y - plot.height * first.percentOffset / 100.0;
        }
        gw::AxisTickGenConfig gridConfig;
        gridConfig.length = std::max(0, pixel(plot.height * mul));
        gridConfig.font = GetFont();
        gridConfig.horizontal = false;
        gridConfig.minimum = lo;
        gridConfig.maximum = hi;
        gw::AxisTickGen grid(gridConfig);

        int ah = 0;
        if (axesShown_) {
            std::vector<ScopeAxisRequest> requests;
            for (const ScopeChannelInfo& c : channels_)
                requests.push_back({c.drawAxis && c.parameter(), c.axisColumn});
            int maxColumn = -1;
            axisColumns_ = assignScopeAxisColumns(requests, maxColumn);
            ah = dc.GetTextExtent("0123456789.").y;
            // A column a layout gave far beyond the window takes at most
            // the window's width.
            const int axisBand =
                static_cast<int>(std::min<long long>((maxColumn + 1LL) * (ah + 6), std::max(w, 0)));
            // With a highest column of 1 and ah 15, the two columns take 42 pixels, and the plot
            // loses 47 with the right margin. The sum is done in long long so that a huge column
            // number cannot overflow.
            plot.x += axisBand;
            plot.width -= axisBand + 5;
        }
        // Stored only once the axis columns are taken off, since drawChannelAxis and drawTraces
        // both work from this rectangle.
        plot_ = plot;

        dc.SetTextForeground(text);
        if (legendShown_)
            drawLegendEntries(dc);
        const wxPen minorPen(gw::mixColours(window, text, 0.05), 1);
        const wxPen majorPen(gw::mixColours(window, text, 0.10), 1);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(majorPen);
        dc.DrawRectangle(plot);

        bool minor = false, labelled = false;
        int p = 0;
        while (grid.next(minor, labelled, p)) {
            // Ticks count up from the bottom while y grows downwards. Without an offset, p = 0 in
            // a plot at y 10 of height 200 gives 209, the frame's own bottom row, which the strict
            // comparison below leaves out.
            const int y = pixel(plot.height - p + base - 1);
            if (plot.y < y && y < plot.y + plot.height - 1) {
                dc.SetPen(minor ? minorPen : majorPen);
                dc.DrawLine(plot.x + 1, y, plot.x + plot.width - 1, y);
            }
        }

        if (axesShown_) {
            dc.SetFont(axisFont_);
            for (std::size_t i = 0; i < channels_.size(); ++i)
                if (axisColumns_[i] >= 0)
                    drawChannelAxis(dc, channels_[i], axisColumns_[i], ah);
        }

        // drawChannelAxis leaves the channel's colour in the pen and text colour, so both are set
        // again here.
        dc.SetTextForeground(text);
        dc.SetPen(majorPen);
        dc.SetFont(axisFont_);
        int m = 0;
        for (int off = 0; off < plot.width; off += 30, ++m) {
            // When scrolling from the right, offset 0 is the right edge: with x 40 and width 300,
            // offset 60 falls at 279 instead of 100.
            const int x = scopeType_ == ScopeType::ScrollFromRight ? plot.x + plot.width - 1 - off
                                                                   : plot.x + off;
            if (off > 0)
                dc.DrawLine(x, plot.y, x, plot.y + plot.height - 1);
            if (axesShown_) {
                dc.DrawLine(x, plot.y + plot.height, x, plot.y + plot.height + 2);
                if (static_cast<std::size_t>(m) < timeLabels_.size()) {
                    const korr::String& label = timeLabels_[static_cast<std::size_t>(m)];
                    const int labelWidth = dc.GetTextExtent(label).x;
                    // Text turned by 90 degrees runs upwards from its anchor, so the anchor sits a
                    // label's width below the tick and the labels' ends line up under the axis.
                    dc.DrawRotatedText(label, x - th / 2 - 1,
                                       plot.y + plot.height + 2 + labelWidth + 3, 90);
                }
            }
        }
        if (axesShown_) {
            const int titleWidth = dc.GetTextExtent(timeTitle_).x;
            dc.DrawText(timeTitle_, plot.x + (plot.width - titleWidth) / 2, h - th - 5);
        }
    } else {
        // The rectangle without height is stored as well; drawTraces sees it and stops.
        plot_ = plot;
    }
    // Raw pixel access needs the bitmap out of any DC, so this comes before drawTraces.
    dc.SelectObject(wxNullBitmap);
    drawTraces(bitmap);
}

void Scope::drawChannelAxis(wxDC& dc, const ScopeChannelInfo& channel, int column, int ah)
{
    const wxRect& plot = plot_;
    if (plot.height <= 0 || !(channel.min < channel.max))
        return;
    const wxColour colour = channel.colour.toWxColour();
    dc.SetPen(wxPen(colour, 1));
    dc.SetTextForeground(colour);

    const double lo = channel.min.toDouble();
    const double hi = channel.max.toDouble();
    double low = lo, high = hi;
    ScopeValueWindow window;
    // Narrows or widens the value range that the plot height stands for; when no window results,
    // the channel's own range is used.
    if (scopeWindow(lo, hi, channel.percentMul, channel.percentOffset, amplitude_, offset_,
                    window)) {
        low = window.low;
        high = window.high;
    }
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return;
    const double ppu = plot.height / (high - low);
    // Places the channel's full range in the plot. For 0 to 100 seen through a window of 25 to 75
    // at height 200, a unit is 4 pixels, the top lies 100 above the plot and the span is 400; the
    // loop below clips the excess.
    const int topOffset = pixel(plot.height - (hi - low) * ppu);
    const int yTop = plot.y + topOffset;
    const int spanPx = pixel(plot.height - (lo - low) * ppu) - topOffset;
    if (plot.width <= 0 || spanPx <= 0)
        return;

    gw::AxisTickGenConfig config;
    config.length = spanPx;
    config.font = GetFont();
    config.horizontal = false;
    config.minimum = lo;
    config.maximum = hi;
    gw::AxisTickGen ticks(config);
    // Column 0 lies one pixel left of the plot and each further one ah + 6 more to the left; long
    // long keeps a large column number from wrapping round to a visible position.
    const long long at = plot.x - (long long)column * (ah + 6) - 1;
    if (at < 0)
        return; // left of the window
    const int x = static_cast<int>(at);

    const wxRect line = wxRect(plot.x, yTop, plot.width, spanPx).Intersect(plot);
    if (!line.IsEmpty())
        dc.DrawLine(x, line.y - 1, x, line.y + line.height);

    const wxSize bitmapSize = dc.GetSize();
    wxRect previous;
    bool minor = false, labelled = false;
    int p = 0;
    korr::String label;
    while (ticks.next(minor, labelled, p)) {
        // Ticks rise from the bottom, so one below the plot is passed over while the first above
        // it ends the loop.
        const int y = yTop + spanPx - p - 1;
        if (y > plot.y + plot.height - 1)
            continue;
        if (y < yTop - 1 || y < plot.y - 1)
            break;
        dc.DrawLine(x - (minor ? 1 : 2), y, x, y);
        if (!labelled)
            continue;
        ticks.currentLabel(label);
        const wxSize extent = dc.GetTextExtent(label);
        // Width and height swap because the label is drawn upright. A 30 by 12 label for a tick at
        // x 50, y 100 takes x 34 to 46 and y 85 to 115, centred on the tick.
        const int ew = extent.y;
        const int eh = extent.x;
        const wxRect rect(x - ew - 4, y + eh / 2 - eh, ew, eh);
        const bool inside = rect.y >= 0 && rect.y + rect.height <= bitmapSize.y;
        const bool clear =
            previous.width <= 0 || previous.height <= 0 || !rect.Intersects(previous);
        if (inside && clear) {
            dc.DrawRotatedText(label, x - ew - 4, y + eh / 2, 90);
            // Only drawn labels are remembered, so a skipped one does not block the next.
            previous = rect;
        }
    }
}

void Scope::drawTraces(wxBitmap& bitmap)
{
    const wxRect plot = plot_;
    buffers_.resize(plot.width, timePerDivision_);
    const std::uint32_t n = buffers_.bucketCount();
    if (buffers_.channelCount() == 0 || n == 0 || plot.height <= 0)
        return;
    wxNativePixelData data(bitmap);
    if (!data)
        return;
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // The canvas works on a four-byte RGBA copy. The native iterators on both sides of the drawing
    // hide the bitmap's channel order and row padding, and alpha is dropped on the way back.
    pixels_.resize(static_cast<std::size_t>(w) * h * 4);
    {
        wxNativePixelData::Iterator row(data);
        for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
            wxNativePixelData::Iterator p = row;
            std::uint8_t* out = &pixels_[static_cast<std::size_t>(y) * w * 4];
            for (int x = 0; x < w; ++x, ++p, out += 4) {
                out[0] = p.Red();
                out[1] = p.Green();
                out[2] = p.Blue();
                out[3] = 255;
            }
        }
    }
    gw::AggCanvas& canvas = *canvas_;
    // The canvas draws straight into pixels_, so the vector must not be resized until the traces
    // are done.
    canvas.attach(pixels_.data(), w, h, w * 4);
    drawScopeTraces(canvas, buffers_, channels_, plot.x, plot.y, plot.width, plot.height,
                    scopeType_, amplitude_, offset_);

    wxNativePixelData::Iterator row(data);
    for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
        wxNativePixelData::Iterator p = row;
        const std::uint8_t* in = &pixels_[static_cast<std::size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, ++p, in += 4) {
            p.Red() = in[0];
            p.Green() = in[1];
            p.Blue() = in[2];
        }
    }
}

} // namespace txcore
