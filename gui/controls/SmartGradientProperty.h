#pragma once
// korr::SmartGradientProperty: a property whose value is a smart gradient held
// by the owning object (which must outlive the property and its editors). It
// shows the effective gradient's name (an entry name, or "{Gradient}" for a
// literal) and a swatch, and stores it in the child element "value". With a
// parent property, the own gradient takes the parent's as its value and
// default, and while checked the parent's gradient is the one shown and used.
// It edits with the gradient picker shared by every gradient property (a
// second editor opened meanwhile gets a private one, destroyed on close).
//
// Picking a gradient assigns it to the owner's gradient; with a parent, a
// gradient at its default checks the property, another one unchecks it,
// else the change is reported (without a parent every pick is reported). A
// private picker is destroyed once the event handling that closed it has
// finished. A pick that would make the gradient follow itself is refused:
// the picker is put back and nothing else changes.
//
// Text and variant values are not taken: setValue and setValueVariant throw
// InternalException "SmartGradientProperty::setValue not expected" and
// "SmartGradientProperty::setValueVariant not expected". Reading an archive
// without "value" keeps the gradient and checks the property. Main thread
// only.
#include "gui/graphics/SmartGradient.h"
#include "core/models/properties/TPropertyBase.h"

class wxWindow;

namespace korr::gui::wx {
class SharedPickerSlot;
} // namespace korr::gui::wx

namespace korr {

class SmartGradientProperty : public TPropertyBase<gui::wx::SmartGradient>
{
public:
    using SmartGradient = gui::wx::SmartGradient;

    SmartGradientProperty(const String& key, const String& label, SmartGradient& gradient,
                        const String& description = String());

    String valueText() const override;
    void setValueText(const String& text) override;
    using TPropertyBase::setValue;
    void setValue(const String& text);
    Variant value() const override;
    void setValue(const Variant& value) override;
    void setValueVariant(const Variant& value) { setValue(value); }

    wxWindow* createEditor(Model* host, wxWindow* parent) override;
    void destroyEditor(Model* host, wxWindow* editor) override;
    void drawValue(BasicGridCellRenderer& renderer, ui::GridCellRenderInfo& context) override;

    bool isDefault() const override;
    bool resetToDefault() override;
    void serialize(Archive& archive) override;

    const SmartGradient& ownValue() const override { return *gradient_; }
    void setOwnValue(const SmartGradient& value) override { *gradient_ = value; }
    void inheritFrom(TPropertyBase* parent) override;

    // The picker every gradient property edits with (null before the first
    // edit).
    static gui::wx::SharedPickerSlot& sharedPicker();

protected:
    ~SmartGradientProperty() override;

private:
    SmartGradient* gradient_;
};

} // namespace korr
