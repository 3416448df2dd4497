/*
 * Places items in sizers and walks chains of windows. The setExpandingSizer overloads wrap a sizer
 * or window in an item and, like the variants without border, end in installExpanding, which sets
 * the final proportion and flags.
 */
#include "gui/widgets/LayoutHelpers.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/SizerBuilder.h"

#include <wx/sizer.h>
#include <wx/window.h>

namespace korr::gui::wx {
namespace {

// A null `border` leaves the item's own border alone. The size hints come last because they are
// computed from the items the sizer then holds.
wxSizer* installExpanding(wxWindow* window, wxSizerItem* item, int flag, const int* border)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (item) {
        item->SetProportion(1);
        item->SetFlag(flag);
        if (border)
            item->SetBorder(*border);
        sizer->Insert(sizer->GetItemCount(), item);
    }
    window->SetSizer(sizer, true);
    sizer->SetSizeHints(window);
    return sizer;
}

} // namespace

wxSizer* setExpandingSizer(wxWindow* window, int border, wxSizerItem* item)
{
    return installExpanding(window, item, wxEXPAND | wxALL, &border);
}

wxSizer* setExpandingSizer(wxWindow* window, int border, wxSizer* sizer)
{
    // The flag and border given here are placeholders: installExpanding overwrites both.
    return setExpandingSizer(window, border, newNestedSizerItem(sizer, 1, 0, 0, nullptr));
}

wxSizer* setExpandingSizer(wxWindow* window, int border, wxWindow* child)
{
    return setExpandingSizer(window, border, newWindowSizerItem(child, 1, 0, 0, nullptr));
}

wxSizer* setExpandingSizerNoBorder(wxWindow* window, wxSizerItem* item)
{
    return installExpanding(window, item, wxEXPAND, nullptr);
}

wxSizer* setExpandingSizerNoBorder(wxWindow* window, wxSizer* sizer)
{
    return setExpandingSizerNoBorder(window, newNestedSizerItem(sizer, 1, 0, 0, nullptr));
}

wxSizer* addExpanding(wxSizer* sizer, int border, wxSizerItem* item)
{
    item->SetProportion(1);
    item->SetFlag(wxEXPAND | wxALL);
    item->SetBorder(border);
    sizer->Insert(sizer->GetItemCount(), item);
    return sizer;
}

BoxSizer* rowStretchFirst(wxWindow* first, wxWindow* second)
{
    BoxSizer* row = nullptr;
    (HSizerBuilder(-1, &row) << SizerEntry(first, 1, wxEXPAND, 0)
                             << SizerEntry(second, 0, wxEXPAND, 0))
        .sizer(defaultBorder());
    return row;
}

ScopedFreeze::ScopedFreeze(wxWindow* window)
{
    // window_ stays null here, so an inner scope's destructor thaws nothing and the window remains
    // frozen until the scope that froze it ends.
    if (!window || window->IsFrozen())
        return;
    window_ = window;
    window_->Freeze();
}

ScopedFreeze::~ScopedFreeze()
{
    if (wxWindow* window = window_.get())
        window->Thaw();
    window_ = nullptr;
}

void reparentWindow(wxWindow* window, wxWindow* newParent)
{
    // A sizer left holding the window would go on positioning it under its old parent. Detach
    // takes it out without destroying it; with an unchanged parent it keeps its place in the
    // sizer.
    if (window->GetParent() != newParent) {
        if (wxSizer* sizer = window->GetContainingSizer())
            sizer->Detach(window);
    }
    window->Reparent(newParent);
}

bool isSameOrInside(const wxWindow* ancestor, const wxWindow* window)
{
    if (ancestor == window)
        return true;
    if (!ancestor || !window)
        return false;
    for (const wxWindow* at = window; at; at = at->GetParent()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

void relayoutUpwards(wxWindow* window)
{
    for (; window; window = window->GetParent()) {
        // The top-level window is still laid out before the loop stops. For a panel in a dialog,
        // that means the panel, then the dialog, but not the frame that owns the dialog.
        window->Layout();
        if (window->IsTopLevel())
            break;
    }
}

} // namespace korr::gui::wx
