#pragma once
// LayoutTabHost: the container in which a layout object sits as a page,
// the main frame's tab control or a tabs view (a tab sidebar), or neither.
// select makes the page current (a tab control switches to the page's
// group first); remove takes the page out and destroys its window or
// sizer; contains answers whether the host holds the page. With neither
// container, or once the container died, nothing happens and contains
// answers false. Main thread only.
#include "app/docking/TabContainerRef.h"

namespace txcore {

class LayoutTabHost
{
public:
    LayoutTabHost() = default;
    explicit LayoutTabHost(korr::gui::wx::TabControl* control) : container_(control) {}
    explicit LayoutTabHost(korr::gui::wx::TabSidebarView* tabsView) : container_(tabsView) {}

    void select(const korr::gui::wx::TabPage& page) { container_.select(page); }
    void remove(const korr::gui::wx::TabPage& page) { container_.close(page); }
    bool contains(const korr::gui::wx::TabPage& page) const { return container_.contains(page); }

    korr::gui::wx::TabControl* tabControl() const { return container_.tabControl(); }
    korr::gui::wx::TabSidebarView* tabsView() const { return container_.tabSidebar(); }
    bool isEmpty() const { return !tabControl() && !tabsView(); }

private:
    TabContainerRef container_;
};

} // namespace txcore
