#pragma once
// korr::gui::wx::PageContainer: a plain panel that stacks child windows and
// shows one of them (or none), sized to its client area. It has no tabs: its
// users switch pages themselves. The first page added becomes current and is
// shown; later ones start hidden. Its best size is the largest of its pages'
// best sizes, 16 x 16 without pages.
//
// After each resize the container looks at its client size once more on a
// later turn of the main loop and fits the shown pages again, with a size
// event, when it changed meanwhile; a container destroyed before then is
// left alone. Main thread only.
#include "gui/widgets/Panel.h"

#include <vector>

namespace korr::gui::wx {

class PageContainer : public Panel
{
public:
    explicit PageContainer(wxWindow* parent);
    ~PageContainer() override;

    // Reparents the window to the container and appends it.
    void addPage(wxWindow* page);
    // Null hides the current page and leaves none; a window that is not a
    // page is ignored.
    void setCurrentPage(wxWindow* page);
    // Negative: no page. At or past the count: nothing, and the count is
    // returned; otherwise 0.
    int setCurrentIndex(int index);
    wxWindow* currentPage() const { return current_; }
    int indexOf(wxWindow* page) const;
    bool contains(wxWindow* page) const { return indexOf(page) >= 0; }
    wxWindow* firstPage() const { return pages_.empty() ? nullptr : pages_.front(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Destroys every page.
    void destroyPages();

    wxSize bestSize() const;
    // Gives the page the whole client area; with wxSIZE_FORCE_EVENT the page
    // also gets a size event and lays itself out.
    void fitPage(wxWindow* page, int flags);
    void fitShownPages(int flags);
    // Posts the later look at the client size.
    void resizeWorkaround();
    // The client size that look last saw.
    wxSize lastSeenSize() const { return lastSize_; }

protected:
    wxSize DoGetBestSize() const override { return bestSize(); }

private:
    void onSize(wxSizeEvent& event);
    void onChildDestroyed(wxWindowDestroyEvent& event);

    std::vector<wxWindow*> pages_;
    wxWindow* current_ = nullptr;
    wxSize lastSize_;
    bool sized_ = false;
};

} // namespace korr::gui::wx
