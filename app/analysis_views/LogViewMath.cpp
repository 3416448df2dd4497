/*
 * Calculations for drawing and steering a log view: values to rows, ranges to zoom and pan, pixels
 * to axis values, and the boxes and labels of the segment strip. They work on their arguments
 * alone, apart from KeyStepper and ZoomKeySpeed, which remember the last key press. An axis value
 * is either an integer time or a floating-point distance, and values used together must be of the
 * same kind. Vertical mapping runs from traceWindow through visibleWindow to valueRow, while
 * zoomAbout and panRange both end in clampToData, which keeps the view inside the data.
 */
#include "app/analysis_views/LogViewMath.h"

#include "analysis/logdata/PeakBlocks.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>
#include <stdexcept>

namespace lumo {

namespace lvmath {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// std::get throws std::bad_variant_access for a value of the other kind, so callers test isTime or
// kind first.
TimeValue timeOf(const AxisValue& value)
{
    return std::get<TimeValue>(value);
}

double distanceOf(const AxisValue& value)
{
    return std::get<double>(value);
}

// The start decides the kind; an end of the other kind throws.
RangeVariant makeRange(const AxisValue& start, const AxisValue& end)
{
    if (start.isTime())
        return RangeVariant(TRange<TimeValue>{timeOf(start), timeOf(end)});
    return RangeVariant(TRange<double>{distanceOf(start), distanceOf(end)});
}

bool before(const AxisValue& a, const AxisValue& b)
{
    if (a.isTime())
        return timeOf(a) < timeOf(b);
    return distanceOf(a) < distanceOf(b);
}

} // namespace lvmath
using namespace lvmath;

// ---- Lane value mapping -------------------------------------------------

ValueWindow widenFlatWindow(ValueWindow window)
{
    // Tested first, because NaN differs from itself and would pass the next test as a window that
    // is not flat.
    if (!std::isfinite(window.low) || !std::isfinite(window.high))
        return {0.0, 1.0};
    if (window.low != window.high)
        return window;
    // Equal ends would make valueRow divide by zero.
    const auto [low, high] = widenFlatRange(window.low, window.high);
    return {low, high};
}

// vzoom is the visible share of the range, and voffset says where it lies, counted from the top.
// For 0 to 100 with vzoom 0.5, voffset 0 shows 50 to 100 and voffset 1 shows 0 to 50.
ValueWindow visibleWindow(ValueWindow range, double vzoom, double voffset)
{
    range = widenFlatWindow(range);
    const double span = range.high - range.low;
    const double visible = span * vzoom;
    const double low = (1.0 - voffset) * (span - visible) + range.low;
    return {low, low + visible};
}

// Widens the window so that the range fills only percentHeight of the lane, starting percentOffset
// above its bottom. For 0 to 100 with height 50 and offset 25, the span is 200 and the window runs
// from -50 to 150, so the trace covers the lane from 25 to 75 percent. A height of 0 leaves the
// range as it is.
ValueWindow traceWindow(ValueWindow range, double percentHeight, double percentOffset, double vzoom,
                        double voffset)
{
    range = widenFlatWindow(range);
    ValueWindow window = range;
    if (percentHeight != 0.0 && std::isfinite(percentHeight)) {
        const double span = (range.high - range.low) / (percentHeight / 100.0);
        window.low = range.low - (percentOffset / 100.0) * span;
        window.high = window.low + span;
    }
    return visibleWindow(window, vzoom, voffset);
}

// Rows count downwards: with height 101 and a window of 0 to 100, the value 100 is at row 0, 25 at
// row 75 and 0 at row 100. Values outside the window give rows outside the lane, and NaN stays
// NaN.
double valueRow(double value, ValueWindow window, int height)
{
    if (std::isnan(value))
        return kNaN;
    window = widenFlatWindow(window);
    const double last = height - 1;
    return last - last * (value - window.low) / (window.high - window.low);
}

// Traces with a column of their own keep it, even if several share one. The others get the lowest
// columns not reserved by a drawn axis: a fixed column 1 followed by two automatic traces gives 1,
// 0, 2. A trace with neither an axis nor chart lines gets -1.
std::vector<int> assignAxisColumns(const std::vector<AxisTrace>& traces)
{
    std::vector<int> used;
    for (const AxisTrace& trace : traces)
        if (trace.drawAxis && trace.axisColumn >= 0)
            used.push_back(trace.axisColumn);
    // binary_search below needs sorted columns.
    std::sort(used.begin(), used.end());
    std::vector<int> result;
    result.reserve(traces.size());
    int next = 0;
    for (const AxisTrace& trace : traces) {
        if (!trace.drawAxis && !trace.chartLines) {
            result.push_back(-1);
            continue;
        }
        if (trace.axisColumn >= 0) {
            result.push_back(trace.axisColumn);
            continue;
        }
        while (std::binary_search(used.begin(), used.end(), next))
            ++next;
        result.push_back(next++);
    }
    return result;
}

bool drawsAxis(const AxisTrace& trace, bool multiAxis)
{
    return !(multiAxis && trace.percentHeight == 0.0);
}

// Two pulses per phase from 0 to 1: dark at 0 and 0.5, brightest at 0.25 and 0.75, where an
// opacity of 1 gives 255. The negated test also turns a NaN phase into 0.
double flashHaloAlpha(double phase, double opacity)
{
    if (!(phase >= 0.0 && phase < 1.0))
        return 0.0;
    return (0.5 - 0.5 * std::cos(4.0 * std::numbers::pi * phase)) * opacity * 255.0;
}

// Dots fade out as samples get denser. At width 1200 and traceAlpha 255, up to 200 samples give
// 170, 250 give 85, and 300 or more give 0. A width of 0 returns early for any sample count, so
// the division below is not reached.
double sampleDotAlpha(std::int64_t samples, int width, double traceAlpha)
{
    const double n = static_cast<double>(samples);
    const double quarter = width * 0.25;
    const double sixth = width / 6.0;
    if (samples <= 0 || n > quarter)
        return 0.0;
    const double top = traceAlpha * 2.0 / 3.0;
    if (n <= sixth)
        return top;
    return top * (quarter - n) / (quarter - sixth);
}

// Finds the zoom and offset with which visibleWindow shows a to b out of a range that starts at c
// and spans s. For 50 to 100 out of 0 to 100 the zoom is 0.5 and the offset 0. When a to b is as
// large as the span or larger, there is nothing to shift and the offset is 0.
std::optional<std::pair<double, double>> autoRangeZoom(double a, double b, double c, double s)
{
    const double extent = b - a;
    if (!std::isfinite(extent) || !std::isfinite(c) || !std::isfinite(s) || extent <= 0.0 ||
        s <= 0.0)
        return std::nullopt;
    const double zoom = extent / s;
    const double rest = s - extent;
    const double offset = rest > 0.0 ? 1.0 - (a - c) / rest : 0.0;
    return std::pair{zoom, offset};
}

// ---- Trace panel --------------------------------------------------------

std::vector<int> laneBoundaries(const std::vector<double>& proportions, int height)
{
    // A proportion that is not a positive number counts as 1, so each lane gets a share and the
    // total is not zero.
    const auto share = [](double p) { return std::isfinite(p) && p > 0.0 ? p : 1.0; };
    double total = 0.0;
    for (double p : proportions)
        total += share(p);
    std::vector<int> result;
    result.reserve(proportions.size());
    double sum = 0.0;
    for (double p : proportions) {
        sum += share(p);
        // Rounding the running sum, not each height, keeps errors from adding up. Proportions 1,
        // 1, 2 at height 100 give 25, 50, 100, and the last boundary is the full height.
        result.push_back(static_cast<int>(std::floor(sum / total * height)));
    }
    return result;
}

// grab is how far below the separator's top the pointer took hold, so the separator does not jump
// when a drag starts. Pointer 130, upper top 20 and grab 10 over 200 pixels give 0.5. The limits
// leave each lane at least a tenth.
double separatorFraction(int pointerY, int upperTop, int grab, int bothHeights)
{
    if (bothHeights <= 0)
        return 0.5;
    const double f = static_cast<double>(pointerY - upperTop - grab) / bothHeights;
    return std::clamp(f, 0.1, 0.9);
}

std::optional<double> wheelSpan(double span, int rotation, int wheelDelta)
{
    if (wheelDelta == 0)
        return std::nullopt;
    // One notch forward shrinks the span to 0.875 of itself, and one back grows it to 1.125. Eight
    // notches forward in one event would reach zero, which is refused below.
    const double result = span * (1.0 - 0.125 * rotation / wheelDelta);
    if (!(result > 0.0))
        return std::nullopt;
    return result;
}

double KeyStepper::press()
{
    factor_ = std::min(200.0, factor_ * 1.1);
    return factor_;
}

double ZoomKeySpeed::press()
{
    // The first press jumps to 0.2, and later ones add 0.01 up to 1.
    speed_ = speed_ == 0.0 ? 0.2 : std::min(1.0, speed_ + 0.01);
    return speed_;
}

// Three pixels to either side count: a cursor at 100 is hit from 97 to 103.
bool nearCursor(int pointerX, int cursorX)
{
    return pointerX - 3 <= cursorX && cursorX <= pointerX + 3;
}

// Lanes must be ordered from top to bottom. The result is the index of the lane below the gap: 0
// above the first lane, and the lane count for a y in no gap, which includes one inside a lane.
int gapAt(const std::vector<LaneSpan>& lanes, int y)
{
    if (lanes.empty())
        return -1;
    if (y < lanes.front().top)
        return 0;
    for (std::size_t i = 1; i < lanes.size(); ++i)
        if (y >= lanes[i - 1].bottom() && y < lanes[i].top)
            return static_cast<int>(i);
    return static_cast<int>(lanes.size());
}

// Names the same gaps as gapAt by the lane above them, so the gap between lanes 0 and 1 is 0 here
// and 1 there. Space above the first lane and below the last is no separator.
int separatorAt(const std::vector<LaneSpan>& lanes, int y)
{
    for (std::size_t i = 1; i < lanes.size(); ++i)
        if (y >= lanes[i - 1].bottom() && y < lanes[i].top)
            return static_cast<int>(i) - 1;
    return -1;
}

// ---- View range ---------------------------------------------------------

AxisValue minimumRange(int axisKind)
{
    if (axisKind == 0)
        return AxisValue(TimeValue(100));
    if (axisKind == 1)
        return AxisValue(0.0001);
    throw korr::Exception(
        korr::String("LogViewImpl::minimumRange() not handled for axis value type."));
}

// Moves the range before it shortens it. In data from 0 to 100, start 80 with length 30 becomes 70
// to 100, and start -20 becomes 0 to 30. Only a length greater than the data's is cut, to the
// whole of the data.
RangeVariant clampToData(const RangeVariant& data, const AxisValue& start, const AxisValue& length)
{
    AxisValue first = start;
    if (before(first, data.start()))
        first = data.start();
    AxisValue last = first + length;
    if (before(data.end(), last)) {
        last = data.end();
        first = last - length;
        if (before(first, data.start()))
            first = data.start();
    }
    return makeRange(first, last);
}

RangeVariant zoomAbout(const RangeVariant& view, const RangeVariant& data, const AxisValue& anchor,
                       double amount)
{
    // A positive amount zooms in. The exponential makes equal steps in and out cancel, as long as
    // no limit applies.
    const double k = std::exp(-amount);
    const AxisValue minimum = minimumRange(view.kind());
    if (view.isTime()) {
        const TimeValue a = timeOf(anchor);
        const TRange<TimeValue>& r = view.timeRange();
        const double left = static_cast<double>(a - r.start);
        const double right = static_cast<double>(r.end - a);
        TimeValue length = static_cast<TimeValue>(k * (left + right));
        // Both sides of the anchor shrink by the same factor, so it keeps its place on screen. For
        // a view of 0 to 1000, anchor 250 and k = 0.5, the new view is 125 to 625, with the anchor
        // still a quarter of the way in.
        TimeValue start = a - static_cast<TimeValue>(k * left);
        if (length < timeOf(minimum)) {
            // At the minimum length k no longer fits, so the start comes from the anchor's share
            // of the old view instead.
            const double t = view.invLerp(anchor);
            length = timeOf(minimum);
            start = a - static_cast<TimeValue>(static_cast<double>(length) * t);
        }
        return clampToData(data, AxisValue(start), AxisValue(length));
    }
    const double a = distanceOf(anchor);
    const TRange<double>& r = view.distanceRange();
    const double left = a - r.start;
    const double right = r.end - a;
    double length = k * (left + right);
    double start = a - k * left;
    if (length < distanceOf(minimum)) {
        const double t = view.invLerp(anchor);
        length = distanceOf(minimum);
        start = a - length * t;
    }
    return clampToData(data, AxisValue(start), AxisValue(length));
}

// A positive dx moves towards later values: 100 of 400 pixels shifts the range by a quarter of its
// length. Without a width there is no shift, but the range is still clamped.
RangeVariant panRange(const RangeVariant& range, const RangeVariant& data, int dx, int width)
{
    if (width <= 0)
        return clampToData(data, range.start(), range.length());
    const double t = static_cast<double>(dx) / width;
    return clampToData(data, range.lerp(t), range.length());
}

RangeVariant rangeFromZoom(const RangeVariant& data, double zoom, double offset)
{
    if (!std::isfinite(zoom))
        zoom = 1.0;
    if (!std::isfinite(offset))
        offset = 0.0;
    if (data.isTime()) {
        const double length =
            static_cast<double>(data.timeRange().end - data.timeRange().start) / 1e9;
        const double visible = length * zoom;
        const double start = (length - visible) * offset;
        return RangeVariant(TRange<TimeValue>{static_cast<TimeValue>(start * 1e9),
                                              static_cast<TimeValue>((start + visible) * 1e9)});
    }
    const double length = data.distanceRange().end - data.distanceRange().start;
    const double visible = length * zoom;
    const double start = (length - visible) * offset;
    return RangeVariant(TRange<double>{start, start + visible});
}

// Gives zoom and offset in the sense of rangeFromZoom. A thumb of 25 at position 75 in a range of
// 100 gives 0.25 and 1. A thumb as long as the range cannot move, and its offset is 0 without a
// division by zero.
std::pair<double, double> zoomOfBar(std::int64_t position, std::int64_t thumb, std::int64_t range)
{
    const double zoom = range == 0 ? 1.0 : static_cast<double>(thumb) / static_cast<double>(range);
    const double offset =
        thumb == range ? 0.0 : static_cast<double>(position) / static_cast<double>(range - thumb);
    return {zoom, offset};
}

TimeValue snapTime(TimeValue time, TimeValue step)
{
    if (step <= 0)
        return time;
    // Adding half a step before cutting off rounds to the nearest multiple: with step 10, 14
    // becomes 10 and 15 becomes 20.
    const TimeValue shifted = time + step / 2;
    return shifted - (shifted % step);
}

double snapDistance(double distance, double step)
{
    if (!(step > 0.0))
        return distance;
    // floor rounds negative distances to the nearest step too: -14 with step 10 gives -10.
    return std::floor((distance + step / 2) / step) * step;
}

korr::String axisCaption(int axisKind, const korr::String& distanceUnit)
{
    if (axisKind == 0)
        return korr::translate("Time");
    korr::String caption(L"[");
    caption += distanceUnit.empty() ? korr::String(L"m") : distanceUnit;
    caption += korr::String(L"]");
    return caption;
}

MarkerRgb markerColour(int kind)
{
    switch (kind) {
    case 0:
        return {255, 0, 0};
    case 1:
        return {0, 0, 255};
    case 2:
        return {0, 255, 0};
    case 255:
        return {0, 255, 255};
    default:
        return {255, 0, 255};
    }
}

// Index -1 stands for the stretch before the first lap, and lapCount for the one after the last.
LapEdge lapStartEdge(int index, int lapCount)
{
    if (index < 0)
        return LapEdge::DataStart;
    if (index >= lapCount)
        return LapEdge::DataEnd;
    return LapEdge::Lap;
}

TimeValue segmentHome(const std::vector<TRange<TimeValue>>& segments, TimeValue time,
                      TimeValue fallback)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TRange<TimeValue>& s = segments[i];
        if (time < s.start || time > s.end)
            continue;
        // Reached when a gap separates the segments. With 0 to 10 and 12 to 20, time 12 goes back
        // to 0, not to where it already is. Where segments touch, the shared time is found in the
        // earlier one first and gives that one's start.
        if (time == s.start && i > 0)
            return segments[i - 1].start;
        return s.start;
    }
    return fallback;
}

