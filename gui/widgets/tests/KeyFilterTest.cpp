#include "gui/widgets/KeyFilter.h"

#include <gtest/gtest.h>
#include <wx/event.h>

using namespace korr::gui::wx;

namespace {

wxKeyEvent keyEvent(wxEventType type, int keyCode, wxChar character, int modifiers)
{
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.m_uniChar = character;
    event.SetAltDown(modifiers & KeyCombination::kAlt);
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
    filter.fill({{'C', ctrl}, {WXK_LEFT, ctrl}, {WXK_HOME, ctrl | alt}});

    struct Case
    {
        const char* what;
        int keyCode;
        wxChar character;
        int modifiers;
        bool accepted;
    };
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
    }
}

TEST(KeyFilter, CombinationsOrderByModifiersThenKey)
{
    EXPECT_LT((KeyCombination{'Z', 1}), (KeyCombination{'A', 2}));
    EXPECT_LT((KeyCombination{'A', 2}), (KeyCombination{'B', 2}));
    KeyFilter filter;
    filter.fill({{'B', 2}, {'A', 2}, {'A', 2}});
    EXPECT_EQ(filter.combinations().size(), 2u);
    EXPECT_EQ(filter.combinations().begin()->keyCode, 'A');
}
