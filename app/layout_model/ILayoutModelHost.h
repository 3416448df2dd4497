#pragma once
// ILayoutModelHost: what the layout model needs of the main frame and of the
// application's user wizards: the frame's tab control (its tab groups and
// pages), its right and bottom sidebar pages, and the list of user wizards
// in order, and the choice of a tab's icon.
//
// The main frame implements it and hands itself to the layout models it
// makes; tests hand in a fake. A layout model made without a host shows an
// empty tree. The host stands for the main frame in layout object
// references; it outlives the models made with it. Main thread only.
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
};

} // namespace txcore
