/*
 * Joins the segment strip, ruler, trace panel and zoom bar of a log view and holds the state they
 * share: the visible range, the cursor and the selection. Input from those windows ends in
 * setViewRange, the cursor setters or setSelection, which store the value, update the windows and
 * pass it on to the context. The CursorChanged and ViewTime handlers take over changes made
 * elsewhere without announcing them again. A view thread prepares traces and markers and signals
 * when they are ready. The context may be null, so its uses are guarded.
 */
#include "app/analysis_views/windows/LogViewImpl.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/Palette.h"
#include "analysis/logs/TimeValueArchive.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/Ranges.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/Ruler.h"
#include "app/analysis_views/windows/SegmentStrip.h"
#include "core/foundation/archive/Archive.h"
#include "core/units/UnitQuantity.h"
#include "gui/controls/ZoomScrollBar.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace lumo {

namespace lvview {

// Measured once, with the first window passed in; later calls return that height whatever window
// they name. The minimum of 1 also keeps the 0 that means "not measured yet" from being stored.
int textLineHeight(wxWindow* window)
{
    static int height = 0;
    if (height == 0)
        height = std::max(1, window->GetTextExtent("Tp").y);
    return height;
}

Palette& defaultPalette()
{
    static Palette palette;
    return palette;
}

} // namespace lvview
using namespace lvview;

