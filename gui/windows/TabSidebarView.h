#pragma once
// korr::gui::wx::TabSidebarView: the sizer side of a tab sidebar: the
// sidebar at the left and a page container sizer beside it that shows the
// chosen page. Pages are windows (children of the view's window) or sizers.
// Adding the first page selects it; choosing a row in the sidebar selects
// its page. While no page is shown (none added yet, the current one just
// removed) an empty placeholder panel stands in.
//
// Enabling the view (IEnable) reaches the sidebar and every page. Main
// thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/IEnable.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabPage.h"

#include <array>
#include <functional>
#include <vector>
#include <cstdint>

#include <wx/sizer.h>

namespace korr::gui::wx {

class PageContainerSizer;
class TabSidebar;
class TabSidebarItemModel;
struct TabSidebarItem;

// What a sidebar view keeps of its state between runs: two texts and ten
// numbers.
struct TabSidebarViewRecord
{
    String texts[2];
    std::array<std::int32_t, 10> values{};
};

class TabSidebarView : public wxBoxSizer, public GuardedObject, public IEnable
{
public:
    // `parent` is the window whose sizer will hold the view; the model is not
    // owned.
    TabSidebarView(wxWindow* parent, TabSidebarItemModel* model);
    ~TabSidebarView() override;

    TabSidebar* sidebar() const { return sidebar_; }
    PageContainerSizer* pages() const { return pages_; }
    // The empty panel shown while no page is.
    wxWindow* placeholder() const { return placeholder_; }
    TabSidebarItemModel* model() const;

    void addPage(const ClientTabInfo& info, const TabPage& page);
    // Adds the page and its row at `index`, or at the end when that is no
    // valid row.
    void addPage(const TabPage& page, const ClientTabInfo& info, int index);
    // A row whose page the provider makes when the row is first chosen.
    void addLazyPage(const ClientTabInfo& info, std::function<TabPage()> provider, int index = -1);
    // Takes the page's row out and its page out of the container (not
    // destroyed). When it was the current page the placeholder shows, then
    // the row now at its index is chosen (the one before when it was last).
    void removePage(const TabPage& page);
    // removePage, then destroys the page: a window, or a sizer with its
    // windows (a nested view is cleared first).
    void closePage(const TabPage& page);
    // Makes the item's page (through its provider when it has none yet),
    // shows it and emits pageSelected.
    virtual void selectItem(TabSidebarItem* item);
    bool selectPage(const TabPage& page);
    bool selectIndex(int index);
    TabPage currentPage() const { return current_; }
    int currentIndex() const;
    int count() const;
    TabPage pageAt(int index) const;
    void setCaption(const String& caption, const TabPage& page);
    void setItemInfo(const ClientTabInfo& info, const TabPage& page);
    // Moves the pages' rows, in the given order, before the row of `before`
    // (to the end for a null or unknown page).
    void moveItems(const std::vector<TabPage>& pages, const TabPage& before);
    // Empties the model and the container; the placeholder shows.
    void clear();
    // The row's enabled flag and the page's window (or IEnable sizer).
    void setPageEnabled(bool enabled, const TabPage& page);

    // Taking the sidebar or the container out of the view makes the view
    // forget it; Clear destroys the sidebar and clears the container.
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    void Clear(bool deleteWindows = false) override;

    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    TabSidebarViewRecord record;

    Signal<TabPage> pageSelected;

protected:
    wxWindow* parent_;

private:
    void forget(const wxSizerItem* item);

    GuardedPtr<TabSidebarItemModel> model_;
    TabSidebar* sidebar_ = nullptr;
    PageContainerSizer* pages_ = nullptr;
    wxWindow* placeholder_ = nullptr;
    TabPage current_;
    bool enabled_ = true;
};

} // namespace korr::gui::wx
