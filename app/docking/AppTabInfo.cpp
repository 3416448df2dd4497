/*
 * Finds the application's information on a tab through the sidebar's item model, adds it where the
 * tab has none, and lets the results of its formula switch the tab on and off. setEnableIf builds
 * on ensureAppTabInfo, which in turn builds on the two lookups.
 */
#include "app/docking/AppTabInfo.h"

#include "app/docking/ITabDialogHost.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarView.h"

namespace txcore {

using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarItem;
using korr::gui::wx::TabSidebarItemModel;
using korr::gui::wx::TabSidebarView;

AppTabInfo::AppTabInfo() = default;

AppTabInfo::~AppTabInfo() = default;

std::shared_ptr<AppTabInfo> appTabInfo(TabSidebarItemModel& model, const TabPage& page)
{
    TabSidebarItem* item = page.isNull() ? nullptr : model.itemOf(page);
    if (!item)
        return nullptr;
    // An object of another type gives null here, just as none does, so ensureAppTabInfo then puts
    // a new one in its place.
    return std::dynamic_pointer_cast<AppTabInfo>(item->info.appObject);
}

std::shared_ptr<AppTabInfo> appTabInfo(TabSidebarView& sidebar, const TabPage& page)
{
    TabSidebarItemModel* model = sidebar.model();
    return model ? appTabInfo(*model, page) : nullptr;
}

std::shared_ptr<AppTabInfo> ensureAppTabInfo(TabSidebarView& sidebar, const TabPage& page,
                                             ITabDialogHost* host)
{
    if (std::shared_ptr<AppTabInfo> existing = appTabInfo(sidebar, page))
        return existing;
    auto info = std::make_shared<AppTabInfo>();
    TabSidebarItemModel* model = sidebar.model();
    TabSidebarItem* item = model && !page.isNull() ? model->itemOf(page) : nullptr;
    if (item) {
        TabSidebarItem copy = *item;
        copy.info.appObject = info;
        sidebar.setItemInfo(copy.info, page);
    }
    if (host)
        info->formula().setEcu(host->formulaContext());
    // The formula lives in the information, which the tab item may outlive
    // the sidebar in: the callback reaches the sidebar only while it lives.
    korr::GuardedPtr<TabSidebarView> guarded(&sidebar);
    // Captures the page and the guarded sidebar but not info: the information owns the formula and
    // so this callback, and a shared pointer back would keep it alive for good. The row is looked
    // up anew at each result.
    info->formula().setCallback([guarded, page](bool enabled) {
        TabSidebarView* view = guarded.get();
        TabSidebarItemModel* items = view ? view->model() : nullptr;
        TabSidebarItem* row = items ? items->itemOf(page) : nullptr;
        if (row && row->enabled != enabled)
            view->setPageEnabled(enabled, page);
    });
    return info;
}

void setEnableIf(TabSidebarView& sidebar, const TabPage& page, const korr::String& text,
                 ITabDialogHost* host)
{
    std::shared_ptr<AppTabInfo> info = ensureAppTabInfo(sidebar, page, host);
    // The text comes last, when context and callback are in place, so that its first result can
    // already reach the tab.
    info->formula().setText(text);
}

} // namespace txcore
