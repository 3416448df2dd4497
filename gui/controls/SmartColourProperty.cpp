#include "gui/controls/SmartColourProperty.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/SharedPickerSlot.h"
#include "gui/widgets/AnimTimer.h"

namespace korr {

using gui::wx::ColourGridCellRenderer;
using gui::wx::ColourPicker;
using gui::wx::SharedPickerSlot;

namespace {

// Set while a refused pick is put back into its picker: the picker's signal
// for that must not apply again.
bool restoringPick = false;

void applyPick(ColourPicker& picker, gui::wx::SmartColour& target,
               const GuardedPtr<SmartColourProperty>& property)
{
    if (restoringPick)
        return;
    try {
        target = picker.colour();
    } catch (const gui::wx::CircularReferenceError&) {
        restoringPick = true;
        try {
            picker.setColour(target);
        } catch (...) {
            restoringPick = false;
            throw;
        }
        restoringPick = false;
        return;
    }
    SmartColourProperty* p = property.get();
    if (!p)
        return;
    // Without a parent there is nothing to inherit: the flag shows nothing,
    // and a pick back to the default is a change like any other.
    if (!p->isCheckable())
        p->valueChanged();
    else if (target.isDefault())
        p->setChecked(true);
    else if (p->isChecked())
        p->setChecked(false);
    else
        p->valueChanged();
}

} // namespace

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
        auto connection = picker->colourChanged.connect(
            [picker, target, self](const gui::wx::SmartColour&) { applyPick(*picker, *target, self); });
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
    if (!editor || sharedPicker().release(editor))
        return;
    // A private picker may be closed from its own handling (a pick that the
    // host answers by ending the edit): it goes once that has finished, and
    // not at all when its parent has taken it first.
    editor->Hide();
    gui::wx::destroyLater(editor);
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
