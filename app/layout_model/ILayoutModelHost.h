#pragma once
// ILayoutModelHost: what the layout model needs of the main frame and of the
// application's user wizards: the frame's tab control (its tab groups and
// pages), its right and bottom sidebar pages, and the list of user wizards
// in order, the choice of a tab's icon, and the two signals of the user
// wizard windows.
//
// The main frame implements it and hands itself to the layout models it
// makes; tests hand in a fake. A layout model made without a host shows an
// empty tree. The host stands for the main frame in layout object
// references; it outlives the models made with it. Main thread only.
#include "core/foundation/signals/Signal.h"

#include <vector>

class wxWindow;

namespace korr::gui::wx {
class TabControl;
class TabPage;
}

namespace txcore {

class ILayoutUserWizard;

class ILayoutModelHost
{
public:
    virtual ~ILayoutModelHost() = default;

    // The tab control of the document area; null when there is none.
    virtual korr::gui::wx::TabControl* tabControl() = 0;
    // The work page windows of the sidebars; null when the frame has none.
    virtual wxWindow* rightSidebar() = 0;
    virtual wxWindow* bottomSidebar() = 0;
    // The user wizards that are alive, in the application's order.
    virtual std::vector<ILayoutUserWizard*> userWizards() = 0;
    // Lets the user pick a new icon for the page's tab (the program's icon
    // dialog, started at the tab's icon); the tab takes the icon picked.
    // Nothing without the dialog.
    virtual void chooseTabIcon(const korr::gui::wx::TabPage& /*page*/) {}
    // Raised (posted through the main-thread queue) when a user wizard window
    // opens for editing, once it is in the list of open editors, and when one
    // closes, once it has left the lists of open wizard windows.
    virtual korr::Signal<>* userWizardEditorsChanged() { return nullptr; }
    // Raised at once when a user wizard window runs its close action, after
    // it has marked itself closing.
    virtual korr::Signal<>* userWizardClosing() { return nullptr; }
    // Raised at once when the layout of a wizard being edited changed.
    virtual korr::Signal<>* userWizardLayoutChanged() { return nullptr; }
};

} // namespace txcore
