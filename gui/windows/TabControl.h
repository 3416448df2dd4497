#pragma once
// korr::gui::wx::TabControl: the toolkit's notebook, a tab bar above a
// content panel that shows the selected page. The tab bar keeps the tabs,
// their groups and the selection; the tab control owns the page windows,
// turns the tab bar's selection into the visible page (through a page
// container sizer, the only item of the content panel's sizer) and forwards
// the tab bar's notifications as its own signals.
//
// Options of the constructor: kPlainStrip (2) hides the close, group, scroll
// and window-list buttons and keeps the group list and "Manage..." out of
// the group menu; kFramedPages (4) paints the tab bar flat and puts a
// one-pixel border around the pages. Other bits do nothing here.
//
// closePage destroys the page (a window once the signals are out, when it
// still exists; a sizer at once); removePage hands it back undestroyed.
// A close request of the tab bar goes to pageCloseRequested when anything
// listens there, else to windowCloseRequested, else the page closes when its
// information says it is closable. Signals may destroy the control. Main
// thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/windows/TabBar.h"

#include <wx/panel.h>

#include <optional>
#include <vector>

namespace korr::gui::wx {

class PageContainerSizer;

class TabControl : public wxPanel, public GuardedObject
{
public:
    static constexpr long kPlainStrip = 2;
    static constexpr long kFramedPages = 4;

    explicit TabControl(wxWindow* parent, long options = 0);
    ~TabControl() override;

    TabBar* tabBar() const { return tabBar_; }
    wxPanel* contentPanel() const { return panel_; }
    PageContainerSizer* pageSizer() const { return pages_; }
    long options() const { return options_; }

    // Sets the minimum and current sizes of the content panel, then of the
    // tab control, to what their sizers compute.
    void fitToPages();

    // --- Pages ----------------------------------------------------------

    // Window pages are reparented to the content panel; the windows of a
    // sizer page too, where they are not children of it yet. The first page
    // of an empty control is selected.
    void insertPage(const ClientTabInfo& info, int index, const TabPage& page);
    void addPage(wxWindow* window, const ClientTabInfo& info);
    void insertWindowPage(wxWindow* window, const ClientTabInfo& info, int index);
    void appendPage(const TabPage& page, const ClientTabInfo& info);
    void closePage(const TabPage& page);
    void removePage(const TabPage& page);
    // Clears the tab bar and destroys every page window.
    void removeAllPages();
    bool selectPage(const TabPage& page);
    bool selectPage(wxWindow* window) { return selectPage(TabPage::ofWindow(window)); }
    void setSelection(int index);
    TabPage currentPage() const { return tabBar_->currentPage(); }
    // Null when nothing is selected or the page is a sizer.
    wxWindow* currentWindow() const { return currentPage().window(); }
    int currentIndex() const { return tabBar_->currentIndex(); }
    int pageCount() const { return tabBar_->pageCount(); }
    TabPage pageAt(int index) const { return tabBar_->pageAt(index); }
    wxWindow* windowAt(int index) const { return pageAt(index).window(); }
    int indexOfPage(const TabPage& page) const { return tabBar_->indexOfPage(page); }
    const ClientTabInfo& pageInfo(const TabPage& page) const { return tabBar_->pageInfo(page); }
    void setPageInfo(const ClientTabInfo& info, const TabPage& page);
    void setPageCaption(const String& caption, const TabPage& page);
    void setPageCaption(const String& caption, wxWindow* window)
    {
        setPageCaption(caption, TabPage::ofWindow(window));
    }
    void setPageEnabled(bool enabled, const TabPage& page);
    void movePagesBefore(const std::vector<TabPage>& pages, const TabPage& target)
    {
        tabBar_->movePagesBefore(pages, target);
    }

    // --- Groups ---------------------------------------------------------

    Uuid addGroup(const String& name) { return tabBar_->addGroup(name); }
    bool addGroupWithKey(const String& name, const Uuid& key)
    {
        return tabBar_->addGroupWithKey(name, key);
    }
    void removeGroup(const Uuid& key) { tabBar_->removeGroup(key); }
    // The group's pages leave the tab bar; their windows stay in the pages.
    void removeGroupWithPages(const Uuid& key) { tabBar_->removeGroupWithPages(key); }
    void renameGroup(const Uuid& key, const String& name) { tabBar_->renameGroup(key, name); }
    String groupName(const Uuid& key) const;
    void selectGroup(const Uuid& key) { tabBar_->selectGroup(key); }
    void selectGroupAt(int index) { tabBar_->selectGroupAt(index); }
    int groupCount() const { return tabBar_->groupCount(); }
    const TabBar::Group* groupAt(int index) const { return tabBar_->groupAt(index); }
    const TabBar::Group* findGroup(const Uuid& key) const { return tabBar_->findGroup(key); }
    int groupIndex(const Uuid& key) const { return tabBar_->groupIndex(key); }
    const Uuid& currentGroupKey() const { return tabBar_->currentGroupKey(); }
    static const Uuid& ungroupedKey() { return TabBar::ungroupedKey(); }
    std::optional<Uuid> groupKeyOfPage(const TabPage& page) const
    {
        return tabBar_->groupKeyOfPage(page);
    }

    // --- Tab bar options ------------------------------------------------

    void setCloseButtonShown(bool shown) { tabBar_->setCloseButtonShown(shown); }
    void hideGroupButton() { tabBar_->hideGroupButton(); }
    void hideScrollButtons() { tabBar_->hideScrollButtons(); }
    void hideWindowListButton() { tabBar_->hideWindowListButton(); }
    void setGroupListInMenu(bool shown) { tabBar_->setGroupListInMenu(shown); }
    void setManageInMenu(bool shown) { tabBar_->setManageInMenu(shown); }
    void setPageTransformer(TabBarPageTransformer transformer)
    {
        tabBar_->setPageTransformer(std::move(transformer));
    }
    // The tab bar's flat style and a border of 1 pixel around the pages.
    void setFramed(bool framed);
    // The border around the pages, in pixels.
    int pageBorder() const;

    // --- Signals --------------------------------------------------------

    Signal<wxWindow*> windowSelected;
    Signal<wxWindow*> windowClosed;
    Signal<wxWindow*> windowMoved;
    Signal<wxWindow*> windowCloseRequested;
    Signal<TabPage> pageSelected;
    Signal<TabPage> pageClosed;
    Signal<TabPage> pageMoved;
    Signal<TabPage> pageCloseRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> groupsChanged;
    Signal<> pagesChanged;

    // The reactions to the tab bar.
    void onSelectionChanged(const TabPage& page);
    void onPageMoved(const TabPage& page);
    void onCloseRequested(const TabPage& page);

private:
    void detachPage(const TabPage& page);

    TabBar* tabBar_ = nullptr;
    wxPanel* panel_ = nullptr;
    PageContainerSizer* pages_ = nullptr;
    long options_ = 0;
};

} // namespace korr::gui::wx
