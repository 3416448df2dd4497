#pragma once
// The arithmetic of a log view, without windows: how a lane maps values to
// rows and places its axes, how the trace panel divides its height and
// steps its keys, how the view zooms, pans and clamps its range, how the
// ruler maps columns to axis values and names its markers, and how the
// segment strip abbreviates its labels. The windows call these; the tests
// drive them without a display.
//
// Threads: any (plain functions and small value types).
#include "analysis/logs/AxisValue.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

// ---- Lane value mapping -------------------------------------------------

// A window [low, high] of values drawn over a lane's rows.
struct ValueWindow
{
    double low = 0.0;
    double high = 1.0;
    friend bool operator==(const ValueWindow&, const ValueWindow&) = default;
};

// A flat window (equal or non-finite span) widened as flat limits are: a
// value v becomes [v - 1, v + 1] when |v| >= 1, else [v - 1, v + 1] cut to
// [0, v + 1] or [v - 1, 0] so that zero stays on the edge; non-finite
// bounds become [0, 1]. Any other window is returned unchanged.
ValueWindow widenFlatWindow(ValueWindow window);

// The visible part of [low, high] at a vertical zoom and offset: offset 0
// shows the top of the span, 1 the bottom. A flat range is widened first.
ValueWindow visibleWindow(ValueWindow range, double vzoom, double voffset);

// A trace's own window in a multi-axis lane from its effective range, its
// percent height and offset, then the lane's zoom and offset.
ValueWindow traceWindow(ValueWindow range, double percentHeight, double percentOffset, double vzoom,
                        double voffset);

// The row of a value in an area `height` rows high: (h - 1) - (h - 1) x (v
// - low) / span; NaN stays NaN. A flat window is widened first, so a flat
// trace draws in the middle rather than vanishing.
double valueRow(double value, ValueWindow window, int height);

// One trace as the axis placement sees it.
struct AxisTrace
{
    bool drawAxis = true;
    bool chartLines = true;
    // -1: automatic.
    int axisColumn = -1;
    double percentHeight = 100.0;
};

// The axis column of each trace (-1 for a trace that draws no axis and no
// chart lines): an explicit column is kept, an automatic one takes the
// lowest column not used by an explicit axis nor by an earlier automatic
// trace.
std::vector<int> assignAxisColumns(const std::vector<AxisTrace>& traces);

// Whether the axis of a trace is drawn at all: not in multi-axis mode with a
// percent height of 0.
bool drawsAxis(const AxisTrace& trace, bool multiAxis);

// The alpha of sample dots for n samples over an area `width` columns wide
// and the trace's alpha: none unless 0 < n <= width / 4; 2/3 of the trace
// alpha up to width / 6, then falling linearly to 0 at width / 4.
double sampleDotAlpha(std::int64_t samples, int width, double traceAlpha);

// The alpha (0 to 255) of a flashing channel's halo at flash phase t for a
// layer of opacity 0 to 1: (0.5 - 0.5 cos(4 pi t)) x opacity x 255 for t in
// [0, 1), 0 outside.
double flashHaloAlpha(double phase, double opacity);

// The zoom and offset that make the visible range exactly the plotted
// extent [a, b] of a lane whose value range is [c, c + s]. Nothing for a
// flat or non-finite extent (the zoom stays as it is).
std::optional<std::pair<double, double>> autoRangeZoom(double a, double b, double c, double s);

// ---- Trace panel --------------------------------------------------------

// The bottom row (exclusive) of each lane when `height` rows are divided by
// the proportions. A proportion that is 0, negative or not finite counts as
// 1.0, so a stored layout never divides by zero.
std::vector<int> laneBoundaries(const std::vector<double>& proportions, int height);

// The share of the upper of two lanes after a separator drag, clamped to
// [0.1, 0.9]: (pointer y - top of the upper lane - grab) / both heights.
double separatorFraction(int pointerY, int upperTop, int grab, int bothHeights);

// The vertical span of a lane after a Ctrl+wheel turn; nothing when the
// result would not be positive.
std::optional<double> wheelSpan(double span, int rotation, int wheelDelta);

