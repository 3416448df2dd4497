#pragma once
// Where a view's context menu is shown. AppView::onContextMenu pops the menu
// up on the view's window at the mouse position unless a shower is
// installed: tests install one, read the built menu and choose items.
// Main thread only.
#include <functional>

class wxWindow;

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

using ViewMenuShower = std::function<void(wxWindow& window, korr::gui::wx::MenuPopup& menu)>;

// Installs the shower (an empty one restores the pop-up) and returns the one
// installed before.
ViewMenuShower setViewMenuShower(ViewMenuShower shower);

} // namespace txcore
