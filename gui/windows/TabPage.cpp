/*
 * Answers containment, visibility and tooltip questions for a page by branching on whether it
 * wraps a window or a sizer.
 */
#include "gui/windows/TabPage.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// Whether the item is found among the sizer's items, through nested sizers.
bool sizerHolds(const wxSizer& sizer, const TabPage& item)
{
    // Windows are compared but not entered: a child of a listed window is not found, whereas
    // nested sizers are searched to any depth.
    for (const wxSizerItem* entry : sizer.GetChildren()) {
        if (wxWindow* window = entry->GetWindow()) {
            if (item == TabPage::ofWindow(window))
                return true;
        } else if (wxSizer* nested = entry->GetSizer()) {
            if (item == TabPage::ofSizer(nested) || sizerHolds(*nested, item))
                return true;
        }
    }
    return false;
}

bool windowHolds(const wxWindow* outer, const wxWindow* inner)
{
    // Starts at the inner window itself, so a window holds itself. A null inner window ends the
    // loop at once and gives false.
    for (const wxWindow* w = inner; w; w = w->GetParent())
        if (w == outer)
            return true;
    return false;
}

} // namespace

bool TabPage::contains(const TabPage& other) const
{
    if (isNull() || other.isNull())
        return false;
    if (*this == other)
        return true;
    if (wxSizer* own = sizer())
        return sizerHolds(*own, other);
    wxWindow* own = window();
    if (wxWindow* inner = other.window())
        return windowHolds(own, inner);
    // The other page is a non-null sizer here, so a window without a containing sizer cannot match
    // by comparing null with null.
    wxSizer* inner = other.sizer();
    return inner == own->GetContainingSizer() || windowHolds(own, inner->GetContainingWindow());
}

void TabPage::show(bool shown) const
{
    if (wxWindow* own = window())
        own->Show(shown);
    else if (wxSizer* own = sizer())
        own->ShowItems(shown);
}

wxToolTip* TabPage::toolTip() const
{
    wxWindow* own = window();
    return own ? own->GetToolTip() : nullptr;
}

} // namespace korr::gui::wx
