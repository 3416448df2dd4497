#pragma once
// GaugeScale: where the ticks of a gauge's value scale go, one rule for the
// tachometer's dial and the bar gauge. The ends are rounded to three
// significant digits (roundToThreeDigits). A tick count of 2 or more spaces
// that many ticks evenly over the rounded range; otherwise autoStep takes
// the smallest of 1, 2 and 5 times a power of ten (from 1e-6 up, for 100
// decades, then the distance itself) above the value distance that
// minSpacing covers on the screen between start and end, and counts the
// ticks that fit.
//
// Degenerate input stays bounded: start equal to end (or a distance that is
// not finite) divides by nothing and keeps the step of 1.0; a count is held
// to the bound given to the constructor (kMaxMajorTicks unless told
// otherwise), an automatic step that would give more ticks being widened
// to the range over that many; ends that are not finite give no ticks.
// Headless; any thread.
namespace txcore {

// Bounds of the tick counts the gauges draw.
constexpr int kMaxMajorTicks = 200;
constexpr int kMaxMinorTicks = 5000;

// x rounded to 3 significant digits, halves away from zero; 0 stays 0 and
// a non-finite x is returned as it is.
double roundToThreeDigits(double x);

struct GaugeScale
{
    // The value distance between two ticks.
    double step = 1.0;
    // The scale's end values (rounded).
    double minimum = 0.0;
    double maximum = 0.0;
    // The smallest distance two ticks may have on the screen, in the unit of
    // start and end.
    double minSpacing = 0.0;
    // Where the scale begins and ends on the screen (pixels or angles).
    double start = 0.0;
    double end = 0.0;
    // The number of ticks, the one at the minimum included.
    int tickCount = 0;

    GaugeScale() = default;
    GaugeScale(double minimum, double maximum, int tickCount, double minSpacing, double start,
               double end, int maxTicks = kMaxMajorTicks);

    // Sets step and tickCount from minSpacing (see above).
    void autoStep();

    // minimum + i * step.
    double value(int i) const { return minimum + i * step; }
    // Where tick i goes: start + (end - start) * (i * step) / (maximum -
    // minimum); start when the ends are equal.
    double position(int i) const;

private:
    int maxTicks_ = kMaxMajorTicks;
};

} // namespace txcore