TimeValue segmentEnd(const std::vector<TRange<TimeValue>>& segments, TimeValue time,
                     TimeValue fallback)
{
    // The last segment holding the time: a time on a boundary belongs to
    // the segment it ends and to the one it starts; End moves on from it.
    for (std::size_t i = segments.size(); i-- > 0;) {
        const TRange<TimeValue>& s = segments[i];
        if (time < s.start || time > s.end)
            continue;
        // The counterpart for a gap: from the end of one segment, go on to the end of the next.
        if (time == s.end && i + 1 < segments.size())
            return segments[i + 1].end;
        return s.end;
    }
    return fallback;
}

// Before the first lap this gives the end of the data, so with lapStartEdge an index of -1 covers
// all of it.
LapEdge lapEndEdge(int index, int lapCount)
{
    if (index < 0 || index >= lapCount)
        return LapEdge::DataEnd;
    return LapEdge::Lap;
}

// ---- Ruler --------------------------------------------------------------

int valueToPixel(const RulerGeometry& ruler, const RangeVariant& view, const AxisValue& value)
{
    if (view.contains(value)) {
        const double t = view.isEmpty() ? 0.0 : view.invLerp(value);
        // The last usable pixel stands for the end of the view, hence the width less 1. With a
        // left margin of 10, usable width 101 and a view of 0 to 200, the value 50 lands on 35.
        // Values before the view give -1, and values after it the first pixel past the usable
        // width, here 111.
        return static_cast<int>(std::trunc(t * (ruler.usableWidth() - 1))) + ruler.leftMargin;
    }
    if (before(value, view.start()))
        return -1;
    return ruler.usableWidth() + ruler.leftMargin;
}

