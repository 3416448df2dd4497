/*
 * Converts between RGB bytes and hue, saturation and value. One template serves both forward
 * conversions, its precision set by the type of the array passed in: double for colourToHsv, float
 * for rgbToHsv. colourFromHsv first brings its inputs into range, then splits the hue into six
 * sectors of 60 degrees.
 */
#include "core/foundation/ui/ColourHsv.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

namespace {

// 0..1 to a byte, rounded to the nearest; the argument is already clamped.
std::uint8_t toByte(double fraction)
{
    return static_cast<std::uint8_t>(std::lround(fraction * 255.0));
}

double clampUnit(double x)
{
    // NaN is caught first because std::clamp would pass it through to the rounding.
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

// The conversion in the precision of T: hue, saturation, value.
template <class T>
void toHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue, T (&hsv)[3])
{
    const T r = red / T(255);
    const T g = green / T(255);
    const T b = blue / T(255);
    const T largest = std::max({r, g, b});
    const T smallest = std::min({r, g, b});
    hsv[0] = T(0);
    hsv[1] = T(0);
    hsv[2] = largest;
    if (largest == T(0))
        return;
    const T d = largest - smallest;
    hsv[1] = d / largest;
    // A grey has no hue of its own: 0.
    if (d == T(0))
        return;
    T hue;
    if (largest == r)
        hue = (g - b) / d;
    else if (largest == g)
        hue = (b - r) / d + T(2);
    else
        hue = (r - g) / d + T(4);
    hue *= T(60);
    if (hue < T(0))
        hue += T(360);
    hsv[0] = hue;
}

} // namespace

Hsv colourToHsv(ColourWord colour)
{
    double hsv[3];
    toHsv(redOf(colour), greenOf(colour), blueOf(colour), hsv);
    return Hsv{hsv[0], hsv[1], hsv[2]};
}

void rgbToHsv(const ColourRgba& rgb, float (&hsv)[3])
{
    toHsv(rgb.red, rgb.green, rgb.blue, hsv);
}

ColourWord colourFromHsv(double hue, double saturation, double value, std::uint8_t alpha)
{
    // Infinity counts as 0 too: fmod would turn it into NaN, whose cast to int is undefined.
    if (!std::isfinite(hue))
        hue = 0.0;
    hue = std::fmod(hue, 360.0);
    // fmod keeps the sign, so -30 is still -30 here and becomes 330.
    if (hue < 0.0)
        hue += 360.0;
    const double s = clampUnit(saturation);
    const double v = clampUnit(value);
    const double h = hue / 60.0;
    // fmod can round a tiny negative hue up to 360 itself: sector 6 is 0.
    const int sector = static_cast<int>(h) % 6;
    // When h is exactly 6, f is 0, which agrees with sector 0.
    const double f = h - std::floor(h);
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    // In each sector one channel is v, one is p, and the third falls as q or rises as t. Hue 90
    // with saturation and value 1 is sector 1 with f = 0.5: red is q, byte 128, green is 255 and
    // blue 0.
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return colourWord(toByte(r), toByte(g), toByte(b), alpha);
}

} // namespace korr::gui::wx
