#include "gui/windows/PageContainer.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <algorithm>

namespace korr::gui::wx {

PageContainer::PageContainer(wxWindow* parent) : Panel(parent)
{
    Bind(wxEVT_SIZE, &PageContainer::onSize, this);
}

PageContainer::~PageContainer() = default;

void PageContainer::addPage(wxWindow* window)
{
    if (!window || contains(window))
        return;
    if (window->GetParent() != this)
        window->Reparent(this);
    pages_.push_back(window);
    if (!current_) {
        current_ = window;
        window->Show();
        if (sized_)
            fitPage(window, wxSIZE_AUTO);
    } else {
        window->Hide();
    }
    for (wxWindow* w = this; w; w = w->GetParent()) {
        w->InvalidateBestSize();
        if (w->IsTopLevel())
            break;
    }
}

void PageContainer::setCurrentPage(wxWindow* window)
{
    if (window == current_)
        return;
    if (!window) {
        current_->Hide();
        current_ = nullptr;
        return;
    }
    if (!contains(window))
        return;
    if (current_)
        current_->Hide();
    current_ = window;
    window->Show();
    fitPage(window, wxSIZE_AUTO | wxSIZE_FORCE | wxSIZE_FORCE_EVENT);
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

wxWindow* PageContainer::pageAt(int index) const
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

int PageContainer::indexOf(const wxWindow* window) const
{
    if (!window)
        return -1;
    const auto it = std::find(pages_.begin(), pages_.end(), window);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void PageContainer::destroyPages()
{
    std::vector<wxWindow*> pages;
    pages.swap(pages_);
    current_ = nullptr;
    for (wxWindow* page : pages)
        page->Destroy();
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

wxSize PageContainer::DoGetBestSize() const
{
    return bestSize();
}

void PageContainer::fitPage(wxWindow* window, int flags)
{
    if (!window)
        return;
    const wxSize client = GetClientSize();
    window->SetSize(0, 0, client.x, client.y, flags & ~wxSIZE_FORCE_EVENT);
    if (flags & wxSIZE_FORCE_EVENT) {
        wxSizeEvent event(window->GetSize(), window->GetId());
        event.SetEventObject(window);
        window->HandleWindowEvent(event);
        window->Layout();
    }
}

void PageContainer::fitShownPages(int flags)
{
    // A copy: a page's size handler may add or remove pages.
    const std::vector<wxWindow*> pages = pages_;
    for (wxWindow* page : pages)
        if (contains(page) && page->IsShown())
            fitPage(page, flags);
}

void PageContainer::onSize(wxSizeEvent& event)
{
    event.Skip();
    sized_ = true;
    fitShownPages(wxSIZE_AUTO);
    resizeWorkaround();
}

void PageContainer::resizeWorkaround()
{
    GuardedPtr<PageContainer> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        PageContainer* container = self.get();
        if (!container)
            return;
        const wxSize client = container->GetClientSize();
        if (client == container->lastClientSize_)
            return;
        container->lastClientSize_ = client;
        container->fitShownPages(wxSIZE_AUTO | wxSIZE_FORCE | wxSIZE_FORCE_EVENT);
    }));
}

void PageContainer::RemoveChild(wxWindowBase* child)
{
    const auto it = std::find(pages_.begin(), pages_.end(), child);
    if (it != pages_.end()) {
        if (*it == current_)
            current_ = nullptr;
        pages_.erase(it);
    }
    Panel::RemoveChild(child);
}

} // namespace korr::gui::wx
