/*
 * Keeps one lane's traces, vertical zoom and legend, and paints them. Edits to the trace list
 * repaint through the owner and, when the list changed, emit the view's lanesChanged. A paint
 * first fetches the markers and requests the samples, then draws the axes on the device and
 * composes background, bands and traces in a shared buffer that is copied over the plot area, with
 * the marker lines last. Value ranges flow from the traces or the user's limits through
 * valueRange() and the zoom state into the window that axes and traces share. The legend is
 * painted by a separate call, whose layout legendEntryAt() relies on.
 */
#include "app/analysis_views/windows/LogLane.h"

#include "analysis/logdata/Layers.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LanePainting.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LaneDrawing.h"
#include "app/analysis_views/windows/GraphColours.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/AxisTickGen.h"
#include "gui/controls/ZoomScrollBar.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace lumo {

namespace lvlane {

wxColour wordColour(ColourWord word)
{
    return wxColour(korr::gui::wx::redOf(word), korr::gui::wx::greenOf(word),
                    korr::gui::wx::blueOf(word), korr::gui::wx::alphaOf(word));
}

} // namespace lvlane
using namespace lvlane;

// The zoom bar is a child of the view's host window and not of the owner panel, which is why
// setGeometry() has to place it in the host's coordinates. Both kinds of double click, on the bar
// and on its thumb, end in the same handler.
LogLane::LogLane(LogTracePanel& owner) : owner_(owner)
{
    wxWindow* host = owner.view().host();
    zoomBar_ = new korr::gui::wx::ZoomScrollBar(host, wxVERTICAL);
    zoomBar_->SetToolTip(korr::translate("Double click slider to reset"));
    zoomBar_->changed.connect(
        this, [this](double zoom, double offset) { onZoomBarChanged(zoom, offset); });
    zoomBar_->doubleClicked.connect(this, [this](wxPoint) { onZoomBarDoubleClicked(); });
    zoomBar_->thumbDoubleClicked.connect(this, [this](wxPoint) { onZoomBarDoubleClicked(); });
}

// Traces are held by shared pointers and may outlive the lane, so each is detached before the lane
// it refers to is gone. The zoom bar belongs to the host window and would stay there if it were
// not destroyed here.
LogLane::~LogLane()
{
    for (auto& trace : traces_)
        trace->detach();
    if (zoomBar_)
        zoomBar_->Destroy();
}

void LogLane::drawMarkerLines(wxDC& dc)
{
    // Cleared before the early return, so that a lane with hidden markers or no area keeps no
    // columns from an earlier paint.
    markerLines_.clear();
    if (!view().showMarkers || area_.width <= 0 || area_.height <= 0)
        return;
    // Works on the markers_ that paint() has just placed for the same width; it does not fetch
    // them itself.
    markerLines_ = markerLineColumns(markers_, area_.width);
    if (markerLines_.empty())
        return;
    wxPen pen(graphColour("MarkerLap"), 1, wxPENSTYLE_USER_DASH);
    // The pen keeps only a pointer to the dash array, so the array must live at least as long as
    // the pen; static storage sees to that.
    static const wxDash dashes[] = {4, 4};
    pen.SetDashes(2, dashes);
    dc.SetPen(pen);
    for (const int column : markerLines_)
        dc.DrawLine(area_.x + column, area_.y, area_.x + column, area_.y + area_.height);
}

LogViewImpl& LogLane::view() const
{
    return owner_.view();
}

void LogLane::setGeometry(const wxRect& rectangle, int margin)
{
    // Three nested rectangles: full_ is the whole lane, plot_ leaves out the margin on the left
    // where the axes go, and area_ also leaves 8 pixels free above and below. A lane 100 pixels
    // high thus plots on 84, and one of 16 or less gets an area of height 0, which the painting
    // code skips.
    full_ = rectangle;
    margin_ = margin;
    plot_ = wxRect(rectangle.x + margin, rectangle.y, std::max(0, rectangle.width - margin),
                   rectangle.height);
    area_ = wxRect(plot_.x, plot_.y + 8, plot_.width, std::max(0, plot_.height - 16));
    if (zoomBar_) {
        // The lane's coordinates are relative to the owner panel and the bar's to the host, so the
        // panel's position is added. The bar sits just right of the panel, at the height of this
        // lane.
        const wxPoint origin = owner_.GetPosition();
        const int width = zoomBar_->GetBestSize().x;
        zoomBar_->SetSize(origin.x + owner_.GetSize().x, origin.y + plot_.y, width, plot_.height);
    }
}

