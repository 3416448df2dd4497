/*
 * Computes the geometry and number texts of a dial gauge without painting. layoutTacho turns a
 * style and an input into a TachoLayout: angles first, then the box, centre and radii, and last
 * the tick scale and its decimals, which build on the earlier results. makeTickScale wraps
 * GaugeScale and also serves the bar layout. The remaining functions choose and clamp the range,
 * turn values into needle angles, place labels and format numbers; they keep no state between
 * calls.
 */
#include "app/gauges_model/TachoLayout.h"

#include "app/gauges_model/TachoStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace txcore {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Half away from zero, as the scales and the sixteenths of pixels round.
double roundHalfAway(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

int truncToInt(double x, int low, int high)
{
    // Only NaN differs from itself. Together with the two bounds this keeps the cast below
    // defined, as casting NaN or a value beyond int is not.
    if (!(x == x))
        return low;
    if (x <= low)
        return low;
    if (x >= high)
        return high;
    return static_cast<int>(x);
}

std::wstring widen(const char* text)
{
    std::wstring out;
    // Going through unsigned char keeps bytes above 127 from turning negative where char is
    // signed.
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return out;
}

} // namespace

double TickScale::angle(int i) const
{
    const double range = last - first;
    // Without a usable range the ticks collapse onto the start angle, as in GaugeScale::position.
    if (range == 0 || !std::isfinite(range))
        return angleStart;
    const double a = angleStart + (angleEnd - angleStart) * (i * step) / range;
    return std::isfinite(a) ? a : angleStart;
}

TickScale makeTickScale(double lower, double upper, int requestedCount, double angleStep,
                        double angleStart, double angleEnd, int maxCount)
{
    const GaugeScale gauge(lower, upper, requestedCount, angleStep, angleStart, angleEnd,
                           maxCount);
    TickScale scale;
    scale.first = gauge.minimum;
    scale.last = gauge.maximum;
    // A gauge without ticks can still carry its default step of 1.0, so 0 is stored instead.
    scale.step = gauge.tickCount > 0 ? gauge.step : 0.0;
    scale.count = gauge.tickCount;
    scale.angleStep = angleStep;
    scale.angleStart = angleStart;
    scale.angleEnd = angleEnd;
    return scale;
}

// A setting of 0 or more wins outright. A negative one falls back to the source's decimals, cut
// down to what the tick values really need; without a source it is passed on, and
// formatGaugeNumber reads a negative count as the value's own text form.
int tickDecimalPlaces(const TickScale& scale, int setting, bool hasSource, int sourceDecimals)
{
    if (setting >= 0)
        return setting;
    if (!hasSource)
        return setting;
    if (sourceDecimals <= 0)
        return sourceDecimals;
    int most = 0;
    for (int i = 0; i < scale.count; ++i) {
        char buffer[64];
        const double v = scale.value(i);
        // The limit also protects the buffer: 1e50 has 51 digits, which with sign, point, six
        // decimals and the terminator makes 60 characters.
        if (!std::isfinite(v) || std::fabs(v) > 1e50)
            continue;
        std::snprintf(buffer, sizeof buffer, "%f", v);
        std::size_t length = std::strlen(buffer);
        // Stripping zeros leaves the digits in use: 0.250000 becomes 0.25 and counts 2, while
        // 5.000000 becomes "5." and counts 0.
        while (length > 0 && buffer[length - 1] == '0')
            --length;
        buffer[length] = '\0';
        const char* point = std::strchr(buffer, '.');
        if (point)
            most = std::max(most, static_cast<int>(buffer + length - point - 1));
    }
    return std::min(sourceDecimals, most);
}

double dialAngle(double degrees)
{
    return (degrees + 90) * kPi / 180;
}

void effectiveRange(const vellora::Var& ownMinimum, const vellora::Var& ownMaximum, bool hasSource,
                    const vellora::Var& sourceMinimum, const vellora::Var& sourceMaximum,
                    vellora::Var& minimum, vellora::Var& maximum)
{
    const bool bothSet = ownMinimum.isDefined() && ownMaximum.isDefined();
    if (bothSet || !hasSource) {
        // With a source present, two own bounds whose payloads are both 0 count as no own range,
        // so a source range of -20..50 replaces them.
        if (hasSource && ownMinimum.payload() == 0 && ownMaximum.payload() == 0) {
            minimum = sourceMinimum;
            maximum = sourceMaximum;
        } else {
            minimum = ownMinimum;
            maximum = ownMaximum;
        }
        return;
    }
    // Reached only with a source and at least one own bound undefined; each bound is then chosen
    // separately, so own and source ends can mix.
    minimum = ownMinimum.isDefined() ? ownMinimum : sourceMinimum;
    maximum = ownMaximum.isDefined() ? ownMaximum : sourceMaximum;
}

