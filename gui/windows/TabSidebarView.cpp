/*
 * Keeps three things in step: the model's rows, the container's pages and current_, the page now
 * shown. Choosing a row, by click or by call, ends in selectItem, which makes a lazy page if
 * needed, adds it to the container, marks the row and emits pageSelected. Pages serve as the keys
 * for finding rows, so row numbers are looked up afresh and not stored. The sidebar and container
 * pointers become null once those parts are taken out, so they are tested before use. Note that
 * clear empties the rows and pages, while Clear takes the layout itself apart.
 */
#include "gui/windows/TabSidebarView.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"

#include <wx/window.h>
#include <wx/wupdlock.h>

namespace korr::gui::wx {

TabSidebarView::TabSidebarView(wxWindow* parent, TabSidebarItemModel* model)
    : wxBoxSizer(wxHORIZONTAL), parent_(parent), model_(model)
{
    sidebar_ = new TabSidebar(parent, model);
    pages_ = new PageContainerSizer;
    auto* placeholder = new Panel(parent, wxNO_BORDER);
    placeholder->SetBackgroundColour(systemColour(12));
    placeholder_ = placeholder;
    // The placeholder goes in first, so the container has something to show before a real page
    // arrives and whenever current_ is null.
    pages_->addPage(placeholder_);
    pages_->setCurrentPage(placeholder_);
    // Proportion 0 leaves the sidebar at its own width; the container with 1 takes the rest.
    Add(sidebar_, 0, wxEXPAND);
    Add(pages_, 1, wxEXPAND);
    sidebar_->itemActivated.connect(this, [this](TabSidebarItem* item) { selectItem(item); });
}

TabSidebarView::~TabSidebarView() = default;

TabSidebarItemModel* TabSidebarView::model() const
{
    return model_.get();
}

void TabSidebarView::addPage(const ClientTabInfo& info, const TabPage& page)
{
    addPage(page, info, -1);
}

namespace {

// Does nothing for a page already in the container, so selectItem can call it every time; for a
// lazy page that call is the one that adds it.
void addToContainer(PageContainerSizer* pages, wxWindow* parent, const TabPage& page)
{
    if (wxWindow* window = page.window()) {
        if (pages->GetItem(window))
            return;
        // A sizer lays out the children of its own window, so a page made under another parent
        // moves here first.
        if (window->GetParent() != parent)
            window->Reparent(parent);
        pages->addPage(window);
    } else if (wxSizer* sizer = page.sizer()) {
        if (!pages->GetItem(sizer))
            pages->addPage(sizer);
    }
}

} // namespace

void TabSidebarView::addPage(const TabPage& page, const ClientTabInfo& info, int index)
{
    TabSidebarItemModel* items = model();
    // A second row for the same page could never be found by indexOf, which returns the first
    // match.
    if (page.isNull() || !items || items->indexOf(page) >= 0)
        return;
    if (pages_)
        addToContainer(pages_, parent_, page);
    // The row must exist before selectPage, which looks the page up in the model.
    items->insertItem(index, TabSidebarItem(info, page));
    if (current_.isNull())
        selectPage(page);
}

// Unlike addPage this never selects the row, even when it is the first, so the provider does not
// run here.
void TabSidebarView::addLazyPage(const ClientTabInfo& info, std::function<TabPage()> provider,
                                 int index)
{
    TabSidebarItemModel* items = model();
    if (!items || !provider)
        return;
    TabSidebarItem item(info, TabPage());
    item.pageProvider = std::move(provider);
    items->insertItem(index, item);
}

void TabSidebarView::selectItem(TabSidebarItem* item)
{
    TabSidebarItemModel* items = model();
    if (!item || !items)
        return;
    // Holds back repainting until the function returns, so the exchange of pages does not show
    // half done.
    wxWindowUpdateLocker frozen(parent_);
    if (item->page.isNull() && item->pageProvider) {
        // The provider may change the model: the item is found again after.
        const int row = static_cast<int>(item - &items->at(0));
        // It runs from a copy: rows added meanwhile may move the item.
        const auto provider = item->pageProvider;
        const TabPage made = provider();
        // A provider that returns a null page leaves the row unmade and the selection as it was;
        // the next choice of the row asks it again.
        if (!items->isValidRow(row) || made.isNull())
            return;
        item = &items->at(row);
        item->page = made;
    }
    const TabPage page = item->page;
    if (page.isNull() || page == current_)
        return;
    // Set before the sidebar and the slots are told: a call coming back for the same page then
    // stops at the test above.
    current_ = page;
    if (pages_) {
        addToContainer(pages_, parent_, page);
        if (wxWindow* window = page.window())
            pages_->setCurrentPage(window);
        else
            pages_->setCurrentPage(page.sizer());
    }
    if (sidebar_)
        sidebar_->selectPage(page);
    pageSelected(page);
}

void TabSidebarView::removePage(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    const int row = items && !page.isNull() ? items->indexOf(page) : -1;
    if (row < 0)
        return;
    // A detached window is no longer laid out: hidden, it cannot cover the
    // page shown next.
    if (wxWindow* window = page.window()) {
        if (pages_)
            pages_->Detach(window);
        window->Hide();
    } else if (pages_) {
        pages_->Detach(page.sizer());
    }
    const bool wasCurrent = page == current_;
    // The placeholder takes over before the row goes, so slots run by the removal already find no
    // current page.
    if (wasCurrent) {
        current_ = TabPage();
        if (pages_)
            pages_->setCurrentPage(placeholder_);
    }
    // Slots run by removeRow may destroy this view; the guard tells, and no member is touched
    // after that.
    GuardedPtr<TabSidebarView> self(this);
    items->removeRow(row);
    if (!self || !wasCurrent)
        return;
    if (items->count() > 0)
        selectIndex(std::min(row, items->count() - 1)); // a lazy row is made here
    else
        pageSelected(TabPage());
}

bool TabSidebarView::selectPage(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (!item)
        return false;
    selectItem(item);
    return true;
}

// True means that the row exists, not that its page is shown: a lazy row's provider may have
// returned a null page.
bool TabSidebarView::selectIndex(int index)
{
    TabSidebarItemModel* items = model();
    if (!items || !items->isValidRow(index))
        return false;
    selectItem(&items->at(index));
    return true;
}

int TabSidebarView::currentIndex() const
{
    TabSidebarItemModel* items = model();
    return items && !current_.isNull() ? items->indexOf(current_) : -1;
}

int TabSidebarView::count() const
{
    TabSidebarItemModel* items = model();
    return items ? items->count() : 0;
}

TabPage TabSidebarView::pageAt(int index) const
{
    TabSidebarItemModel* items = model();
    return items && items->isValidRow(index) ? items->at(index).page : TabPage();
}

void TabSidebarView::setCaption(const String& caption, const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (!item)
        return;
    item->info.caption = caption;
    // The item was changed in place, which the model cannot notice by itself; the reset makes the
    // grid read it again.
    items->emitReset();
}

void TabSidebarView::setItemInfo(const ClientTabInfo& info, const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (!item)
        return;
    item->info = info;
    items->emitReset();
}

// With rows A, B, C, D, moving A and B before D goes A from 0 to 3 - 1 = 2 (B, C, A, D), then B
// likewise (C, A, B, D). Both positions are looked up anew for each page because every move shifts
// the others.
void TabSidebarView::moveItems(const std::vector<TabPage>& pages, const TabPage& before)
{
    TabSidebarItemModel* items = model();
    if (!items)
        return;
    for (const TabPage& page : pages) {
        const int from = page.isNull() ? -1 : items->indexOf(page);
        if (from < 0 || page == before)
            continue;
        int to = before.isNull() ? -1 : items->indexOf(before);
        // One past the last row; the step back below turns it into the last row, as `from` is
        // always smaller.
        if (to < 0)
            to = items->count();
        // The row leaves its place first: a later place shifts up by one.
        if (from < to)
            --to;
        items->moveItem(from, to);
    }
}

void TabSidebarView::closePage(const TabPage& target)
{
    // A copy: the caller's page may be the row's own, which goes first.
    const TabPage page = target;
    TabSidebarItemModel* items = model();
    if (page.isNull() || !items || items->indexOf(page) < 0)
        return;
    // The page leaves the container and the model before it is destroyed, so neither is left
    // holding a dead page.
    removePage(page);
    if (wxWindow* window = page.window()) {
        window->Destroy();
        return;
    }
    wxSizer* sizer = page.sizer();
    try {
        if (auto* nested = dynamic_cast<TabSidebarView*>(sizer))
            nested->clear();
        sizer->Clear(true);
    } catch (...) {
        // The sizer belongs to nobody once detached, so it is deleted here too when clearing
        // throws, and the exception goes on.
        delete sizer;
        throw;
    }
    delete sizer;
}

void TabSidebarView::clear()
{
    TabSidebarItemModel* items = model();
    // Reset before the pages are detached, so the container is already on the placeholder when the
    // shown page leaves it.
    current_ = TabPage();
    if (pages_)
        pages_->setCurrentPage(placeholder_);
    if (items) {
        // The pages leave the container (they are not destroyed).
        for (int row = 0; row < items->count(); ++row) {
            const TabPage& page = items->at(row).page;
            if (wxWindow* window = page.window()) {
                if (pages_)
                    pages_->Detach(window);
                window->Hide();
            } else if (wxSizer* sizer = page.sizer(); sizer && pages_) {
                pages_->Detach(sizer);
            }
        }
        items->clear();
    }
    pageSelected(TabPage());
}

void TabSidebarView::setPageEnabled(bool enabled, const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items ? items->itemOf(page) : nullptr;
    if (!item)
        return;
    item->enabled = enabled;
    if (wxWindow* window = page.window())
        window->Enable(enabled);
    else if (auto* enable = dynamic_cast<IEnable*>(page.sizer()))
        enable->setEnabled(enabled);
    items->emitReset();
}

void TabSidebarView::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (sidebar_)
        sidebar_->Enable(enabled);
    if (pages_)
        pages_->setEnabled(enabled);
}

