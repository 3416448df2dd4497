#include "gui/controls/SmartGradientProperty.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/GradientPicker.h"
#include "gui/controls/SharedPickerSlot.h"
#include "gui/widgets/AnimTimer.h"

#include <wx/window.h>

namespace korr {

using gui::wx::GradientPicker;
using gui::wx::SharedPickerSlot;

namespace {

// Set while a refused pick is put back into its picker: the picker's signal
// for that must not apply again.
bool restoringGradientPick = false;

void applyGradientPick(GradientPicker& picker, gui::wx::SmartGradient& target,
               const GuardedPtr<SmartGradientProperty>& property)
{
    if (restoringGradientPick)
        return;
    try {
        target = picker.gradient();
    } catch (const gui::wx::CircularReferenceError&) {
        restoringGradientPick = true;
        try {
            picker.setGradient(target);
        } catch (...) {
            restoringGradientPick = false;
            throw;
        }
        restoringGradientPick = false;
        return;
    }
    SmartGradientProperty* p = property.get();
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

SmartGradientProperty::SmartGradientProperty(const String& key, const String& label,
                                             SmartGradient& gradient, const String& description)
    : TPropertyBase(key, label, description), gradient_(&gradient)
{}

SmartGradientProperty::~SmartGradientProperty() = default;

SharedPickerSlot& SmartGradientProperty::sharedPicker()
{
    static SharedPickerSlot slot;
    return slot;
}

String SmartGradientProperty::valueText() const
{
    return effectiveValue().name();
}

void SmartGradientProperty::setValueText(const String& text)
{
    setValue(text);
}

void SmartGradientProperty::setValue(const String&)
{
    throw InternalException(String("SmartGradientProperty::setValue not expected"));
}

Variant SmartGradientProperty::value() const
{
    return Variant(valueText());
}

void SmartGradientProperty::setValue(const Variant&)
{
    throw InternalException(String("SmartGradientProperty::setValueVariant not expected"));
}

wxWindow* SmartGradientProperty::createEditor(Model*, wxWindow* parent)
{
    SharedPickerSlot& slot = sharedPicker();
    bool shared = false;
    wxWindow* window = slot.acquire(
        parent, [](wxWindow* p) -> wxWindow* { return new GradientPicker(p); }, shared);
    auto* picker = static_cast<GradientPicker*>(window);
    try {
        picker->setGradientAndDefault(*gradient_);
        GuardedPtr<SmartGradientProperty> self(this);
        gui::wx::SmartGradient* target = gradient_;
        auto connection = picker->gradientChanged.connect(
            [picker, target, self](const gui::wx::SmartGradient&) {
                applyGradientPick(*picker, *target, self);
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

void SmartGradientProperty::destroyEditor(Model*, wxWindow* editor)
{
    if (!editor || sharedPicker().release(editor))
        return;
    // A private picker may be closed from its own handling (a pick that the
    // host answers by ending the edit): it goes once that has finished, and
    // not at all when its parent has taken it first.
    editor->Hide();
    gui::wx::destroyLater(editor);
}

void SmartGradientProperty::drawValue(BasicGridCellRenderer&, ui::GridCellRenderInfo& context)
{
    const SmartGradient& effective = effectiveValue();
    gui::wx::GradientGridCellRenderer renderer(
        [&effective](gui::wx::GridCellRenderInfo&, gui::wx::Gradient& gradient, bool* draw) {
            gradient = effective.gradient();
            if (draw)
                *draw = effective.isSet();
        });
    renderer.draw(context);
}

bool SmartGradientProperty::isDefault() const
{
    return isChecked() || gradient_->isDefault();
}

bool SmartGradientProperty::resetToDefault()
{
    gradient_->resetToDefault();
    return true;
}

void SmartGradientProperty::serialize(Archive& archive)
{
    if (archive.beginElement(L"value")) {
        gradient_->serialize(archive);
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

void SmartGradientProperty::inheritFrom(TPropertyBase* parent)
{
    TPropertyBase::inheritFrom(parent);
    if (!parent)
        return;
    *gradient_ = parent->ownValue();
    gradient_->makeCurrentDefault();
}

} // namespace korr