LogViewImpl::LogViewImpl(wxWindow* host, const korr::ISettings* settings)
    : host_(host), settings_(settings)
{
    cursor_ = XPosition::fromTime(0);
    // With the flags cleared the cursor starts out without a time, so no line is drawn until it is
    // placed.
    cursor_.flags = 0;
    view_ = RangeVariant(TRange<TimeValue>{0, 1'000'000'000});
    thread_ = std::make_unique<LogViewAsync>();
    thread_->start();
    markers_ = std::make_unique<LogViewMarkers>(thread_.get());
    // The handlers read panel_ and ruler_ through this when they run, so they can be connected
    // before those windows are created below.
    thread_->tracesReady.connect(this, [this] { panel_->invalidateBackground(); });
    lanesChanged.connect(this, [this] { updateCursorTargets(); });
    thread_->traceProgress.connect(this, [this] { panel_->invalidateBackground(); });
    thread_->markersReady.connect(this, [this] {
        // The finished markers are collected before the panel and the ruler are told to redraw, as
        // both draw from them. The tooltip goes too, since it may describe a marker that has been
        // replaced.
        markers_->collect();
        panel_->invalidateBackground();
        ruler_->invalidateMarkers();
        ruler_->UnsetToolTip();
    });

    zoomBar_ = new korr::gui::wx::ZoomScrollBar2(host, wxHORIZONTAL);
    zoomBar_->SetToolTip(
        korr::translate("Double click slider to switch zoom between 'all' and 'main layer'"));
    zoomBar_->changed.connect(
        this, [this](std::int64_t position, std::int64_t thumb, std::int64_t) {
            // updateZoomBar sets updatingBar_ while it moves the bar itself; without this test
            // that move could come back here as a request for a new view.
            if (updatingBar_ || !context_)
                return;
            // The bar counts from the start of the data, so that start is added back. With data
            // from 1000, position 500 and thumb 200 give the view 1500 to 1700.
            const TimeValue start = availableRange().timeRange().start + position;
            setViewRange(RangeVariant(TRange<TimeValue>{start, start + thumb}));
        });
    zoomBar_->thumbDoubleClicked.connect(this, [this](wxPoint) { toggleZoom(); });
    zoomBar_->doubleClicked.connect(this, [this](wxPoint) { toggleZoom(); });

    const int margin = 5 * textLineHeight(host);
    panel_ = new LogTracePanel(*this, host, margin);
    strip_ = new SegmentStrip(host, SegmentStrip::ShowLaps | SegmentStrip::ShowSectors |
                                        SegmentStrip::PassClicks);
    ruler_ = new Ruler(host);
    const int scale = host->GetDPI().x * 100 / 96;
    // Space kept free at the right of every row, so that the plots end at the same column. It is
    // 17 pixels at 96 DPI and 16 * 150 / 100 + 1 = 25 at 144 DPI; below 96 DPI it stays 17.
    const int right = 16 * std::max(100, scale) / 100 + 1;
    strip_->setMargins(margin, right);
    ruler_->setMargins(margin, right);
    ruler_->setMarkerSource([this](std::vector<RulerMarker>& out) { rulerMarkers(out); });
    ruler_->setMarkerInfoSource(
        [this](int index, MarkerDescription& out) { return markerDescription(index, out); });
    updateAxisCaption();

    auto* vertical = new wxBoxSizer(wxVERTICAL);
    vertical->Add(strip_, 0, wxEXPAND);
    vertical->Add(ruler_, 0, wxEXPAND);
    auto* laneRow = new wxBoxSizer(wxHORIZONTAL);
    laneRow->Add(panel_, 1, wxEXPAND);
    laneRow->AddSpacer(right);
    vertical->Add(laneRow, 1, wxEXPAND);
    vertical->AddSpacer(1);
    auto* zoomRow = new wxBoxSizer(wxHORIZONTAL);
    zoomRow->Add(zoomBar_, 1, wxEXPAND);
    zoomRow->AddSpacer(right);
    vertical->Add(zoomRow, 0, wxEXPAND);
    host->SetSizer(vertical, true);

    ruler_->valueClicked.connect(this, [this](const AxisValue& v) { setCursorAtValue(v); });
    strip_->valueClicked.connect(this, [this](const AxisValue& v) { setCursorAtValue(v); });
    ruler_->dragged.connect(this, [this](int dx, int dy, int column, int row) {
        setCursorAtColumn(dx, dy, column, row);
    });
    strip_->rangeActivated.connect(this, [this](const RangeVariant& r) { setViewRange(r); });
    strip_->zoomRequested.connect(this, [this](const RangeVariant& r) { setViewRange(r); });
    strip_->selectRequested.connect(this, [this](const RangeVariant& r) { setSelection(r); });
    applyViewRange();
}

LogViewImpl::~LogViewImpl()
{
    // The context keeps a pointer to this listener, so it has to be withdrawn before the view
    // goes.
    if (context_)
        context_->removeListener(this);
    // The children go first: their lanes and traces use the view thread.
    markers_.reset();
    delete panel_;
    delete ruler_;
    delete strip_;
    delete zoomBar_;
    thread_.reset();
}

// Passing null detaches the view. The listener moves from the old context to the new one, an empty
// panel gets its first lane, and then the range, selection, layers, caption, cursor targets and
// markers are all brought up to the new context.
void LogViewImpl::setLogContext(LogContextImpl* context)
{
    if (context_ == context)
        return;
    if (context_)
        context_->removeListener(this);
    context_ = context;
    strip_->setLogContext(context);
    if (context_)
        context_->addListener(this);
    if (panel_->laneCount() == 0)
        panel_->addLane();
    if (context_) {
        followGlobalRange();
        syncSelection();
    }
    panel_->updateLayers();
    updateAxisCaption();
    applyViewRange();
    updateCursorTargets();
    reloadMarkers();
}

// ---- View range ---------------------------------------------------------

RangeVariant LogViewImpl::availableRange() const
{
    if (context_) {
        Layer* main = context_->layers().mainLayer();
        if (main && main->isLoaded()) {
            const TRange<TimeValue> range = context_->currentTimeRange();
            if (range.end > range.start)
                return RangeVariant(range);
        }
    }
    return RangeVariant(TRange<TimeValue>{0, 1'000'000'000});
}

// The one way to change the view on this side's initiative. It refuses anything but a time range,
// shares the range first when the view is tracked, and returns false when view_ already equals it,
// so false does not mean that nothing was shared.
bool LogViewImpl::setViewRange(const RangeVariant& range)
{
    if (!range.isTime())
        return false;
    RangeVariant next = range;
    if (trackGlobalViewRange && context_)
        context_->ranges().setView(next);
    if (next == view_)
        return false;
    view_ = next;
    applyViewRange();
    return true;
}

// Pushes view_ to every window that shows it. The cursor's time stays as it is while its column
// depends on the view, so the column is worked out again here.
void LogViewImpl::applyViewRange()
{
    ruler_->setRanges(availableRange(), view_);
    strip_->setRanges(availableRange(), view_);
    ruler_->invalidateMarkers();
    updateZoomBar();
    panel_->setCursorColumn(static_cast<int>(std::floor(cursorColumn())));
    panel_->refresh();
}

void LogViewImpl::followGlobalRange()
{
    if (!context_)
        return;
    const RangeVariant global = context_->ranges().view().get(0);
    if (global.isTime() && !global.isEmpty()) {
        // Assigned directly rather than through setViewRange, because the range came from the
        // shared state and need not be written back. An empty or non-time range falls back to
        // showing all the data.
        view_ = global;
        applyViewRange();
    } else {
        zoomAll();
    }
}

void LogViewImpl::zoomAll()
{
    setViewRange(availableRange());
}

void LogViewImpl::zoomMainLayer()
{
    if (!context_)
        return;
    Layer* main = context_->layers().mainLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file)
        return;
    setViewRange(RangeVariant(file->lapRange(main->lapIndex())));
}

void LogViewImpl::toggleZoom()
{
    // A thumb as long as the bar means that all the data is visible, so the next step is the main
    // layer's lap; from any closer view the step is back to everything. Without a context the
    // thumb is 1 of 2, which picks zoomAll.
    if (zoomBarThumb() >= zoomBarRange())
        zoomMainLayer();
    else
        zoomAll();
}

void LogViewImpl::zoomAbout(const AxisValue& anchor, double amount)
{
    if (anchor.kind() != view_.kind())
        return;
    // The qualified name is needed: unqualified, the member function of the same name would hide
    // the free one that does the arithmetic.
    setViewRange(lumo::zoomAbout(view_, availableRange(), anchor, amount));
}

void LogViewImpl::zoomAtCursor(double steps)
{
    AxisValue anchor = cursor_.toAxisValue();
    // A cursor without a time cannot serve as the anchor, so the middle of the view stands in.
    // Each step adds 0.125 to the amount, so two steps pass 0.25.
    if (!cursor_.hasTime())
        anchor = view_.lerp(0.5);
    zoomAbout(anchor, steps * 0.125);
}

void LogViewImpl::panByPixels(int dx)
{
    setViewRange(panRange(view_, availableRange(), dx, std::max(1, usableWidth())));
}

void LogViewImpl::centreOnCursor()
{
    // Half the view's length is taken off the cursor to get the new start. For a view of 100 to
    // 300 and a cursor at 500, the range asked for starts at 400 and is 200 long; clampToData then
    // fits it to the data.
    const AxisValue half = view_.lerp(0.5) - view_.start();
    setViewRange(clampToData(availableRange(), cursor_.toAxisValue() - half, view_.length()));
}

void LogViewImpl::setZoom(double zoom, double offset)
{
    const RangeVariant data = availableRange();
    RangeVariant range = rangeFromZoom(data, zoom, offset);
    // rangeFromZoom's start is treated as an offset into the data. With data from 1000, a result
    // of 200 to 700 becomes a range that starts at 1200 and is 500 long.
    range = clampToData(data, AxisValue(data.timeRange().start + range.timeRange().start),
                        range.length());
    setViewRange(range);
}

// This and the next two give the bar its numbers. The position is absolute here and made relative
// by the callers; without a context the three are 0, 1 and 2, a valid bar with its thumb at half
// length.
std::int64_t LogViewImpl::zoomBarPosition() const
{
    return context_ ? view_.timeRange().start : 0;
}

std::int64_t LogViewImpl::zoomBarThumb() const
{
    return context_ ? view_.timeRange().end - view_.timeRange().start : 1;
}

std::int64_t LogViewImpl::zoomBarRange() const
{
    if (!context_)
        return 2;
    const RangeVariant data = availableRange();
    return data.timeRange().end - data.timeRange().start;
}

void LogViewImpl::updateZoomBar()
{
    const RangeVariant data = availableRange();
    const std::int64_t start = context_ ? data.timeRange().start : 0;
    // The bar runs from the data start; its position is relative to it.
    updatingBar_ = true;
    zoomBar_->setRange(zoomBarPosition() - start, zoomBarThumb(), zoomBarRange());
    updatingBar_ = false;
}

// ---- Cursor -------------------------------------------------------------

int LogViewImpl::usableWidth() const
{
    return std::max(0, ruler_->usableWidth());
}

// The exact, fractional column of the cursor, or -1 when it has no time. Column 0 is the start of
// the view and the last column its end: 101 columns over a view of 0 to 200 put a cursor at 50 in
// column 25.
double LogViewImpl::cursorColumn() const
{
    if (!cursor_.hasTime() || !view_.isTime())
        return -1;
    return std::max(0, usableWidth() - 1) * view_.invLerp(cursor_.toAxisValue());
}

XPosition LogViewImpl::cursorAtColumn(int column) const
{
    // Panel columns start at the plot, ruler pixels at the window's edge, so the margin is added
    // before the ruler converts.
    return XPosition::fromAxisValue(ruler_->pixelToValue(column + ruler_->leftMargin()));
}

// Stores the cursor and moves its line, nothing more. Code that moves the cursor for the user
// calls announceCursor afterwards; the event handler does not.
void LogViewImpl::setCursor(const XPosition& cursor)
{
    cursor_ = cursor;
    const double column = cursorColumn();
    panel_->setCursorColumn(column < 0 ? -1 : static_cast<int>(std::floor(column)));
}

void LogViewImpl::announceCursor()
{
    if (emitting_)
        return;
    // Handing the cursor to the model brings a CursorChanged event back to this view. The flag
    // makes handleEvent ignore it and stops a handler of the signal from starting a second round.
    emitting_ = true;
    // The copy makes sure that the signal and the model get the same cursor, even if a handler
    // changes cursor_ in between.
    const XPosition copy = cursor_;
    cursorChanged.emit(copy);
    // The model gives every layer the cursor (their values follow as cursor
    // data, read off the main thread) and announces CursorChanged.
    if (context_)
        context_->logFileModel().impl().setCursor(copy);
    emitting_ = false;
}

void LogViewImpl::setCursorAtValue(const AxisValue& value)
{
    if (value.kind() != view_.kind())
        return;
    // The value is held inside the visible range, so a click past either end puts the cursor on
    // that end.
    AxisValue v = value;
    if (view_.end() < v)
        v = view_.end();
    if (v < view_.start())
        v = view_.start();
    const XPosition next = XPosition::fromAxisValue(v);
    // A cursor without a time counts as changed even when the two compare equal, so its first
    // placement is announced.
    const bool changed = !(next == cursor_) || !cursor_.hasTime();
    setCursor(next);
    if (changed)
        announceCursor();
}

void LogViewImpl::setCursorAtColumn(int dx, int dy, int column, int row)
{
    (void)dx;
    (void)row;
    const int width = usableWidth();
    column = std::clamp(column, 0, std::max(0, width - 1));
    XPosition next = cursor_;
    // The cursor is replaced only when the column differs. A purely vertical drag thus keeps its
    // exact time instead of rounding it to the pixel on every move.
    if (column != static_cast<int>(std::floor(cursorColumn())) || !cursor_.hasTime())
        next = cursorAtColumn(column);
    // Vertical movement zooms about the cursor: 25 pixels pass 0.25. The column was converted with
    // the old view above, and setCursor below finds the line's place in the new one, so this order
    // matters.
    if (dy != 0)
        zoomAbout(next.toAxisValue(), dy / 100.0);
    const bool changed = !(next == cursor_) || !cursor_.hasTime();
    setCursor(next);
    if (changed)
        announceCursor();
}

void LogViewImpl::moveCursorBySamples(int samples, bool bringIntoView)
{
    if (!context_ || samples == 0 || !cursor_.hasTime())
        return;
    Layer* main = context_->layers().mainLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file)
        return;
    // Steps follow the samples of the first trace, lane by lane, whose channel exists in the main
    // layer's file. Channels with other sample rates would give other steps, so the order of lanes
    // and traces decides.
    LogChannelPtr channel;
    for (std::size_t i = 0; i < panel_->laneCount() && !channel; ++i)
        if (LogLane* lane = panel_->lane(i))
            for (std::size_t t = 0; t < lane->traces() && !channel; ++t)
                channel = file->channelByName(lane->trace(t)->info().channel);
    if (!channel || channel->sampleCount() == 0)
        return;
    std::int64_t index = 0;
    // When no index is found for the cursor's time, stepping starts from the last sample.
    if (!channel->indexAtTime(cursor_.time, index))
        index = static_cast<std::int64_t>(channel->sampleCount()) - 1;
    // A cursor between two samples steps back to the one before it first.
    TimeValue at = 0;
    channel->timeAtIndex(at, index);
    // With samples at 0, 10 and 20, a cursor at 14 and index 1, a step of -1 gives 1 - 1 + 1 = 1
    // and lands on 10. From exactly 10 the same step gives 0. A step of +1 goes to 20 in both
    // cases.
    if (samples > 0 || at >= cursor_.time)
        index += samples;
    else
        index += samples + 1;
    // Steps past either end stop at the first or last sample. If that is where the cursor already
    // is, the test below returns without an announcement.
    index =
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(channel->sampleCount()) - 1);
    TimeValue time = 0;
    channel->timeAtIndex(time, index);
    const XPosition next = XPosition::fromTime(time);
    if (next == cursor_)
        return;
    setCursor(next);
    announceCursor();
    if (bringIntoView && view_.isTime()) {
        const TRange<TimeValue> range = view_.timeRange();
        // The view stays still while the cursor remains visible and is centred on it only once it
        // has left.
        if (time < range.start || time > range.end)
            centreOnCursor();
    }
}

// The laps of the main layer's file in order; empty when there is no context, main layer or file.
std::vector<TRange<TimeValue>> LogViewImpl::segments() const
{
    std::vector<TRange<TimeValue>> out;
    if (!context_)
        return out;
    Layer* main = context_->layers().mainLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file)
        return out;
    for (std::int64_t i = 0; i < file->lapCount(); ++i)
        out.push_back(file->lapRange(i));
    return out;
}