// The accelerating step of the arrow keys: the factor grows by 1.1 on every
// press up to 200 and returns to 1.0 when the key is released.
class KeyStepper
{
public:
    // The factor after one more press.
    double press();
    void release() { factor_ = 1.0; }
    double factor() const { return factor_; }
    // The pixel step of the current factor.
    int pixels() const { return static_cast<int>(factor_); }
    // The sample step of the current factor (Alt).
    int samples() const { return static_cast<int>((factor_ - 1.0) * 100.0 + 1.0); }

private:
    double factor_ = 1.0;
};

// The zoom speed of the zoom keys: 0.2 on the first press, then up by 0.01
// up to 1.0; 0 once released.
class ZoomKeySpeed
{
public:
    double press();
    void release() { speed_ = 0.0; }
    double speed() const { return speed_; }

private:
    double speed_ = 0.0;
};

// A pointer column is near the cursor line within 3 pixels either side.
bool nearCursor(int pointerX, int cursorX);

// The drop gap of a row among lanes (each a top and a height): -1 without
// lanes, 0 above the first, i strictly between lane i - 1 and lane i, the
// lane count otherwise.
struct LaneSpan
{
    int top = 0;
    int height = 0;
    int bottom() const { return top + height; }
};
int gapAt(const std::vector<LaneSpan>& lanes, int y);
// i - 1 when the row lies strictly between lane i - 1 and lane i, else -1.
int separatorAt(const std::vector<LaneSpan>& lanes, int y);

// ---- View range ---------------------------------------------------------

// The smallest view length: 100 ns in time, 0.0001 in distance. Any other
// kind raises korr::Exception "LogViewImpl::minimumRange() not handled for
// axis value type.".
AxisValue minimumRange(int axisKind);

// [start, start + length] moved into the data range keeping its length; a
// range longer than the data becomes the data range.
RangeVariant clampToData(const RangeVariant& data, const AxisValue& start, const AxisValue& length);

// The view range zoomed by e^-amount about the anchor, no shorter than the
// minimum range (the anchor keeping its relative place), clamped to the
// data.
RangeVariant zoomAbout(const RangeVariant& view, const RangeVariant& data, const AxisValue& anchor,
                       double amount);

// The range shifted by dx of `width` columns, keeping its length, clamped.
RangeVariant panRange(const RangeVariant& range, const RangeVariant& data, int dx, int width);

// The range of a view restored from its zoom and offset: over the data
// length L, V = L x zoom starting at (L - V) x offset.
RangeVariant rangeFromZoom(const RangeVariant& data, double zoom, double offset);

// The zoom and offset of a zoom bar (position, thumb, range): zoom = thumb
// / range (1 for a range of 0), offset = position / (range - thumb) (0 when
// the thumb fills the range).
std::pair<double, double> zoomOfBar(std::int64_t position, std::int64_t thumb, std::int64_t range);

// A time snapped to a step (0 leaves it): (t + s/2) - ((t + s/2) mod s).
TimeValue snapTime(TimeValue time, TimeValue step);
// floor((d + s/2) / s) x s.
double snapDistance(double distance, double step);

// The ruler's caption for an axis kind: "Time" for 0, else the distance
// unit's name in brackets ("[m]" for an empty name).
korr::String axisCaption(int axisKind, const korr::String& distanceUnit);

// Red, green, blue of a marker of a kind: 0 red, 1 blue, 2 green, 255 cyan,
// any other magenta.
struct MarkerRgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const MarkerRgb&, const MarkerRgb&) = default;
};
MarkerRgb markerColour(int kind);

// Which lap boundary a lap operation gives: the lap's own time, or the
// data's start or end.
enum class LapEdge
{
    Lap,
    DataStart,
    DataEnd,
};
// lapStart: below 0 the data start, at or beyond the count the data end.
LapEdge lapStartEdge(int index, int lapCount);
// lapEnd: below 0 or at or beyond the count the data end.
LapEdge lapEndEdge(int index, int lapCount);

// Home and End without Ctrl: the start of the segment (lap) holding the
// time, or the previous segment's start when the time is that start already;
// the end of the segment holding it, or the next segment's end when it is
// that end already. Without a segment holding the time: `fallback`.
TimeValue segmentHome(const std::vector<TRange<TimeValue>>& segments, TimeValue time,
                      TimeValue fallback);
