#pragma once
// Integer properties edited like real numbers: the value is an int, the
// policy a RealPropertyPolicy with its default, its range (lower bound and
// span, shown on a spin knob) and its display digits.
//
// PropertyBase2<Access, int, RealPropertyPolicy> differs from a real
// property in these points: the text is the value as a real number in the
// policy's format; a number read from text or a Variant is rounded to the
// display digits when they are 0 or more (halves away from zero), then
// truncated to an integer, the range holding only what the knob sets (so
// 2.7 gives 2 without a digit
// limit, 3 with the digits 0), and set only when it differs; a number that
// is not finite or does not fit an int changes nothing. Its Variant is an
// integer. A read-only property ignores texts.
//
// The editor is the number edit when the span is 0, else the knob over
// lower .. lower + span, linked to the property through a
// RealPropertyEditorTarget.
//
// Property2<PropertyAccessorMfn<Owner, T>, Policy> binds a getter and a
// setter member function of a guarded owner (a window class); once the
// owner is gone it is read-only, and reading or writing it raises
// ObjectExpiredException. Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korr {

template <class Access>
class PropertyBase2<Access, int, RealPropertyPolicy> : public Property
{
public:
    using ValueType = int;
    using PolicyType = RealPropertyPolicy;

    // Emitted with the new value after every change.
    Signal<int> changedSignal;

    PropertyBase2(RealPropertyPolicy policy, PropertyDescriptionPtr description)
        : policy_(std::move(policy)), description_(std::move(description))
    {}

    const RealPropertyPolicy& policy() const { return policy_; }
    RealPropertyPolicy& policy() { return policy_; }
    const PropertyDescriptionPtr& description() const { return description_; }

    const String& id() const override { return description_->id(); }
    const String& name() const override { return description_->name(); }
    const String& hint() const override { return description_->hint(); }

    String valueText() const override { return policy_.toText(double(typedValue())); }
    void setValueText(const String& text) override
    {
        if (isExpired() || isReadOnly())
            return;
        double x = 0.0;
        if (policy_.fromText(text, x))
            writeNumber(x);
    }
    Variant value() const override { return Variant(std::int32_t(typedValue())); }
    void setValue(const Variant& value) override
    {
        if (isExpired() || isReadOnly())
            return;
        double x = 0.0;
        const bool ok = value.isString() || value.isUtf8String()
                            ? policy_.fromText(value.toString(), x)
                            : policy_.fromVariant(value, x);
        if (ok)
            writeNumber(x);
    }
    // The write path of editors and code: ignored when expired or unchanged;
    // a setter's exception is reported, not propagated.
    void writeValue(const int& value)
    {
        if (!isExpired())
            writeConverted(value);
    }

    wxWindow* createEditor(Model*, wxWindow* parent) override
    {
        return makeEditor(parent, policy_.editorStyle);
    }
    wxWindow* createEditor(const EditorRequest& request) override
    {
        return makeEditor(request.parent,
                          request.inGridCell ? ui::kEditorStyleInCell : ui::kEditorStyleThemed);
    }

    bool isDefault() const override { return isUnset() || policy_.isDefault(double(typedValue())); }
    bool shouldSave() const override
    {
        switch (policy_.saveMode) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            return !isDefault();
        }
    }
    void valueChanged() override
    {
        if (isExpired())
            return;
        GuardedPtr<Property> self(this);
        changedSignal.emit(typedValue());
        if (self)
            notifyListeners();
    }
    bool isExpired() const override { return expired_; }
    void expire() override { expired_ = true; }
    void serialize(Archive& archive) override { serializeValueAttribute(archive); }

    bool equals(const Property& other) const override
    {
        auto* o = dynamic_cast<const PropertyBase2*>(&other);
        return o && o->typedValue() == typedValue();
    }
    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override
    {
        if (description_->flags() & PropertyDescription::kNoMultiEdit)
            return {};
        using Multi = MultiProperty<PropertyBase2>;
        std::vector<GuardedPtr<PropertyBase2>> members;
        for (int i = 0; i < count; ++i) {
            auto* p = dynamic_cast<PropertyBase2*>(properties[i]);
            if (!p)
                return {};
            if (auto* multi = dynamic_cast<Multi*>(p)) {
                for (const GuardedPtr<PropertyBase2>& member : multi->members())
                    members.push_back(member);
            } else {
                members.emplace_back(p);
            }
        }
        if (members.empty())
            return {};
        return RefCountedGuardedPtr<Property>(new Multi(std::move(members)));
    }

    virtual void setTypedValue(const int& value) = 0;
    virtual int typedValue() const = 0;

