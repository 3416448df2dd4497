/*
 * Keeps a tab bar and a container of pages in step: the tab bar decides what is selected and the
 * content follows. A page enters the tab bar first and the container second, and leaves in the
 * same order. Selecting goes through the tab bar as well; its selectionChanged comes back to
 * onSelectionChanged, which switches the container and then raises the control's own signals.
 * Listeners may delete the control, which is why a GuardedPtr is tested between a signal and the
 * next use of a member.
 */
#include "gui/windows/TabControl.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/PageContainerSizer.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

// Reparents the windows of a sizer page, nested sizers included.
void adoptSizerWindows(wxSizer* sizer, wxWindow* parent)
{
    // Items with neither a window nor a nested sizer, such as spacers, fall through both tests.
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (wxWindow* window = item->GetWindow()) {
            if (window->GetParent() != parent)
                window->Reparent(parent);
        } else if (wxSizer* nested = item->GetSizer()) {
            adoptSizerWindows(nested, parent);
        }
    }
}

} // namespace

TabControl::TabControl(wxWindow* parent, long options)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel"),
      options_(options)
{
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    tabBar_ = new TabBar(this);
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
    panel_->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    pages_ = new PageContainerSizer;
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(pages_, 1, wxEXPAND, 0);
    panel_->SetSizer(content);

    if (options & kPlainStrip) {
        tabBar_->setGroupListInMenu(false);
        tabBar_->setManageInMenu(false);
        tabBar_->setCloseButtonShown(false);
        tabBar_->hideGroupButton();
        tabBar_->hideScrollButtons();
        tabBar_->hideWindowListButton();
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tabBar_, 0, wxEXPAND);
    sizer->Add(panel_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    // Needs the sizer set just above: setFramed finds the panel's item through GetSizer() and
    // would leave the border alone without it.
    setFramed((options & kFramedPages) != 0);

    tabBar_->selectionChanged.connect(this, &TabControl::onSelectionChanged);
    tabBar_->pageMoved.connect(this, &TabControl::onPageMoved);
    tabBar_->closeRequested.connect(this, &TabControl::onCloseRequested);
    // Signals that carry no page are chained directly. The three above go through a method, which
    // switches the page, adds the window form of the signal or decides who handles the request.
    tabBar_->newGroupRequested.connect(newGroupRequested);
    tabBar_->manageGroupsRequested.connect(manageGroupsRequested);
    tabBar_->groupsChanged.connect(groupsChanged);
    tabBar_->pagesChanged.connect(pagesChanged);
}

TabControl::~TabControl() = default;

void TabControl::fitToPages()
{
    // The panel comes first because the outer sizer computes the control's size from the panel's
    // minimum size.
    for (wxWindow* window : {static_cast<wxWindow*>(panel_), static_cast<wxWindow*>(this)})
        if (wxSizer* sizer = window->GetSizer())
            sizer->SetSizeHints(window);
}

void TabControl::insertPage(const ClientTabInfo& info, int index, const TabPage& page)
{
    // A null page or one that already has a tab is ignored, so a page cannot get a second tab or a
    // second place in the container.
    if (page.isNull() || tabBar_->contains(page))
        return;
    GuardedPtr<TabControl> self(this);
    tabBar_->insert(page, index, info);
    if (!self)
        return;
    if (wxWindow* window = page.window()) {
        if (window->GetParent() != panel_)
            window->Reparent(panel_);
        // The index places the tab only. The container takes no position, since onSelectionChanged
        // looks the page up by its pointer and not by its index.
        pages_->addPage(window);
    } else if (wxSizer* sizer = page.sizer()) {
        adoptSizerWindows(sizer, panel_);
        pages_->addPage(sizer);
    }
    // Comes after the page is in the container: selecting leads to onSelectionChanged, which asks
    // the container for this very page.
    if (tabBar_->currentPage().isNull())
        selectPage(page);
}

void TabControl::addPage(wxWindow* window, const ClientTabInfo& info)
{
    insertPage(info, pageCount(), TabPage::ofWindow(window));
}

void TabControl::insertWindowPage(wxWindow* window, const ClientTabInfo& info, int index)
{
    insertPage(info, index, TabPage::ofWindow(window));
}

void TabControl::appendPage(const TabPage& page, const ClientTabInfo& info)
{
    insertPage(info, -1, page);
}

void TabControl::closePage(const TabPage& page)
{
    GuardedPtr<TabControl> self(this);
    // A listener of the signals below may destroy the window itself. The weak reference then turns
    // null, while the pointer inside the page would dangle.
    wxWeakRef<wxWindow> window(page.window());
    if (!tabBar_->remove(page))
        return;
    if (!self)
        return;
    // Listeners run while the page still exists but has already left the tab bar. For a sizer page
    // windowClosed carries null.
    pageClosed(page);
    if (!self)
        return;
    windowClosed(page.window());
    if (!self)
        return;
    if (page.isWindow()) {
        if (window) {
            pages_->Detach(window.get());
            window->Destroy();
        }
    } else if (wxSizer* sizer = page.sizer()) {
        // The page's windows go with it, then the sizer.
        sizer->Clear(true);
        pages_->Remove(sizer);
    }
}

void TabControl::detachPage(const TabPage& page)
{
    if (wxWindow* window = page.window())
        pages_->Detach(window);
    else if (wxSizer* sizer = page.sizer())
        pages_->Detach(sizer);
}

void TabControl::removePage(const TabPage& page)
{
    GuardedPtr<TabControl> self(this);
    if (!tabBar_->remove(page) || !self)
        return;
    // Detaching leaves the window a child of the content panel, so it is hidden as well; otherwise
    // it would stay visible there without a tab. Neither pageClosed nor windowClosed is raised
    // here.
    detachPage(page);
    if (wxWindow* window = page.window())
        window->Hide();
}

void TabControl::removeAllPages()
{
    GuardedPtr<TabControl> self(this);
    tabBar_->clear();
    if (self)
        pages_->Clear(true);
}

bool TabControl::selectPage(const TabPage& page)
{
    GuardedPtr<TabControl> self(this);
    if (!tabBar_->select(page))
        return false;
    if (self)
        Layout();
    // Uses no member, so the result can be returned even when a listener has deleted the control.
    return true;
}

void TabControl::setSelection(int index)
{
    GuardedPtr<TabControl> self(this);
    tabBar_->setSelection(index);
    if (self)
        Layout();
}

void TabControl::setPageInfo(const ClientTabInfo& info, const TabPage& page)
{
    tabBar_->setPageInfo(info, page);
    pagesChanged();
}

void TabControl::setPageCaption(const String& caption, const TabPage& page)
{
    tabBar_->setCaption(caption, page);
    GuardedPtr<TabControl> self(this);
    pagesChanged();
    if (self)
        tabBar_->Refresh();
}

void TabControl::setPageEnabled(bool enabled, const TabPage& page)
{
    tabBar_->setPageEnabled(enabled, page);
    // Of the page's own content, only a sizer that implements IEnable is told here.
    if (wxSizer* sizer = page.sizer())
        if (auto* enable = dynamic_cast<IEnable*>(sizer))
            enable->setEnabled(enabled);
    tabBar_->Refresh();
}

String TabControl::groupName(const Uuid& key) const
{
    const TabBar::Group* group = tabBar_->findGroup(key);
    // An unknown key gives an empty string, as does a group with an empty name; findGroup tells
    // the two apart.
    return group ? group->name : String();
}

void TabControl::setFramed(bool framed)
{
    tabBar_->setFramed(framed);
    if (wxSizerItem* item = GetSizer() ? GetSizer()->GetItem(panel_) : nullptr) {
        item->SetFlag(wxEXPAND | wxALL);
        item->SetBorder(framed ? 1 : 0);
    }
    Layout();
}

int TabControl::pageBorder() const
{
    // Read back from the sizer item that setFramed changes, so there is no second copy of the
    // border to keep in step.
    wxSizerItem* item = GetSizer() ? GetSizer()->GetItem(panel_) : nullptr;
    return item ? item->GetBorder() : 0;
}

void TabControl::onSelectionChanged(const TabPage& page)
{
    // The container switches before the signals go out, so a listener finds the new page in place.
    // The null page, when nothing is selected, empties the view.
    if (wxWindow* window = page.window())
        pages_->setCurrentPage(window);
    else if (wxSizer* sizer = page.sizer())
        pages_->setCurrentPage(sizer);
    else
        pages_->setCurrentItem(nullptr);
    GuardedPtr<TabControl> self(this);
    pageSelected(page);
    if (self)
        windowSelected(page.window());
}

void TabControl::onPageMoved(const TabPage& page)
{
    GuardedPtr<TabControl> self(this);
    pageMoved(page);
    if (self)
        windowMoved(page.window());
}

void TabControl::onCloseRequested(const TabPage& page)
{
    // A listener takes over the whole decision: the closable flag is not consulted and the page
    // stays unless the listener closes it.
    if (pageCloseRequested.hasConnections()) {
        pageCloseRequested(page);
        return;
    }
    if (windowCloseRequested.hasConnections()) {
        windowCloseRequested(page.window());
        return;
    }
    if (pageInfo(page).closable)
        closePage(page);
}

} // namespace korr::gui::wx