// The reverse of valueToPixel, with the same width less 1. A ruler under two pixels wide gives the
// start of the view, and an x beyond the margins is not clamped.
AxisValue pixelToValue(const RulerGeometry& ruler, const RangeVariant& view, int x)
{
    const int usable = ruler.usableWidth();
    const double t = usable < 2 ? 0.0 : static_cast<double>(x - ruler.leftMargin) / (usable - 1);
    return view.lerp(t);
}

korr::String markerKindName(int kind)
{
    switch (kind) {
    case 0:
        return korr::translate("Power");
    case 1:
        return korr::translate("Hand");
    case 2:
        return korr::translate("Record");
    case 3:
        return korr::translate("Custom");
    case 4:
        return korr::translate("Looped");
    case 5:
        return korr::translate("Overrun");
    case 6:
        return korr::translate("Overrun Reset");
    case 255:
        return korr::translate("Beacon");
    default:
        return korr::String();
    }
}

// A value of 0 means that part of the stamp is absent. The format is empty under the same
// condition that makes markerTooltip leave out the stamp.
korr::String markerStampFormat(const MarkerDescription& marker)
{
    if (marker.stampDate == 0 && marker.stampTime == 0)
        return korr::String();
    if (marker.stampDate != 0)
        return korr::String("dd/MM/yy hh:mm:ss.f");
    return korr::String("hh:mm:ss.f");
}

