#pragma once
// TabContainerRef: the tab container that shows a page of a layout, a tab
// control or a tab sidebar, behind one set of page operations. At most one
// of the two is set; each operation goes to the tab control when it is set,
// else to the sidebar. With neither (or once the container has died), item
// is an empty item, indexOf -1, contains false and the rest do nothing. A
// page the container does not hold is never created: its item is empty,
// its index -1, and select, close, movePage, remove and setLabel leave the
// container as it was.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabSidebarItem.h"

namespace korr::gui::wx {
class TabControl;
class TabPage;
class TabSidebarView;
} // namespace korr::gui::wx

namespace txcore {

class TabContainerRef
{
public:
    TabContainerRef() = default;
    explicit TabContainerRef(korr::gui::wx::TabControl* control);
    explicit TabContainerRef(korr::gui::wx::TabSidebarView* sidebar);

    korr::gui::wx::TabControl* tabControl() const { return control_.get(); }
    korr::gui::wx::TabSidebarView* tabSidebar() const { return sidebar_.get(); }

    // Brings the page to the front: a tab control switches to the page's tab
    // group when the group shown does not hold it, and lays itself out.
    void select(const korr::gui::wx::TabPage& page);
    // Takes the page out and destroys it (a window, or a sizer with its windows).
    void close(const korr::gui::wx::TabPage& page);
    bool contains(const korr::gui::wx::TabPage& page) const;
    // Moves the page to the place of `target`: in a tab control into the
    // target's group at the target's index, in a sidebar to the target's row.
    void movePage(const korr::gui::wx::TabPage& page, const korr::gui::wx::TabPage& target);
    // A copy of the page's item; an empty one when the page is not there.
    korr::gui::wx::TabSidebarItem item(const korr::gui::wx::TabPage& page) const;
    // Takes the page out without destroying it.
    void remove(const korr::gui::wx::TabPage& page);
    int indexOf(const korr::gui::wx::TabPage& page) const;
    // The page's icon and caption replaced; the container repaints.
    void setLabel(const korr::gui::wx::TabPage& page, const korr::gui::wx::Icon& icon,
                  const korr::String& text);

private:
    korr::GuardedPtr<korr::gui::wx::TabControl> control_;
    korr::GuardedPtr<korr::gui::wx::TabSidebarView> sidebar_;
};

} // namespace txcore