void LogViewImpl::moveCursorByPixels(int dx)
{
    const int width = std::max(1, usableWidth());
    const TimeValue length = view_.timeRange().end - view_.timeRange().start;
    // Pixels become time in proportion to the view: with 1000 units over 500 columns, 10 pixels
    // move the cursor by 20. The fraction is cut off.
    const TimeValue delta = static_cast<TimeValue>(static_cast<double>(length) * dx / width);
    TimeValue t = (cursor_.hasTime() ? cursor_.time : view_.timeRange().start) + delta;
    const TRange<TimeValue> data = availableRange().timeRange();
    // The limit is the data, not the view, so the cursor can leave the visible part; this method
    // does not scroll after it.
    t = std::clamp(t, data.start, data.end);
    const XPosition next = XPosition::fromTime(t);
    const bool changed = !(next == cursor_);
    setCursor(next);
    if (changed)
        announceCursor();
}

// ---- Selection ----------------------------------------------------------

void LogViewImpl::setSelection(const RangeVariant& range)
{
    // With a context its ranges hold the selection, and syncSelection copies it back and signals
    // the change. Without one the view keeps its own and signals here.
    if (context_) {
        context_->ranges().setSelection(range);
        syncSelection();
    } else if (!(range == selection_)) {
        selection_ = range;
        panel_->invalidateBackground();
        selectionChanged.emit();
    }
}

