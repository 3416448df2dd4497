#pragma once
// The work page's add-view operations and the two menus that offer them.
//
// Each operation is named after its command without "actions/"
// ("addBarGauge"): it asks what it needs (objects to show, a label, a
// button's command), makes the view and takes its window onto the page.
// The free-standing kinds are adopted (the page gives the window its border
// and title defaults and its first free rectangle); the calibration-object
// views are attached (placed, the defaults left off; WorkPageViews.h).
//
// An operation answers false, asking nothing, while the page is locked, and
// false when the user cancels a prompt or picker or when what it needs
// cannot be chosen in this program yet; else true, also when no view could
// be made (`why` then says so, for the caller's status message).
//
// An operation is available when what it makes can be made: its view class
// is registered and what it asks for can be chosen. The menus show every
// entry and disable the unavailable ones; the frame binds the available
// ones to its commands.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <string>
#include <string_view>
#include <vector>

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

class WorkPage;
struct ViewPickers;

// Every operation, in the order of the frame's commands.
const std::vector<std::string_view>& addViewOperations();
bool isAddViewOperation(std::string_view operation);
// Whether the operation is available with these pickers.
bool isAddViewAvailable(std::string_view operation, const ViewPickers& pickers);

// Runs the operation on the page, asking with the page's pickers; false for
// a name that is no operation.
bool runAddView(WorkPage& page, std::string_view operation, korr::String* why = nullptr);

// The page's "Add View" entries, three of them submenus; nothing while the
// page is locked.
void addAddViewMenuItems(WorkPage& page, korr::gui::wx::MenuPopup& menu);
// The common views at the foot of the page's context menu; nothing while
// the page is locked.
void addAddCommonViewMenuItems(WorkPage& page, korr::gui::wx::MenuPopup& menu);

} // namespace txcore