korr::String markerTooltip(const MarkerDescription& marker, const korr::String& timeText,
                           const korr::String& stampText)
{
    korr::String text = markerKindName(marker.kind);
    text += "\n";
    text += timeText;
    if (!marker.label.empty()) {
        text += " - ";
        text += marker.label;
    }
    if (marker.stampDate != 0 || marker.stampTime != 0) {
        text += "\n";
        text += stampText;
    }
    // Together with the break before the notes this makes an empty line. Without notes the text
    // ends in a line break.
    text += "\n";
    if (!marker.notes.empty()) {
        text += "\n";
        text += marker.notes;
    }
    return text;
}

int markerWidth(int height)
{
    int w = height / 4;
    // An odd width has a middle column to centre on the marker's position: height 16 gives 5, and
    // height 20 also gives 5.
    if (w % 2 == 0)
        ++w;
    return w;
}

// Covers the columns a marker of this width would take when centred on x: for x 50 and width 5,
// pixels 48 to 52. The search runs backwards, so where markers overlap the last in the list wins.
int markerAtColumn(const RulerGeometry& ruler, const RangeVariant& view,
                   const std::vector<AxisValue>& positions, int x, int width)
{
    const int first = x - width / 2;
    const AxisValue low = pixelToValue(ruler, view, first);
    const AxisValue high = pixelToValue(ruler, view, first + width - 1);
    for (int i = static_cast<int>(positions.size()) - 1; i >= 0; --i) {
        const AxisValue& p = positions[static_cast<std::size_t>(i)];
        // before would throw on a position of the other kind.
        if (p.kind() != low.kind())
            continue;
        if (!before(p, low) && !before(high, p))
            return i;
    }
    return -1;
}