void LogViewImpl::clearSelection()
{
    // A selection of no length, at the start of the view, stands for no selection.
    setSelection(RangeVariant(TRange<TimeValue>{view_.timeRange().start, view_.timeRange().start}));
}

void LogViewImpl::syncSelection()
{
    if (!context_ || context_->ranges().selectionCount() == 0)
        return;
    const RangeVariant next = context_->ranges().selection(0).get(0);
    if (next == selection_)
        return;
    // Going from one empty range to another changes nothing on screen, so the repaint is skipped;
    // listeners still hear of the new value.
    const bool bothEmpty = next.isEmpty() && selection_.isEmpty();
    selection_ = next;
    if (!bothEmpty)
        panel_->invalidateBackground();
    selectionChanged.emit();
}

// ---- Lanes --------------------------------------------------------------

LogLane* LogViewImpl::addLane()
{
    return panel_->addLane();
}

int LogViewImpl::laneCount() const
{
    return static_cast<int>(panel_->laneCount());
}

ILogTraceLane* LogViewImpl::lane(int index) const
{
    return logLane(index);
}

LogLane* LogViewImpl::logLane(int index) const
{
    // A negative index is caught before the cast, which would turn it into a huge one; the panel
    // returns null for an index past its last lane.
    return index < 0 ? nullptr : panel_->lane(static_cast<std::size_t>(index));
}

