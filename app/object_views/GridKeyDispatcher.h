#pragma once
// GridKeyDispatcher: the one keyboard scheme of every calibration grid (the
// table and map grids, the parameter and option lists). One per grid; the
// grid hands it each key-down event and it turns the key into one call of
// the grid's IKbdDelegate:
//
//   arrows            Shift: extendSelection, Alt: copyFill, Ctrl:
//                     moveSelection, anything else: moveCursor
//   Home / End (s=-1/+1)  Shift: extendSelectionToEdge(s, 0), Ctrl + Shift:
//                     extendSelectionToEdge(0, s), Ctrl: moveCursorToEdge(0, s),
//                     anything else: moveCursorToEdge(s, 0)
//   + = ] } numpad +  stepValue(+1, kind, scaled); - _ [ { numpad -: (-1, ...)
//   Enter, numpad Enter, F2   startEdit("")
//   numpad 0..9, letters, digits   startEdit with that character
//   Escape            cancelEdit; when it closed an editor the key is passed
//                     on, else clearSelection answers
//
// Step kind: Ctrl alone 2 (one count, never scaled), Shift alone 1 (the
// large step), else 0 (the small step), both with the dispatcher's scaled
// flag. In the Coarse edit mode (EditMode.h) kind 2 becomes 0 and kinds 0
// and 1 become 1. Every other key (numpad * and the separator among them) is
// not handled. A key not handled is skipped (passed on); Tab or Shift + Tab
// not handled is first offered to the delegate as a navigation event.
//
// The steps and the scaled flag are read by the delegates when they carry
// out stepValue. KeyboardController is the older name of this class, and
// onKeyDown of onKey.
//
// Main thread only.
#include "core/foundation/base/String.h"

class wxKeyEvent;

namespace korr {

class IKbdDelegate;

class GridKeyDispatcher
{
public:
    // The modifier bits of a key, as the GUI library reports them.
    static constexpr int kAlt = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kShift = 4;

    explicit GridKeyDispatcher(IKbdDelegate* delegate = nullptr);

    void setDelegate(IKbdDelegate* delegate) { delegate_ = delegate; }
    IKbdDelegate* delegate() const { return delegate_; }
    void setStep(double value) { step_ = value; }
    void setLargeStep(double value) { largeStep_ = value; }
    void setScaled(bool scaled) { scaled_ = scaled; }
    double step() const { return step_; }
    double largeStep() const { return largeStep_; }
    bool scaled() const { return scaled_; }

    // Dispatches one key-down event; skips it unless the delegate handled it.
    void onKey(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event) { onKey(event); }

    // The dispatch without an event: the GUI library's key code, the
    // modifier bits above, the character typed (letters as typed, used for
    // startEdit) and the edit mode. True when the delegate handled the key.
    bool dispatch(int keyCode, int modifiers, wchar_t character, bool coarse);

    // The step kind sent for the modifiers in the edit mode.
    static int stepKind(int modifiers, bool coarse);

private:
    IKbdDelegate* delegate_;
    double step_ = 1.0;
    double largeStep_ = 16.0;
    bool scaled_ = false;
    // The text of the key that starts an edit.
    String text_;
};

using KeyboardController = GridKeyDispatcher;

} // namespace korr
