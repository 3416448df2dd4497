#pragma once
// CreateComTypeEditor: the editor of one element of an ECU value, chosen
// from its type, in this order: none when the object is read-only (unless
// kEditReadOnly) or belongs to no definition; an enumeration drop-down over
// the element (read-only; the native one with kNativeCombos; a choice is
// written and then tells the notifier the edit was accepted); for a comms code
// the comcode selector (app/telemetry/ComcodeSelector.h) over the object's
// definition, searching an initial text or else opening its list; for an on/off value (a one-bit
// scaling or raw range) a drop-down of the texts of raw 0 and raw 1, in that order; for a
// switch input, PWM, A/D input or output pin code (tested in that order) its pin selector
// (PinSelector.h) with the initial text in its field; for an object
// with the attribute "can_id" the CAN identifier edit holding the value as
// an integer; otherwise the knob editor (KnobEditor.h; kKnobWithoutSpin and
// kKnobTextOnly pass through), for a modifier channel with its program
// button (ProgrammingKnobEditor.h). Choices are written with write flags 2,
// through an EditorTarget (EditorTarget.h): an unchanged value writes nothing.
//
// A whole map or table (no element position given) is not edited in place:
// it gets the editor the installed map/table maker makes (a button that
// opens the object's grid). The calibration editors install the maker when
// they register their views; without one a map or table gets no editor.
// Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"

#include <cstdint>
#include <functional>

class wxWindow;

namespace vellora {
class ComType;
class ICalibration;
class MetaObject;
} // namespace vellora

namespace korr {

class IEditorChangeNotify;

// Bits of the editor flags.
enum ComTypeEditorFlag : unsigned
{
    kEditReadOnly = 1u << 0,
    kKnobWithoutSpinFlag = 1u << 1,
    kKnobTextOnlyFlag = 1u << 2,
    kNativeCombos = 1u << 3,
};

wxWindow* CreateComTypeEditor(vellora::ComType* object, wxWindow* parent,
                              const vellora::SiteIndex& axes, IEditorChangeNotify* notify,
                              unsigned flags, const String& initialText, int style,
                              vellora::ICalibration* calibration = nullptr);
// The maker of a whole map's or table's editor; null: no editor.
using MapOrTableEditorMaker = std::function<wxWindow*(wxWindow* parent, vellora::ComType& object)>;
// Installs the maker (an empty one removes it); the last one installed is used.
void installMapOrTableEditorMaker(MapOrTableEditorMaker maker);

// No notifier, no text and the theme's border.
wxWindow* createDefaultComTypeEditor(vellora::ComType* object, wxWindow* parent,
                                     const vellora::SiteIndex& axes, unsigned flags);

// The identifier word a CAN id edit holds for a value: integers unchanged
// (within 32 bits), a real value rounded toward zero and held within 0 to
// 0xFFFFFFFF, NaN as 0.
std::uint32_t canIdOfValue(double value);

} // namespace korr
