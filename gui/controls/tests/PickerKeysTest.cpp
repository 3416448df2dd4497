/*
 * Runs a table of key-down events through pickerKeyOpensDialog() and checks its return value
 * together with the skip and propagation state it leaves on the event.
 */
#include "gui/controls/PickerKeys.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/event.h>

namespace {

using korr::gui::wx::pickerKeyOpensDialog;

TEST(PickerKeysTest, WhichKeysOpenTheDialogAndWhichGoOn)
{
    struct Case
    {
        const char* name;
        int key;
        bool alt;
        bool tabNavigation;
        bool opens;
        // With opens and skipped both false the key is swallowed: plain Up neither opens the
        // dialog nor goes on to further handlers.
        bool skipped;
        bool propagates;
    };
    const Case cases[] = {
        {"F2", WXK_F2, false, true, true, false, false},
        {"F4", WXK_F4, false, true, true, false, false},
        {"Alt+Up", WXK_UP, true, true, true, false, false},
        {"Alt+Down on the keypad", WXK_NUMPAD_DOWN, true, true, true, false, false},
        {"Up alone does nothing", WXK_UP, false, true, false, false, false},
        {"keypad Down alone does nothing", WXK_NUMPAD_DOWN, false, true, false, false, false},
        {"Tab goes on to the parent", WXK_TAB, false, true, false, true, true},
        {"Tab without navigation is only skipped", WXK_TAB, false, false, false, true, false},
        {"a letter is skipped", 'A', false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = c.key;
        event.SetAltDown(c.alt);
        // Propagation starts switched off, so a true ShouldPropagate() below can only come from
        // pickerKeyOpensDialog().
        event.StopPropagation();
        EXPECT_EQ(pickerKeyOpensDialog(event, c.tabNavigation), c.opens);
        EXPECT_EQ(event.GetSkipped(), c.skipped);
        EXPECT_EQ(event.ShouldPropagate(), c.propagates);
    }
}

} // namespace