// ---- Segment strip ------------------------------------------------------

korr::String shortLabel(const korr::String& label)
{
    const std::wstring text = label.trimmed().toStdWString();
    if (text.empty())
        return korr::String();
    // The first character is kept whatever it is, followed by the first run of digits after it:
    // "Lap 12" becomes "L12", and "12" stays "12".
    std::wstring result(1, text[0]);
    std::size_t i = 1;
    while (i < text.size() && !(text[i] >= L'0' && text[i] <= L'9'))
        ++i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9')
        result += text[i++];
    return korr::String(result);
}

// With both rows shown, an odd height gives the extra pixel to the sectors: at height 21, y 0 to 9
// is the lap row and 10 to 20 the sector row.
int stripRowAt(bool showLaps, bool showSectors, int height, int y)
{
    if (y < 0 || y >= height)
        return -1;
    if (showLaps && showSectors)
        return y < height / 2 ? 0 : 1;
    if (showLaps)
        return 0;
    if (showSectors)
        return 1;
    return -1;
}

StripLabel chooseStripLabel(int fullWidth, int shortWidth, int visibleWidth)
{
    // The full label needs more than 4 spare pixels and the short one at least 4. With widths 40
    // and 10, the full label appears from 45 visible pixels and the short one from 14.
    if (fullWidth + 4 < visibleWidth)
        return StripLabel::Full;
    if (visibleWidth >= shortWidth + 4)
        return StripLabel::Short;
    return StripLabel::None;
}