void LogViewImpl::autoRangeAllLanes()
{
    for (std::size_t i = 0; i < panel_->laneCount(); ++i)
        panel_->lane(i)->autoRange();
}

void LogViewImpl::resetLaneZoom()
{
    for (std::size_t i = 0; i < panel_->laneCount(); ++i)
        panel_->lane(i)->resetZoom();
}

void LogViewImpl::setMarginSize(int pixels)
{
    // All three windows get the same left margin so that a time falls in the same column in each.
    // Their right margins are kept.
    pixels = std::clamp(pixels, 0, kMaxStoredMargin);
    panel_->setLeftMargin(pixels);
    strip_->setMargins(pixels, strip_->rightMargin());
    ruler_->setMargins(pixels, ruler_->rightMargin());
}

Palette& LogViewImpl::palette() const
{
    return context_ ? context_->palette() : defaultPalette();
}

ChannelsModel* LogViewImpl::channelsModel() const
{
    return context_ ? &context_->channelsModel() : nullptr;
}

Layers* LogViewImpl::layers() const
{
    return context_ ? &context_->layers() : nullptr;
}

// ---- Markers ------------------------------------------------------------

void LogViewImpl::prepareMarkers(int columns, bool force)
{
    Layer* main = context_ ? context_->layers().mainLayer() : nullptr;
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file) {
        placed_.clear();
        return;
    }
    markers_->request(korr::RCPtr<LogFile>(file), view_, static_cast<std::uint32_t>(columns), force,
                      main->timeOffset());
}

