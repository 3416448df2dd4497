#pragma once
// korr::SmartColourProperty: a property whose value is a smart colour held by
// the owning object (SmartValueProperty.h over ColourPropertyTraits). It
// shows the effective colour's name ("Red", "#0000FF") and a swatch, edits it
// with the colour picker shared by every colour property, and stores it in
// the child element "value". An empty description is replaced by the label.
// With a parent property, the parent's colour is the own colour's default
// (the own colour follows it after a reset), and while checked the parent's
// colour is the one shown and used.
//
// The messages of the refused text and variant values name
// "SmartColourProperty". Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/SmartValueProperty.h"

class wxWindow;

namespace korr {

namespace gui::wx {
class ColourPicker;
} // namespace gui::wx

struct ColourPropertyTraits
{
    using Value = gui::wx::SmartColour;
    using Picker = gui::wx::ColourPicker;
    static constexpr const char* name = "SmartColourProperty";

    static String description(const String& label, const String& description)
    {
        return description.empty() ? label : description;
    }
    // A borderless colour picker.
    static Picker* makePicker(wxWindow* parent);
    // setColourAndDefault.
    static void load(Picker& picker, const Value& value);
    static Value picked(const Picker& picker);
    static void putBack(Picker& picker, const Value& value);
    // The mixed state of several colours (an empty colour, "{Multiple}"),
    // or none.
    static void showMultiple(Picker& picker, bool on);
    static Signal<const Value&>& pickedSignal(Picker& picker);
    // The colour's swatch, none while unset.
    static void drawValue(const Value& value, ui::GridCellRenderInfo& context);
    // The parent's colour becomes the default and the own colour follows it.
    static void inherit(Value& own, const Value& parent);
};

extern template class SmartValueProperty<ColourPropertyTraits>;
using SmartColourProperty = SmartValueProperty<ColourPropertyTraits>;

} // namespace korr
