#pragma once
// The knob editor of one numeric element of an ECU object.
//
// `KnobEditorTarget` binds a knob edit to the element: the knob turns over
// the object's display limits (position 0 when they are equal), its text is
// the object's own text of the element, typed texts are parsed by the
// object, and a value is written (write flags 2) only when its raw form
// differs from the element's. A spin step moves one raw count, 16 in the
// Coarse edit mode.
//
// `KnobKeyEventHandler` steps the element from the knob's text field: up
// with "+", "=", numpad "+", "]" and "}", down with "-", numpad "-", "[" and
// "{". In the Fine mode a plain key steps by the object's "small_inc" (1
// when absent), Shift by its "large_inc" (16 when absent) and Ctrl by 1; in
// the Coarse mode Ctrl steps by "small_inc" and every other key by
// "large_inc". "+" and "-" step only when the field's whole text is selected
// or the caret is past its start; otherwise they are typed (a number can
// start with a minus). Every key held opens one macro in the application's
// command history, closed when the key is released, so one hold undoes as
// one step; a handler that goes while its key is held closes it. Enter
// commits the field and tells the notifier the edit was accepted; Escape
// tells it the edit was cancelled.
//
// The first "+" or "-" that steps instead of being typed shows the tips of
// the step keys at the field (`showKnobEditTips`), when the preference
// "Balloon Tips Enabled" is on; at most one tip per editor is open.
//
// `createKnobEditor` makes the editor: a spin knob edit (a plain knob edit
// with kKnobWithoutSpin, only the text field with kKnobTextOnly) bound to
// the element, with the key handler; a drag of the knob (from the knob's
// dragStarted to its dragEnded) is one undo step too. While its text is not
// being edited the editor follows the calibration's changes, and, for an
// object outside the definition's regions (live memory), the changes of
// volatile values too (VolatileChangeNotifyClosure). An initial text
// replaces the shown value and marks the field as being edited. The dial's
// context menu is the controller-link menu (ControllerLinkMenu.h).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/MetaObject.h"
#include "gui/widgets/EditValue.h"

#include <memory>
#include <vector>

class wxWindow;

namespace korr {

class IEditorChangeNotify;

namespace gui::wx {
class AbstractKnobEdit;
class BalloonTip;
class TextEdit;
} // namespace gui::wx

// The element edited: the object, its site list (empty for a scalar) and the
// calibration (null: the one holding the object).
struct KnobElement
{
    GuardedPtr<vellora::MetaObject> object;
    vellora::SiteIndex sites;
    vellora::ICalibration* calibration = nullptr;
};

// The absolute change of the element's scaled value for one raw count up
// from its current raw value; 0 when it cannot be read.
double comTypeFinestStep(const KnobElement& element);
// Moves the element's raw value by `counts` raw counts (negative: down)
// with the type's own stepping and limits, and writes it with write flags 2
// when it changed. True when it changed.
bool comTypeStepRaw(const KnobElement& element, int counts);

class KnobEditorTarget final : public gui::wx::EditValue
{
public:
    explicit KnobEditorTarget(KnobElement element);

    void setText(const String& text) override;
    void setPosition(double position) override;
    void setValue(double value) override;
    String text() const override;
    double position() const override;
    double value() const override;
    void step(int n) override;
    gui::wx::BuddyRange range() const override;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    const KnobElement& element() const { return element_; }

private:
    void writeRaw(const vellora::Var& raw);

    KnobElement element_;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};

// The steps of the keys, in raw counts.
struct KnobKeySteps
{
    int smallStep = 1;
    int largeStep = 16;
    // The object's "small_inc" and "large_inc" when they are integers.
    static KnobKeySteps of(const vellora::MetaObject& object);
    // The step for the modifier keys in the edit mode.
    int step(bool coarse, bool ctrl, bool shift) const;
};

class KnobKeyEventHandler
{
public:
    // Binds itself to the field's key-down and key-up events.
    static void install(gui::wx::TextEdit& field, KnobElement element, IEditorChangeNotify* notify,
                        gui::wx::AbstractKnobEdit* knob);
    // Whether a key is held (one for all knob editors).
    static bool keyHeld();
};

// The tips balloon at the window, or null when balloon tips are off.
gui::wx::BalloonTip* showKnobEditTips(wxWindow* parent);
extern const wchar_t* const kKnobEditTipsText;
extern const wchar_t* const kKnobEditTipsHeading;

// The slot of a knob editor on the calibration's change signal: while the
// editor's text is not being edited it shows the element's value again
// (the changes are not examined). Nothing once the editor is gone.
struct CalChangeNotifyClosure
{
    GuardedPtr<gui::wx::AbstractKnobEdit> editor;

    void operator()(const std::vector<vellora::ChangeDetail>& changes) const;
};

// The slot of a knob editor on the volatile change signal: while the
// editor's text is not being edited and a change touches the object's
// memory (an empty list touches everything), an element text that differs
// from the shown one is shown, with the field's caret and selection put
// back where they were. Nothing once the editor or the object is gone.
struct VolatileChangeNotifyClosure
{
    GuardedPtr<gui::wx::AbstractKnobEdit> editor;
    KnobElement element;

    void operator()(const std::vector<vellora::ChangeDetail>& changes) const;
};

// Flag bits of createKnobEditor.
inline constexpr unsigned kKnobWithoutSpin = 1u << 1;
inline constexpr unsigned kKnobTextOnly = 1u << 2;

gui::wx::AbstractKnobEdit* createKnobEditor(wxWindow* parent, KnobElement element,
                                            IEditorChangeNotify* notify, unsigned flags,
                                            const String& initialText, int style);

} // namespace korr
