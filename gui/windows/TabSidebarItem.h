#pragma once
// korr::gui::wx::TabSidebarItem: one row of a tab sidebar: the page's tab
// information, the page, whether the row is enabled (it starts so) and
// whether it is hidden (it starts shown).
// Copies share the information's application object; a move takes it over.
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabPage.h"

#include <functional>

namespace korr::gui::wx {

struct TabSidebarItem
{
    TabSidebarItem() = default;
    TabSidebarItem(const ClientTabInfo& info, const TabPage& page) : info(info), page(page) {}

    ClientTabInfo info;
    TabPage page;
    bool enabled = true;
    // Makes the page the first time the item is chosen (the page is null
    // until then); may be empty.
    std::function<TabPage()> pageProvider;
    // A hidden item takes no row in the sidebar.
    bool hidden = false;
};

} // namespace korr::gui::wx
