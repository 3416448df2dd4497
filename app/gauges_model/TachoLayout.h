#pragma once
// The tachometer's layout: pure functions that turn the style, the window
// size and the dial's range into the pixel geometry and the tick scale the
// painter uses, plus the small pieces of arithmetic the painter shares with
// other gauges (value clamp, needle fraction, label placement).
//
// Angles are radians in device coordinates (x to the right, y downwards): 0
// points right, pi/2 down, and angles grow clockwise on the screen. A style
// angle in degrees maps to (degrees + 90) * pi / 180, so a style angle of 0
// points straight down.
//
// Degenerate input stays bounded: an empty range (first tick equal to the
// last) or equal start and end angles put every tick at the start angle,
// a tick count never exceeds kMaxMajorTicks (kMaxMinorTicks for the minor
// ticks), and no function returns a NaN angle or coordinate for finite
// input. Headless; any thread.
#include "app/gauges_model/GaugeScale.h"
#include "ecu/values/Var.h"

#include <string>
#include <vector>

namespace txcore {

class TachoStyle;

// The major or minor tick values and their angles: a GaugeScale over the
// dial's sweep, under the names the painter uses.
struct TickScale
{
    double first = 0;
    double last = 0;
    double step = 0;
    int count = 0;
    double angleStep = 0;
    double angleStart = 0;
    double angleEnd = 0;

    // first + i * step.
    double value(int i) const { return first + i * step; }
    // The angle of tick i: start + (end - start) * (i * step) / (last - first);
    // the start angle when first equals last.
    double angle(int i) const;
};

// The tick scale over [lower, upper]: the GaugeScale of (lower, upper,
// requestedCount, angleStep, angleStart, angleEnd, maxCount). Equal angles
// keep the step of 1.0 within the bound; non-finite bounds give no ticks.
TickScale makeTickScale(double lower, double upper, int requestedCount, double angleStep,
                        double angleStart, double angleEnd, int maxCount = kMaxMajorTicks);

// The decimals of the tick labels: `setting` when 0 or more. Otherwise
// (automatic) without a source the negative setting itself; with one its
// decimal places when they are 0 or less, else the smaller of them and the
// largest count of decimals of the tick values printed with "%f" and
// trailing zeros dropped.
int tickDecimalPlaces(const TickScale& scale, int setting, bool hasSource, int sourceDecimals);

// The layout record, recomputed from scratch for every paint.
struct TachoLayout
{
    double pi = 0;
    double twoPi = 0;
    double startAngle = 0;
    double endAngle = 0;
    double sweep = 0;
    int minorArcSteps = 0;
    vellora::Var rangeMinimumVar;
    vellora::Var rangeMaximumVar;
    double rangeMinimum = 0;
    double rangeMaximum = 0;
    double span = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
    double centreX = 0;
    double centreY = 0;
    double radius = 0;
    double tickRadius = 0;
    double majorTickRadius = 0;
    double minorTickRadius = 0;
    double minorArcStart = 0;
    double minorArcEnd = 0;
    double minorCircumference = 0;
    int majorTickCount = 0;
    double labelRadius = 0;
    double majorTickAngle = 0;
    TickScale tickScale;
    int tickDecimals = -1;
};

// What the layout needs besides the style: the window size (0 x 0 without
// a window), the dial's range, the multiplier and the value source's
// decimal places.
struct TachoLayoutInput
{
    int windowWidth = 0;
    int windowHeight = 0;
    vellora::Var minimum;
    vellora::Var maximum;
    double multiplier = 1.0;
    bool hasSource = false;
    int sourceDecimals = -1;
};

// A style angle in degrees as a device angle in radians.
double dialAngle(double degrees);

TachoLayout layoutTacho(const TachoStyle& style, const TachoLayoutInput& input);

// The dial's range: when both own limits are set, or there is no source,
// the own limits, except that two own limits that are both zero give way to
// the source's when there is one; otherwise the source's limits, each
// replaced by the own one where that is set.
void effectiveRange(const vellora::Var& ownMinimum, const vellora::Var& ownMaximum, bool hasSource,
                    const vellora::Var& sourceMinimum, const vellora::Var& sourceMaximum,
                    vellora::Var& minimum, vellora::Var& maximum);

// The high limit when the value is above it, else the low limit when it is
// below it, else the value (compared as doubles).
vellora::Var clampValue(const vellora::Var& value, const vellora::Var& low,
                        const vellora::Var& high);

// (v - minimum) / (maximum - minimum) with v clamped into the ordered
// range; 0 when the limits are equal; limits above 1e24 are first divided
// by 1000; the result is held to [0, 1] (0 for NaN).
double valueFraction(double value, double minimum, double maximum);

// The needle angle of a value: ((end - start) * fraction + start + 90) in
// degrees, as radians. A reversed range runs backwards.
double needleAngle(double value, double minimum, double maximum, double startDegrees,
                   double endDegrees);

// The point of a w-by-h box (from its top-left corner) where a ray from its
// centre in direction (ux, uy) leaves the box with corners chamfered by r.
struct Offset
{
    double x = 0;
    double y = 0;
};
Offset labelOffset(double w, double h, double ux, double uy, double r);

// Tick and value texts: "NaN", "-∞" or "∞" for non-finite values;
// otherwise the value in fixed notation with `decimals` places (-1: up to
// 10 decimals with trailing zeros dropped).
std::wstring formatGaugeNumber(double value, int decimals);
// The label of major tick i of an integer-valued input: the integer when
// the value has no fraction, else the rounded value when it is at least 10
// above the previous tick, else nothing.
std::wstring integerTickLabel(const TickScale& scale, int i);

} // namespace txcore
