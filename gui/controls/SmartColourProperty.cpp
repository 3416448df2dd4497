/*
 * Connects the generic smart-value property to the colour picker and the colour swatch renderer.
 * Opening an editor runs makePicker() when a window is needed, then load() and showMultiple(); a
 * pick comes back through pickedSignal() and picked().
 */
#include "gui/controls/SmartColourProperty.h"

#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourPicker.h"

namespace korr {

using gui::wx::ColourGridCellRenderer;
using gui::wx::ColourPicker;

ColourPicker* ColourPropertyTraits::makePicker(wxWindow* parent)
{
    return new ColourPicker(parent, wxBORDER_NONE);
}

void ColourPropertyTraits::load(ColourPicker& picker, const Value& value)
{
    picker.setColourAndDefault(value);
}

ColourPropertyTraits::Value ColourPropertyTraits::picked(const ColourPicker& picker)
{
    return picker.colour();
}

// May raise colourChanged again; applyPickedValue ignores that while it is restoring.
void ColourPropertyTraits::putBack(ColourPicker& picker, const Value& value)
{
    picker.setColour(value);
}

// Runs after load() at each opening: true replaces the loaded colour with an empty one, false
// clears a mixed state the shared picker may still have from its last edit.
void ColourPropertyTraits::showMultiple(ColourPicker& picker, bool on)
{
    if (on)
        picker.setColour(gui::wx::SmartColour());
    picker.setMultipleValues(on);
}

Signal<const ColourPropertyTraits::Value&>& ColourPropertyTraits::pickedSignal(ColourPicker& picker)
{
    return picker.colourChanged;
}

void ColourPropertyTraits::drawValue(const Value& value, ui::GridCellRenderInfo& context)
{
    ColourGridCellRenderer renderer(
        [&value](gui::wx::GridCellRenderInfo&, ColourRgba& colour, bool& draw) {
            colour = value.colour();
            draw = value.isSet();
        });
    renderer.draw(context);
}

void ColourPropertyTraits::inherit(Value& own, const Value& parent)
{
    // The parent's colour is an object of its owner; following it does not
    // change it.
    own.setDefaultSource(const_cast<Value*>(&parent));
    own.resetToDefault();
}

// The header declares this instantiation extern, so its code is generated here, where ColourPicker
// is complete.
template class SmartValueProperty<ColourPropertyTraits>;

} // namespace korr
