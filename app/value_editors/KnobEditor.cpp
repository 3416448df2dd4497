/*
 * Edits one element of an ECU object through a knob, a text field and step keys. Texts, positions
 * and values go through EditorTarget, while spin and key steps go through comTypeStepRaw, which
 * counts in raw units and writes by itself. Calibration signals bring changes back to the field,
 * but only while it is unmodified, so the field's modified flag decides whether the user or the
 * calibration owns the text. Two file-wide flags, one for a held key and one for a dial drag, pair
 * the opening and closing of undo macros across the knob editors. Objects and widgets are held
 * weakly and looked up again at each event.
 */
#include "app/value_editors/KnobEditor.h"

#include "app/settings/UserSettings.h"
#include "app/value_editors/ControllerLinkMenu.h"
#include "app/value_editors/EditorTarget.h"
#include "app/value_editors/EditMode.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/KnobEdit.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/BalloonTip.h"

#include <algorithm>
#include <cmath>
#include <wx/event.h>

namespace korr {

namespace {

constexpr std::uint8_t kUserWrite = 2;
constexpr int kCoarseSpin = 16;

// An object that is gone gives an undefined Var, so callers need only the isUndefined test for
// both a dead object and an unreadable value.
vellora::Var readRawOf(const KnobElement& element)
{
    vellora::MetaObject* object = element.object.get();
    return object ? object->readRaw(element.sites, element.calibration) : vellora::Var();
}

} // namespace

double comTypeFinestStep(const KnobElement& element)
{
    vellora::MetaObject* object = element.object.get();
    if (!object)
        return 0.0;
    const vellora::Var raw = readRawOf(element);
    if (raw.isUndefined())
        return 0.0;
    // The step is measured at the current value, so a curved scaling gives another step elsewhere.
    // The absolute value covers scalings that fall as the raw value rises: raw 10 at 5.0 and raw
    // 11 at 4.5 give 0.5.
    const vellora::Var above = object->adjustRaw(raw, 1.0);
    const double here = object->rawToScaled(raw, element.sites, element.calibration).toDouble();
    const double next = object->rawToScaled(above, element.sites, element.calibration).toDouble();
    const double step = std::fabs(next - here);
    return std::isfinite(step) ? step : 0.0;
}

bool comTypeStepRaw(const KnobElement& element, int counts)
{
    vellora::MetaObject* object = element.object.get();
    if (!object || counts == 0)
        return false;
    const vellora::Var raw = readRawOf(element);
    if (raw.isUndefined())
        return false;
    const vellora::Var moved = object->adjustRaw(raw, double(counts));
    // A step that leaves the raw value as it was, for instance at a limit of the type, writes
    // nothing and so adds no undo step. The false result also tells the key handler that there is
    // nothing to refresh.
    if (moved.isUndefined() || moved.isIdentical(raw) || moved == raw)
        return false;
    return object->writeRaw(moved, element.sites, kUserWrite, element.calibration);
}

// ---------------------------------------------------------------------------
// KnobEditorTarget
// ---------------------------------------------------------------------------

KnobEditorTarget::KnobEditorTarget(KnobElement element) : element_(std::move(element))
{
    if (vellora::MetaObject* object = element_.object.get()) {
        vellora::Var low;
        vellora::Var high;
        // The limits are read once, here, and position and setPosition both convert with them. An
        // undefined limit counts as 0. If either is not finite both become 0, which makes
        // position() answer 0 instead of calculating with infinity.
        object->viewRange(low, high, element_.calibration);
        minimum_ = low.isUndefined() ? 0.0 : low.toDouble();
        maximum_ = high.isUndefined() ? 0.0 : high.toDouble();
        if (!std::isfinite(minimum_) || !std::isfinite(maximum_))
            minimum_ = maximum_ = 0.0;
    }
}

void KnobEditorTarget::writeRaw(const vellora::Var& raw)
{
    // Only a change is written.
    EditorTarget{element_.object, element_.sites, element_.calibration}.setRawValue(raw);
}

void KnobEditorTarget::setText(const String& text)
{
    EditorTarget{element_.object, element_.sites, element_.calibration}.setText(text);
}

void KnobEditorTarget::setPosition(double position)
{
    if (!std::isfinite(position))
        return;
    // Positions outside the dial's turn are held at its ends. With limits 20 and 60, position 0.25
    // becomes 20 + 0.25 * 40 = 30.
    position = std::clamp(position, 0.0, 1.0);
    setValue(minimum_ + position * (maximum_ - minimum_));
}

void KnobEditorTarget::setValue(double value)
{
    vellora::MetaObject* object = element_.object.get();
    if (!object || std::isnan(value))
        return;
    writeRaw(
        object->scaledToRaw(vellora::Var::ofDouble(value), element_.sites, element_.calibration));
}

String KnobEditorTarget::text() const
{
    vellora::MetaObject* object = element_.object.get();
    return object ? object->valueText(element_.sites, element_.calibration) : String();
}

double KnobEditorTarget::position() const
{
    // Keeps the division below from a zero span. Limits in falling order work as well, since both
    // differences change sign: from 60 to 20, the value 50 gives -10 / -40 = 0.25.
    if (minimum_ == maximum_)
        return 0.0;
    const double p = (value() - minimum_) / (maximum_ - minimum_);
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
}

double KnobEditorTarget::value() const
{
    vellora::MetaObject* object = element_.object.get();
    return object ? object->readScaled(element_.sites, element_.calibration).toDouble() : 0.0;
}

void KnobEditorTarget::step(int n)
{
    // In the Coarse mode a spin of -2 moves the raw value by -32 counts.
    comTypeStepRaw(element_, isCoarseEditMode() ? n * kCoarseSpin : n);
}

gui::wx::BuddyRange KnobEditorTarget::range() const
{
    // The finest step depends on the current raw value, so it is worked out anew at each call and
    // not stored with the limits.
    return {minimum_, maximum_, comTypeFinestStep(element_)};
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

const wchar_t* const kKnobEditTipsText =
    L"Hold SHIFT for larger increments.\nHold CTRL to adjust at the finest possible "
    L"precision.\nUse ESC to cancel edits.\nThese tips can be turned off in the preferences.";
const wchar_t* const kKnobEditTipsHeading =
    L"Clear the text or selection to enter negative values.";

gui::wx::BalloonTip* showKnobEditTips(wxWindow* parent)
{
    if (!parent || !UserSettings::instance().options().balloonTipsEnabled)
        return nullptr;
    return gui::wx::showBalloonTip(parent, translate(kKnobEditTipsText),
                                   translate(kKnobEditTipsHeading));
}

KnobKeySteps KnobKeySteps::of(const vellora::MetaObject& object)
{
    KnobKeySteps steps;
    // The default in out stays unless the attribute exists and parses as an integer. A parsed 0 is
    // taken as it is; comTypeStepRaw then refuses the step and the value stays.
    const auto read = [&object](const char* key, int& out) {
        if (!object.hasAttribute(String(key)))
            return;
        bool ok = false;
        const int value = object.attribute(String(key)).trimmed().toInt(&ok);
        if (ok)
            out = value;
    };
    read("small_inc", steps.smallStep);
    read("large_inc", steps.largeStep);
    return steps;
}

int KnobKeySteps::step(bool coarse, bool ctrl, bool shift) const
{
    // Shift makes no difference in the Coarse mode, and in the Fine mode Ctrl is tested before
    // Shift, so both together step by 1. With steps of 2 and 10, Coarse gives 10, or 2 with Ctrl;
    // Fine gives 2, 10 with Shift and 1 with Ctrl.
    if (coarse)
        return ctrl ? smallStep : largeStep;
    if (ctrl)
        return 1;
    return shift ? largeStep : smallStep;
}

namespace {

// A held key repeats its key-down event. The flag lets only the first one open a macro, so the
// repeats join it.
bool keyHeldFlag = false;

// The direction of a step key (0: not one) and whether it is typed.
int stepDirection(int code, bool& typed)
{
    typed = false;
    switch (code) {
    case '+':
    case '=':
    case WXK_NUMPAD_ADD:
        typed = true;
        return 1;
    case ']':
    case '}':
        return 1;
    case '-':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        typed = true;
        return -1;
    case '[':
    case '{':
        return -1;
    default:
        return 0;
    }
}

// What one knob editor's key handling shares between the event bindings;
// it goes with the field's bindings.
struct KeyState
{
    KnobElement element;
    GuardedPtr<gui::wx::TextEdit> field;
    // Not owned and not guarded, unlike its neighbours: a non-null notifier must stay alive as
    // long as the field can still receive keys.
    IEditorChangeNotify* notify = nullptr;
    GuardedPtr<gui::wx::AbstractKnobEdit> knob;
    // This handler opened the macro of the key held.
    bool holding = false;
    GuardedPtr<gui::wx::BalloonTip> tip;

    ~KeyState() { release(); }

    void hold()
    {
        if (keyHeldFlag)
            return;
        keyHeldFlag = true;
        holding = true;
        CommandHistory::instance().beginMacro(String());
    }
    void release()
    {
        if (!keyHeldFlag)
            return;
        keyHeldFlag = false;
        holding = false;
        UndoHandler& history = CommandHistory::instance();
        // endMacro is called only while the history still has a macro open, so a macro that was
        // ended elsewhere in the meantime is not ended twice.
        if (history.isMacroOpen())
            history.endMacro();
    }

    void onKeyDown(wxKeyEvent& event)
    {
        const int code = event.GetKeyCode();
        if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            // The commit comes before the notice, because the owner may close the editor or read
            // the value as soon as it is told.
            if (gui::wx::TextEdit* edit = field.get())
                edit->commit();
            if (notify)
                notify->editorFinished(false);
            event.Skip();
            return;
        }
        if (code == WXK_ESCAPE) {
            if (notify)
                notify->editorFinished(true);
            // The event is not skipped, so Escape goes no further than this handler, whereas Enter
            // is passed on.
            return;
        }
        // The macro has to be open before the step below writes, or the first step of a hold would
        // stay outside it. Keys that merely type open one too; Enter and Escape have returned
        // before this.
        hold();
        bool typed = false;
        const int direction = stepDirection(code, typed);
        if (direction == 0) {
            event.Skip();
            return;
        }
        gui::wx::TextEdit* edit = field.get();
        if (typed && edit) {
            long from = 0;
            long to = 0;
            edit->GetSelection(&from, &to);
            const long last = edit->GetLastPosition();
            // With "12.5" in the field, last is 4. A selection from 0 to 4, or a bare caret at 2,
            // lets the key step; a caret at 0 or a selection from 1 to 3 types it. An empty field
            // has last 0 and the caret at 0, so a minus can begin a number. The bracket keys skip
            // this test.
            const bool wholeSelected = last > 0 && from == 0 && to == last;
            const bool caretPastStart = from == to && edit->GetInsertionPoint() > 0;
            if (!wholeSelected && !caretPastStart) {
                event.Skip();
                return;
            }
        }
        if (!edit)
            return;
        vellora::MetaObject* object = element.object.get();
        if (!object)
            return;
        if (typed && !tip.get())
            tip = showKnobEditTips(edit);
        const int step = KnobKeySteps::of(*object).step(isCoarseEditMode(), event.ControlDown(),
                                                        event.ShiftDown());
        // When nothing moved the key is still used up: the event is not skipped, so no sign lands
        // in the text.
        if (!comTypeStepRaw(element, direction * step))
            return;
        // The write can set off change signals, so the knob and the field are looked up again
        // through their guards instead of using the pointer fetched earlier.
        if (gui::wx::AbstractKnobEdit* edit2 = knob.get())
            edit2->refreshFromMapper();
        if (gui::wx::TextEdit* alive = field.get()) {
            // Selecting the whole text makes wholeSelected true for the next key-down, so a
            // repeated "+" keeps stepping.
            alive->SelectAll();
            alive->SetFocus();
        }
    }
    void onKeyUp(wxKeyEvent& event)
    {
        if (holding)
            release();
        event.Skip();
    }
};

} // namespace

void KnobKeyEventHandler::install(gui::wx::TextEdit& field, KnobElement element,
                                  IEditorChangeNotify* notify, gui::wx::AbstractKnobEdit* knob)
{
    // Both bindings share one state, and they alone own it. When the field drops its bindings the
    // state is destroyed, and its destructor closes a macro that is still open.
    auto state = std::make_shared<KeyState>();
    state->element = std::move(element);
    state->field = &field;
    state->notify = notify;
    state->knob = knob;
    field.Bind(wxEVT_KEY_DOWN, [state](wxKeyEvent& event) { state->onKeyDown(event); });
    field.Bind(wxEVT_KEY_UP, [state](wxKeyEvent& event) { state->onKeyUp(event); });
}

bool KnobKeyEventHandler::keyHeld()
{
    return keyHeldFlag;
}

// ---------------------------------------------------------------------------
// The editor
// ---------------------------------------------------------------------------

void CalChangeNotifyClosure::operator()(const std::vector<vellora::ChangeDetail>&) const
{
    gui::wx::AbstractKnobEdit* knob = editor.get();
    // A modified field holds text the user has not committed, and a refresh would overwrite it.
    if (knob && knob->field() && !knob->field()->IsModified())
        knob->refreshFromMapper();
}

void VolatileChangeNotifyClosure::operator()(
    const std::vector<vellora::ChangeDetail>& changes) const
{
    gui::wx::AbstractKnobEdit* knob = editor.get();
    vellora::MetaObject* object = element.object.get();
    if (!knob || !object)
        return;
    gui::wx::TextEdit* field = knob->field();
    if (!field || field->IsModified())
        return;
    if (!changes.empty()) {
        vellora::DataRangeList memory;
        memory.add(object->wholeDataRef(element.calibration));
        if (!memory.touches(changes))
            return;
    }
    // An unchanged text ends here, so frequent volatile changes do not redraw the field or disturb
    // its caret.
    if (object->valueText(element.sites, element.calibration) == String(field->GetValue()))
        return;
    // The refresh replaces the text, so caret and selection are noted first and then limited to
    // the new length: a caret at 5 in "100.5" lands at 2 when the text becomes "99".
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    const long caret = field->GetInsertionPoint();
    knob->refreshFromMapper();
    const long last = field->GetLastPosition();
    if (from != to)
        field->SetSelection(std::min(from, last), std::min(to, last));
    else
        field->SetInsertionPoint(std::min(caret, last));
}

namespace {

// One drag of the dial is one undo step.
bool dragGroupOpen = false;

} // namespace

// Returns null without a parent or a live object. Otherwise the editor is a child window of the
// parent, which destroys it under the usual wxWidgets ownership. The initial text goes in last,
// after the mapper is set, so that showing the element's value cannot replace it.
gui::wx::AbstractKnobEdit* createKnobEditor(wxWindow* parent, KnobElement element,
                                            IEditorChangeNotify* notify, unsigned flags,
                                            const String& initialText, int style)
{
    if (!parent || !element.object)
        return nullptr;
    gui::wx::AbstractKnobEdit* edit = nullptr;
    if (flags & kKnobWithoutSpin)
        edit = new gui::wx::KnobEdit(parent, style);
    else
        edit = new gui::wx::SpinKnobEdit(parent, style);
    if (flags & kKnobTextOnly) {
        // The dial is hidden, not removed, so the connections made to it below hold for this form
        // too; the new layout gives its space to the rest.
        edit->knob()->Hide();
        edit->Layout();
    }
    edit->field()->SetFont(parent->GetFont());
    RCPtr<gui::wx::EditValue> target(new KnobEditorTarget(element));
    edit->setMapper(target);

    gui::wx::Knob* dial = edit->knob();
    dial->dragStarted.connect(dial, [] {
        UndoHandler& history = CommandHistory::instance();
        // A second start before the end opens no nested macro, and an end without a start is
        // ignored, so beginMacro and endMacro stay paired.
        if (dragGroupOpen)
            return;
        dragGroupOpen = true;
        history.beginMacro(String());
    });
    dial->dragEnded.connect(dial, [] {
        if (!dragGroupOpen)
            return;
        dragGroupOpen = false;
        UndoHandler& history = CommandHistory::instance();
        if (history.isMacroOpen())
            history.endMacro();
    });
    KnobKeyEventHandler::install(*edit->field(), element, notify, edit);
    // A committed text is no longer being edited.
    gui::wx::TextEdit* field = edit->field();
    // Clearing the modified flag lets the change closures refresh the field again; while it is set
    // they leave the text alone.
    field->editingFinished.connect(field, [field](const String&) { field->DiscardEdits(); });

    // While its text is not being edited the editor follows the calibration.
    if (vellora::MetaObject* object = element.object.get()) {
        // The signal must come from the calibration the element is read from, so a null one is
        // replaced by the object's own. With neither, the editor works without following changes.
        vellora::ICalibration* calibration =
            element.calibration ? element.calibration : object->calibration();
        if (calibration)
            calibration->calChanged.connect(
                edit, CalChangeNotifyClosure{GuardedPtr<gui::wx::AbstractKnobEdit>(edit)});
    }
    // Live memory changes without a calibration change: the volatile
    // changes are followed as well.
    if (vellora::MetaObject* object = element.object.get(); object && !object->isInRegionA()) {
        vellora::ICalibration* calibration =
            element.calibration ? element.calibration : object->calibration();
        if (calibration)
            calibration->volatileChanged.connect(
                edit,
                VolatileChangeNotifyClosure{GuardedPtr<gui::wx::AbstractKnobEdit>(edit), element});
    }
    bindControllerLinkMenu(*edit->knob(), element.object);
    if (!initialText.empty()) {
        // Put in as typed: Enter then commits it like any edit of the user.
        edit->field()->SelectAll();
        // WriteText replaces the selection made just before, so the old value goes. The dirty mark
        // then keeps calibration changes from overwriting the text, and the caret at the end lets
        // typing go on: an initial "7" followed by "2" reads "72".
        edit->field()->WriteText(initialText);
        edit->field()->MarkDirty();
        edit->field()->SetInsertionPointEnd();
    }
    return edit;
}

} // namespace korr