// ---- Traces -------------------------------------------------------------

LogTrace* LogLane::addTrace(const LogTraceInfoConfig& config)
{
    LogTracePtr trace(new LogTrace);
    LogTraceInfoConfig c = config;
    // The lane in the given settings is replaced, so settings copied from another lane's trace
    // attach here.
    c.lane = this;
    // The trace joins the list before it is attached, so paletteIndexOf() already finds it if it
    // is asked during the attaching.
    traces_.push_back(trace);
    trace->attach(this, c);
    // Drawn (and its samples asked for) at once, as a removed one goes.
    owner_.refresh();
    changed();
    return trace.get();
}

bool LogLane::addChannel(const korr::String& name)
{
    // A channel is refused when the lane shows it already or the model has no row for it.
    // addTrace() makes neither check, so stored traces are restored even if their channel is not
    // known.
    if (hasChannel(name))
        return false;
    ChannelsModel* model = channelsModel();
    if (!model || model->findRow(name) < 0)
        return false;
    LogTraceInfoConfig config;
    config.channel = name;
    addTrace(config);
    return true;
}

bool LogLane::hasChannel(const korr::String& name) const
{
    return std::any_of(traces_.begin(), traces_.end(),
                       [&](const LogTracePtr& t) { return t->channel() == name; });
}

void LogLane::removeTracesOf(const korr::String& name)
{
    // The count before and after tells whether anything went: the repaint is asked for in either
    // case, lanesChanged only goes out when a trace was removed.
    const std::size_t before = traces_.size();
    std::erase_if(traces_, [&](const LogTracePtr& t) { return t->channel() == name; });
    owner_.refresh();
    if (traces_.size() != before)
        changed();
}

void LogLane::keepOnlyTracesOf(const korr::String& name)
{
    const std::size_t before = traces_.size();
    std::erase_if(traces_, [&](const LogTracePtr& t) { return t->channel() != name; });
    owner_.refresh();
    if (traces_.size() != before)
        changed();
}

void LogLane::clearTraces()
{
    if (traces_.empty())
        return;
    traces_.clear();
    owner_.refresh();
    changed();
}

bool LogLane::renameChannel(const korr::String& from, const korr::String& to)
{
    // Every trace of the channel is renamed, not just the first. The method itself neither
    // repaints nor emits lanesChanged; the result tells the caller whether this lane was touched.
    bool any = false;
    for (auto& trace : traces_)
        if (trace->channel() == from) {
            trace->setChannel(to);
            any = true;
        }
    return any;
}

void LogLane::updateLayers()
{
    for (auto& trace : traces_)
        trace->updateLayers();
}

void LogLane::requestTraces(std::int32_t columns, const RangeVariant& range)
{
    for (auto& trace : traces_)
        trace->request(columns, range);
}

bool LogLane::anyPending() const
{
    return std::any_of(traces_.begin(), traces_.end(),
                       [](const LogTracePtr& t) { return t->isPending(); });
}

void LogLane::changed()
{
    view().lanesChanged.emit();
}

LogTraceInfoConfig LogLane::traceConfig(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value
    // and is caught the same way.
    return traces_.at(static_cast<std::size_t>(index))->info();
}

// ---- Vertical zoom ------------------------------------------------------

void LogLane::onZoomBarChanged(double zoom, double offset)
{
    // The one place through which user zooming, resetZoom() and autoRange() store the zoom and ask
    // for a repaint.
    vzoom_ = zoom;
    voffset_ = offset;
    owner_.refresh();
}

void LogLane::onZoomBarDoubleClicked()
{
    // The double click works as a toggle: a zoomed lane goes back to zoom 1, an unzoomed one is
    // fitted to its plotted values. Only the zoom decides, not the offset.
    if (vzoom_ != 1.0)
        resetZoom();
    else
        autoRange();
}

void LogLane::resetZoom()
{
    if (zoomBar_)
        zoomBar_->setZoomAndPosition(1.0, 0.0);
    // The lane's own values are set directly too, so the reset does not depend on the bar
    // reporting it and also works without a bar.
    onZoomBarChanged(1.0, 0.0);
}

