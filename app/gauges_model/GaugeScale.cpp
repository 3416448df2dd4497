#include "app/gauges_model/GaugeScale.h"

#include <algorithm>
#include <cmath>

namespace txcore {

namespace {

// Half away from zero, as the scales round.
double scaleRoundHalfAway(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

int truncatedCount(double x, int low, int high)
{
    if (!(x == x) || x <= low)
        return low;
    if (x >= high)
        return high;
    return static_cast<int>(x);
}

// The first of 1e-6, 2e-6, 5e-6, 1e-5, ... above a; a itself after 100
// decades.
double niceStepAbove(double a)
{
    double b = 0.000001;
    for (int decade = 0; decade < 100; ++decade, b *= 10) {
        for (double factor : {1.0, 2.0, 5.0})
            if (factor * b > a)
                return factor * b;
    }
    return a;
}

} // namespace

double roundToThreeDigits(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    double d = std::pow(10.0, std::floor(std::log10(std::fabs(x))) + 1);
    if (x < 0)
        d = -d;
    if (d == 0 || !std::isfinite(d))
        return x;
    return scaleRoundHalfAway(x / d * 1000) / 1000 * d;
}

GaugeScale::GaugeScale(double minimum, double maximum, int tickCount, double minSpacing,
                       double start, double end, int maxTicks)
    : minimum(roundToThreeDigits(minimum)), maximum(roundToThreeDigits(maximum)),
      minSpacing(minSpacing), start(start), end(end), maxTicks_(std::max(maxTicks, 2))
{
    if (!std::isfinite(this->maximum - this->minimum))
        return; // no ticks
    if (tickCount >= 2) {
        this->tickCount = std::min(tickCount, maxTicks_);
        step = (this->maximum - this->minimum) / (this->tickCount - 1);
        return;
    }
    autoStep();
}

void GaugeScale::autoStep()
{
    const double span = maximum - minimum;
    if (!std::isfinite(span)) {
        tickCount = 0;
        return;
    }
    // Equal ends on the screen give no distance: the step stays as it is.
    if (end != start) {
        const double a = span * minSpacing / (end - start);
        if (std::isfinite(a))
            step = niceStepAbove(a);
    }
    const double count = span / step + 1.0;
    if (!(count < maxTicks_ + 1.0)) {
        // Too many ticks for the step: widen it to the most ticks allowed.
        tickCount = maxTicks_;
        step = span / (maxTicks_ - 1);
        return;
    }
    tickCount = truncatedCount(count, 0, maxTicks_);
}

double GaugeScale::position(int i) const
{
    const double range = maximum - minimum;
    if (range == 0 || !std::isfinite(range))
        return start;
    const double p = start + (end - start) * (i * step) / range;
    return std::isfinite(p) ? p : start;
}

} // namespace txcore
