#pragma once
// korr::SmartColourProperty: a property whose value is a smart colour held by
// the owning object (which must outlive the property and its editors). It
// shows the effective colour's name ("Red", "#0000FF") and a swatch, edits it
// with the colour picker shared by every colour property (a second editor
// opened meanwhile gets a private one), and stores it in the child element
// "value". With a parent property, the parent's colour is the own colour's
// default, and while checked the parent's colour is the one shown and used.
//
// Picking a colour assigns it to the owner's colour; with a parent, a colour
// at its default checks the property, another one unchecks it, else the
// change is reported (without a parent every pick is reported). A private
// picker is destroyed once the event handling that closed it has finished.
// A pick that would make the colour follow itself is refused: the picker is
// put back and nothing else changes.
//
// Text and variant values are not taken: setValue and setValueVariant throw
// InternalException "SmartColourProperty::setValue not expected" and
// "SmartColourProperty::setValueVariant not expected". Reading an archive
// without "value" keeps the colour and checks the property. Main thread only.
#include "core/foundation/ui/SmartColour.h"
#include "core/models/properties/TPropertyBase.h"

class wxWindow;

namespace korr::gui::wx {
class ColourPicker;
class SharedPickerSlot;
} // namespace korr::gui::wx

namespace korr {

class SmartColourProperty : public TPropertyBase<gui::wx::SmartColour>
{
public:
    using SmartColour = gui::wx::SmartColour;

    // An empty description is replaced by the label.
    SmartColourProperty(const String& key, const String& label, SmartColour& colour,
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

    const SmartColour& ownValue() const override { return *colour_; }
    void setOwnValue(const SmartColour& value) override { *colour_ = value; }
    void inheritFrom(TPropertyBase* parent) override;

    // The picker every colour property edits with (null before the first
    // edit).
    static gui::wx::SharedPickerSlot& sharedPicker();

protected:
    ~SmartColourProperty() override;

private:
    SmartColour* colour_;
};

} // namespace korr
