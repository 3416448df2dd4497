#include "app/docking/RubberHintFrame.h"

#include "gui/graphics/SystemColours.h"

#include <wx/dcclient.h>
#include <wx/region.h>

namespace txcore {

namespace {
// The system highlight colour.
constexpr int kRubberBandHighlight = 13;
} // namespace

RubberHintFrame::RubberHintFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(0, 0),
              wxBORDER_NONE | wxFRAME_SHAPED | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW |
                  wxFRAME_NO_TASKBAR,
              wxString("RubberHintFrame"))
{
    SetBackgroundColour(korr::gui::wx::systemColour(kRubberBandHighlight));
    if (CanSetTransparent() && SetTransparent(wxByte(kAlpha)))
        alpha_ = kAlpha;
    Bind(wxEVT_PAINT, &RubberHintFrame::onPaint, this);
}

void RubberHintFrame::setBand(const DockRect& band)
{
    band_ = band;
    if (band.width <= 0 || band.height <= 0) {
        Hide();
        return;
    }
    SetShape(wxRegion(band.x, band.y, band.width, band.height));
    Refresh();
    Update();
}

void RubberHintFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(band_.x, band_.y, band_.width, band_.height);
}

} // namespace txcore
