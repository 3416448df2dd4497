#pragma once
// The add commands of the View menu. The calibration-object views (map
// graph, grid, slice and site target; table graph and grid) are added to the
// current work page through addObjectViews, over the objects the user
// picks with the host's pickers; the other kinds run the current work
// page's add operation of their name. A kind whose view cannot be made in this program gets no item
// (disabled). A refusal's reason goes to the status bar.
#include "app/frame/CommandRegistry.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>

class wxWindow;

namespace txcore {

class IViewSession;
class IWorkPage;
struct ViewPickers;

struct AddViewCommandHost
{
    // The current work page (null: none).
    std::function<IWorkPage*()> workPage;
    // Whether the layout is locked.
    std::function<bool()> locked;
    // The session the new views show.
    std::function<IViewSession*()> session;
    // The parent of the object selection.
    wxWindow* parent = nullptr;
    std::function<void(const korr::String& text)> setStatusText;
    // What the commands ask the user with (null: nothing can be chosen).
    std::shared_ptr<const ViewPickers> pickers;
};

void registerAddViewCommands(CommandRegistry& commands, const AddViewCommandHost& host);

} // namespace txcore
