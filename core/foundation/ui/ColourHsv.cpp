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
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

} // namespace

Hsv colourToHsv(ColourWord colour)
{
    const double r = redOf(colour) / 255.0;
    const double g = greenOf(colour) / 255.0;
    const double b = blueOf(colour) / 255.0;
    Hsv hsv;
    const double largest = std::max({r, g, b});
    const double smallest = std::min({r, g, b});
    hsv.value = largest;
    if (largest == 0.0)
        return hsv;
    const double d = largest - smallest;
    hsv.saturation = d / largest;
    if (d == 0.0)
        return hsv;
    double hue;
    if (largest == r)
        hue = (g - b) / d;
    else if (largest == g)
        hue = (b - r) / d + 2.0;
    else
        hue = (r - g) / d + 4.0;
    hue *= 60.0;
    if (hue < 0.0)
        hue += 360.0;
    hsv.hue = hue;
    return hsv;
}

ColourWord colourFromHsv(double hue, double saturation, double value, std::uint8_t alpha)
{
    if (!std::isfinite(hue))
        hue = 0.0;
    hue = std::fmod(hue, 360.0);
    if (hue < 0.0)
        hue += 360.0;
    const double s = clampUnit(saturation);
    const double v = clampUnit(value);
    const double h = hue / 60.0;
    // fmod can round a tiny negative hue up to 360 itself: sector 6 is 0.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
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
