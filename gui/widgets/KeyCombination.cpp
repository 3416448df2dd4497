#include "gui/widgets/KeyCombination.h"

#include <wx/event.h>

namespace korr::gui::wx {

KeyCombination KeyCombination::fromEvent(const wxKeyEvent& event)
{
    int flags = 0;
    if (event.AltDown())
        flags |= alt;
    if (event.RawControlDown())
        flags |= ctrl;
    if (event.ShiftDown())
        flags |= shift;
    return {event.GetKeyCode(), flags};
}

bool isPlainCharacterKey(const wxKeyEvent& event, const KeyCombination& combination)
{
    if (combination.modifiers & KeyCombination::alt)
        return false;
    switch (combination.keyCode) {
    case WXK_END:
    case WXK_HOME:
    case WXK_INSERT:
    case WXK_DELETE:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_INSERT:
    case WXK_NUMPAD_DELETE:
        if (combination.modifiers == 0)
            return true;
        break;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
        return false;
    default:
        break;
    }
    if (combination.modifiers & KeyCombination::ctrl)
        return false;
    // The character the key types with the keyboard's layout and state, as
    // the GUI library reports it with the key-down event. Printable means
    // not a control character; iswprint would answer by the C library's
    // locale, which refuses every non-ASCII character in the "C" locale.
    const wxChar ch = event.GetUnicodeKey();
    return ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0) && !(ch >= 0xD800 && ch < 0xE000);
}

} // namespace korr::gui::wx
