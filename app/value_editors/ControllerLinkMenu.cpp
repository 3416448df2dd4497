/*
 * Builds the one-item menu and ties it to a window's context-menu event. The dialog's opener is
 * looked up twice, when the item is built to set its enabled state and again when it is chosen,
 * and the edited object is held through a guarded pointer. Choosing the item therefore does
 * nothing once either has gone.
 */
#include "app/value_editors/ControllerLinkMenu.h"

#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"
#include "gui/widgets/Menu.h"

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr {

void appendControllerLinkItem(gui::wx::MenuPopup& menu, wxWindow* parent,
                              const GuardedPtr<vellora::MetaObject>& object)
{
    const bool available = static_cast<bool>(ControllerLinkDialogHook::get());
    wxWeakRef<wxWindow> owner(parent);
    gui::wx::MenuItem* item = menu.appendActionItem(
        kLinkToControllerId, translate(L"&Link to controller..."), String(), [owner, object] {
            // The opener is read again: the controllers may have gone.
            const ControllerLinkDialogHook::Value open = ControllerLinkDialogHook::get();
            if (vellora::MetaObject* target = object.get(); target && open)
                open(owner.get(), *target);
        });
    item->Enable(available && object.get() != nullptr);
}

void bindControllerLinkMenu(wxWindow& window, GuardedPtr<vellora::MetaObject> object)
{
    // The handler keeps a plain pointer to the window it is bound to, and goes with that window.
    wxWindow* at = &window;
    window.Bind(wxEVT_CONTEXT_MENU, [at, object](wxContextMenuEvent&) {
        gui::wx::MenuPopup menu;
        appendControllerLinkItem(menu, at, object);
        if (const ControllerLinkMenuShowerHook::Value& show = ControllerLinkMenuShowerHook::get())
            show(*at, menu);
        else
            at->PopupMenu(&menu);
    });
}

} // namespace korr
