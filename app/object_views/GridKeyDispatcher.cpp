/*
 * Turns a key-down event into an operation of the grid's delegate and passes on what the delegate
 * declines. onKey reduces the event to a key code, a modifier mask and a typed character; dispatch
 * picks the call from these and returns the delegate's answer. Between keys only the delegate, the
 * step settings and the text of the last edit key are kept.
 */
#include "app/object_views/GridKeyDispatcher.h"

#include "app/object_views/IKbdDelegate.h"
#include "app/value_editors/EditMode.h"

#include <wx/event.h>

namespace korr {

namespace {

// Compares plain ASCII ranges, so the result does not depend on the locale.
bool isLetterOrDigit(int code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z');
}

} // namespace

GridKeyDispatcher::GridKeyDispatcher(IKbdDelegate* delegate) : delegate_(delegate) {}

int GridKeyDispatcher::stepKind(int modifiers, bool coarse)
{
    // The mask is compared as a whole: Ctrl + Shift matches neither test and gives kind 0, or 1 in
    // the coarse mode.
    int kind = modifiers == kCtrl ? 2 : modifiers == kShift ? 1 : 0;
    if (coarse)
        kind = kind == 2 ? 0 : 1;
    return kind;
}

bool GridKeyDispatcher::dispatch(int keyCode, int modifiers, wchar_t character, bool coarse)
{
    if (!delegate_)
        return false;
    IKbdDelegate& d = *delegate_;
    const auto step = [&](int direction) {
        // Tests the modifiers and not the step kind, so Ctrl stays unscaled even where the coarse
        // mode turns its kind 2 into 0.
        const bool scaled = modifiers == kCtrl ? false : scaled_;
        return d.stepValue(direction, stepKind(modifiers, coarse), scaled);
    };
    const auto edit = [&](const String& text) {
        // The text is kept in a member, so the string handed over by reference outlives this call.
        // The pop-up pointer only gives startEdit a place to write and is not used afterwards.
        text_ = text;
        wxWindow* popup = nullptr;
        return d.startEdit(text_, &popup);
    };
    switch (keyCode) {
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
    case '+':
    case '=':
    case ']':
    case '}':
        return step(+1);
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
    case '-':
    case '_':
    case '[':
    case '{':
        return step(-1);
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F2:
        return edit(String());
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN: {
        const int dx = keyCode == WXK_LEFT ? -1 : keyCode == WXK_RIGHT ? 1 : 0;
        const int dy = keyCode == WXK_UP ? -1 : keyCode == WXK_DOWN ? 1 : 0;
        if (modifiers == kShift)
            return d.extendSelection(dx, dy);
        if (modifiers == kAlt)
            return d.copyFill(dx, dy);
        if (modifiers == kCtrl)
            return d.moveSelection(dx, dy);
        return d.moveCursor(dx, dy);
    }
    case WXK_HOME:
    case WXK_END: {
        const int s = keyCode == WXK_HOME ? -1 : 1;
        if (modifiers == kShift)
            return d.extendSelectionToEdge(s, 0);
        if (modifiers == (kCtrl | kShift))
            return d.extendSelectionToEdge(0, s);
        if (modifiers == kCtrl)
            return d.moveCursorToEdge(0, s);
        return d.moveCursorToEdge(s, 0);
    }
    case WXK_ESCAPE:
        if (d.cancelEdit())
            return false;
        return d.clearSelection();
    default:
        break;
    }
    // Numpad digits have key codes of their own, so the digit is computed: WXK_NUMPAD0 + 7 gives
    // '7'.
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        return edit(String(1, wchar_t(L'0' + (keyCode - WXK_NUMPAD0))));
    // A zero character means that the caller supplied none, and the key code itself is used
    // instead.
    if (keyCode < 255 && isLetterOrDigit(keyCode))
        return edit(String(1, character ? character : wchar_t(keyCode)));
    return false;
}

void GridKeyDispatcher::onKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // Other modifier bits are masked off because dispatch compares the mask for equality.
    const int modifiers = event.GetModifiers() & (kAlt | kCtrl | kShift);
    // Key-down events report letters in upper case: the typed character is
    // the lower-case one unless Shift is held.
    wchar_t character = 0;
    if (code < 255 && isLetterOrDigit(code)) {
        character = wchar_t(code);
        if (code >= 'A' && code <= 'Z' && !(modifiers & kShift))
            character = wchar_t(code - 'A' + 'a');
    }
    if (dispatch(code, modifiers, character, isCoarseEditMode()))
        return;
    // Reached only when dispatch returned false. Plain Tab navigates forward and Shift + Tab
    // backward; with Ctrl or Alt held, Tab is only skipped.
    if (delegate_ && code == WXK_TAB && (modifiers == 0 || modifiers == kShift)) {
        wxNavigationKeyEvent navigation;
        navigation.SetDirection(modifiers == 0);
        navigation.SetFromTab(true);
        navigation.SetEventObject(event.GetEventObject());
        delegate_->navigate(navigation);
    }
    event.Skip();
}

} // namespace korr
