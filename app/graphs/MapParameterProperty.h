#pragma once
// The properties of the 3D map graph's lighting parameters: a real value
// shown from offset to offset + scale (ScaledRealProperty), edited with a
// knob whose low end is the offset and whose span is the scale (a scale of
// 0 leaves the knob's span as it is), one knob step a tenth of the scale
// (ScaledRealEditValue binds the knob to the property). The text of a
// value is rounded to 6 decimal places.
//
// MapParameterProperty reaches its parameter through a guarded pointer to
// the view: once the view is gone it reads 0 and ignores writes. A write
// goes through MapGraphWin::setParameter (held to the parameter's span;
// numbers that are not finite ignored) and announces the value when it
// changed. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "gui/widgets/EditValue.h"

namespace korr {

class MapGraphWin;

class ScaledRealProperty : public PropertyBase2<IntToType<1>, double, RealPropertyPolicy>
{
public:
    using Base = PropertyBase2<IntToType<1>, double, RealPropertyPolicy>;

    ScaledRealProperty(PropertyDescriptionPtr description, double defaultValue);

    virtual double offset() const = 0;
    virtual double scale() const = 0;
    virtual void setScaledValue(double value) = 0;
    // value = t x scale + offset.
    void setNormalised(double t) { setScaledValue(t * scale() + offset()); }
    virtual double scaledValue() const = 0;
    // (value - offset) / scale; 0 when the scale is 0.
    double normalised() const;

    String valueText() const override;
    // A text or variant that is no number changes nothing.
    void setValueText(const String& text) override;
    Variant value() const override { return Variant(scaledValue()); }
    void setValue(const Variant& value) override;
    // A knob edit with spin arrows, bound to this property.
    wxWindow* createEditor(Model* host, wxWindow* parent) override;
    wxWindow* createEditor(const EditorRequest& request) override
    {
        return createEditor(request.host, request.parent);
    }

protected:
    void setTypedValue(const double& value) override { setScaledValue(value); }
    double typedValue() const override { return scaledValue(); }
};

class MapParameterProperty final : public ScaledRealProperty
{
public:
    MapParameterProperty(MapGraphWin& view, int index);

    double offset() const override;
    double scale() const override;
    void setScaledValue(double value) override;
    double scaledValue() const override;

private:
    int index_;
    GuardedPtr<GuardedObject> alive_;
    MapGraphWin* view_;
};

// The knob's edit target: forwards to the property; one step is a tenth of
// the range.
class ScaledRealEditValue final : public gui::wx::EditValue
{
public:
    explicit ScaledRealEditValue(ScaledRealProperty& property) : property_(&property) {}

    void setText(const String& text) override { property_->setValueText(text); }
    void setPosition(double position) override { property_->setNormalised(position); }
    void setValue(double value) override { property_->setScaledValue(value); }
    String text() const override { return property_->valueText(); }
    double position() const override { return property_->normalised(); }
    double value() const override { return property_->scaledValue(); }
    void step(int n) override { property_->setNormalised(property_->normalised() + n * 0.1); }

private:
    ScaledRealProperty* property_;
};

} // namespace korr
