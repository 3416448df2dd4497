/*
 * Forwards page operations to whichever container is alive, a tab control or a tab sidebar,
 * testing the guarded pointers on each call. item is the common lookup: it rejects a null page and
 * one the container lacks, contains reads its result, and close, movePage, remove and setLabel go
 * through one or the other before they change anything. The tab control is asked through its
 * TabBar, the sidebar through its model. Calls that may end the control's life are followed by a
 * second look at a guard before the control is used again.
 */
#include "app/docking/TabContainerRef.h"

#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarView.h"

#include <algorithm>

namespace txcore {

using korr::gui::wx::TabBar;
using korr::gui::wx::TabControl;
using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarItem;
using korr::gui::wx::TabSidebarItemModel;
using korr::gui::wx::TabSidebarView;

namespace {

// The page's place inside its own tab group, or -1.
int indexInGroup(const TabBar& bar, const TabPage& page)
{
    const TabBar::Group* group = bar.groupOfTab(page);
    if (!group)
        return -1;
    const auto it = std::find_if(group->tabs.begin(), group->tabs.end(),
                                 [&](const TabBar::Item* tab) { return tab->page == page; });
    return it == group->tabs.end() ? -1 : int(it - group->tabs.begin());
}

// Null for a sidebar without a model and for a null page. The pointer leads to the model's own
// item, so item() hands out a copy of it.
TabSidebarItem* sidebarItem(TabSidebarView& sidebar, const TabPage& page)
{
    TabSidebarItemModel* model = sidebar.model();
    return model && !page.isNull() ? model->itemOf(page) : nullptr;
}

} // namespace

TabContainerRef::TabContainerRef(TabControl* control) : control_(control) {}

TabContainerRef::TabContainerRef(TabSidebarView* sidebar) : sidebar_(sidebar) {}

void TabContainerRef::select(const TabPage& page)
{
    if (TabControl* control = control_.get()) {
        // The bar looks in the group shown, then in the page's own group.
        korr::GuardedPtr<TabControl> self(control);
        // The page is selected only if the bar has it, but the layout below runs either way.
        // Selecting may destroy the control, hence the test of self in between.
        if (control->tabBar()->contains(page))
            control->selectPage(page);
        if (self)
            control->Layout();
    } else if (TabSidebarView* sidebar = sidebar_.get()) {
        if (sidebarItem(*sidebar, page))
            sidebar->selectPage(page);
    }
}

void TabContainerRef::close(const TabPage& page)
{
    if (!contains(page))
        return;
    if (TabControl* control = control_.get())
        control->closePage(page);
    else if (TabSidebarView* sidebar = sidebar_.get())
        sidebar->closePage(page);
}

bool TabContainerRef::contains(const TabPage& page) const
{
    return !item(page).page.isNull();
}

void TabContainerRef::movePage(const TabPage& page, const TabPage& target)
{
    // Past this test a sidebar is known to have a model, since contains() finds nothing without
    // one; the dereference of model() below relies on it.
    if (page == target || !contains(page) || !contains(target))
        return;
    if (TabControl* control = control_.get()) {
        TabBar& bar = *control->tabBar();
        const std::optional<korr::Uuid> group = bar.groupKeyOfPage(target);
        // The index is the target's place before the move: in a group A, B, C, moving A onto C
        // passes 2.
        if (group)
            bar.moveTabs({page}, *group, indexInGroup(bar, target));
    } else if (TabSidebarView* sidebar = sidebar_.get()) {
        TabSidebarItemModel& model = *sidebar->model();
        model.moveItem(model.indexOf(page), model.indexOf(target));
    }
}

TabSidebarItem TabContainerRef::item(const TabPage& page) const
{
    if (page.isNull())
        return {};
    if (TabControl* control = control_.get()) {
        const TabBar& bar = *control->tabBar();
        if (!bar.contains(page))
            return {};
        // The bar keeps no sidebar item, so one is put together from the page's info and its
        // enabled and hidden states.
        TabSidebarItem found(bar.pageInfo(page), page);
        found.enabled = bar.isPageEnabled(page);
        found.hidden = bar.isTabHidden(page);
        return found;
    }
    if (TabSidebarView* sidebar = sidebar_.get())
        if (TabSidebarItem* found = sidebarItem(*sidebar, page))
            return *found;
    return {};
}

void TabContainerRef::remove(const TabPage& page)
{
    if (!contains(page))
        return;
    if (TabControl* control = control_.get())
        control->removePage(page);
    else if (TabSidebarView* sidebar = sidebar_.get())
        sidebar->removePage(page);
}

int TabContainerRef::indexOf(const TabPage& page) const
{
    if (page.isNull())
        return -1;
    if (TabControl* control = control_.get())
        return control->indexOfPage(page);
    if (TabSidebarView* sidebar = sidebar_.get())
        if (TabSidebarItemModel* model = sidebar->model())
            return model->indexOf(page);
    return -1;
}

void TabContainerRef::setLabel(const TabPage& page, const korr::gui::wx::Icon& icon,
                               const korr::String& text)
{
    // Starting from a copy of the present item keeps the other fields of its info as they are;
    // only icon and caption are replaced.
    TabSidebarItem copy = item(page);
    if (copy.page.isNull())
        return;
    copy.info.icon = icon;
    copy.info.caption = text;
    if (TabControl* control = control_.get()) {
        // setPageInfo may lead to the control's end, so the bar is repainted only if the guard
        // still holds.
        korr::GuardedPtr<TabControl> self(control);
        control->setPageInfo(copy.info, page);
        if (self)
            control->tabBar()->Refresh();
    } else if (TabSidebarView* sidebar = sidebar_.get()) {
        sidebar->setItemInfo(copy.info, page);
    }
}

} // namespace txcore