TimeValue segmentEnd(const std::vector<TRange<TimeValue>>& segments, TimeValue time,
                     TimeValue fallback);

// ---- Ruler --------------------------------------------------------------

// The columns of a ruler: its client width and margins.
struct RulerGeometry
{
    int width = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int usableWidth() const { return width - leftMargin - rightMargin; }
};

// The column of a value: -1 before the view, usable width + left margin
// after it.
int valueToPixel(const RulerGeometry& ruler, const RangeVariant& view, const AxisValue& value);
// The value at a column; the view start when the usable width is below 2.
AxisValue pixelToValue(const RulerGeometry& ruler, const RangeVariant& view, int x);

// The translated name of a marker kind: 0 "Power" ... 6 "Overrun Reset",
// 255 "Beacon", any other an empty name.
korr::String markerKindName(int kind);

// What a marker's tooltip is built from.
struct MarkerDescription
{
    int kind = 0;
    TimeValue time = 0;
    korr::String label;
    korr::String notes;
    // The stamp's date and time parts; both 0 for no stamp.
    std::int64_t stampDate = 0;
    std::int64_t stampTime = 0;
};
// The tooltip text: the kind's name, "\n", the time text; " - " and the
// label when there is one; "\n" and the stamp text when the stamp is not
// zero; "\n"; then "\n" and the notes when there are any.
korr::String markerTooltip(const MarkerDescription& marker, const korr::String& timeText,
                           const korr::String& stampText);
// The stamp format of a description: "dd/MM/yy hh:mm:ss.f" with a date
// part, "hh:mm:ss.f" with only a time part, empty without a stamp.
korr::String markerStampFormat(const MarkerDescription& marker);

// The marker under a column: the last in the list whose position lies in
// [value of x - w/2, value of x - w/2 + w - 1]; -1 for none.
int markerAtColumn(const RulerGeometry& ruler, const RangeVariant& view,
                   const std::vector<AxisValue>& positions, int x, int markerWidth);
// The marker width of a ruler `height` high: height / 4, plus 1 when even.
int markerWidth(int height);

// ---- Segment strip ------------------------------------------------------

// The short label: the trimmed label's first character and the first run
// of digits after it ("Lap 12" -> "L12", "Out" -> "O", "Turn 3" -> "T3").
korr::String shortLabel(const korr::String& label);

// Which row of the strip a pointer row addresses (-1 none, 0 laps, 1
// sectors) for the visible rows and the strip height.
int stripRowAt(bool showLaps, bool showSectors, int height, int y);

// The label a box shows: the full label when it fits (its width + 4 below
// the visible box width), else the short one when that fits, else none.
enum class StripLabel
{
    Full,
    Short,
    None,
};
StripLabel chooseStripLabel(int fullWidth, int shortWidth, int visibleWidth);

// A sector box of one lap in time mode.
struct SectorBox
{
    TimeValue start = 0;
    TimeValue end = 0;
    // The sector whose name and kind the box takes.
    int sector = 0;
};
// The sector boxes of a lap [lapStart, lapEnd] with one crossing time per
// sector; none when the counts differ. A boundary past the lap's end ends
// the boxes with one up to the lap's end.
std::vector<SectorBox> sectorBoxes(TimeValue lapStart, TimeValue lapEnd,
                                   const std::vector<TimeValue>& crossings, int sectorCount);

// A sector box of one lap in distance mode.
struct DistanceSectorBox
{
    double start = 0;
    double end = 0;
    int sector = 0;
};
// The sector boxes of a lap [lapStart, lapEnd] in metres, each sector's
// boundary at the lap's start plus the sector's distance from the start
// line; a boundary past the lap's end ends the boxes with one up to it.
// None without sectors or when the first boundary is not before the end.
std::vector<DistanceSectorBox> distanceSectorBoxes(double lapStart, double lapEnd,
                                                   const std::vector<double>& sectorDistances);

// ---- Rational times -----------------------------------------------------

// The greatest common divisor; std::runtime_error "gcd: x and y must be
// positive" unless both are positive.
std::int64_t gcd(std::int64_t x, std::int64_t y);

} // namespace lumo
