#pragma once
// Where a view's context menu is shown. AppView::onContextMenu pops the menu
// up on the view's window at the mouse position unless a shower is
// installed: tests install one, read the built menu and choose items.
// Main thread only.
#include "platform/hooks/GlobalHook.h"

#include <functional>

class wxWindow;

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

// The shower while a guard of the hook holds one (an empty one: the pop-up).
struct ViewMenuShowerTag;
using ViewMenuShowerHook =
    korr::GlobalHook<ViewMenuShowerTag, void(wxWindow& window, korr::gui::wx::MenuPopup& menu)>;
using ViewMenuShower = ViewMenuShowerHook::Value;

} // namespace txcore
