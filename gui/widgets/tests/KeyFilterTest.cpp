/*
 * Checks which key events count as text input, which a filter accepts on top of that, and which a
 * text field keeps for itself. Tables of keys are turned into synthetic events by one helper and
 * passed to the filter or to the free functions; one test calls the underlying decision directly
 * with key, modifiers and character. Key-down and char-hook events are expected to be judged by
 * their key, while key-up events, and plain char events where they are tried, are refused whatever
 * the key.
 */
#include "gui/widgets/KeyFilter.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <string_view>
#include <wx/event.h>

using namespace korr::gui::wx;

namespace {

wxKeyEvent keyEvent(wxEventType type, int keyCode, wxChar character, int modifiers)
{
    // The key code and the character are set separately because the decisions use both: Shift+a
    // has key code 'A' and character 'A', while plain a has key code 'A' and character 'a'.
    wxKeyEvent event = korr::testing::keyEvent(type);
    event.m_keyCode = keyCode;
    event.m_uniChar = character;
    event.SetAltDown(modifiers & KeyCombination::kAlt);
    // The raw control state is the physical Ctrl key on every platform; on macOS the plain control
    // state would mean Command instead.
    event.SetRawControlDown(modifiers & KeyCombination::kCtrl);
    event.SetShiftDown(modifiers & KeyCombination::kShift);
    return event;
}

} // namespace

TEST(KeyFilter, AcceptsPlainCharactersAndItsOwnCombinations)
{
    constexpr int alt = KeyCombination::kAlt;
    constexpr int ctrl = KeyCombination::kCtrl;
    constexpr int shift = KeyCombination::kShift;
    KeyFilter filter;
    // A combination has to match with exactly its modifiers. Ctrl+C is in the list, so
    // Ctrl+Shift+C is still refused, and Ctrl+Left passes while Left alone does not.
    filter.fill({{'C', ctrl}, {WXK_LEFT, ctrl}, {WXK_HOME, ctrl | alt}});

    struct Case
    {
        const char* what;
        int keyCode;
        wxChar character;
        int modifiers;
        bool accepted;
    };
    // The ", own" ending of a label is read by the loop below: it marks rows that pass only
    // through the filter's list, so a new row of that kind needs it.
    const Case cases[] = {
        {"a", 'A', 'a', 0, true},
        {"Shift+a", 'A', 'A', shift, true},
        {"space", WXK_SPACE, ' ', 0, true},
        {"e acute", 0x00E9, 0x00E9, 0, true},
        {"Alt+a", 'A', 'a', alt, false},
        {"Ctrl+A", 'A', 'a', ctrl, false},
        {"Ctrl+C, own", 'C', 'c', ctrl, true},
        {"Ctrl+Shift+C", 'C', 'C', ctrl | shift, false},
        {"Home", WXK_HOME, WXK_NONE, 0, true},
        {"Delete", WXK_DELETE, 127, 0, true},
        {"Shift+Delete", WXK_DELETE, 127, shift, false},
        {"Ctrl+Alt+Home, own", WXK_HOME, WXK_NONE, ctrl | alt, true},
        {"Tab", WXK_TAB, '\t', 0, false},
        {"Return", WXK_RETURN, '\r', 0, false},
        {"Left", WXK_LEFT, WXK_NONE, 0, false},
        {"Ctrl+Left, own", WXK_LEFT, WXK_NONE, ctrl, true},
        {"Escape", WXK_ESCAPE, 27, 0, false},
        {"F5", WXK_F5, WXK_NONE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filter.accepts(keyEvent(wxEVT_KEY_DOWN, c.keyCode, c.character, c.modifiers)),
                  c.accepted);
        EXPECT_EQ(filter.accepts(keyEvent(wxEVT_CHAR_HOOK, c.keyCode, c.character, c.modifiers)),
                  c.accepted);
        EXPECT_FALSE(filter.accepts(keyEvent(wxEVT_KEY_UP, c.keyCode, c.character, c.modifiers)));
        EXPECT_FALSE(filter.accepts(keyEvent(wxEVT_CHAR, c.keyCode, c.character, c.modifiers)));
        // Without the filter's own combinations.
        if (!std::string_view(c.what).ends_with(", own")) {
            // The free function knows no filter, so it must give the same answer as the filter for
            // each row that does not depend on the filled list.
            EXPECT_EQ(
                isTextInputEvent(keyEvent(wxEVT_KEY_DOWN, c.keyCode, c.character, c.modifiers)),
                c.accepted);
        }
        EXPECT_FALSE(isTextInputEvent(keyEvent(wxEVT_CHAR, c.keyCode, c.character, c.modifiers)));
    }
}

