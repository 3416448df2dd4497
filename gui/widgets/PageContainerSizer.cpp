/*
 * Stacks pages in one rectangle and shows the current one. Inserted items start hidden,
 * setCurrentItem swaps which is shown, and the shown and enabled states of the whole sizer are
 * remembered so that pages selected or added later take them on. The overrides that take items out
 * act before the base class drops the item.
 */
#include "gui/widgets/PageContainerSizer.h"

#include <wx/window.h>

#include <algorithm>

namespace korr::gui::wx {

wxSizerItem* PageContainerSizer::addPage(wxWindow* page)
{
    wxSizerItem* item = Add(page, 1, wxEXPAND, 0);
    if (page)
        page->Enable(enabled_);
    return item;
}

wxSizerItem* PageContainerSizer::addPage(wxSizer* page)
{
    wxSizerItem* item = Add(page, 1, wxEXPAND, 0);
    if (auto* enable = dynamic_cast<IEnable*>(page))
        enable->setEnabled(enabled_);
    return item;
}

void PageContainerSizer::setCurrentPage(wxWindow* page)
{
    // The search is not recursive; a page that is not a direct child gives null, which leaves no
    // page current.
    setCurrentItem(page ? GetItem(page, false) : nullptr);
}

void PageContainerSizer::setCurrentPage(wxSizer* page)
{
    setCurrentItem(page ? GetItem(page, false) : nullptr);
}

void PageContainerSizer::setCurrentItem(wxSizerItem* item)
{
    // Uses shown_ rather than true, so choosing a page while the sizer is hidden does not make it
    // appear.
    if (item)
        item->Show(shown_);
    wxSizerItem* previous = current_;
    current_ = item;
    if (previous && previous != item)
        previous->Show(false);
    if (wxWindow* window = GetContainingWindow())
        window->Layout();
}

void PageContainerSizer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    for (wxSizerItem* item : GetChildren()) {
        if (wxWindow* window = item->GetWindow())
            window->Enable(enabled);
        else if (auto* enable = dynamic_cast<IEnable*>(item->GetSizer()))
            enable->setEnabled(enabled);
    }
}

bool PageContainerSizer::Detach(wxWindow* window)
{
    // The lookup has to come before the base call, after which the item is no longer found.
    forget(GetItem(window, false));
    return wxSizer::Detach(window);
}

bool PageContainerSizer::Detach(wxSizer* sizer)
{
    forget(GetItem(sizer, false));
    return wxSizer::Detach(sizer);
}

bool PageContainerSizer::Detach(int index)
{
    forget(GetItem(static_cast<size_t>(index)));
    return wxSizer::Detach(index);
}

bool PageContainerSizer::Remove(wxSizer* sizer)
{
    forget(GetItem(sizer, false));
    return wxSizer::Remove(sizer);
}

bool PageContainerSizer::Remove(int index)
{
    forget(GetItem(static_cast<size_t>(index)));
    return wxSizer::Remove(index);
}

void PageContainerSizer::Clear(bool deleteWindows)
{
    current_ = nullptr;
    wxSizer::Clear(deleteWindows);
}

void PageContainerSizer::ShowItems(bool show)
{
    // Only the current page follows; showing every child would put the pages on top of each other.
    shown_ = show;
    if (current_)
        current_->Show(show);
}

// Hidden pages count too, so a switch of pages does not change the minimum: pages of 200 x 100 and
// 120 x 300 give 200 x 300.
wxSize PageContainerSizer::CalcMin()
{
    wxSize size(0, 0);
    for (wxSizerItem* item : GetChildren()) {
        const wxSize min = item->CalcMin();
        size.x = std::max(size.x, min.x);
        size.y = std::max(size.y, min.y);
    }
    return size;
}

void PageContainerSizer::RepositionChildren(const wxSize&)
{
    for (wxSizerItem* item : GetChildren())
        item->SetDimension(GetPosition(), GetSize());
}

wxSizerItem* PageContainerSizer::DoInsert(size_t index, wxSizerItem* item)
{
    wxSizerItem* inserted = wxSizer::DoInsert(index, item);
    if (inserted)
        inserted->Show(false);
    return inserted;
}

} // namespace korr::gui::wx