void LogLane::autoRange()
{
    // Stays empty until a trace contributes; each trace is handed the same extent to extend. If
    // none does, 0 to 1 is fitted.
    std::optional<std::pair<double, double>> extent;
    for (auto& trace : traces_)
        trace->plottedExtent(extent);
    const double a = extent ? extent->first : 0.0;
    const double b = extent ? extent->second : 1.0;
    // The zoom is relative to the lane's full range, not to what is visible now. The range is
    // widened before its span, high minus low, is handed to the fit.
    const ValueWindow range = widenFlatWindow(valueRange());
    const auto fit = autoRangeZoom(a, b, range.low, range.high - range.low);
    // Without a usable fit the present zoom and offset stay as they are.
    if (!fit)
        return;
    if (zoomBar_)
        zoomBar_->setZoomAndPosition(fit->first, fit->second);
    onZoomBarChanged(fit->first, fit->second);
}

// The lane's range before zooming: the user's limits when auto range is off, 0 to 1 for a lane
// without traces, else the union of the traces' ranges. Traces with 2 to 5 and -1 to 3 give -1 to
// 5.
ValueWindow LogLane::valueRange()
{
    if (!autoRangeOn)
        return {userMinimum, userMaximum};
    if (traces_.empty())
        return {0.0, 1.0};
    ValueWindow result{0.0, 0.0};
    bool first = true;
    for (auto& trace : traces_) {
        const auto [lo, hi] = trace->range();
        // The first trace sets the start value. Merging it into the initial 0 to 0 would drag zero
        // into the range, so that 10 to 20 would become 0 to 20.
        if (first) {
            result = {lo, hi};
            first = false;
        }
        result.low = std::min(result.low, lo);
        result.high = std::max(result.high, hi);
    }
    return result;
}

ValueWindow LogLane::visibleRange()
{
    return visibleWindow(valueRange(), vzoom_, voffset_);
}

// The result tells the caller whether the state changed and a repaint is worthwhile; none is asked
// for here.
bool LogLane::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return false;
    highlighted_ = on;
    return true;
}

StoredLane LogLane::stored() const
{
    StoredLane lane;
    lane.layoutProportion = proportion_;
    lane.vzoom = vzoom_;
    lane.voffset = voffset_;
    lane.showLegend = showLegend;
    lane.showLayerLegend = showLayerLegend;
    lane.showDeltaLegend = showDeltaLegend;
    lane.multiAxis = multiAxis;
    lane.autoRange = autoRangeOn;
    lane.userMinimum = userMinimum;
    lane.userMaximum = userMaximum;
    for (const auto& trace : traces_) {
        // The range is brought up to date before info() is copied, so that the stored settings do
        // not hold an outdated one.
        trace->updateRange();
        lane.traces.push_back(trace->info());
    }
    return lane;
}

void LogLane::apply(const StoredLane& lane)
{
    // The plain settings are restored before the traces, because each addTrace() below already
    // asks for a repaint and emits lanesChanged, and listeners then find the lane's new settings.
    proportion_ = lane.layoutProportion;
    showLegend = lane.showLegend;
    showLayerLegend = lane.showLayerLegend;
    showDeltaLegend = lane.showDeltaLegend;
    multiAxis = lane.multiAxis;
    autoRangeOn = lane.autoRange;
    userMinimum = lane.userMinimum;
    userMaximum = lane.userMaximum;
    traces_.clear();
    for (const LogTraceInfoConfig& config : lane.traces)
        addTrace(config);
    if (zoomBar_)
        zoomBar_->setZoomAndPosition(lane.vzoom, lane.voffset);
    // Set here as well as on the bar, so the stored zoom holds whether or not the bar exists or
    // reports the change.
    vzoom_ = lane.vzoom;
    voffset_ = lane.voffset;
}

// ---- ILogTraceHost ------------------------------------------------------

LogViewAsync* LogLane::viewThread() const
{
    return &view().viewThread();
}

Layers* LogLane::layers() const
{
    return view().layers();
}

ChannelsModel* LogLane::channelsModel() const
{
    return view().channelsModel();
}

Palette& LogLane::palette() const
{
    return view().palette();
}

int LogLane::paletteIndexOf(const LogTrace* trace) const
{
    // The index is the trace's position in the lane, so removing a trace moves those behind it
    // down by one. A trace that is not in the lane gives -1.
    for (std::size_t i = 0; i < traces_.size(); ++i)
        if (traces_[i].get() == trace)
            return static_cast<int>(i);
    return -1;
}

