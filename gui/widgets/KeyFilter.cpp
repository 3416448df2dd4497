#include "gui/widgets/KeyFilter.h"

#include <cstdint>
#include <cwctype>
#include <wx/event.h>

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

} // namespace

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

bool isPlainCharacterKey(const wxKeyEvent& event, const KeyCombination& combination)
{
    if (combination.modifiers & KeyCombination::kAlt)
        return false;
    switch (combination.keyCode) {
    case WXK_END:
    case WXK_HOME:
    case WXK_INSERT:
    case WXK_DELETE:
        return combination.modifiers == 0;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
        return false;
    default:
        break;
    }
    if (combination.modifiers & KeyCombination::kCtrl)
        return false;
    return isPrintableCharacter(event.GetUnicodeKey());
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
