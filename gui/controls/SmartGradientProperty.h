#pragma once
// korr::SmartGradientProperty: a property whose value is a smart gradient
// held by the owning object (SmartValueProperty.h over
// GradientPropertyTraits). It shows the effective gradient's name (an entry
// name, or "{Gradient}" for a literal) and a swatch, edits it with the
// gradient picker shared by every gradient property, and stores it in the
// child element "value". The description is taken as given. With a parent
// property, the own gradient takes the parent's as its value and default,
// and while checked the parent's gradient is the one shown and used.
//
// The messages of the refused text and variant values name
// "SmartGradientProperty". Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/controls/SmartValueProperty.h"
#include "gui/graphics/SmartGradient.h"

class wxWindow;

namespace korr {

namespace gui::wx {
class GradientPicker;
} // namespace gui::wx

struct GradientPropertyTraits
{
    using Value = gui::wx::SmartGradient;
    using Picker = gui::wx::GradientPicker;
    static constexpr const char* name = "SmartGradientProperty";

    static String description(const String&, const String& description) { return description; }
    static Picker* makePicker(wxWindow* parent);
    // setGradientAndDefault.
    static void load(Picker& picker, const Value& value);
    static Value picked(const Picker& picker);
    static void putBack(Picker& picker, const Value& value);
    static Signal<const Value&>& pickedSignal(Picker& picker);
    // The gradient's swatch, none while unset.
    static void drawValue(const Value& value, ui::GridCellRenderInfo& context);
    // The parent's gradient becomes the own value and its default.
    static void inherit(Value& own, const Value& parent);
};

extern template class SmartValueProperty<GradientPropertyTraits>;
using SmartGradientProperty = SmartValueProperty<GradientPropertyTraits>;

} // namespace korr