const PlacedMarkers& LogViewImpl::markers(int columns)
{
    prepareMarkers(std::max(1, columns), false);
    // placed_ is also what markerDescription looks indexes up in, so an index is good only until
    // the next call here.
    markers_->markers(placed_);
    return placed_;
}

void LogViewImpl::rulerMarkers(std::vector<RulerMarker>& out)
{
    out.clear();
    if (!showMarkers)
        return;
    out = lumo::rulerMarkers(markers(), view_);
}

bool LogViewImpl::markerDescription(int index, MarkerDescription& out) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= placed_.size())
        return false;
    const PlacedMarker& marker = placed_[static_cast<std::size_t>(index)];
    out.kind = marker.kind;
    out.time = marker.time;
    out.label = marker.name;
    out.notes = marker.text;
    out.stampDate = marker.wallClock.day;
    out.stampTime = marker.wallClock.timeOfDay;
    return true;
}

// ---- Axis ---------------------------------------------------------------

void LogViewImpl::setAxisKind(int kind)
{
    if (kind == axisKind_)
        return;
    // The kind is stored first because the caption is built from it.
    axisKind_ = kind;
    applyViewRange();
    updateAxisCaption();
}

void LogViewImpl::updateAxisCaption()
{
    double scale = 1.0;
    double offset = 0.0;
    korr::String unit(L"m");
    if (context_) {
        LogFileModelImpl& model = context_->logFileModel().impl();
        unit = model.distanceUnit();
        scale = model.distanceScale().m;
        offset = model.distanceScale().c;
        // Converted, the ruler's numbers are in the user's preferred unit.
        if (!model.distanceScale().isIdentity())
            if (const korr::units::UnitQuantity* quantity =
                    model.unitsModel().quantity(korr::String(L"distance")))
                if (!quantity->preferredUnit.empty())
                    unit = quantity->preferredUnit;
    }
    ruler_->setCaption(axisCaption(axisKind_, unit));
    ruler_->setDistanceScale(scale, offset);
}

