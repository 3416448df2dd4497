// Which key-down events a window keeps from the accelerators: plain
// characters and the combinations of its filter.
#include "gui/widgets/KeyFilter.h"

#include <gtest/gtest.h>
#include <wx/event.h>

using namespace korr::gui::wx;

namespace {

wxKeyEvent key(wxEventType type, int code, wxChar ch, int modifiers)
{
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_uniChar = ch;
    event.SetAltDown(modifiers & KeyCombination::alt);
    event.SetRawControlDown(modifiers & KeyCombination::ctrl);
    event.SetShiftDown(modifiers & KeyCombination::shift);
    return event;
}

constexpr int kAlt = KeyCombination::alt;
constexpr int kCtrl = KeyCombination::ctrl;
constexpr int kShift = KeyCombination::shift;

} // namespace

TEST(KeyFilterTest, PlainCharactersAreThePrintableOnesWithoutAltOrCtrl)
{
    struct Case
    {
        int code;
        wxChar ch;
        int modifiers;
        bool plain;
    };
    const Case cases[] = {
        {'A', 'a', 0, true},
        {'A', 'A', kShift, true},
        {' ', ' ', 0, true},
        {'E', 0x20AC, 0, true}, // a character of another layout
        {'A', 'a', kAlt, false},
        {'A', 'a', kCtrl, false},
        {'A', 'a', kCtrl | kShift, false},
        {WXK_HOME, WXK_NONE, 0, true},
        {WXK_END, WXK_NONE, 0, true},
        {WXK_INSERT, WXK_NONE, 0, true},
        {WXK_DELETE, 127, 0, true},
        {WXK_HOME, WXK_NONE, kShift, false},
        {WXK_DELETE, 127, kCtrl, false},
        {WXK_TAB, '\t', 0, false},
        {WXK_RETURN, '\r', 0, false},
        {WXK_LEFT, WXK_NONE, 0, false},
        {WXK_DOWN, WXK_NONE, 0, false},
        {WXK_F5, WXK_NONE, 0, false},
        {WXK_ESCAPE, 27, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.modifiers);
        const wxKeyEvent event = key(wxEVT_KEY_DOWN, c.code, c.ch, c.modifiers);
        const KeyCombination combination = KeyCombination::fromEvent(event);
        EXPECT_EQ(combination, KeyCombination(c.code, c.modifiers));
        EXPECT_EQ(isPlainCharacterKey(event, combination), c.plain);
    }
}

TEST(KeyFilterTest, AcceptsKeyDownOfPlainCharactersAndOfItsCombinationsOnly)
{
    const KeyFilter filter{{WXK_F5, 0}, {'S', kCtrl}, {WXK_LEFT, kCtrl | kShift}};
    struct Case
    {
        wxEventType type;
        int code;
        wxChar ch;
        int modifiers;
        bool accepted;
    };
    const Case cases[] = {
        {wxEVT_KEY_DOWN, WXK_F5, WXK_NONE, 0, true},
        {wxEVT_KEY_DOWN, WXK_F5, WXK_NONE, kShift, false},
        {wxEVT_KEY_DOWN, 'S', 's', kCtrl, true},
        {wxEVT_KEY_DOWN, 'S', 's', kCtrl | kShift, false},
        {wxEVT_KEY_DOWN, 'D', 'd', kCtrl, false},
        {wxEVT_KEY_DOWN, WXK_LEFT, WXK_NONE, kCtrl | kShift, true},
        {wxEVT_KEY_DOWN, WXK_LEFT, WXK_NONE, 0, false},
        {wxEVT_KEY_DOWN, 'D', 'd', 0, true},
        {wxEVT_KEY_DOWN, 'D', 'd', kAlt, false},
        // Only key-down events count.
        {wxEVT_KEY_UP, WXK_F5, WXK_NONE, 0, false},
        {wxEVT_CHAR, 'D', 'd', 0, false},
        {wxEVT_CHAR_HOOK, 'S', 's', kCtrl, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.code << " " << c.modifiers);
        EXPECT_EQ(filter.accepts(key(c.type, c.code, c.ch, c.modifiers)), c.accepted);
    }

    KeyFilter added;
    EXPECT_FALSE(added.accepts(key(wxEVT_KEY_DOWN, WXK_F5, WXK_NONE, 0)));
    added.fill(std::vector<KeyCombination>{{WXK_F5, 0}});
    EXPECT_TRUE(added.accepts(key(wxEVT_KEY_DOWN, WXK_F5, WXK_NONE, 0)));
}
