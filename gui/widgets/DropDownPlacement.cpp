#include "gui/widgets/DropDownPlacement.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/window.h>

namespace korr::gui::wx {

wxRect dropDownRect(int minWidth, int maxHeight, const wxRect& anchor,
                    const std::vector<wxRect>& workAreas)
{
    wxRect area = workAreas.empty() ? wxRect() : workAreas.front();
    for (const wxRect& candidate : workAreas) {
        if (candidate.Contains(anchor.GetTopLeft())) {
            area = candidate;
            break;
        }
    }
    // Both rooms are measured from the area's own edges: a work area need not
    // start at 0 (a panel at the top, a display left of or above the primary).
    const int below = area.y + area.height - (anchor.y + anchor.height) + 1;
    const int above = anchor.y - area.y;
    const bool upwards = above > below;

    wxRect rect;
    rect.height = std::min(maxHeight, std::max(below, above));
    rect.width = std::max({minWidth, anchor.width, kDropDownMinWidth});
    rect.x = anchor.x;
    const int areaRight = area.x + area.width;
    if (rect.x + rect.width > areaRight - 1)
        rect.x = areaRight - rect.width - 1;
    rect.x = std::max(rect.x, area.x);
    rect.y = upwards ? anchor.y - rect.height : anchor.y + anchor.height - 1;
    return rect;
}

void placeDropDown(wxWindow* popup, int maxHeight, const wxRect& anchor)
{
    if (!popup)
        return;
    std::vector<wxRect> areas;
    const unsigned count = wxDisplay::GetCount();
    // The primary display first, as dropDownRect expects.
    for (unsigned i = 0; i < count; ++i) {
        wxDisplay display(i);
        if (display.IsPrimary())
            areas.insert(areas.begin(), display.GetClientArea());
        else
            areas.push_back(display.GetClientArea());
    }
    const wxRect rect = dropDownRect(popup->GetMinWidth(), maxHeight, anchor, areas);
    popup->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
    popup->Layout();
}

} // namespace korr::gui::wx