vellora::Var clampValue(const vellora::Var& value, const vellora::Var& low,
                        const vellora::Var& high)
{
    // Compares as doubles but returns one of the three Vars. A NaN value fails both tests and
    // comes back unchanged.
    const double v = value.toDouble();
    if (v > high.toDouble())
        return high;
    if (v < low.toDouble())
        return low;
    return value;
}

double valueFraction(double value, double minimum, double maximum)
{
    // Sorted copies serve the clamping only; the division keeps the given order, so a reversed
    // range of 100..0 puts 25 at 0.75.
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    double v = value;
    if (v > hi)
        v = hi;
    else if (v < lo)
        v = lo;
    if (maximum == minimum)
        return 0;
    if (maximum > 1e24) {
        v /= 1000;
        minimum /= 1000;
        maximum /= 1000;
    }
    const double f = (v - minimum) / (maximum - minimum);
    // Written this way to catch NaN as well as negatives, so the needle rests at the start angle.
    if (!(f >= 0))
        return 0;
    return f > 1 ? 1 : f;
}

double needleAngle(double value, double minimum, double maximum, double startDegrees,
                   double endDegrees)
{
    const double f = valueFraction(value, minimum, maximum);
    // Adds the same quarter turn as dialAngle, so needle and ticks agree. From 45 to 315 degrees,
    // f = 0.5 gives 135 + 45 + 90 = 270 degrees, about 4.712.
    return ((endDegrees - startDegrees) * f + startDegrees + 90) * 0.017453292519943295;
}

// Finds where a ray from the centre of a w x h box in direction (ux, uy) leaves the box, measured
// from its top-left corner, with the corners cut off by r. The two axis directions are answered
// first because the general case divides by both components.
Offset labelOffset(double w, double h, double ux, double uy, double r)
{
    const double hx = static_cast<int>(w / 2);
    const double hy = static_cast<int>(h / 2);
    if (ux == 0)
        return {hx, uy > 0 ? h : 0};
    if (uy == 0)
        return {ux > 0 ? w : 0, hy};
    // Tries the top or bottom edge first; if that point lies beyond the sides, the ray leaves
    // through a side and s is taken from the width.
    double s = hy / std::fabs(uy);
    const double x = hx + s * ux;
    if (x < 0 || x > w)
        s = hx / std::fabs(ux);
    double dx = s * ux;
    double dy = s * uy;
    const double cx = std::max(0.0, w / 2 - r);
    const double cy = std::max(0.0, h / 2 - r);
    if (std::fabs(dx) > cx && std::fabs(dy) > cy) {
        // Scales the parts beyond cx and cy so that they add up to r, which cuts the corner along
        // a straight line. A 20 x 20 box with r = 4 and a diagonal ray has dx = dy = 10 and cx =
        // cy = 6, so k = 4 / 8 and both become 8.
        const double k = r / ((std::fabs(dx) - cx) + (std::fabs(dy) - cy));
        const double ax = k * (std::fabs(dx) - cx) + cx;
        const double ay = k * (std::fabs(dy) - cy) + cy;
        dx = dx < 0 ? -ax : ax;
        dy = dy < 0 ? -ay : ay;
    }
    return {hx + dx, hy + dy};
}

std::wstring formatGaugeNumber(double value, int decimals)
{
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value < 0 ? L"-\u221e" : L"\u221e";
    if (decimals < 0)
        return vellora::Var::ofDouble(value).toString().ToStdWstring();
    char buffer[512];
    // The cap of 20 keeps the largest double, 309 digits before the point, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 20), value);
    return widen(buffer);
}

