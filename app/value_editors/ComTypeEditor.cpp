/*
 * Builds the editor window that fits one value of a definition object. CreateComTypeEditor first
 * turns down what cannot be edited, then tries the kinds in a fixed order and returns the first
 * that fits, with a knob editor as the last resort. The on/off and CAN identifier editors write
 * through an EditorTarget copied into their signal handlers. Whole maps and tables go to a maker
 * function kept in a static, which has to be installed before such an editor is asked for.
 */
#include "app/value_editors/ComTypeEditor.h"

#include "app/telemetry/ComcodeSelector.h"
#include "app/value_editors/EditorTarget.h"
#include "app/value_editors/EnumerationCombo.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "app/value_editors/KnobEditor.h"
#include "app/value_editors/PinSelector.h"
#include "app/value_editors/ProgrammingKnobEditor.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ComboBoxNative.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/CanIdEdit.h"
#include "gui/widgets/TextEdit.h"

#include <cmath>
#include <wx/weakref.h>

namespace korr {

// Converting a double outside the range of the target type is undefined in C++, so the value is
// clamped first: NaN and negatives give 0, 5e9 gives 0xFFFFFFFF, and 2047.9 is cut to 2047.
std::uint32_t canIdOfValue(double value)
{
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(value);
}

namespace {

// The static is built on first use, so a maker can be installed even during static initialisation.
// Returning a reference lets the same function serve for reading and replacing it.
MapOrTableEditorMaker& installedMapOrTableMaker()
{
    static MapOrTableEditorMaker maker;
    return maker;
}

// The toolkit combo's flag that keeps the list to its entries.
constexpr long kComboEntriesOnly = 0x40000;

// Besides true bits, a value whose raw range is exactly 0 to 1 counts as on/off. If either limit
// is undefined it does not.
bool isOnOff(vellora::ComType& object, vellora::ICalibration* calibration)
{
    if (object.isBit(calibration))
        return true;
    vellora::Var low;
    vellora::Var high;
    object.rawRange(low, high, calibration);
    return !low.isUndefined() && !high.isUndefined() && low.toDouble() == 0.0 &&
           high.toDouble() == 1.0;
}

// The raw value of "on": 1, or for a one-bit mask that is not moved down
// to bit 0 the mask's bit itself (its field holds 0 or that bit, and a 1
// would be masked away on writing).
vellora::Var onRaw(vellora::ComType& object, vellora::ICalibration* calibration, std::uint32_t type)
{
    if (object.isBit(calibration)) {
        vellora::Var low;
        vellora::Var high;
        object.rawRange(low, high, calibration);
        // A one-bit field with the range 0 to 8 gives 8 as its "on" value; with the range 0 to 1
        // it falls through to the plain 1.
        if (!high.isUndefined() && high.toDouble() > 1.0)
            return high;
    }
    return vellora::Var(1, type);
}

template <class Combo>
Combo* onOffCombo(wxWindow* parent, vellora::ComType& object, const vellora::SiteIndex& axes,
                  vellora::ICalibration* calibration, const vellora::Var& raw, long style)
{
    auto* combo = new Combo(parent, style | wxCB_READONLY | kComboEntriesOnly);
    const std::uint32_t type = object.rawType(calibration);
    const vellora::Var off(0, type);
    const vellora::Var on = onRaw(object, calibration, type);
    combo->append(
        std::vector<String>{object.rawToText(off, calibration), object.rawToText(on, calibration)});
    // The selection is set before the handler is connected, so showing the current value writes
    // nothing. An undefined raw value shows as off, and one other than zero shows as on.
    combo->setSelection(!raw.isUndefined() && raw.toDouble() != 0.0 ? 1 : 0);
    const EditorTarget target{&object, axes, calibration};
    // The handler runs long after this function has returned, so it keeps copies of the target and
    // both raw values. A negative index means that no entry is selected and must not write.
    combo->selectionChanged.connect(combo, [target, off, on](int index) {
        if (index >= 0)
            target.setRawValue(index == 0 ? off : on);
    });
    return combo;
}

// The pin selector of a pin-coded value, tested as switch, PWM, A/D input
// and output pin in that order; null for any other value or without a
// calibration to take the pins from.
wxWindow* pinSelectorFor(vellora::ComType& object, wxWindow* parent, const vellora::SiteIndex& axes,
                         vellora::ICalibration* calibration, const String& initialText, long style)
{
    vellora::ICalibration* holder = calibration ? calibration : object.calibration();
    if (!holder)
        return nullptr;
    PinSelector* selector = nullptr;
    if (object.isSwitchInput())
        selector = new SwitchSelector(parent, object, axes, *holder, style);
    else if (object.isPwmSelector())
        selector = new PwmPinSelector(parent, object, axes, *holder, style);
    else if (object.isAnalogInput())
        selector = new A2DPinSelector(parent, object, axes, *holder, style);
    else if (object.isOutputPin())
        selector = new OutPinSelector(parent, object, axes, *holder, style);
    if (selector && !initialText.empty()) {
        if (gui::wx::TextEdit* field = selector->textField()) {
            // ChangeValue sets the text without sending a change event, so the typed text does not
            // count as an edit yet. With the cursor at the end, the next key continues it.
            field->ChangeValue(initialText);
            field->SetInsertionPointEnd();
        }
    }
    return selector;
}

// The comcode selector over the object's definition: with a typed text
// the search for it runs once the selector is shown, else its list opens.
wxWindow* comcodeSelectorFor(vellora::ComType& object, wxWindow* parent,
                             const vellora::SiteIndex& axes, IEditorChangeNotify* notify,
                             vellora::ICalibration* calibration, const String& initialText,
                             long style)
{
    vellora::ICalibration* holder = calibration ? calibration : object.calibration();
    auto* selector = new ComcodeSelector(parent, holder, style);
    selector->setOption(&object, axes);
    // The callbacks below may run when the selector has already been destroyed; the weak reference
    // is then null and they do nothing.
    wxWeakRef<ComcodeSelector> alive(selector);
    if (notify)
        selector->applied.connect(selector, [alive, notify] {
            // The notification waits until the current event is done, because the receiver may
            // destroy the selector, whose own signal is still being delivered here. The notify
            // pointer must stay valid until then.
            if (ComcodeSelector* s = alive.get())
                s->CallAfter([notify] { notify->editorFinished(false); });
        });
    if (!initialText.empty()) {
        if (gui::wx::TextEdit* field = selector->textField()) {
            field->ChangeValue(initialText);
            field->SetInsertionPointEnd();
        }
        selector->CallAfter([alive, initialText] {
            if (ComcodeSelector* s = alive.get())
                s->search(initialText);
        });
    } else {
        selector->openPopup();
    }
    return selector;
}

} // namespace

// A later call replaces the maker. Installing an empty function leaves whole maps and tables
// without an editor.
void installMapOrTableEditorMaker(MapOrTableEditorMaker maker)
{
    installedMapOrTableMaker() = std::move(maker);
}

// A null result means that there is no editor for this value, so callers have to check it. A
// window that is returned belongs to its parent, as usual in wxWidgets.
wxWindow* CreateComTypeEditor(vellora::ComType* object, wxWindow* parent,
                              const vellora::SiteIndex& axes, IEditorChangeNotify* notify,
                              unsigned flags, const String& initialText, int style,
                              vellora::ICalibration* calibration)
{
    if (!object || !parent)
        return nullptr;
    // A read-only object is turned down unless the caller passes kEditReadOnly.
    if (object->isReadOnly(calibration) && !(flags & kEditReadOnly))
        return nullptr;
    if (!object->vdf())
        return nullptr;
    // No axis index on a map or table means the object as a whole. With an index, the code goes on
    // and edits that single site.
    if (axes.count == 0 && (object->asMap() || object->asTable())) {
        const MapOrTableEditorMaker& maker = installedMapOrTableMaker();
        return maker ? maker(parent, *object) : nullptr;
    }
    const vellora::Var raw = object->readRaw(axes, calibration);
    const bool native = flags & kNativeCombos;

    // The order of the tests decides for values that fit several kinds: a one-bit value with an
    // enumeration gets the enumeration's list, not the on/off combo.
    if (object->enumeration(calibration)) {
        const gui::wx::EnumerationBinding binding{object, calibration, axes, notify};
        if (native)
            return new gui::wx::EnumerationComboNative(parent, binding, style | wxCB_READONLY);
        return new gui::wx::EnumerationCombo(parent, binding, style | wxCB_READONLY);
    }
    if (object->isCommCode(calibration))
        return comcodeSelectorFor(*object, parent, axes, notify, calibration, initialText, style);
    // This comes before the pin selectors, so a pin-coded value with the raw range 0 to 1 is shown
    // as on/off.
    if (isOnOff(*object, calibration)) {
        if (native)
            return onOffCombo<gui::wx::ComboBoxNative>(parent, *object, axes, calibration, raw,
                                                       style);
        return onOffCombo<gui::wx::ComboBox>(parent, *object, axes, calibration, raw, style);
    }
    if (wxWindow* pins = pinSelectorFor(*object, parent, axes, calibration, initialText, style))
        return pins;
    if (object->hasAttribute(String("can_id"))) {
        // A floating raw value needs the clamping of canIdOfValue; the others are taken straight
        // from the payload.
        const std::uint32_t id = raw.isFloating() ? canIdOfValue(raw.toDouble())
                                                  : static_cast<std::uint32_t>(raw.payload());
        auto* edit =
            new gui::wx::CanIdEdit(parent, id, gui::wx::CanIdEdit::defaultOptions(), style);
        // An identifier equal to the current value writes nothing.
        const EditorTarget target{object, axes, calibration};
        edit->changed.connect(edit, [target](std::uint32_t value) { target.setCanId(value); });
        return edit;
    }
    // The caller's flags and those of the knob editor are separate sets, so they are translated
    // one by one and not passed through.
    unsigned knobFlags = 0;
    if (flags & kKnobWithoutSpinFlag)
        knobFlags |= kKnobWithoutSpin;
    if (flags & kKnobTextOnlyFlag)
        knobFlags |= kKnobTextOnly;
    // The element is moved into just one of the two creators below, since the modifier branch
    // returns.
    KnobElement element{object, axes, calibration};
    // A modifier channel gets the button that programs it into its map.
    if (vellora::Parameter* parameter = object->asParameter(); parameter && parameter->isModifier())
        return createProgrammingKnobEditor(parent, std::move(element), notify, knobFlags,
                                           initialText, style);
    return createKnobEditor(parent, std::move(element), notify, knobFlags, initialText, style);
}

wxWindow* createDefaultComTypeEditor(vellora::ComType* object, wxWindow* parent,
                                     const vellora::SiteIndex& axes, unsigned flags)
{
    // With no notify object, nobody is told when a comcode has been applied, and the empty text
    // makes a comcode selector open its list at once.
    return CreateComTypeEditor(object, parent, axes, nullptr, flags, String(), wxBORDER_THEME);
}

} // namespace korr
