#pragma once
// korr::SmartValueProperty<Traits>: the one form of the properties whose
// value is a smart value held by the owning object (which must outlive the
// property and its editors): SmartColourProperty and SmartGradientProperty.
// It shows the effective value's name and a swatch, edits it with the
// picker shared by every property of its kind (a second editor opened
// meanwhile gets a private one), and stores it in the child element
// "value". With a parent property, while checked the parent's value is the
// one shown and used.
//
// Picking a value assigns it to the owner's value; with a parent, a value at
// its default checks the property, another one unchecks it, else the change
// is reported (without a parent every pick is reported). A private picker is
// destroyed once the event handling that closed it has finished. A pick that
// would make the value follow itself is refused: the picker is put back and
// nothing else changes.
//
// Several properties of the kind met at the same place of several objects'
// models (several selected views) make one multi-property (makeMulti) over
// the first member's value: its editor shows that value, or, while the
// members' values differ, the mixed state (the traits' showMultiple, where
// they have one: the colour picker's "{Multiple}" with an empty colour);
// a pick goes to every member, each reporting its own change.
//
// Text and variant values are not taken: setValue and setValueVariant throw
// InternalException "<name>::setValue not expected" and
// "<name>::setValueVariant not expected". Reading an archive without "value"
// keeps the value and checks the property.
//
// The traits type gives the value (Value), its picker (Picker, complete only
// where the template is instantiated), the class name of the messages
// (name), the description of a property given none (description), how the
// picker is made, loaded, read and shown a value again (makePicker, load,
// picked, putBack), the picker's signal of a pick (pickedSignal), the
// drawing of the value in a grid cell (drawValue) and what a parent gives
// the own value (inherit). Main thread only.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/TPropertyBase.h"
#include "gui/controls/SharedPickerSlot.h"

#include <vector>

class wxWindow;

namespace korr {

template <class Traits>
class SmartValueProperty : public TPropertyBase<typename Traits::Value>
{
    using Base = TPropertyBase<typename Traits::Value>;

public:
    using Value = typename Traits::Value;

    SmartValueProperty(const String& key, const String& label, Value& value,
                       const String& description = String())
        : Base(key, label, Traits::description(label, description)), value_(&value)
    {}

    String valueText() const override { return this->effectiveValue().name(); }
    void setValueText(const String& text) override { setValue(text); }
    using Base::setValue;
    void setValue(const String&)
    {
        throw InternalException(String(Traits::name) + String("::setValue not expected"));
    }
    Variant value() const override { return Variant(valueText()); }
    void setValue(const Variant&) override
    {
        throw InternalException(String(Traits::name) + String("::setValueVariant not expected"));
    }
    void setValueVariant(const Variant& value) { setValue(value); }

    wxWindow* createEditor(Model* host, wxWindow* parent) override;
    void destroyEditor(Model*, wxWindow* editor) override { sharedPicker().close(editor); }
    void drawValue(BasicGridCellRenderer&, ui::GridCellRenderInfo& context) override
    {
        Traits::drawValue(this->effectiveValue(), context);
    }

    bool isDefault() const override { return this->isChecked() || value_->isDefault(); }
    bool resetToDefault() override
    {
        value_->resetToDefault();
        return true;
    }
    void serialize(Archive& archive) override;

    const Value& ownValue() const override { return *value_; }
    void setOwnValue(const Value& value) override { *value_ = value; }
    void inheritFrom(Base* parent) override
    {
        Base::inheritFrom(parent);
        if (parent)
            Traits::inherit(*value_, parent->ownValue());
    }

    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override;
    // The members a multi-property edits (empty for a plain property), and
    // whether their values differ.
    const std::vector<GuardedPtr<SmartValueProperty>>& members() const { return members_; }
    bool membersDiffer() const;

    // The picker every property of the kind edits with (null before the
    // first edit).
    static gui::wx::SharedPickerSlot& sharedPicker()
    {
        static gui::wx::SharedPickerSlot slot;
        return slot;
    }

protected:
    ~SmartValueProperty() override = default;

private:
    Value* value_;
    std::vector<GuardedPtr<SmartValueProperty>> members_;
};

template <class Traits>
RefCountedGuardedPtr<Property> SmartValueProperty<Traits>::makeMulti(Property* const* properties,
                                                                     int count)
{
    std::vector<GuardedPtr<SmartValueProperty>> members;
    for (int i = 0; i < count; ++i) {
        auto* p = dynamic_cast<SmartValueProperty*>(properties[i]);
        if (!p)
            return {};
        // Multi-properties never nest: one contributes its members.
        if (!p->members_.empty())
            members.insert(members.end(), p->members_.begin(), p->members_.end());
        else
            members.emplace_back(p);
    }
    if (members.empty() || !members.front())
        return {};
    SmartValueProperty* first = members.front().get();
    auto* multi = new SmartValueProperty(first->id(), first->name(), *first->value_, first->hint());
    multi->members_ = std::move(members);
    return RefCountedGuardedPtr<Property>(multi);
}

template <class Traits>
bool SmartValueProperty<Traits>::membersDiffer() const
{
    const SmartValueProperty* first = nullptr;
    for (const GuardedPtr<SmartValueProperty>& member : members_) {
        const SmartValueProperty* p = member.get();
        if (!p)
            continue;
        if (!first)
            first = p;
        else if (!(p->effectiveValue() == first->effectiveValue()))
            return true;
    }
    return false;
}

template <class Traits>
wxWindow* SmartValueProperty<Traits>::createEditor(Model*, wxWindow* parent)
{
    using Picker = typename Traits::Picker;
    gui::wx::SharedPickerSlot& slot = sharedPicker();
    bool shared = false;
    wxWindow* window = slot.acquire(
        parent, [](wxWindow* p) -> wxWindow* { return Traits::makePicker(p); }, shared);
    auto* picker = static_cast<Picker*>(window);
    try {
        Traits::load(*picker, *value_);
        if constexpr (requires { Traits::showMultiple(*picker, true); })
            Traits::showMultiple(*picker, membersDiffer());
        GuardedPtr<SmartValueProperty> self(this);
        Value* target = value_;
        const std::vector<GuardedPtr<SmartValueProperty>> members = members_;
        auto connection = Traits::pickedSignal(*picker).connect([picker, target, self,
                                                                 members](const Value&) {
            const auto read = [picker] { return Traits::picked(*picker); };
            const auto putBack = [picker](const Value& value) { Traits::putBack(*picker, value); };
            if (members.empty()) {
                gui::wx::applyPickedValue(*target, self, read, putBack);
                return;
            }
            for (const GuardedPtr<SmartValueProperty>& member : members)
                if (SmartValueProperty* p = member.get())
                    gui::wx::applyPickedValue(*p->value_, member, read, putBack);
        });
        if (shared)
            slot.storeConnection(connection);
        picker->Show();
    } catch (...) {
        if (shared)
            slot.abandon();
        else
            picker->Destroy();
        throw;
    }
    return picker;
}

template <class Traits>
void SmartValueProperty<Traits>::serialize(Archive& archive)
{
    if (archive.beginElement(L"value")) {
        value_->serialize(archive);
        archive.endElement();
        if (archive.loading()) {
            if (this->isChecked())
                this->setChecked(false);
            else
                this->valueChanged();
        }
    } else if (archive.loading()) {
        this->setChecked(true);
    }
}

} // namespace korr