// Must run before the base class removes the item, because the item is deleted there and can no
// longer be asked what it held.
void TabSidebarView::forget(const wxSizerItem* item)
{
    if (!item)
        return;
    if (item->GetWindow() && item->GetWindow() == sidebar_)
        sidebar_ = nullptr;
    if (item->GetSizer() && item->GetSizer() == pages_)
        pages_ = nullptr;
}

bool TabSidebarView::Detach(wxWindow* window)
{
    if (window && window == sidebar_)
        sidebar_ = nullptr;
    return wxBoxSizer::Detach(window);
}

bool TabSidebarView::Detach(wxSizer* sizer)
{
    if (sizer && sizer == pages_)
        pages_ = nullptr;
    return wxBoxSizer::Detach(sizer);
}

bool TabSidebarView::Detach(int index)
{
    forget(GetItem(static_cast<size_t>(index)));
    return wxBoxSizer::Detach(index);
}

bool TabSidebarView::Remove(wxSizer* sizer)
{
    // The base deletes a removed sizer, so the pointer has to be dropped first or it would dangle.
    if (sizer && sizer == pages_)
        pages_ = nullptr;
    return wxBoxSizer::Remove(sizer);
}

bool TabSidebarView::Remove(int index)
{
    forget(GetItem(static_cast<size_t>(index)));
    return wxBoxSizer::Remove(index);
}

void TabSidebarView::Clear(bool deleteWindows)
{
    // Kept in a local so that the member is null while the parts are taken down; the sidebar is
    // destroyed last, after it has left the sizer, whatever deleteWindows says.
    TabSidebar* sidebar = sidebar_;
    sidebar_ = nullptr;
    if (pages_)
        pages_->Clear(deleteWindows);
    // The container is a sizer item of this one: the base deletes it.
    pages_ = nullptr;
    wxBoxSizer::Clear(false);
    if (sidebar)
        sidebar->Destroy();
}

} // namespace korr::gui::wx
