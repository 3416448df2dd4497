#include "gui/widgets/TaskButton.h"

namespace korr::gui::wx {

TaskButton::TaskButton(wxWindow* parent, wxWindowID id, const Content& content)
    : wxCommandLinkButton(parent, id, content.label, content.description), content_(content)
{
    const wxBitmapBundle bundle = toBitmapBundle(content.icon);
    if (bundle.IsOk())
        SetBitmap(bundle);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        clicked();
        event.Skip();
    });
}

} // namespace korr::gui::wx
