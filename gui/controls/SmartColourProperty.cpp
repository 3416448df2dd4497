#include "gui/controls/SmartColourProperty.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/SharedPickerSlot.h"

namespace korr {

using gui::wx::ColourGridCellRenderer;
using gui::wx::ColourPicker;
using gui::wx::SharedPickerSlot;

SmartColourProperty::SmartColourProperty(const String& key, const String& label,
                                         SmartColour& colour, const String& description)
    : TPropertyBase(key, label, description.empty() ? label : description), colour_(&colour)
{}

SmartColourProperty::~SmartColourProperty() = default;

SharedPickerSlot& SmartColourProperty::sharedPicker()
{
    static SharedPickerSlot slot;
    return slot;
}

String SmartColourProperty::valueText() const
{
    return effectiveValue().name();
}

void SmartColourProperty::setValueText(const String& text)
{
    setValue(text);
}

void SmartColourProperty::setValue(const String&)
{
    throw InternalException(String("SmartColourProperty::setValue not expected"));
}

Variant SmartColourProperty::value() const
{
    return Variant(valueText());
}

void SmartColourProperty::setValue(const Variant&)
{
    throw InternalException(String("SmartColourProperty::setValueVariant not expected"));
}

wxWindow* SmartColourProperty::createEditor(Model*, wxWindow* parent)
{
    SharedPickerSlot& slot = sharedPicker();
    bool shared = false;
    wxWindow* window = slot.acquire(
        parent, [](wxWindow* p) -> wxWindow* { return new ColourPicker(p, wxBORDER_NONE); },
        shared);
    auto* picker = static_cast<ColourPicker*>(window);
    try {
        picker->setColourAndDefault(*colour_);
        GuardedPtr<SmartColourProperty> self(this);
        gui::wx::SmartColour* target = colour_;
        auto connection =
            picker->colourChanged.connect([picker, target, self](const gui::wx::SmartColour&) {
                gui::wx::applyPickedValue(
                    *target, self, [picker] { return picker->colour(); },
                    [picker](const gui::wx::SmartColour& value) { picker->setColour(value); });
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

void SmartColourProperty::destroyEditor(Model*, wxWindow* editor)
{
    sharedPicker().close(editor);
}

void SmartColourProperty::drawValue(BasicGridCellRenderer&, ui::GridCellRenderInfo& context)
{
    const SmartColour& effective = effectiveValue();
    ColourGridCellRenderer renderer(
        [&effective](gui::wx::GridCellRenderInfo&, ColourRgba& colour, bool& draw) {
            colour = effective.colour();
            draw = effective.isSet();
        });
    renderer.draw(context);
}

bool SmartColourProperty::isDefault() const
{
    return isChecked() || colour_->isDefault();
}

bool SmartColourProperty::resetToDefault()
{
    colour_->resetToDefault();
    return true;
}

void SmartColourProperty::serialize(Archive& archive)
{
    if (archive.beginElement(L"value")) {
        colour_->serialize(archive);
        archive.endElement();
        if (archive.loading()) {
            if (isChecked())
                setChecked(false);
            else
                valueChanged();
        }
    } else if (archive.loading()) {
        setChecked(true);
    }
}

void SmartColourProperty::inheritFrom(TPropertyBase* parent)
{
    TPropertyBase::inheritFrom(parent);
    if (!parent)
        return;
    // The parent's colour is an object of its owner; following it does not
    // change it.
    colour_->setDefaultSource(const_cast<SmartColour*>(&parent->ownValue()));
    colour_->resetToDefault();
}

} // namespace korr
