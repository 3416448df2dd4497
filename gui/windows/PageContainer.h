#pragma once
// korr::gui::wx::PageContainer: a plain panel that stacks child windows and
// shows exactly one of them (or none), sized to its client area. It has no
// tabs: its users switch pages themselves (the wizard, dialogs with pages).
//
// The container owns its pages as children. A size event fits the shown page
// at once and once more on a later turn of the main loop when the client size
// has changed meanwhile (the GUI library can report a size before the layout
// that settles it); a container destroyed before that turn is left alone.
// Main thread only.
#include "gui/widgets/Panel.h"

#include <vector>
#include <wx/gdicmn.h>

namespace korr::gui::wx {

class PageContainer : public Panel
{
public:
    explicit PageContainer(wxWindow* parent);
    ~PageContainer() override;

    // Reparents the window to the container and appends it. The first page
    // (no current page) becomes current and shows; later pages are hidden.
    void addPage(wxWindow* window);
    // Null hides the current page and leaves none; a window that is not a
    // page is ignored.
    void setCurrentPage(wxWindow* window);
    // Negative: no page; at or past the count: nothing, returns the count;
    // otherwise that page, returns 0.
    int setCurrentIndex(int index);

    wxWindow* currentPage() const { return current_; }
    int currentIndex() const { return indexOf(current_); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    wxWindow* pageAt(int index) const;
    // -1 when absent.
    int indexOf(const wxWindow* window) const;
    bool contains(const wxWindow* window) const { return indexOf(window) >= 0; }
    wxWindow* firstPage() const { return pages_.empty() ? nullptr : pages_.front(); }
    const std::vector<wxWindow*>& pages() const { return pages_; }

    // Takes the pages out of the container and destroys each.
    void destroyPages();

    // 16 x 16 without pages, else the component-wise maximum of the pages'
    // best sizes.
    wxSize bestSize() const;

    // Gives the page the whole client area with the GUI library's size flags;
    // with wxSIZE_FORCE_EVENT the page also gets a size event and lays out.
    void fitPage(wxWindow* window, int flags);
    void fitShownPages(int flags);

    // Fits the shown pages again on a later turn when the client size
    // differs from the one seen last.
    void resizeWorkaround();

    bool sized() const { return sized_; }

    // A page destroyed or reparented by someone else leaves the list.
    void RemoveChild(wxWindowBase* child) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void onSize(wxSizeEvent& event);

    std::vector<wxWindow*> pages_;
    wxWindow* current_ = nullptr;
    wxSize lastClientSize_;
    bool sized_ = false;
};

} // namespace korr::gui::wx