void LogViewImpl::reloadMarkers()
{
    // Forces the request, since the markers may differ although the view range is the same, as
    // after a new main layer.
    prepareMarkers(std::max(1, usableWidth()), true);
    ruler_->invalidateMarkers();
    panel_->invalidateBackground();
}

// ---- Storing ------------------------------------------------------------

StoredLogView LogViewImpl::stored() const
{
    StoredLogView out;
    const auto [zoom, offset] =
        zoomOfBar(zoomBarPosition() - (context_ ? availableRange().timeRange().start : 0),
                  zoomBarThumb(), zoomBarRange());
    out.hzoom = zoom;
    out.hoffset = offset;
    out.trackGlobalViewRange = trackGlobalViewRange;
    out.rangeMin = view_.timeRange().start;
    out.rangeMax = view_.timeRange().end;
    out.showViewBox = showViewBox;
    out.showMarkers = showMarkers;
    out.showLegends = showLegends;
    out.highlightNonPrimary = highlightNonPrimary;
    out.showSamplePoints = showSamplePoints;
    out.showLapStrip = showLapStrip;
    out.showSegmentStrip = showSegmentStrip;
    out.showOverlays = showOverlays;
    out.xmargin = panel_->leftMargin();
    out.hasLanes = true;
    for (std::size_t i = 0; i < panel_->laneCount(); ++i)
        out.lanes.push_back(panel_->lane(i)->stored());
    return out;
}

void LogViewImpl::apply(const StoredLogView& in)
{
    const bool shown = panel_->IsShown();
    // Hidden while the lanes are rebuilt, so that half-built states are not shown; it reappears
    // only if it was visible before.
    panel_->Hide();
    trackGlobalViewRange = in.trackGlobalViewRange;
    showViewBox = in.showViewBox;
    showMarkers = in.showMarkers;
    showLegends = in.showLegends;
    highlightNonPrimary = in.highlightNonPrimary;
    showSamplePoints = in.showSamplePoints;
    showLapStrip = in.showLapStrip;
    showSegmentStrip = in.showSegmentStrip;
    showOverlays = in.showOverlays;
    // A record without lanes leaves the present ones alone. One with an empty list still ends up
    // with one lane, as the view always keeps at least one.
    if (in.hasLanes) {
        panel_->clearLanes();
        for (const StoredLane& stored : in.lanes)
            panel_->addLane()->apply(stored);
        if (panel_->laneCount() == 0)
            panel_->addLane();
        loaded_ = true;
    }
    panel_->layoutLanes();
    // A tracked view takes the shared range and ignores the stored one. Otherwise a valid absolute
    // range wins over the zoom and offset.
    if (trackGlobalViewRange)
        followGlobalRange();
    else if (in.hasValidRange())
        setViewRange(RangeVariant(TRange<TimeValue>{in.rangeMin, in.rangeMax}));
    else
        setZoom(in.hzoom, in.hoffset);
    updateZoomBar();
    strip_->setShowLaps(showLapStrip);
    strip_->setShowSectors(showSegmentStrip);
    if (in.xmargin)
        setMarginSize(*in.xmargin);
    if (shown)
        panel_->Show();
    host_->Layout();
    panel_->refresh();
    // Sent last, when the lanes are complete, because the constructor connected it to
    // updateCursorTargets, which reads their traces.
    lanesChanged.emit();
}

std::vector<StoredLane> LogViewImpl::laneLayout() const
{
    std::vector<StoredLane> lanes;
    for (std::size_t i = 0; i < panel_->laneCount(); ++i)
        lanes.push_back(panel_->lane(i)->stored());
    return lanes;
}

// Replaces the lanes alone; the view range, the margin and the display flags stay as they are.
void LogViewImpl::applyLaneLayout(const std::vector<StoredLane>& lanes)
{
    ++layoutApplies_;
    panel_->clearLanes();
    for (const StoredLane& stored : lanes)
        panel_->addLane()->apply(stored);
    if (panel_->laneCount() == 0)
        panel_->addLane();
    panel_->layoutLanes();
    host_->Layout();
    panel_->refresh();
    lanesChanged.emit();
}

