#include "app/docking/DockHintFrame.h"

#include "gui/graphics/SystemColours.h"

namespace txcore {

namespace {
// The system highlight colour.
constexpr int kHighlight = 13;
} // namespace

DockHintFrame::DockHintFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, 200),
              wxBORDER_STATIC | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
              wxString("DockHintFrame"))
{
    SetBackgroundColour(korr::gui::wx::systemColour(kHighlight));
    if (CanSetTransparent() && SetTransparent(wxByte(kAlpha)))
        alpha_ = kAlpha;
    // The frame sits over windows that repaint during the drag: it redraws
    // itself whole whenever the program goes idle.
    Bind(wxEVT_IDLE, [this](wxIdleEvent&) { Refresh(true); });
}

} // namespace txcore
