#pragma once
// IKbdDelegate: what the key handler of a calibration grid reaches in the
// view that owns the data. The table and map grids, the object views and the
// item grids implement it; GridKeyDispatcher turns one key event into one
// call. Each operation answers whether it handled the key (the defaults
// answer false, so a delegate implements only what it offers); a key nobody
// handled is passed on to the window's parents.
//
// The second set of names (expandSelection .. window) is the older spelling
// some callers use; each forwards to the operation of the first set.
//
// Main thread only.
#include "core/foundation/base/String.h"

class wxNavigationKeyEvent;
class wxRect;
class wxWindow;

namespace korr {

class IKbdDelegate
{
public:
    virtual ~IKbdDelegate() = default;

    // Shift + arrow.
    virtual bool extendSelection(int dx, int dy);
    // Ctrl + arrow: the whole selection moves.
    virtual bool moveSelection(int dx, int dy);
    // Arrow without (or with other) modifiers.
    virtual bool moveCursor(int dx, int dy);
    // Alt + arrow: the selection's values copied on in that direction.
    virtual bool copyFill(int dx, int dy);
    // Shift + Home/End, Ctrl + Shift + Home/End.
    virtual bool extendSelectionToEdge(int dx, int dy);
    // Home/End, Ctrl + Home/End.
    virtual bool moveCursorToEdge(int dx, int dy);
    // The step keys: direction +1 or -1; kind 0 the small step, 1 the large
    // step, 2 one count; scaled: the scaled value changes, else the raw value
    // by whole counts.
    virtual bool stepValue(int direction, int kind, bool scaled);
    // Escape, when cancelEdit declined.
    virtual bool clearSelection();
    // Enter, F2 or typing: `text` is the typed character (empty for Enter
    // and F2); the pop-up the edit opened, if any, into *popup.
    virtual bool startEdit(const String& text, wxWindow** popup);
    // Escape, asked first: true when an open in-place editor was closed.
    virtual bool cancelEdit();
    // Tab (forward) and Shift + Tab (backward) the grid did not handle.
    virtual void navigate(wxNavigationKeyEvent& event) = 0;
    // The delegate's window; the current cell's rectangle (for placing
    // pop-ups) into `cell` when the delegate knows one.
    virtual wxWindow* currentCellPosition(wxRect& cell) = 0;

    // ---- The older names ----
    bool expandSelection(int dx, int dy) { return extendSelection(dx, dy); }
    bool copySelection(int dx, int dy) { return copyFill(dx, dy); }
    bool expandToEdge(int dx, int dy) { return extendSelectionToEdge(dx, dy); }
    bool selectToEdge(int dx, int dy) { return moveCursorToEdge(dx, dy); }
    bool increment(int direction, int size, bool scaled)
    {
        return stepValue(direction, size, scaled);
    }
    bool edit(const String& text, wxWindow** popup) { return startEdit(text, popup); }
    bool cancel() { return cancelEdit(); }
    void forwardEvent(wxNavigationKeyEvent& event) { navigate(event); }
    wxWindow* window(wxRect& cell) { return currentCellPosition(cell); }
};

} // namespace korr