const korr::ISettings* LogLane::settings() const
{
    return view().settings();
}

// ---- Painting -----------------------------------------------------------

wxColour LogLane::backgroundColour() const
{
    const wxColour background = graphColour("GraphBackground");
    if (!highlighted_)
        return background;
    // A quarter of the highlight over the background keeps the traces
    // readable in either theme.
    const wxColour mark = graphColour("GraphLaneHighlight");
    const auto mix = [](unsigned char a, unsigned char b) {
        // The operands are promoted to int, so 3 * a does not overflow: 200 and 100 mix to 700 / 4
        // = 175.
        return static_cast<unsigned char>((3 * a + b) / 4);
    };
    return wxColour(mix(background.Red(), mark.Red()), mix(background.Green(), mark.Green()),
                    mix(background.Blue(), mark.Blue()));
}

void LogLane::paint(wxDC& dc)
{
    ++paints_;
    const RangeVariant range = view().viewRange();
    // The markers first, placed on the area's columns: the marker lines and
    // the shading of what lies outside the main layer both use them.
    markers_.clear();
    if ((view().showMarkers || view().highlightNonPrimary) && area_.width > 0)
        markers_ = view().markers(area_.width);
    // Comes before the size check below, so the traces are asked even when the lane has no room; a
    // negative width is passed on as 0.
    requestTraces(std::max(0, area_.width), range);
    const wxColour background = backgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(area_);
    if (area_.width <= 0 || area_.height <= 0)
        return;

    // Axes: one per trace in multi-axis mode, else one for the lane.
    const wxColour axisColour = graphColour("GraphAxis");
    const wxColour grid = graphColour("GraphMinorGrid");
    // The room for one axis column: the width of an eleven character sample plus 8 pixels.
    const int step = dc.GetTextExtent("0123456789.").x + 8;
    // Has one entry per trace in the order of traces_, so columns[i] and axes[i] further down
    // belong to traces_[i].
    std::vector<AxisTrace> axes;
    for (const auto& trace : traces_)
        axes.push_back({trace->info().drawAxis != 0, trace->info().chartLines != 0,
                        trace->info().axisColumn, trace->info().axisHeight});
    const std::vector<int> columns = assignAxisColumns(axes);
    const auto drawAxis = [&](ValueWindow window, int column, const wxColour& colour,
                              bool chartLines) {
        // Axes stand left of the plot area, further columns each one step further out. With the
        // area at 200 and a step of 70, column 2 is at 200 - 1 - 140 = 59. A single axis ignores
        // the column.
        const int x = area_.x - 1 - (multiAxis ? column * step : 0);
        dc.SetPen(wxPen(colour));
        dc.DrawLine(x, area_.y - 1, x, area_.y + area_.height);
        korr::gui::wx::AxisTickGenConfig config;
        config.length = area_.height;
        config.font = dc.GetFont();
        config.horizontal = false;
        config.minimum = window.low;
        config.maximum = window.high;
        korr::gui::wx::AxisTickGen ticks(config);
        ticks.generate();
        ticks.rewind();
        bool minor = false;
        bool labelled = false;
        int position = 0;
        dc.SetTextForeground(colour);
        while (ticks.next(minor, labelled, position)) {
            // Tick positions count upwards from the bottom while device rows count downwards: in
            // an area at y 8 with height 84, position 0 is row 91.
            const int y = area_.y + area_.height - 1 - position;
            if (y < area_.y || y >= area_.y + area_.height)
                continue;
            if (chartLines) {
                dc.SetPen(wxPen(grid));
                dc.DrawLine(area_.x, y, area_.x + area_.width, y);
            }
            // Set again for each tick, since the chart line above may have left the grid's pen
            // selected.
            dc.SetPen(wxPen(colour));
            dc.DrawLine(x - (minor ? 2 : 4), y, x, y);
            if (!labelled)
                continue;
            korr::String label;
            int extent = 0;
            // The label stays empty when there is no room for it; the tick itself is already drawn
            // by then.
            ticks.labelIfRoom(label, extent);
            if (label.empty())
                continue;
            const wxSize size = dc.GetTextExtent(label);
            // Centred on its tick, a label at the lane's edge would reach
            // into the next lane and over its labels: it is moved in as far
            // as it has to.
            const int along = multiAxis ? size.x : size.y;
            // With full_ from 0 to 99 and a label 14 pixels long the centre is kept within 7 to
            // 92, so a tick at row 3 gets its label centred on 7. The inner std::max keeps the
            // upper bound from falling below the lower one in a very low lane, which std::clamp
            // does not allow.
            const int centre =
                std::clamp(y, full_.y + along / 2,
                           std::max(full_.y + along / 2, full_.GetBottom() - (along - along / 2)));
            // Text turned by 90 degrees runs upwards from its start point, so it starts half its
            // length below the centre.
            if (multiAxis)
                dc.DrawRotatedText(label, x - size.y - 6, centre + size.x / 2, 90);
            else
                dc.DrawText(label, x - 6 - size.x, centre - size.y / 2);
        }
    };
    // A lane without traces gets the single axis in multi-axis mode too, so it is not left without
    // a scale.
    if (!multiAxis || traces_.empty()) {
        drawAxis(visibleRange(), 0, axisColour, true);
    } else {
        for (std::size_t i = 0; i < traces_.size(); ++i) {
            const LogTraceInfoConfig& info = traces_[i]->info();
            // A negative column means that the trace was given no place for an axis.
            if (columns[i] < 0 || !drawsAxis(axes[i], true))
                continue;
            const auto [lo, hi] = traces_[i]->range();
            // Uses the same window as drawTraces() does for this trace, so that the ticks match
            // the line; the axis takes the colour of the trace's first layer.
            drawAxis(traceWindow({lo, hi}, info.axisHeight, info.axisOffset, vzoom_, voffset_),
                     columns[i], wordColour(traces_[i]->colour(0)), info.chartLines != 0);
        }
    }

    // Set only after the axes, which lie outside the area and would be cut off.
    dc.SetClippingRegion(area_);
    drawTraces(dc);
    // Has to follow drawTraces(), whose bitmap covers the whole area and would hide the lines.
    drawMarkerLines(dc);
    // Only a trace with nothing to show yet counts: one that is pending but still has samples for
    // its first layer is drawn from those, without the message.
    const bool waiting = std::any_of(traces_.begin(), traces_.end(), [](const LogTracePtr& t) {
        return t->isPending() && t->sampleCount(0) == 0;
    });
    if (waiting) {
        dc.SetTextForeground(graphColour("GraphText"));
        dc.DrawText(korr::translate("Generating Preview..."), area_.x + 5, area_.y + 5);
    }
    dc.DestroyClippingRegion();
}

