/*
 * Keeps a bar gauge's ends, tick count, label font and appearance within their allowed ranges, and
 * publishes the scale's settings as editable properties. Values come from the input object's
 * limits, from direct calls or through the properties, which end in the same setters and so meet
 * the same checks. The scale's setters report back through one callback, while the appearance
 * setters leave that to their caller. Pixels are the stored font size; points are worked out from
 * them and the screen's DPI.
 */
#include "app/dashboard/gauges/BarScale.h"

#include "app/gauges_model/BarLayout.h"
#include "ecu/objects/Parameter.h"

#include <algorithm>
#include <cmath>

namespace txcore {

using korr::String;
using korr::translate;

// Runs for refused values too, so the callback means that a setter was called, not that something
// differs.
void BarScale::notify()
{
    if (changed_)
        changed_();
}

// The object is not owned. A null object leaves both ends as they were.
void BarScale::setObject(vellora::Parameter* object)
{
    object_ = object;
    if (object) {
        vellora::Var low, high;
        object->viewRange(low, high);
        // Each end is judged alone: with an undefined low limit and a high one of 200, only the
        // maximum changes. The limit is kept as the object gave it, not turned into a double.
        if (low.isDefined() && std::isfinite(low.toDouble()))
            minimum_ = low;
        if (high.isDefined() && std::isfinite(high.toDouble()))
            maximum_ = high;
    }
    notify();
}

// The ends are not compared, so a minimum above the maximum is stored as given.
void BarScale::setMinimum(double value)
{
    if (std::isfinite(value))
        minimum_ = vellora::Var::ofDouble(value);
    notify();
}

void BarScale::setMaximum(double value)
{
    if (std::isfinite(value))
        maximum_ = vellora::Var::ofDouble(value);
    notify();
}

void BarScale::assignRange(double minimum, double maximum)
{
    if (std::isfinite(minimum))
        minimum_ = vellora::Var::ofDouble(minimum);
    if (std::isfinite(maximum))
        maximum_ = vellora::Var::ofDouble(maximum);
}

void BarScale::setMajorTicks(int count)
{
    majorTicks_ = std::clamp(count, 0, kMaxMajorTicks);
    notify();
}

void BarScale::setLabelFontSize(double pixels)
{
    // The test must come before the clamp, which would let a NaN through because its comparisons
    // are all false.
    if (std::isfinite(pixels))
        labelFontSize_ = std::clamp(pixels, kMinFontPixels, kMaxFontPixels);
    notify();
}

void BarScale::setLabelFontPoints(double points)
{
    // 9 points at 96 DPI are 96 * 9 / 72 = 12 pixels. Going through the pixel setter applies its
    // limits and its single callback.
    setLabelFontSize(screenDpi_ * points / 72.0);
}

void BarScale::setScreenDpi(double dpi)
{
    // A DPI of zero would break the division in labelFontPoints. The pixel size stays: 12 pixels
    // read as 9 points at 96 DPI and as 6 at 144.
    if (std::isfinite(dpi) && dpi > 0)
        screenDpi_ = dpi;
}

double BarScale::fraction(const vellora::Var& value, bool* outside) const
{
    if (!object_) {
        if (outside)
            *outside = true;
        return 0;
    }
    return barClampedFraction(value.toDouble(), minimum(), maximum(), outside);
}

// The properties ask `scale` anew at each read and write, so they may outlive the scale: reads
// then give 0 and writes do nothing. The defaults are fixed when this runs, from the object set at
// that time.
void BarScale::defineProperties(korr::PropertyModel& model, std::function<BarScale*()> scale)
{
    using korr::describeProperty;
    // Without an object the defaults are the scale's own first ends, so that
    // an end left at its default reads back as it was written.
    double low = 0;
    double high = 1;
    if (BarScale* own = scale(); own && own->object()) {
        vellora::Var a, b;
        own->object()->viewRange(a, b);
        low = a.toDouble();
        high = b.toDouble();
    }
    // This helper captures by reference because it is used only within this call; the getter and
    // setter inside outlive it and so copy `scale` and the member pointers.
    const auto real = [&](const char* key, const char* caption, const char* help,
                          double defaultValue, double (BarScale::*get)() const,
                          void (BarScale::*set)(double)) {
        korr::RealPropertyPolicy policy;
        policy.setDefault(defaultValue);
        model.add(korr::makeProperty(
                      policy,
                      describeProperty(String(key), translate(String(caption)),
                                       translate(String(help))),
                      [scale, get] {
                          BarScale* s = scale();
                          return s ? (s->*get)() : 0.0;
                      },
                      [scale, set](double v) {
                          if (BarScale* s = scale())
                              (s->*set)(v);
                      })
                      .get());
    };
    real("minimum", "Minimum", "Minimum value.", low, &BarScale::minimum, &BarScale::setMinimum);
    real("maximum", "Maximum", "Maximum value.", high, &BarScale::maximum, &BarScale::setMaximum);
    korr::SignedIntPolicy ticks;
    ticks.setDefault(0);
    model.add(korr::makeProperty(
                  ticks,
                  describeProperty(
                      String("ticks_major"), translate(String("Major Ticks")),
                      translate(String("Number of major ticks.  Use '0' for automatic handling."))),
                  [scale] {
                      BarScale* s = scale();
                      return s ? s->majorTicks() : 0;
                  },
                  [scale](int n) {
                      if (BarScale* s = scale())
                          s->setMajorTicks(n);
                  })
                  .get());
    // Both entries edit the one stored pixel size: writing 18 points at 96 DPI makes the pixel
    // entry read 24, and of two writes the later one stands.
    const char* fontHelp = "Size of the font used to draw the major tick labels.";
    real("label_font_size", "Label Font Size", fontHelp, 11.0, &BarScale::labelFontSize,
         &BarScale::setLabelFontSize);
    real("label_font_size_pts", "Label Font PointSize", fontHelp, 9.0, &BarScale::labelFontPoints,
         &BarScale::setLabelFontPoints);
}

bool BarAppearance::setOrientation(Orientation orientation)
{
    // An enum cast from a stored number can hold a value outside its names, so both directions are
    // tested explicitly.
    if (orientation != Orientation::Vertical && orientation != Orientation::Horizontal)
        return false;
    if (orientation == orientation_)
        return false;
    orientation_ = orientation;
    return true;
}

void BarAppearance::setLabelDecimals(int decimals)
{
    // 20 becomes 14 and -5 becomes -1, the automatic setting.
    labelDecimals_ = std::clamp(decimals, -1, 14);
}

} // namespace txcore