TEST(KeyFilter, CombinationsOrderByModifiersThenKey)
{
    // Modifiers are compared before the key code, so 'Z' with 1 sorts before 'A' with 2 although
    // 'Z' is the larger code.
    EXPECT_LT((KeyCombination{'Z', 1}), (KeyCombination{'A', 2}));
    EXPECT_LT((KeyCombination{'A', 2}), (KeyCombination{'B', 2}));
    KeyFilter filter;
    filter.fill({{'B', 2}, {'A', 2}, {'A', 2}});
    // The repeated 'A' entry collapses into one, and the order given to fill does not matter: 'A'
    // comes first although 'B' was listed first.
    EXPECT_EQ(filter.combinations().size(), 2u);
    EXPECT_EQ(filter.combinations().begin()->keyCode, 'A');
}

// The decision itself, from key, modifiers and produced character alone.
TEST(KeyFilter, TextInputKeyFromKeyModifiersAndCharacter)
{
    constexpr int alt = KeyCombination::kAlt;
    constexpr int ctrl = KeyCombination::kCtrl;
    constexpr int shift = KeyCombination::kShift;
    struct Case
    {
        const char* what;
        int keyCode;
        int modifiers;
        wxChar produced;
        bool textInput;
    };
    // Home, End, Insert and Delete count only without modifiers, on the keypad too. Otherwise the
    // produced character decides, as long as neither Alt nor Ctrl is down and it is not a control
    // character: 0xFC passes, while 8 and 0x85 do not.
    const Case cases[] = {
        {"Alt+Home", WXK_HOME, alt, WXK_NONE, false},
        {"Alt+a", 'A', alt, 'a', false},
        {"End", WXK_END, 0, WXK_NONE, true},
        {"Insert", WXK_INSERT, 0, WXK_NONE, true},
        {"keypad Home", WXK_NUMPAD_HOME, 0, WXK_NONE, true},
        {"keypad Delete", WXK_NUMPAD_DELETE, 0, WXK_NONE, true},
        {"Shift+Home", WXK_HOME, shift, WXK_NONE, false},
        {"Ctrl+Delete", WXK_DELETE, ctrl, 127, false},
        {"Shift+Delete", WXK_DELETE, shift, 127, false},
        {"Shift+Tab", WXK_TAB, shift, '\t', false},
        {"keypad Enter", WXK_NUMPAD_ENTER, 0, '\r', false},
        {"keypad Up", WXK_NUMPAD_UP, 0, WXK_NONE, false},
        {"Down", WXK_DOWN, 0, WXK_NONE, false},
        {"Ctrl+a", 'A', ctrl, 'a', false},
        {"Shift+a", 'A', shift, 'A', true},
        {"u umlaut, whatever the locale", 0x00FC, 0, 0x00FC, true},
        {"euro sign", 0x20AC, 0, 0x20AC, true},
        {"backspace", WXK_BACK, 0, 8, false},
        {"a C1 control", 0x85, 0, 0x85, false},
        {"no character", WXK_F2, 0, WXK_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isTextInputKey(KeyCombination{c.keyCode, c.modifiers}, c.produced), c.textInput);
    }
}

TEST(KeyFilter, ATextFieldKeepsTextInputAndSelectAll)
{
    constexpr int alt = KeyCombination::kAlt;
    constexpr int ctrl = KeyCombination::kCtrl;
    constexpr int shift = KeyCombination::kShift;
    struct Case
    {
        const char* what;
        int keyCode;
        wxChar character;
        int modifiers;
        bool kept;
    };
    // Besides text input the field keeps Ctrl+A, with or without Shift. Adding Alt loses it, and
    // Ctrl+C is not kept, so it stays available to others.
    const Case cases[] = {
        {"a", 'A', 'a', 0, true},
        {"Ctrl+A", 'A', 'a', ctrl, true},
        {"Ctrl+Shift+A", 'A', 'A', ctrl | shift, true},
        {"Ctrl+Alt+A", 'A', 'a', ctrl | alt, false},
        {"Ctrl+C", 'C', 'c', ctrl, false},
        {"End", WXK_END, WXK_NONE, 0, true},
        {"F5", WXK_F5, WXK_NONE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            isTextFieldKeyEvent(keyEvent(wxEVT_CHAR_HOOK, c.keyCode, c.character, c.modifiers)),
            c.kept);
        EXPECT_FALSE(
            isTextFieldKeyEvent(keyEvent(wxEVT_KEY_UP, c.keyCode, c.character, c.modifiers)));
    }
}