void LogLane::drawTraces(wxDC& dc)
{
    const int w = area_.width;
    const int h = area_.height;
    if (w <= 0 || h <= 0)
        return;
    // The lane's background, the selection band and the traces go into the
    // shared buffer, which is copied to the device once.
    LaneBuffer& buffer = LaneBuffer::shared();
    const wxColour background = backgroundColour();
    buffer.reset(w, h, background.Red(), background.Green(), background.Blue());
    const RangeVariant range = view().viewRange();
    const RangeVariant& selection = view().selection();
    // A selection of another kind than the view's range has no place on this axis and is skipped;
    // the rest is cut to the visible part before it is turned into columns.
    if (!selection.isEmpty() && selection.kind() == range.kind() && selection.intersects(range)) {
        const RangeVariant part = selection.intersect(range);
        const int a = std::clamp(static_cast<int>(range.invLerp(part.start()) * w), 0, w);
        const int b = std::clamp(static_cast<int>(range.invLerp(part.end()) * w), a + 1, w);
        const wxColour band = graphColour("GraphSelection");
        // blendColumns() takes the last column inclusively, hence b - 1. An opacity of 127 of 255
        // leaves about half of the background visible.
        buffer.blendColumns(
            a, b - 1, korr::gui::wx::colourWord(band.Red(), band.Green(), band.Blue(), 255), 127);
    }
    // What lies outside the main layer's range: a grey gradient.
    if (view().highlightNonPrimary) {
        Layer* main = view().context() ? view().context()->layers().mainLayer() : nullptr;
        // The shading needs the main layer's start and end, so it is left out while that layer is
        // not loaded.
        if (main && main->isLoaded()) {
            const NonPrimaryShading shade =
                nonPrimaryShading(markers_, main->start(), main->end(), w);
            // leftEnd and rightWidth are counts of columns: 0 means that nothing lies outside on
            // that side, and the last column to shade is one less than the end.
            if (shade.leftEnd > 0)
                buffer.blendColumnsGradient(0, shade.leftEnd - 1, 170, 170, 170, 16, 48);
            if (shade.rightWidth > 0)
                buffer.blendColumnsGradient(shade.rightStart,
                                            shade.rightStart + shade.rightWidth - 1, 170, 170, 170,
                                            16, 48);
        }
    }
    // Limit marks: the columns where a channel breaks its alarm limits, at
    // half opacity, and its alarm bounds at 40 %.
    const wxColour alarm = graphColour("GraphAlarm");
    const wxColour bounds = graphColour("GraphAlarmBounds");
    std::vector<LimitColumn> breaking;
    for (auto& trace : traces_) {
        const LogTraceInfoConfig& info = trace->info();
        if (info.limits) {
            trace->limitColumns(w, range, breaking);
            for (const LimitColumn& c : breaking)
                if (c.column >= 0 && c.column < w)
                    buffer.blendColumns(
                        c.column, c.column,
                        korr::gui::wx::colourWord(alarm.Red(), alarm.Green(), alarm.Blue(), 255),
                        127);
        }
        ChannelsModel* model = channelsModel();
        if (info.limitBounds && model) {
            const ChannelLimits& limits = model->settings(info.channel).alarm;
            const auto [lo, hi] = trace->range();
            // The same choice of window as for the traces below, so that a bound's line lies at
            // the height where the samples cross it.
            const ValueWindow window = multiAxis ? traceWindow({lo, hi}, info.axisHeight,
                                                               info.axisOffset, vzoom_, voffset_)
                                                 : visibleRange();
            for (const ChannelLimit* bound : {&limits.minimum, &limits.maximum}) {
                if (!bound->set)
                    continue;
                const double row = valueRow(bound->value, window, h);
                if (row < 0 || row >= h)
                    continue;
                // The middle of the pixel row, so that a line one pixel wide fills a single row
                // and is not smeared over two.
                const double y = std::floor(row) + 0.5;
                buffer.strokePolylines(
                    {{{0.0, y}, {double(w), y}}},
                    korr::gui::wx::colourWord(bounds.Red(), bounds.Green(), bounds.Blue(), 102),
                    1.0);
            }
        }
    }
    // Both buffers are declared outside the loops and refilled for each layer, so their memory can
    // be used again.
    std::vector<PlotPoint> points;
    TracePointBuffer pixels;
    for (auto& trace : traces_) {
        const LogTraceInfoConfig& info = trace->info();
        const auto [lo, hi] = trace->range();
        const ValueWindow window =
            multiAxis ? traceWindow({lo, hi}, info.axisHeight, info.axisOffset, vzoom_, voffset_)
                      : visibleRange();
        // Without overlays only the first layer is drawn; std::min keeps the count at 0 for a
        // trace that has no layers.
        const std::size_t layers = view().showOverlays
                                       ? trace->layerCount()
                                       : std::min<std::size_t>(1, trace->layerCount());
        // The last layer first, so that the main layer ends up on top.
        for (std::size_t layer = layers; layer-- > 0;) {
            trace->points(layer, h - 1, w, range, window.low, window.high, points);
            pixels.clear();
            for (const PlotPoint& p : points)
                pixels.push(p.column, p.row, p.sample);
            const ColourWord colour = trace->colour(layer);
            const std::vector<Polyline> lines = tracePolylines(pixels.points(), -100, h + 100);
            // The flashing channel's halo, two pixels wider than its line.
            if (!owner_.flashingChannel().empty() && trace->channel() == owner_.flashingChannel()) {
                // The halo is stroked before the line, so it shows only at the line's sides. It
                // takes the layer colour's own opacity into account as a fraction from 0 to 1.
                const double halo =
                    flashHaloAlpha(owner_.flashPhase(), korr::gui::wx::alphaOf(colour) / 255.0);
                if (halo > 0) {
                    const wxColour flash = graphColour("GraphFlashChannel");
                    buffer.strokePolylines(
                        lines,
                        korr::gui::wx::colourWord(flash.Red(), flash.Green(), flash.Blue(),
                                                  static_cast<std::uint8_t>(halo)),
                        3.0);
                }
            }
            buffer.strokePolylines(lines, colour, 1.0);
            // The dots' opacity depends on how many samples share the width; at 0 the loop is
            // skipped. Only points flagged as samples get a dot, and only those within the lane's
            // height.
            const double alpha =
                view().showSamplePoints ? sampleDotAlpha(trace->sampleCount(layer), w, 255.0) : 0.0;
            if (alpha > 0)
                for (const PlotPoint& p : points)
                    if (p.sample && p.row >= 0 && p.row <= h)
                        buffer.dot(p.column + 0.5, std::floor(p.row) + 0.5, colour,
                                   static_cast<int>(alpha));
        }
    }
    // The last argument makes the image borrow the buffer without ever freeing it. The bitmap made
    // from it is drawn before this method returns, and so before another lane resets the shared
    // buffer.
    wxImage image(w, h, buffer.data(), true);
    dc.DrawBitmap(wxBitmap(image), area_.x, area_.y);
}

