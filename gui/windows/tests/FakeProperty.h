#pragma once
// A property for the form and grid tests: a text value edited in a text
// field, a flag edited in a check box or a number in a spin box; its enabled, read-only and locked
// states are set by the test, and it counts the editors handed back to it.
#include "core/foundation/values/Variant.h"
#include "core/models/properties/Property.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/SpinBox.h"

#include <functional>
#include <wx/textctrl.h>

namespace korr::testing {

class FakeProperty : public Property
{
public:
    enum Kind
    {
        Text,
        Flag,
        Number,
        NoEditor,
    };

    FakeProperty(String id, String name, Kind kind = Text, String hint = String())
        : id_(std::move(id)), name_(std::move(name)), hint_(std::move(hint)), kind_(kind)
    {}

    const String& id() const override { return id_; }
    const String& name() const override { return name_; }
    const String& hint() const override { return hint_; }
    String valueText() const override { return value_; }
    void setValueText(const String& text) override
    {
        value_ = text;
        valueChanged();
    }
    Variant value() const override { return Variant(value_); }
    void setValue(const Variant& value) override { setValueText(value.toString()); }
    wxWindow* createEditor(Model*, wxWindow* parent) override
    {
        if (onCreate)
            onCreate();
        switch (kind_) {
        case Flag:
            return new gui::wx::CheckBox(parent, name_);
        case Number:
            return new gui::wx::SpinBox(parent, 0, 100, 50);
        case NoEditor:
            return nullptr;
        default: {
            auto* field = new wxTextCtrl(parent, wxID_ANY, value_);
            // The typed text is the value once the field goes.
            GuardedPtr<FakeProperty> self(this);
            field->Bind(wxEVT_DESTROY, [self, field](wxWindowDestroyEvent& event) {
                event.Skip();
                if (FakeProperty* p = self.get(); p && event.GetEventObject() == field)
                    p->committed = field->GetValue();
            });
            return field;
        }
        }
    }
    void destroyEditor(Model*, wxWindow* editor) override
    {
        ++handedBack;
        if (onDestroy)
            onDestroy();
        if (editor)
            editor->Destroy();
    }
    bool isDefault() const override { return false; }
    void valueChanged() override { notifyListeners(); }
    void expire() override {}
    bool isReadOnly() const override { return readOnly; }
    bool isLocked() const override { return locked; }

    bool readOnly = false;
    bool locked = false;
    int handedBack = 0;
    String committed;
    std::function<void()> onCreate;
    std::function<void()> onDestroy;

private:
    String id_;
    String name_;
    String hint_;
    Kind kind_;
    String value_;
};

} // namespace korr::testing
