#include "gui/widgets/TransientFrame.h"

#include <wx/event.h>

namespace korr::gui::wx {

TransientFrame::TransientFrame(wxWindow* parent, long style)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_CLOSE_WINDOW, &TransientFrame::onClose, this);
}

TransientFrame::~TransientFrame() = default;

void TransientFrame::showWithoutActivation()
{
    ShowWithoutActivating();
}

void TransientFrame::close()
{
    GuardedPtr<TransientFrame> self(this);
    closing.emit(this);
    if (!self)
        return;
    if (destroyOnClose)
        Destroy();
    else
        Hide();
}

void TransientFrame::onClose(wxCloseEvent&)
{
    close();
}

} // namespace korr::gui::wx
