#include "gui/controls/SmartGradientProperty.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/GradientPicker.h"
#include "gui/controls/SharedPickerSlot.h"

#include <wx/window.h>

namespace korr {

using gui::wx::GradientPicker;
using gui::wx::SharedPickerSlot;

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
        auto connection =
            picker->gradientChanged.connect([picker, target, self](const gui::wx::SmartGradient&) {
                gui::wx::applyPickedValue(
                    *target, self, [picker] { return picker->gradient(); },
                    [picker](const gui::wx::SmartGradient& value) { picker->setGradient(value); });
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
    sharedPicker().close(editor);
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
