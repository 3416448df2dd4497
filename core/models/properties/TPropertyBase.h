#pragma once
// korr::TPropertyBase<T>: the base of properties whose value is an object
// the owner holds (a smart colour, a smart gradient) and that may inherit it
// from a parent property of the same kind. While a parent is set and the
// checked flag is on, the property shows and uses the parent's value
// (effectiveValue); the property grid shows the flag as the property's
// "unset" state. Changing the flag reports a value change.
//
// A value change is reported through valueChanged: the `changed` signal,
// then the listeners (unless the property has expired or a slot destroyed
// it). The parent is held by a guarded pointer: once it goes the property
// has no parent. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/Property.h"

namespace korr {

template <class T>
class TPropertyBase : public Property
{
public:
    using ValueType = T;

    const String& id() const override { return description_->id(); }
    const String& name() const override { return description_->name(); }
    const String& hint() const override { return description_->hint(); }
    const PropertyDescriptionPtr& description() const { return description_; }
    // The text form of the value.
    String toString() const { return valueText(); }

    virtual bool isChecked() const { return parent_.get() != nullptr && checked_; }
    // Stores the flag; reports a value change when it changed.
    virtual void setChecked(bool checked)
    {
        if (checked == checked_)
            return;
        checked_ = checked;
        valueChanged();
    }
    virtual bool isCheckable() const { return parent_.get() != nullptr; }
    // Back to the default value; true when it could.
    virtual bool resetToDefault() = 0;
    // The parent's effective value while checked, else the own one.
    virtual const T& effectiveValue() const
    {
        if (isChecked())
            return parent_->effectiveValue();
        return ownValue();
    }
    virtual const T& ownValue() const = 0;
    virtual void setOwnValue(const T& value) = 0;
    // Stores the parent (null: none).
    virtual void inheritFrom(TPropertyBase* parent) { parent_ = GuardedPtr<TPropertyBase>(parent); }
    TPropertyBase* parentProperty() const { return parent_.get(); }

    // The property grid's unset state is the checked flag.
    bool isUnset() const override { return isChecked(); }
    bool canUnset() const override { return isCheckable(); }
    void setUnset(bool unset) override { setChecked(unset); }

    void valueChanged() override
    {
        if (expired_)
            return;
        GuardedPtr<Property> self(this);
        changed.emit();
        if (self)
            notifyListeners();
    }
    bool isExpired() const override { return expired_; }
    void expire() override { expired_ = true; }

    Signal0 changed;

protected:
    TPropertyBase(const String& key, const String& label, const String& description)
        : description_(describeProperty(key, label, description))
    {}
    ~TPropertyBase() override = default;

private:
    PropertyDescriptionPtr description_;
    GuardedPtr<TPropertyBase> parent_;
    bool checked_ = false;
    bool expired_ = false;
};

} // namespace korr
