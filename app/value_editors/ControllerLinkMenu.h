#pragma once
// The knob editors' context menu: one item, "&Link to controller..." (id
// 6000), which opens the controller-link dialog for the edited object. The
// external controllers hand the dialog's opener in through a scoped hook;
// without one the item is there but disabled.
//
// `bindControllerLinkMenu` shows the menu on the window's context-menu
// event; the menu is shown through ControllerLinkMenuShowerHook when one is
// installed (tests read the menu instead of running GTK's modal pop-up),
// else as the window's pop-up menu. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "platform/hooks/GlobalHook.h"

class wxWindow;

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

namespace gui::wx {
class MenuPopup;
} // namespace gui::wx

inline constexpr int kLinkToControllerId = 6000;

struct ControllerLinkDialogTag;
// Opens the controller-link dialog for the object over the parent window.
using ControllerLinkDialogHook =
    GlobalHook<ControllerLinkDialogTag, void(wxWindow* parent, vellora::MetaObject& object)>;

struct ControllerLinkMenuShowerTag;
using ControllerLinkMenuShowerHook =
    GlobalHook<ControllerLinkMenuShowerTag, void(wxWindow& window, gui::wx::MenuPopup& menu)>;

// Appends the item; choosing it opens the dialog while the object lives.
void appendControllerLinkItem(gui::wx::MenuPopup& menu, wxWindow* parent,
                              const GuardedPtr<vellora::MetaObject>& object);

// Shows the menu at every context-menu event of the window (the event
// ends there).
void bindControllerLinkMenu(wxWindow& window, GuardedPtr<vellora::MetaObject> object);

} // namespace korr
