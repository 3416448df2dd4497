#include "gui/widgets/Button.h"

namespace korr::gui::wx {

Button::Button(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id, long style)
    : wxButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style)
{
    if (image.IsOk())
        SetBitmap(image);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        clicked();
        event.Skip();
    });
}

} // namespace korr::gui::wx
