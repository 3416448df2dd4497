#include "gui/widgets/ProgressBar.h"

#include <wx/validate.h>

namespace korr::gui::wx {

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& position,
                         const wxSize& size, long style)
    : wxGauge(parent, id, range, position, size, style, wxDefaultValidator, "gauge")
{}

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, long style)
    : ProgressBar(parent, id, range, wxDefaultPosition, wxDefaultSize, style)
{}

void ProgressBar::setState(std::int32_t state)
{
    if (state == state_)
        return;
    state_ = state;
    // A bar in the error state is drawn in the theme's error colour; the others
    // take the theme's default.
    if (state == Error)
        SetForegroundColour(*wxRED);
    else
        SetForegroundColour(wxNullColour);
    Refresh();
}

} // namespace korr::gui::wx
