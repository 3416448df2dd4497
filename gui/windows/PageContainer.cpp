#include "gui/windows/PageContainer.h"

#include "core/runtime/threads/MessageDelegate.h"

#include <algorithm>

namespace korr::gui::wx {

namespace {

constexpr int kForcedFit = wxSIZE_AUTO | wxSIZE_FORCE | wxSIZE_FORCE_EVENT;

} // namespace

PageContainer::PageContainer(wxWindow* parent) : Panel(parent)
{
    Bind(wxEVT_SIZE, &PageContainer::onSize, this);
}

PageContainer::~PageContainer()
{
    // The pages die with the window base, after the list.
    for (wxWindow* page : pages_)
        page->Unbind(wxEVT_DESTROY, &PageContainer::onChildDestroyed, this);
}

void PageContainer::addPage(wxWindow* page)
{
    if (!page || contains(page))
        return;
    if (page->GetParent() != this)
        page->Reparent(this);
    pages_.push_back(page);
    // A page destroyed by someone else leaves the list.
    page->Bind(wxEVT_DESTROY, &PageContainer::onChildDestroyed, this);
    if (!current_) {
        current_ = page;
        page->Show();
        if (sized_)
            fitPage(page, wxSIZE_AUTO);
    } else {
        page->Hide();
    }
    for (wxWindow* window = this; window; window = window->GetParent()) {
        window->InvalidateBestSize();
        if (window->IsTopLevel())
            break;
    }
}

void PageContainer::onChildDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    wxWindow* page = event.GetWindow();
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    pages_.erase(it);
    if (current_ == page)
        current_ = nullptr;
}

void PageContainer::setCurrentPage(wxWindow* page)
{
    if (page == current_)
        return;
    if (!page) {
        if (current_)
            current_->Hide();
        current_ = nullptr;
        return;
    }
    if (!contains(page))
        return;
    if (current_)
        current_->Hide();
    current_ = page;
    page->Show();
    fitPage(page, kForcedFit);
}

int PageContainer::setCurrentIndex(int index)
{
    if (index < 0) {
        setCurrentPage(nullptr);
        return 0;
    }
    if (index >= pageCount())
        return pageCount();
    setCurrentPage(pages_[static_cast<std::size_t>(index)]);
    return 0;
}

int PageContainer::indexOf(wxWindow* page) const
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void PageContainer::destroyPages()
{
    std::vector<wxWindow*> pages;
    pages.swap(pages_);
    current_ = nullptr;
    for (wxWindow* page : pages) {
        page->Unbind(wxEVT_DESTROY, &PageContainer::onChildDestroyed, this);
        page->Destroy();
    }
}

wxSize PageContainer::bestSize() const
{
    if (pages_.empty())
        return wxSize(16, 16);
    wxSize size(0, 0);
    for (const wxWindow* page : pages_) {
        const wxSize best = page->GetBestSize();
        size.x = std::max(size.x, best.x);
        size.y = std::max(size.y, best.y);
    }
    return size;
}

void PageContainer::fitPage(wxWindow* page, int flags)
{
    const wxSize client = GetClientSize();
    page->SetSize(0, 0, client.x, client.y, flags & ~wxSIZE_FORCE_EVENT);
    if (flags & wxSIZE_FORCE_EVENT) {
        wxSizeEvent event(page->GetSize(), page->GetId());
        event.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(event);
        page->Layout();
    }
}

void PageContainer::fitShownPages(int flags)
{
    for (wxWindow* page : pages_)
        if (page->IsShown())
            fitPage(page, flags);
}

void PageContainer::resizeWorkaround()
{
    GuardedPtr<PageContainer> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        PageContainer* container = self.get();
        if (!container)
            return;
        const wxSize size = container->GetClientSize();
        if (size == container->lastSize_)
            return;
        container->lastSize_ = size;
        container->fitShownPages(kForcedFit);
    }));
}

void PageContainer::onSize(wxSizeEvent& event)
{
    event.Skip();
    sized_ = true;
    fitShownPages(wxSIZE_AUTO);
    resizeWorkaround();
}

} // namespace korr::gui::wx
