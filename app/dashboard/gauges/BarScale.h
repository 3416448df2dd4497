#pragma once
// BarScale: the scale of a bar gauge, a plain record owned by the view: the
// input object, the bar's two ends, the requested number of major ticks (0:
// automatic) and the label font size in pixels. Every setter, setObject
// included, ends by calling the change callback when one is set.
//
// What a stored layout may hold is checked here: a non-finite end or font
// size keeps the value before it, a font size is held to 1 to 1000 pixels
// and the tick count to 0 to kMaxMajorTicks.
//
// Also the bar's appearance settings with their checks (BarAppearance) and
// the properties
// the bar gauge defines over its scale and its appearance
// (defineBarProperties, for the view and for whatever stands in for it).
// Main thread only.
#include "app/dashboard/gauges/GaugeChoices.h"
#include "app/dashboard/gauges/ParameterLimitsPolicy.h"
#include "app/gauges_model/TachoLayout.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/values/Var.h"

#include <functional>

namespace vellora {
class Parameter;
}

namespace txcore {

class BarScale
{
public:
    static constexpr double kMinFontPixels = 1.0;
    static constexpr double kMaxFontPixels = 1000.0;

    // The change callback.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Stores the object and, when it is not null, takes its limits as the
    // two ends.
    void setObject(vellora::Parameter* object);
    vellora::Parameter* object() const { return object_; }

    // The ends as doubles; setters store a double.
    double minimum() const { return minimum_.toDouble(); }
    double maximum() const { return maximum_.toDouble(); }
    const vellora::Var& minimumVar() const { return minimum_; }
    const vellora::Var& maximumVar() const { return maximum_; }
    void setMinimum(double value);
    void setMaximum(double value);
    // Both ends without the change callback (the limits dialog's view
    // range); non-finite ends are kept as before.
    void assignRange(double minimum, double maximum);

    int majorTicks() const { return majorTicks_; }
    void setMajorTicks(int count);

    // The label font size in pixels, and in points at the screen's vertical
    // DPI (96 until the view says otherwise).
    double labelFontSize() const { return labelFontSize_; }
    void setLabelFontSize(double pixels);
    double labelFontPoints() const { return labelFontSize_ * 72.0 / screenDpi_; }
    void setLabelFontPoints(double points);
    void setScreenDpi(double dpi);
    double screenDpi() const { return screenDpi_; }

    // Where the value lies between minimum and maximum, held to 0..1;
    // `outside` tells whether it lay beyond either end (or there is no
    // object: then 0).
    double fraction(const vellora::Var& value, bool* outside = nullptr) const;

    // "Minimum", "Maximum", "Major Ticks", "Label Font Size" and "Label
    // Font PointSize" at the model's root, over the scale that `scale`
    // gives while it gives one.
    static void defineProperties(korr::PropertyModel& model,
                                 std::function<BarScale*()> scale);

private:
    void notify();

    std::function<void()> changed_;
    vellora::Parameter* object_ = nullptr;
    vellora::Var minimum_ = vellora::Var::ofInt32(0);
    vellora::Var maximum_ = vellora::Var::ofInt32(1);
    int majorTicks_ = 0;
    double labelFontSize_ = 11.0;
    double screenDpi_ = 96.0;
};

// The bar's appearance as the view keeps it, with the rules a stored
// layout must keep: a direction outside the table is refused, the label
// decimals are held to -1 (the object's own) to 14.
class BarAppearance
{
public:
    Orientation orientation() const { return orientation_; }
    // False (nothing stored) when unchanged or not a direction.
    bool setOrientation(Orientation orientation);
    bool displayValue() const { return displayValue_; }
    void setDisplayValue(bool on) { displayValue_ = on; }
    int labelDecimals() const { return labelDecimals_; }
    void setLabelDecimals(int decimals);

private:
    Orientation orientation_ = Orientation::Vertical;
    bool displayValue_ = true;
    int labelDecimals_ = -1;
};

// The bar's own properties, in order: "Input Value" and "Update Rate" come
// from the view before; then in the category "appearance" "Orientation",
// "Display Value", "Label Decimals"; then the scale's and "Limits" at the
// root. `Target`, a korr::GuardedObject, has orientation(), setOrientation(),
// displayValue(), setDisplayValue(), labelDecimals(), setLabelDecimals(),
// scale(), limits() and setLimits(); the properties reach it through a
// guarded pointer and do nothing once it has gone.
template <class Target>
void defineBarProperties(korr::PropertyModel& model, Target* target)
{
    using korr::describeProperty;
    using korr::String;
    using korr::translate;
    korr::GuardedPtr<Target> self(target);
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    model.addProperty(
        korr::makeProperty(
            OrientationPolicy(),
            describeProperty(String("orientation"), translate(String("Orientation")),
                             translate(String("The direction of the bar."))),
            [self] { return self ? self->orientation() : Orientation::Vertical; },
            [self](Orientation value) {
                if (self)
                    self->setOrientation(value);
            })
            .get(),
        appearance);
    korr::BoolPropertyPolicy flag;
    flag.setDefault(true);
    model.addProperty(korr::makeProperty(
                          flag,
                          describeProperty(String("display_value"), translate(String("Display Value")),
                                           translate(String("Display value on the gauge."))),
                          [self] { return self ? self->displayValue() : true; },
                          [self](bool on) {
                              if (self)
                                  self->setDisplayValue(on);
                          })
                          .get(),
                      appearance);
    korr::SignedIntPolicy decimals;
    decimals.setDefault(-1);
    model.addProperty(
        korr::makeProperty(
            decimals,
            describeProperty(String("label_decimals"), translate(String("Label Decimals")),
                             translate(String("Precision of axis labels.  Set to -1 for auto."))),
            [self] { return self ? self->labelDecimals() : -1; },
            [self](int n) {
                if (self)
                    self->setLabelDecimals(n);
            })
            .get(),
        appearance);
    BarScale::defineProperties(model, [self]() -> BarScale* {
        return self ? &self->scale() : nullptr;
    });
    // The limits dialog edits the entry in place; the target then applies it.
    addLimitsProperty(model, *target, *target->limits(), [self] {
        if (self)
            self->setLimits(self->limits());
    });
}

} // namespace txcore
