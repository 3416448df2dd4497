/*
 * Connects the generic smart-value property to the gradient picker and the gradient swatch
 * renderer. There is no showMultiple() here, so createEditor() leaves that step out and a
 * multi-property's picker shows the first member's gradient even when the members differ.
 */
#include "gui/controls/SmartGradientProperty.h"

#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/GradientPicker.h"

#include <wx/window.h>

namespace korr {

using gui::wx::GradientPicker;

GradientPicker* GradientPropertyTraits::makePicker(wxWindow* parent)
{
    return new GradientPicker(parent);
}

void GradientPropertyTraits::load(GradientPicker& picker, const Value& value)
{
    picker.setGradientAndDefault(value);
}

GradientPropertyTraits::Value GradientPropertyTraits::picked(const GradientPicker& picker)
{
    return picker.gradient();
}

void GradientPropertyTraits::putBack(GradientPicker& picker, const Value& value)
{
    picker.setGradient(value);
}

Signal<const GradientPropertyTraits::Value&>&
GradientPropertyTraits::pickedSignal(GradientPicker& picker)
{
    return picker.gradientChanged;
}

void GradientPropertyTraits::drawValue(const Value& value, ui::GridCellRenderInfo& context)
{
    gui::wx::GradientGridCellRenderer renderer(
        [&value](gui::wx::GridCellRenderInfo&, gui::wx::Gradient& gradient, bool* draw) {
            gradient = value.gradient();
            // The renderer may pass no flag; the gradient is filled in either way.
            if (draw)
                *draw = value.isSet();
        });
    renderer.draw(context);
}

void GradientPropertyTraits::inherit(Value& own, const Value& parent)
{
    own = parent;
    // Must follow the assignment: it makes the current value the default, which before the copy
    // would still be the old gradient.
    own.makeCurrentDefault();
}

template class SmartValueProperty<GradientPropertyTraits>;

} // namespace korr
