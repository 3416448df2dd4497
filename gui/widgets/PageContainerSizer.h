#pragma once
// korr::gui::wx::PageContainerSizer: a sizer that stacks pages (windows or
// sizers) on the same rectangle and shows one of them, the current page.
// Every page it is given starts hidden; showing a page hides the one shown
// before and lays the containing window out. Its minimum size is the largest
// of all pages' minimum sizes, hidden ones included, so the container does
// not shrink when another page is shown. Enabling the container enables
// every window page and every sizer page that implements IEnable.
//
// Removing or detaching the current page leaves no page current; Clear(true)
// destroys the window pages like any sizer. Main thread only.
#include "gui/widgets/IEnable.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

class PageContainerSizer : public wxSizer, public IEnable
{
public:
    PageContainerSizer() = default;

    // Adds a page (proportion 1, wxEXPAND, border 0), hidden, enabled or
    // disabled like the container.
    wxSizerItem* addPage(wxWindow* page);
    wxSizerItem* addPage(wxSizer* page);

    // Shows that page and hides the one shown before. A page that is not an
    // item of this sizer (or null) leaves no page shown.
    void setCurrentPage(wxWindow* page);
    void setCurrentPage(wxSizer* page);
    // Shows the item (or none) the same way; the containing window is laid
    // out again.
    void setCurrentItem(wxSizerItem* item);

    // The current page's item, or null.
    wxSizerItem* currentItem() const { return current_; }

    // IEnable.
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // wxSizer: the removed item stops being current.
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    void Clear(bool deleteWindows = false) override;
    void ShowItems(bool show) override;
    bool AreAnyItemsShown() const override { return current_ != nullptr; }
    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

protected:
    wxSizerItem* DoInsert(size_t index, wxSizerItem* item) override;

private:
    void forget(wxSizerItem* item)
    {
        if (item && item == current_)
            current_ = nullptr;
    }

    wxSizerItem* current_ = nullptr;
    bool shown_ = true;
    bool enabled_ = true;
};

} // namespace korr::gui::wx