void LogViewImpl::serialize(korr::Archive& archive)
{
    StoredLogView records;
    // Saving fills the records from the view before they are written; loading reads them first and
    // then applies them. One serialize call thus covers both directions.
    if (!archive.loading())
        records = stored();
    records.serialize(archive);
    if (archive.loading())
        apply(records);
}

// ---- Events -------------------------------------------------------------

void LogViewImpl::handleEvent(const events::CursorChanged& event)
{
    if (!emitting_)
        setCursor(event.cursor);
}

void LogViewImpl::handleEvent(const events::LogLoaded& event)
{
    if (!event.success)
        return;
    if (trackGlobalViewRange)
        followGlobalRange();
    panel_->updateLayers();
    strip_->setRanges(availableRange(), view_);
    reloadMarkers();
    updateCursorTargets();
}

void LogViewImpl::handleEvent(const events::ViewTime& event)
{
    if (!trackGlobalViewRange)
        return;
    const RangeVariant range(event.range);
    if (range == view_ || range.isEmpty())
        return;
    // Set directly, as in followGlobalRange, so that a range received from the shared state is not
    // sent back to it.
    view_ = range;
    applyViewRange();
}

void LogViewImpl::handleEvent(const events::SelectionTime&)
{
    syncSelection();
}

void LogViewImpl::handleEvent(const events::CursorData&)
{
    // New values at the cursor change only the legends, so the cached background is left as it is.
    panel_->invalidateLegends();
}

void LogViewImpl::handleEvent(const events::LayersChanged& event)
{
    panel_->updateLayers();
    updateCursorTargets();
    // The markers are the main layer's.
    if (event.firstChanged)
        reloadMarkers();
}

// Lists one target for each loaded layer and each distinct channel shown, where that layer's file
// has the channel. Traces A, B and A with two layers, the second lacking B, give A and B for the
// first and A for the second.
std::vector<CursorTarget> LogViewImpl::cursorTargets() const
{
    std::vector<CursorTarget> targets;
    if (!context_)
        return targets;
    std::vector<korr::String> names;
    for (std::size_t i = 0; i < panel_->laneCount(); ++i)
        if (LogLane* lane = panel_->lane(i))
            for (std::size_t t = 0; t < lane->traces(); ++t) {
                const korr::String& name = lane->trace(t)->info().channel;
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
    const Layers& layers = context_->layers();
    for (std::size_t i = 0; i < layers.count(); ++i) {
        Layer* layer = layers.layer(i);
        LogFile* file = layer ? layer->logFile() : nullptr;
        if (!file || !layer->isLoaded())
            continue;
        for (const korr::String& name : names) {
            CursorTarget target;
            target.log = file;
            target.channel = file->channelByName(name);
            target.kind = CursorTarget::Value;
            target.layer = static_cast<std::int32_t>(i);
            target.timeOffset = layer->timeOffset();
            // Missing channels are not appended, so the ids stay consecutive and match the
            // positions in the list. The layer number, in contrast, is the index among all layers,
            // unloaded ones included.
            target.id = static_cast<std::int64_t>(targets.size());
            if (target.channel)
                targets.push_back(std::move(target));
        }
    }
    return targets;
}

void LogViewImpl::updateCursorTargets()
{
    if (!context_)
        return;
    std::vector<CursorTarget> targets = cursorTargets();
    LogFileModel& model = context_->logFileModel();
    // The model is given a list only when it differs, so repeated calls with the same traces and
    // layers do not set off another round of work.
    if (model.cursorTargets() != targets)
        model.setCursorTargets(targets);
}

void LogViewImpl::handleEvent(const events::PeakDataChanged&)
{
    panel_->refresh();
}

void LogViewImpl::handleEvent(const events::PlotModeChanged& event)
{
    setAxisKind(event.mode);
}

void LogViewImpl::handleEvent(const events::DistanceScaleChanged&)
{
    updateAxisCaption();
    applyViewRange();
}

} // namespace lumo
