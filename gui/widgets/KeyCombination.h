#pragma once
// korr::gui::wx::KeyCombination: a key code of the GUI library (WXK_ codes;
// letters as their capitals) with modifier flags 1 Alt, 2 Ctrl, 4 Shift,
// ordered by the flags, then by the key code. Built from a key event, whose
// own modifier state stands in for the keyboard state of the moment.
//
// korr::gui::wx::isPlainCharacterKey: whether a key-down event types a
// printable character (so that a window that takes text keeps it from the
// accelerators). Never with Alt or Ctrl; End, Home, Insert and Delete count
// without modifiers; Tab, Return and the arrows never count; otherwise the
// event's character must be a single printable one. Main thread only.
class wxKeyEvent;

namespace korr::gui::wx {

struct KeyCombination
{
    enum : int
    {
        alt = 1,
        ctrl = 2,
        shift = 4,
    };

    int keyCode = 0;
    int modifiers = 0;

    KeyCombination() = default;
    KeyCombination(int code, int flags) : keyCode(code), modifiers(flags) {}
    static KeyCombination fromEvent(const wxKeyEvent& event);

    friend bool operator==(const KeyCombination& a, const KeyCombination& b)
    {
        return a.keyCode == b.keyCode && a.modifiers == b.modifiers;
    }
    friend bool operator<(const KeyCombination& a, const KeyCombination& b)
    {
        return a.modifiers != b.modifiers ? a.modifiers < b.modifiers : a.keyCode < b.keyCode;
    }
};

bool isPlainCharacterKey(const wxKeyEvent& event, const KeyCombination& combination);

} // namespace korr::gui::wx
