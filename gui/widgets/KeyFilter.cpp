#include "gui/widgets/KeyFilter.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <cstdint>
#include <cwctype>
#include <wx/event.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// Any character but the control characters (C0, Delete and C1). The C
// library's test depends on the locale: under the "C" locale it refuses every
// letter beyond ASCII, which would hand such letters to the accelerators.
bool isPrintableCharacter(wxChar character)
{
    const auto code = static_cast<std::uint32_t>(character);
    if (character == WXK_NONE || code < 0x20 || (code >= 0x7F && code < 0xA0))
        return false;
    return code < 0x80 ? std::iswprint(wint_t(code)) != 0 : code <= 0x10FFFF;
}

using KeyvalToUnicode = std::uint32_t (*)(std::uint32_t keyval);

// GDK's conversion of a key symbol to its character, from the GDK library the
// GUI library runs on (null when the program runs on another back end).
KeyvalToUnicode keyvalToUnicode()
{
    static const KeyvalToUnicode function = [] {
        KeyvalToUnicode found = nullptr;
        if (void* library = platform::loadLibrary("libgdk-3.so.0"))
            platform::bindSymbol(library, "gdk_keyval_to_unicode", found);
        return found;
    }();
    return function;
}

} // namespace

wxChar keyCharacter(const wxKeyEvent& event)
{
    // The GUI library's key-down events carry the key's upper-case letter as
    // their character; the key symbol (the raw key code) tells the character
    // that Shift and the keyboard layout make of the key.
    if (event.GetRawKeyCode() != 0) {
        if (KeyvalToUnicode convert = keyvalToUnicode()) {
            const std::uint32_t character = convert(event.GetRawKeyCode());
            if (character != 0)
                return wxChar(character);
        }
    }
    return event.GetUnicodeKey();
}

KeyCombination KeyCombination::fromEvent(const wxKeyEvent& event)
{
    int modifiers = 0;
    if (event.AltDown())
        modifiers |= kAlt;
    if (event.RawControlDown())
        modifiers |= kCtrl;
    if (event.ShiftDown())
        modifiers |= kShift;
    return KeyCombination{event.GetKeyCode(), modifiers};
}

bool isTextInputKey(const KeyCombination& key, wxChar produced)
{
    if (key.modifiers & KeyCombination::kAlt)
        return false;
    switch (key.keyCode) {
    case WXK_END:
    case WXK_HOME:
    case WXK_INSERT:
    case WXK_DELETE:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_INSERT:
    case WXK_NUMPAD_DELETE:
        if (key.modifiers == 0)
            return true;
        break;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_TAB:
    case WXK_NUMPAD_ENTER:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
        return false;
    default:
        break;
    }
    if (key.modifiers & KeyCombination::kCtrl)
        return false;
    return isPrintableCharacter(produced);
}

bool isPlainCharacterKey(const wxKeyEvent& event, const KeyCombination& combination)
{
    return isTextInputKey(combination, keyCharacter(event));
}

bool isTextInputEvent(const wxKeyEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR_HOOK)
        return false;
    return isPlainCharacterKey(event, KeyCombination::fromEvent(event));
}

bool isTextFieldKeyEvent(const wxKeyEvent& event)
{
    if (isTextInputEvent(event))
        return true;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR_HOOK)
        return false;
    const KeyCombination key = KeyCombination::fromEvent(event);
    return key.keyCode == 'A' && (key.modifiers & KeyCombination::kCtrl) &&
           !(key.modifiers & KeyCombination::kAlt);
}

void TextFieldKeyKeeper::attach(wxWindow* field, Rule keeps)
{
    field->Bind(wxEVT_CHAR_HOOK, [this, keeps](wxKeyEvent& event) {
        keeping_ = keeps(event);
        // Skipped, so that the key-down and the native control's own
        // handling follow; a kept key goes no further up the windows (a
        // handled hook that allows the next event swallows the key on GTK).
        event.Skip();
        if (keeping_)
            event.StopPropagation();
    });
    field->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        keeping_ = false;
        event.Skip();
    });
}

void KeyFilter::fill(const std::vector<KeyCombination>& combinations)
{
    combinations_.insert(combinations.begin(), combinations.end());
}

bool KeyFilter::contains(const KeyCombination& combination) const
{
    return combinations_.count(combination) != 0;
}

bool KeyFilter::accepts(const wxKeyEvent& event) const
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR_HOOK)
        return false;
    const KeyCombination combination = KeyCombination::fromEvent(event);
    return isPlainCharacterKey(event, combination) || contains(combination);
}

} // namespace korr::gui::wx