// Needs exactly one crossing per sector, the time at which that sector begins; otherwise there are
// no boxes. Crossings 0, 30, 60 in a lap ending at 100 give 0 to 30, 30 to 60 and 60 to 100. If
// the third were 120, sector 1 would run from 30 to the lap's end.
std::vector<SectorBox> sectorBoxes(TimeValue lapStart, TimeValue lapEnd,
                                   const std::vector<TimeValue>& crossings, int sectorCount)
{
    std::vector<SectorBox> boxes;
    if (sectorCount <= 0 || static_cast<int>(crossings.size()) != sectorCount)
        return boxes;
    TimeValue boundary = crossings[0];
    int sector = 0;
    for (int k = 1; k < sectorCount; ++k) {
        if (boundary >= lapEnd)
            continue;
        const TimeValue crossing = crossings[static_cast<std::size_t>(k)];
        if (crossing > lapEnd)
            break;
        boxes.push_back({boundary, crossing, sector});
        boundary = crossing;
        sector = k;
    }
    if (boundary < lapEnd)
        boxes.push_back({boundary, lapEnd, sector});
    (void)lapStart;
    return boxes;
}

// The distances count from the lap's start. For a lap from 1000 to 1500 with distances 0, 200,
// 600, the boxes are 1000 to 1200 and 1200 to 1500, since the third sector would start past the
// end.
std::vector<DistanceSectorBox> distanceSectorBoxes(double lapStart, double lapEnd,
                                                   const std::vector<double>& sectorDistances)
{
    std::vector<DistanceSectorBox> boxes;
    if (sectorDistances.empty())
        return boxes;
    double boundary = lapStart + sectorDistances[0];
    int sector = 0;
    for (std::size_t k = 1; k < sectorDistances.size(); ++k) {
        const double next = lapStart + sectorDistances[k];
        if (next > lapEnd)
            break;
        boxes.push_back({boundary, next, sector});
        boundary = next;
        sector = static_cast<int>(k);
    }
    // A first boundary at or past the lap's end would give a reversed box.
    if (boundary < lapEnd)
        boxes.push_back({boundary, lapEnd, sector});
    return boxes;
}

// ---- Rational times -----------------------------------------------------

std::int64_t gcd(std::int64_t x, std::int64_t y)
{
    if (x <= 0 || y <= 0)
        throw std::runtime_error("gcd: x and y must be positive");
    while (true) {
        if (y < x)
            std::swap(x, y);
        // Euclid's method: 12 and 18 leave 6, then 6 and 12 leave 0, so the result is 6. x takes
        // only remainders that are not zero, so the modulo does not divide by zero, and it shrinks
        // each round, so the loop ends.
        const std::int64_t r = y % x;
        if (r == 0)
            return x;
        y = x;
        x = r;
    }
}

} // namespace lumo
