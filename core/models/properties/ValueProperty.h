#pragma once
// korr::ValueProperty<T, Policy>: a property that holds its own value (a
// switch, a whole number or a real number of a gauge's style) and may follow
// a linked property of the same kind. While it has a linked property and the
// following flag is on, its value is the linked one's and every change of
// the linked value is announced again by this property; the properties
// panel shows the flag as the property's check box. setValue (and every
// edit, text and Variant) stores the value, ends following and announces the
// change even when the value did not change.
//
// The policy (BoolPropertyPolicy, SignedIntPolicy, RealPropertyPolicy, ...)
// gives the text and Variant forms, the rounding of reals to its decimals
// (halves away from zero), an empty text as NaN where it allows it, the
// default and the editor (the toolkit's check box, number edit or knob edit
// through the installed editor controls). Default: while following, or when
// the value is the policy's default. Stored as the attribute "value" under
// the property's key by the policy's save mode (1 always, 2 when not
// default, any other never); reading always reads.
//
// The linked property is held by a guarded pointer: once it goes the
// property follows nothing. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/PropertyPolicy.h"
#include "core/models/properties/TPropertyBase.h"

namespace korr {

template <class T, class Policy>
class ValueProperty : public TPropertyBase<T>
{
public:
    using ValueType = T;
    using PolicyType = Policy;

    ValueProperty(const String& key, const String& label, const String& help, Policy policy,
                  T value = T())
        : TPropertyBase<T>(key, label, help), policy_(std::move(policy)), value_(value)
    {
        // The editors follow the change signal with the value.
        this->changed.connect(this, [this] { changedSignal.emit(typedValue()); });
    }
    ~ValueProperty() override { linkConnection_.disconnect(); }

    const Policy& policy() const { return policy_; }
    Policy& policy() { return policy_; }

    // The linked value while following, else the own one.
    T typedValue() const { return this->effectiveValue(); }
    // Stores the value, ends following and announces the change.
    void writeValue(const T& value)
    {
        if (this->isExpired())
            return;
        value_ = value;
        if (this->isChecked())
            this->setChecked(false); // announces
        else
            this->valueChanged();
    }
    void setTypedValue(const T& value) { writeValue(value); }

    // TPropertyBase
    const T& ownValue() const override { return value_; }
    void setOwnValue(const T& value) override { writeValue(value); }
    bool resetToDefault() override
    {
        if constexpr (requires { policy_.hasDefault; }) {
            if (!policy_.hasDefault)
                return false;
            writeValue(policy_.defaultValue);
            return true;
        } else {
            return false;
        }
    }
    // Follows `parent` (null: none): its changes are announced again while
    // following. The same one again changes nothing.
    void inheritFrom(TPropertyBase<T>* parent) override
    {
        if (parent == this->parentProperty())
            return;
        linkConnection_.disconnect();
        TPropertyBase<T>::inheritFrom(parent);
        if (parent)
            linkConnection_ = parent->changed.connect(this, [this] {
                if (this->isChecked())
                    this->valueChanged();
            });
    }

    // Property
    String valueText() const override { return policy_.toText(typedValue()); }
    // A text the policy does not read changes nothing.
    void setValueText(const String& text) override
    {
        T value{};
        if (!this->isExpired() && policy_.fromText(text, value))
            writeValue(value);
    }
    Variant value() const override { return policy_.toVariant(typedValue()); }
    // Text Variants are read as text, others converted by the policy.
    void setValue(const Variant& variant) override
    {
        if (this->isExpired())
            return;
        T value{};
        const bool ok = variant.isString() || variant.isUtf8String()
                            ? policy_.fromText(variant.toString(), value)
                            : policy_.fromVariant(variant, value);
        if (ok)
            writeValue(value);
    }
    wxWindow* createEditor(Model*, wxWindow* parent) override
    {
        return policy_.createEditor(*this, parent, policy_.editorStyle);
    }
    wxWindow* createEditor(const EditorRequest& request) override
    {
        return policy_.createEditor(*this, request.parent,
                                    request.inGridCell ? ui::kEditorStyleInCell
                                                       : ui::kEditorStyleThemed);
    }
    int checkBoxState() const override
    {
        if constexpr (requires { Policy::kCheckBox; })
            return this->isExpired() ? -1 : (typedValue() ? 1 : 0);
        else
            return -1;
    }
    bool isDefault() const override
    {
        if (this->isChecked())
            return true;
        if constexpr (requires { policy_.isDefault(value_); })
            return policy_.isDefault(value_);
        else
            return false;
    }
    bool shouldSave() const override
    {
        switch (policy_.saveMode) {
        case SaveAlways:
            return true;
        case SaveIfChanged:
            return !isDefault();
        default:
            return false;
        }
    }
    void serialize(Archive& archive) override { this->serializeValueAttribute(archive); }
    bool equals(const Property& other) const override
    {
        auto* o = dynamic_cast<const ValueProperty*>(&other);
        return o && policy_.same(typedValue(), o->typedValue());
    }

    // Emitted with the value after every change.
    Signal<T> changedSignal;

private:
    Policy policy_;
    T value_;
    SignalConnectionTemporary linkConnection_;
};

} // namespace korr
