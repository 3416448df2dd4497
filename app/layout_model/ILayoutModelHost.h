#pragma once
// ILayoutModelHost: what the layout model needs of the main frame and of the
// application's user wizards: the frame's tab control (its tab groups and
// pages), its right and bottom sidebar pages, and the list of user wizards
// in order.
//
// The main frame implements it and installs itself with setInstance; tests
// install a fake. A layout model built while no host is installed shows an
// empty tree. The host stands for the main frame in layout object
// references: it counts as alive while it is the installed host. Main
// thread only.
#include <vector>

class wxWindow;

namespace korr::gui::wx {
class TabControl;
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

    // The installed host, or null.
    static ILayoutModelHost* instance();
    // The main frame installs itself, and null before it goes.
    static void setInstance(ILayoutModelHost* host);
};

} // namespace txcore
