#include "gui/windows/TabSidebarView.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/TabSidebar.h"

#include <wx/window.h>

namespace korr::gui::wx {

TabSidebarView::TabSidebarView(wxWindow* parent, TabSidebarItemModel* model)
    : wxBoxSizer(wxHORIZONTAL), parent_(parent)
{
    sidebar_ = new TabSidebar(parent, model);
    pages_ = new PageContainerSizer;
    auto* placeholder = new Panel(parent, wxNO_BORDER);
    placeholder->SetBackgroundColour(systemColour(12));
    placeholder_ = placeholder;
    pages_->addWindowPage(placeholder_);
    pages_->showWindowPage(placeholder_);
    Add(sidebar_, 0, wxEXPAND);
    Add(pages_, 1, wxEXPAND);
    sidebar_->itemActivated.connect(this, [this](TabSidebarItem* item) {
        if (item)
            selectPage(item->page);
    });
}

TabSidebarView::~TabSidebarView() = default;

TabSidebarItemModel* TabSidebarView::model() const
{
    return sidebar_->model();
}

void TabSidebarView::addPage(const ClientTabInfo& info, const TabPage& page)
{
    TabSidebarItemModel* items = model();
    if (page.isNull() || !items || items->indexOf(page) >= 0)
        return;
    if (wxWindow* window = page.window()) {
        if (window->GetParent() != parent_)
            window->Reparent(parent_);
        pages_->addWindowPage(window);
    } else {
        pages_->addSizerPage(page.sizer());
    }
    items->append(TabSidebarItem(info, page));
    if (current_.isNull())
        selectPage(page);
}

void TabSidebarView::removePage(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    const int row = items ? items->indexOf(page) : -1;
    if (row < 0)
        return;
    // A detached window is no longer laid out: hidden, it cannot cover the
    // page shown next.
    if (wxWindow* window = page.window()) {
        pages_->Detach(window);
        window->Hide();
    } else {
        pages_->Detach(page.sizer());
    }
    const bool wasCurrent = page == current_;
    if (wasCurrent) {
        current_ = TabPage();
        pages_->showWindowPage(placeholder_);
    }
    GuardedPtr<TabSidebarView> self(this);
    items->removeRow(row);
    if (!self || !wasCurrent)
        return;
    if (items->count() > 0)
        selectPage(items->at(std::min(row, items->count() - 1)).page);
    else
        pageSelected(TabPage());
}

bool TabSidebarView::selectPage(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    if (!items || items->indexOf(page) < 0)
        return false;
    if (page == current_)
        return true;
    current_ = page;
    if (wxWindow* window = page.window())
        pages_->showWindowPage(window);
    else
        pages_->showSizerPage(page.sizer());
    sidebar_->selectPage(page);
    pageSelected(page);
    return true;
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
    sidebar_->Enable(enabled);
    pages_->setEnabled(enabled);
}

} // namespace korr::gui::wx