private:
    void writeNumber(double x)
    {
        // The policy already rounded to its digits and held the range.
        if (const std::optional<int> v = property_detail::truncatedInteger(x, -1))
            writeConverted(*v);
    }
    void writeConverted(int v)
    {
        if (isUniform() && v == typedValue())
            return;
        GuardedPtr<Property> self(this);
        try {
            setTypedValue(v);
        } catch (const ObjectExpiredException&) {
            throw;
        } catch (const std::exception& e) {
            ui::reportException(e);
        }
        if (self)
            valueChanged();
    }
    wxWindow* makeEditor(wxWindow* parent, int style)
    {
        auto* factory = ui::editorControls();
        if (!factory)
            return nullptr;
        if (policy_.span != 0.0) {
            ui::KnobEditor* knob = factory->createKnobEdit(parent, style);
            if (!knob)
                return nullptr;
            knob->setRange(policy_.minimum, policy_.span);
            RCPtr<RealPropertyEditorTarget<PropertyBase2>> target(
                new RealPropertyEditorTarget<PropertyBase2>(*this, policy_));
            knob->setTarget(target);
            knob->changed.connect(this, [target](double v) {
                if (!std::isnan(v))
                    target->setValue(v);
            });
            property_detail::followProperty(
                *this, *knob,
                [](const RealPropertyPolicy&, ui::KnobEditor& k, PropertyBase2& p) {
                    k.setValue(double(p.typedValue()));
                },
                [](ui::KnobEditor& k) { k.setText(String()); });
            return knob->window();
        }
        ui::NumberEditor* edit = factory->createNumberEdit(parent, style, ui::NumberEditor::Real);
        if (!edit)
            return nullptr;
        edit->committed.connect(this, [this](const String& text) { setValueText(text); });
        property_detail::followProperty(
            *this, *edit,
            [](const RealPropertyPolicy&, ui::NumberEditor& e, PropertyBase2& p) {
                e.setText(p.valueText());
            },
            [](ui::NumberEditor& e) { e.setText(String()); });
        return edit->window();
    }

    RealPropertyPolicy policy_;
    PropertyDescriptionPtr description_;
    bool expired_ = false;
};

// A getter and a setter member function of an owner that may go away.
template <class Owner, class T>
struct PropertyAccessorMfn
{
    using Getter = T (Owner::*)() const;
    using Setter = void (Owner::*)(T);
};

template <class Owner, class T, class Policy>
class Property2<PropertyAccessorMfn<Owner, T>, Policy>
    : public PropertyBase2<IntToType<1>, T, Policy>
{
public:
    using Base = PropertyBase2<IntToType<1>, T, Policy>;
    using Access = PropertyAccessorMfn<Owner, T>;

    Property2(Policy policy, PropertyDescriptionPtr description, Owner* owner,
              typename Access::Getter getter, typename Access::Setter setter)
        : Base(std::move(policy), std::move(description)), owner_(owner), getter_(getter),
          setter_(setter)
    {}

    T typedValue() const override
    {
        Owner* owner = owner_.get();
        if (!owner || this->isExpired())
            throw ObjectExpiredException();
        return (owner->*getter_)();
    }
    // The owner's setter; ObjectExpiredException once the owner is gone.
    void setTypedValue(const T& value) override
    {
        Owner* owner = owner_.get();
        if (!owner)
            throw ObjectExpiredException();
        (owner->*setter_)(value);
    }
    bool isReadOnly() const override { return this->isExpired() || !owner_.get(); }
    Owner* owner() const { return owner_.get(); }

private:
    GuardedPtr<Owner> owner_;
    typename Access::Getter getter_;
    typename Access::Setter setter_;
};

template <class Policy, class Owner, class T>
RCPtr<Property2<PropertyAccessorMfn<Owner, T>, Policy>>
makeMemberProperty(Policy policy, PropertyDescriptionPtr description, Owner* owner,
                   T (Owner::*getter)() const, void (Owner::*setter)(T))
{
    using P = Property2<PropertyAccessorMfn<Owner, T>, Policy>;
    return RCPtr<P>(new P(std::move(policy), std::move(description), owner, getter, setter));
}

} // namespace korr
