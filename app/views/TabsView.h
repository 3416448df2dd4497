#pragma once
// TabsView: the container of tabbed pages: a vertical tab sidebar whose tabs
// hold work pages (IWorkPage.h), view windows (AppView) or further tabs
// views. It adds creating, renaming, re-iconing and closing tabs through a
// context menu, an "Enable If" formula per tab (AppTabInfo), the view
// properties "collapsible", "collapsed", "locked" and "current_tab" /
// "enable_if", and the archive form of the whole tree of tabs:
//
//   <tab name="..." current_tab="current_tab">   current_tab on the current tab only
//     <bitmap>...</bitmap>                       the icon, when the tab has one
//     <enable_if><script>...</script></enable_if> the formula, when it has a text
//     <workpage>...</workpage> | <panel class="...">...</panel> | <tabs><tab/>...</tabs>
//   </tab>
//
// Reading takes "tab" elements in order until none is left; a tab without
// a page element adds nothing and reading goes on. A view takes at most
// kMaxTabs tabs from a layout (the rest are reported through the archive
// and skipped), and every nested "tabs" element counts one level towards
// the layout's nesting limit (kMaxComponentNesting): a deeper one fails
// with "Layout nested too deeply". The binary archive, which keeps no
// names, carries a count and every item in place (an icon as the text of
// its "bitmap" element). A tab whose page fails to read is removed again.
//
// Errors are korr::Exception with the texts "Inavlid archive mode (write
// expected)", "Cannot save invalid tab", "Unserializable window type",
// "Invalid archive mode (read expected)", "Failed to create tab \"%1\"" and
// "Failed to create TabsView \"%1\"".
//
// A work page read from a layout reads its content at once when its tab is
// current and the view is on screen, or when the user setting
// "lazy_tab_loading" is off (it is on by default); otherwise the page keeps
// the content and reads it when first shown.
//
// It keeps the view services it is made with (ViewServices.h) and hands them
// to its work pages (made by their page factory) and nested tabs views; the
// product name, the icon chooser and the formula context come from their
// tab dialogs' host, the session, the formula editor
// (IViewHost::editFormula) and the properties panel from their view host
// and dock hooks. Views read as pages find their services, as every view,
// among their window's parents.
//
// The dialogs (the new-tab dialog, the rename box, the icon chooser) run
// through the toolkit's modal loop (ModalLoop.h), so tests answer them.
//
// Every change of its tabs that the user makes, and every change of a child
// page or nested view, emits `changed`. Main thread only.
#include "app/views/ViewServices.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/IPropertyProvider.h"
#include "gui/windows/TabSidebarWidget.h"

#include <memory>

class wxContextMenuEvent;

namespace korr {
class Archive;
class PropertyModel;
} // namespace korr

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

class IViewSession;
class IWorkPage;

class TabsView : public korr::gui::wx::TabSidebarWidget, public korr::IPropertyProvider
{
public:
    // The most tabs one view takes from a layout.
    static constexpr int kMaxTabs = 1024;

    TabsView(wxWindow* parent, ViewServices services);
    ~TabsView() override;

    // ---- IPropertyProvider -------------------------------------------------
    bool hasProperties() override { return true; }
    std::shared_ptr<korr::PropertyModel> propertyModel() override;

    // The property model is reset around the sidebar's own handling.
    void selectItem(korr::gui::wx::TabSidebarItem* item) override;

    // The context menu's items, in order (see the source); the items that
    // act on a tab are enabled only while one is current.
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu);
    void showContextMenu();

    // "New Tab": asks for a name and an icon; a new work page tab.
    void addTab();
    // "New Tabs View": the same with a nested tabs view as the page.
    void addTabsView();
    void renameTab(const korr::gui::wx::TabPage& page);
    void selectTabIcon(const korr::gui::wx::TabPage& page);
    void editEnableIf(const korr::gui::wx::TabPage& page);
    // "Close Tab" on the current tab.
    void closeCurrentTab();
    korr::String enableIfText(const korr::gui::wx::TabPage& page);
    void setEnableIfText(const korr::gui::wx::TabPage& page, const korr::String& text);

    void disposeTabs();
    void lockPages();
    // The current work page, through nested views; null when there is none.
    IWorkPage* currentWorkPage();

    void serialize(korr::Archive& archive);
    // One tab's element: writing needs a writing archive and a tab of this
    // view; reading a reading archive, and adds the tab it finds (none when
    // the element holds no page).
    void writeTab(korr::Archive& archive, const korr::gui::wx::TabPage& page);
    void readTab(korr::Archive& archive);

    // The most tabs this view takes from a layout (kMaxTabs unless set; a
    // seam for tests).
    void setTabLimit(int limit) { tabLimit_ = limit; }

    bool locked() const { return locked_; }
    void setLocked(bool locked);
    IViewSession* session() const { return session_; }
    // The window that window pages and nested views live in.
    wxWindow* pageWindow() const { return parent_; }
    const ViewServices& viewServices() const { return services_; }

    korr::Signal<> changed;

private:
    struct NewTab;
    void defineProperties(korr::PropertyModel& model);
    void resetProperties();
    void insertNewTab(bool nested);
    // The page of one tab being read (null when its element holds none).
    korr::gui::wx::TabPage readPage(korr::Archive& archive, const korr::String& name, bool current,
                                    int& kind);
    TabsView* makeNestedView();
    void connectPage(IWorkPage* page);
    void onContextMenu(wxContextMenuEvent& event);

    ViewServices services_;
    bool locked_ = false;
    int tabLimit_ = kMaxTabs;
    std::shared_ptr<korr::PropertyModel> propertyModel_;
    IViewSession* session_ = nullptr;
};

} // namespace txcore
