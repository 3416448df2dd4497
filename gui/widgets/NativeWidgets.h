#pragma once
// What the platform's toolkit (GTK) shows on the screen that the GUI
// library's own windows do not describe: the menus that are open (the menu
// bar's menus and their submenus, pop-up menus, a drop-down choice's list)
// with their items, where the menu bar's titles are, and the native
// top-level windows (message boxes, file choosers) with their buttons,
// labels, text fields and check buttons. These are read only, never
// changed, except that an open menu can be closed (popDownNativeMenu).
// Rectangles are in screen pixels; only what is mapped (on the screen) is
// listed. Without the GTK library (another back end) every list is empty
// and every rectangle is empty.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <string_view>
#include <vector>
#include <wx/gdicmn.h>

class wxMenu;
class wxTopLevelWindow;

namespace korr::gui::wx {

struct NativeWidget
{
    enum class Kind
    {
        MenuItem,
        Separator,
        Button,
        CheckButton,
        Label,
        Entry,
    };
    Kind kind = Kind::Label;
    // The text it shows, without mnemonic marks; a button's is the text of
    // the labels inside it.
    String text;
    bool enabled = true;
    // A ticked check button or check menu item.
    bool checked = false;
    // A menu item that opens a submenu.
    bool submenu = false;
    wxRect screen;
};

struct NativeMenu
{
    wxRect screen;
    std::vector<NativeWidget> items;
};

struct NativeWindow
{
    String title;
    wxRect screen;
    // Every mapped button, check button, label and entry below it, in the
    // toolkit's order (a button's labels are in its text, not listed apart).
    std::vector<NativeWidget> widgets;
};

// The "kind" word of each kind ("item", "separator", "button", "check",
// "label", "entry").
const char* nativeKindName(NativeWidget::Kind kind);

// The menus on the screen, in the order the toolkit lists its windows.
std::vector<NativeMenu> shownNativeMenus();

// Closes the first of shownNativeMenus as the toolkit closes a menu the
// user leaves (its menu shell deactivated: a pop-up menu's wait ends, a menu
// bar's menu and the submenus it opened go); false when none is open.
bool popDownNativeMenu();

// Where the menu bar shows the title of `menu`, one of its menus; empty
// when that title is not on the screen.
wxRect menuTitleScreenRect(const wxMenu& menu);

// The native top-level windows on the screen that are neither menus nor
// pop-ups nor one of `known` (the GUI library's own shown windows).
std::vector<NativeWindow> shownNativeWindows(const std::vector<const wxTopLevelWindow*>& known);

// A mnemonic label as shown: each "_" marks the next character and is
// dropped, "__" shows one "_".
String withoutUnderlineMarks(std::string_view label);

} // namespace korr::gui::wx