std::wstring integerTickLabel(const TickScale& scale, int i)
{
    const double value = scale.value(i);
    if (!std::isfinite(value))
        return formatGaugeNumber(value, 0);
    char buffer[512];
    // Whole values (either side of zero) are labelled as they are.
    if (std::fabs(value - std::trunc(value)) < 1e-8) {
        std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
        return widen(buffer);
    }
    if (i >= 1 && value - scale.value(i - 1) >= 10.0) {
        // Reached when ticks lie at least 10 apart, where rounding a label matters little: 12.5
        // after 0 reads 13. The explicit rounding is needed because printf commonly rounds such
        // ties to even, giving 12.
        std::snprintf(buffer, sizeof buffer, "%.0f", roundHalfAway(value));
        return widen(buffer);
    }
    // Fractional ticks that are closer together, or have no predecessor, get no label: with 0,
    // 2.5, 5 the middle one stays blank.
    return std::wstring();
}

TachoLayout layoutTacho(const TachoStyle& style, const TachoLayoutInput& input)
{
    using S = TachoSetting;
    TachoLayout l;
    l.pi = kPi;
    l.twoPi = kTwoPi;
    l.tickDecimals = -1;

    l.startAngle = dialAngle(style.real(S::StartAngle));
    l.endAngle = dialAngle(style.real(S::EndAngle));
    l.sweep = l.endAngle - l.startAngle;
    // Works with the style's own radius, not yet scaled to pixels, and turns negative when the end
    // angle lies below the start.
    l.minorArcSteps = truncToInt(
        kTwoPi * style.real(S::TickRadiusMinor) * 0.02 * (l.sweep / kTwoPi), -1000000, 1000000);

    l.rangeMinimumVar = input.minimum;
    l.rangeMaximumVar = input.maximum;
    l.rangeMinimum = input.minimum.toDouble();
    l.rangeMaximum = input.maximum.toDouble();
    l.span = (input.maximum - input.minimum).toDouble();

    // The smaller window side sets the size, and a negative one counts as 0.
    const int size = std::max(0, std::min(input.windowWidth, input.windowHeight));
    l.boxWidth = truncToInt(size * style.real(S::ScaleX), -1000000000, 1000000000);
    l.boxHeight = truncToInt(size * style.real(S::ScaleY), -1000000000, 1000000000);

    l.centreX = l.boxWidth * style.real(S::CenterX);
    l.centreY = l.boxHeight * style.real(S::CenterY);
    l.radius = std::min(l.boxWidth, l.boxHeight) / 2.0;
    if (style.flag(S::CenterXView)) {
        // The centre lies inside the box so far; this moves it into the window. A 400 x 300 window
        // with scale 1 has a box 300 wide, so the offset is 50 and a centre of 0.5 lands at 200.
        l.offsetX = (input.windowWidth - l.boxWidth) / 2.0;
        l.centreX += l.offsetX;
    }
    if (style.flag(S::CenterYView)) {
        l.offsetY = (input.windowHeight - l.boxHeight) / 2.0;
        l.centreY += l.offsetY;
    }

    l.tickRadius = style.real(S::TickRadius) * l.radius;
    l.majorTickRadius = style.real(S::TickRadiusMajor) * l.radius;
    l.minorTickRadius = style.real(S::TickRadiusMinor) * l.radius;
    // Angle times radius: the arc's ends as lengths along the minor tick circle.
    l.minorArcStart = l.startAngle * l.minorTickRadius;
    l.minorArcEnd = l.endAngle * l.minorTickRadius;
    l.minorCircumference = style.real(S::TickRadiusMinor) * kTwoPi;

    const int majorTicks = style.integer(S::MajorTicks);
    l.majorTickCount = majorTicks == 0 ? 11 : majorTicks;
    l.labelRadius = (l.minorTickRadius + l.majorTickRadius) / 2;
    l.majorTickAngle = l.sweep / l.majorTickCount;

    // Receives the raw tick setting, not the substituted 11. With 0 the step is chosen
    // automatically and the eleventh of the sweep acts as least spacing: a range of 0..130 needs
    // more than 11.8 per tick, takes 20 and gets 7 ticks.
    l.tickScale =
        makeTickScale(input.multiplier * l.rangeMinimum, input.multiplier * l.rangeMaximum,
                      majorTicks, l.majorTickAngle, l.startAngle, l.endAngle);
    // Needs the finished scale, because it inspects the tick values.
    l.tickDecimals = tickDecimalPlaces(l.tickScale, style.integer(S::TickDecimalPlaces),
                                       input.hasSource, input.sourceDecimals);
    return l;
}

} // namespace txcore
