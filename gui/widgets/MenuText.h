#pragma once
// The text and colour rules of menus, as pure functions: mnemonic marks in
// labels ("&File": F is the mnemonic, "&&" is a literal ampersand), the plain
// label of a menu label with a shortcut after a tab, and the system colour
// entries the toolkit's menus and menu-bar items are coloured with.
#include "core/foundation/base/String.h"

namespace korr::gui::wx {

// The position of the mnemonic character in the label without its marks:
// the character after the first single "&"; "&&" counts as one character.
// -1 when the label has no mnemonic (also for a single "&" at the end).
int mnemonicPosition(const String& label);

// The label with every single "&" removed and each "&&" made one "&".
String withoutMnemonics(const String& label);

// The label up to its first tab, without mnemonic marks: "&Open...\tCtrl+O"
// gives "Open...".
String plainMenuLabel(const String& label);

// Two entries of the system colour table (numbered like wxSystemColour).
struct MenuColourEntries
{
    int background = 0;
    int text = 0;

    friend bool operator==(const MenuColourEntries&, const MenuColourEntries&) = default;
};

// The colours of a top-level item of the menu bar by its state, the first
// that applies: disabled (15 on 17: grey text), hot (mouse over: 16 on 18),
// selected (open: 13 on 14, highlight), otherwise 15 on 18.
MenuColourEntries menuBarItemColours(bool disabled, bool hot, bool selected);

// The colours every item of a popup menu is given: 15 (button face) on 18
// (button text); a separator's line is drawn in 16 (button shadow).
inline constexpr MenuColourEntries kPopupItemColours{15, 18};
inline constexpr int kSeparatorLineColour = 16;

} // namespace korr::gui::wx