int LogLane::legendEntryAt(const wxPoint& point) const
{
    // Goes by the layout of the last paintLegend(), whose empty rectangle makes every point miss
    // while no legend is shown. Points above the first row are turned away here, since the
    // division rounds towards zero and would count them as row 0.
    if (!legend_.Contains(point) || legendRowHeight_ <= 0 || point.y < legendTop_)
        return -1;
    // With the first row at 13 and rows 18 high, y 50 gives 37 / 18 = row 2. The padding under the
    // last row can give one row too many, which the comparison with the trace count rejects.
    const int row = (point.y - legendTop_) / legendRowHeight_;
    return row < static_cast<int>(traces_.size()) ? row : -1;
}

void LogLane::paintLegend(wxDC& dc)
{
    // Emptied before the early return, so that a legend no longer shown cannot be hit.
    legend_ = wxRect();
    if (!showLegend || !view().showLegends || traces_.empty())
        return;
    ChannelsModel* model = channelsModel();
    std::vector<std::pair<korr::String, korr::String>> rows;
    // Exactly one row per trace in the order of traces_, on which the colour squares below and
    // legendEntryAt() depend. Without a model the bare channel name and a dash are shown.
    for (const auto& trace : traces_) {
        if (model)
            rows.emplace_back(model->channelLabel(trace->channel()),
                              model->cursorText(trace->channel(), 0));
        else
            rows.emplace_back(trace->channel(), korr::String("-"));
    }
    int nameWidth = 50;
    int valueWidth = 50;
    int rowHeight = dc.GetCharHeight();
    for (const auto& [name, value] : rows) {
        nameWidth = std::max(nameWidth, dc.GetTextExtent(name).x);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(value).x);
    }
    const int right = area_.GetRight();
    // Laid out from the right edge to the left: with right at 500, values 50 and names 80 wide,
    // the values start at 445, the names at 360 and the box at 342. The 18 pixels before the names
    // hold the colour square.
    const int valueLeft = right - 5 - valueWidth;
    const int nameLeft = valueLeft - 5 - nameWidth;
    const int boxLeft = nameLeft - 18;
    const int boxHeight = static_cast<int>(rows.size()) * (rowHeight + 2) + 4;
    legend_ = wxRect(boxLeft, area_.y, right - boxLeft, boxHeight + 4);
    // The row positions are kept for legendEntryAt() and must match the y computed in the drawing
    // loop below: 5 pixels under the area's top, then rowHeight + 2 for each row.
    legendTop_ = area_.y + 5;
    legendRowHeight_ = rowHeight + 2;
    dc.SetPen(wxPen(wxColour(0, 0, 0)));
    dc.SetBrush(wxBrush(graphColour("GraphLegend")));
    dc.DrawRoundedRectangle(legend_, 4);
    dc.SetTextForeground(graphColour("GraphLegendText"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = area_.y + 5 + static_cast<int>(i) * (rowHeight + 2);
        dc.SetBrush(wxBrush(wordColour(traces_[i]->colour(0))));
        dc.SetPen(*wxTRANSPARENT_PEN);
        // The square of 10 pixels is centred on the text's height: in a row 16 high it starts 3
        // pixels down.
        dc.DrawRectangle(nameLeft - 15, y + (rowHeight - 10) / 2, 10, 10);
        dc.DrawText(rows[i].first, nameLeft, y);
        dc.DrawText(rows[i].second, valueLeft, y);
    }
}

} // namespace lumo
