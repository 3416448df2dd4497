#pragma once
// The document panel's rules that need no window: how a tab of the shown
// group is numbered in its label and tooltip (the numbers of the "View Tab"
// shortcuts Ctrl+1 to Ctrl+0), and which group the next and previous group
// commands show. Pure functions; any thread.
#include "core/foundation/base/String.h"

namespace txcore {

// The tabs of a group that carry a number: the first nine (1 to 9) and the
// tenth (0).
inline constexpr int kNumberedTabs = 10;

// The label of the tab at `index` in the shown group: "1: " to "9: " before
// the title for the first nine, "0: " for the tenth, the title alone from
// the eleventh on (and for a negative index).
korr::String numberedTabLabel(int index, const korr::String& title);
// Its tooltip: the page's tooltip text, or the title when that is empty,
// then " (Ctrl-%0)" (translated) with the tab's number for the first ten
// tabs; from the eleventh on nothing is added.
korr::String numberedTabToolTip(int index, const korr::String& toolTip, const korr::String& title);

// With the shown group at `current` (0 the default group, -1 when it cannot
// be found) and `userGroups` groups after the default group: the position
// the next group command shows (wrapping to the default group after the last
// one) and the one the previous group command shows (wrapping to the last
// group before the default group; the default group when current is -1).
int nextGroupPosition(int current, int userGroups);
int previousGroupPosition(int current, int userGroups);

} // namespace txcore
