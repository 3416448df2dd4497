#pragma once
// Keys that a window keeps from the application's accelerators.
//
// A KeyCombination is a key code (the GUI library's: 'C' for the C key,
// WXK_LEFT, WXK_NUMPAD_ADD, ...) with modifier flags 1 Alt, 2 Ctrl and
// 4 Shift, ordered by the flags, then by the key code.
//
// A KeyFilter holds a set of combinations and accepts a key-down event that
// either is one of them or produces a plain character (isPlainCharacterKey).
// A window with a filter (the code editor) looks at every key in its key hook,
// which runs before the accelerator tables are asked, and handles an accepted
// key itself, so that a printable character or one of its own combinations
// never triggers an accelerator.
//
// Main thread only.
#include <set>
#include <vector>
#include <wx/chartype.h>

class wxKeyEvent;
class wxWindow;

namespace korr::gui::wx {

struct KeyCombination
{
    static constexpr int kAlt = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kShift = 4;

    int keyCode = 0;
    int modifiers = 0;

    // The event's key code and its Alt, Ctrl and Shift state.
    static KeyCombination fromEvent(const wxKeyEvent& event);

    bool operator==(const KeyCombination&) const = default;
    bool operator<(const KeyCombination& other) const
    {
        return modifiers != other.modifiers ? modifiers < other.modifiers : keyCode < other.keyCode;
    }
};

// A key press as the text-input test sees it: the key and its modifiers.
using KeyPress = KeyCombination;

// The character the key produces as the keyboard layout and Shift make it
// ('a', or 'A' with Shift), WXK_NONE when it produces none.
wxChar keyCharacter(const wxKeyEvent& event);

// Whether a key press is text input for an edit, from its key code, its
// modifiers and the character it produces (WXK_NONE for none), in this order:
// false with Alt held; true for End, Home, Insert and Delete (the keypad's
// too) without any modifier; false for Tab, Return and the arrow keys; false
// whenever Ctrl is held; otherwise true exactly when the key produces one
// printable character (any but a control character, whatever the locale).
// So Shift+Delete is false. A pure function.
bool isTextInputKey(const KeyCombination& key, wxChar produced);
// isTextInputKey for the event's key and keyCharacter(event).
bool isPlainCharacterKey(const wxKeyEvent& event, const KeyCombination& combination);
// False for any event but a key-down (or the key hook's event that comes
// before it); otherwise isPlainCharacterKey for the event's own combination.
bool isTextInputEvent(const wxKeyEvent& event);

// The keys a single-line text field keeps from the accelerators: the text
// input keys (isTextInputEvent) and Ctrl+A (select all), without Alt.
bool isTextFieldKeyEvent(const wxKeyEvent& event);

// Keeps the keys a text field needs from the application's accelerators.
//
// The window's key hook runs before any accelerator is looked up: for a key
// that `keeps` accepts, the keeper ends the hook's way up the windows there
// (the frame's hook, which triggers shortcuts, never sees it) and lets the
// key go on to the native control. The GUI library then looks the key up in the accelerator
// tables of the window and its parents up to the first window that is a top
// navigation domain for accelerators: the field answers keepingKey() there
// (IsTopNavigationDomain), so the lookup ends at the field itself. The flag
// lasts from the key hook to the key-down event of the same key.
class TextFieldKeyKeeper
{
public:
    using Rule = bool (*)(const wxKeyEvent& event);

    // Binds the field's key hook and key-down event; the keeper lives as
    // long as the field (it is the field's member).
    void attach(wxWindow* field, Rule keeps);
    bool keepingKey() const { return keeping_; }

private:
    bool keeping_ = false;
};

class KeyFilter
{
public:
    void fill(const std::vector<KeyCombination>& combinations);
    bool contains(const KeyCombination& combination) const;
    const std::set<KeyCombination>& combinations() const { return combinations_; }

    // False for any event but a key-down (or the key hook's event that comes
    // before it); otherwise true when the key is a
    // plain character or one of the set's combinations.
    bool accepts(const wxKeyEvent& event) const;

private:
    std::set<KeyCombination> combinations_;
};

} // namespace korr::gui::wx
