/*
 * Draws a text turned in quarter steps and sizes its window to fit. A change of text, angle or
 * font goes through takeNewSize, which drops the cached best size, so that DoGetBestSize measures
 * again, and resizes the window. Colour takes another path: it is copied from the observed smart
 * colour into the wx foreground colour, and onPaint reads that copy.
 */
#include "gui/widgets/RotatedLabel.h"

#include "gui/graphics/SystemColours.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace korr::gui::wx {

RotatedLabel::RotatedLabel(wxWindow* parent, const String& text)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                "control"),
      text_(text), textColour_(ColourRgba{})
{
    // wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    InheritAttributes();
    // Set after InheritAttributes, so that the label's own colour wins over an inherited one.
    SetForegroundColour(textColour_.toWxColour());
    textColour_.addObserver(this);
    SetInitialSize();
    Bind(wxEVT_PAINT, &RotatedLabel::onPaint, this);
}

RotatedLabel::~RotatedLabel()
{
    textColour_.removeObserver(this);
}

void RotatedLabel::setAngle(int degrees)
{
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
        return;
    angle_ = degrees;
    takeNewSize();
}

void RotatedLabel::setTextColour(const SmartColour& colour)
{
    textColour_ = colour;
    SetForegroundColour(textColour_.toWxColour());
    Refresh();
}

void RotatedLabel::SetLabel(const wxString& text)
{
    // The base class is not given the text: measuring, painting and GetLabel all read text_.
    text_ = String(text);
    takeNewSize();
}

bool RotatedLabel::SetFont(const wxFont& font)
{
    const bool changed = wxControl::SetFont(font);
    takeNewSize();
    return changed;
}

void RotatedLabel::takeNewSize()
{
    InvalidateBestSize();
    // With wxSIZE_AUTO the -1 sizes are taken from the best size, while the -1 coordinates keep
    // the position.
    SetSize(-1, -1, -1, -1, wxSIZE_AUTO);
    Refresh();
}

int RotatedLabel::borderAllowance(wxBorder border)
{
    switch (border) {
    case wxBORDER_STATIC:
    case wxBORDER_SIMPLE:
        return 2;
    case wxBORDER_RAISED:
    case wxBORDER_THEME:
        return 6;
    case wxBORDER_SUNKEN:
        return 4;
    case wxBORDER_NONE:
        return 0;
    default:
        return -1;
    }
}

wxSize RotatedLabel::DoGetBestSize() const
{
    wxClientDC dc(const_cast<RotatedLabel*>(this));
    const wxFont& font = GetFont();
    dc.SetFont(font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxSize text = dc.GetTextExtent(text_);
    // The extent is that of the unturned text. 80 x 16 at 90 degrees becomes 16 x 80, and a static
    // border makes it 18 x 82.
    if (angle_ == 90 || angle_ == 270)
        text = wxSize(text.y, text.x);
    int allowance = borderAllowance(GetBorder());
    if (allowance < 0) {
        wxFAIL_MSG("unknown border style");
        allowance = 0;
    }
    const wxSize best(text.x + allowance, text.y + allowance);
    CacheBestSize(best);
    return best;
}

void RotatedLabel::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // textOrigin depends on the client size, so a resize moves the text and the old pixels must
    // go.
    Refresh();
}

// DrawRotatedText turns the text about its own top left corner, so the origin is the client corner
// where that lands. At 90 degrees the text runs up from the bottom left: a size of 18 x 82 gives
// (0, 81).
wxPoint RotatedLabel::textOrigin(int angle, wxSize size)
{
    switch (angle) {
    case 90:
        return wxPoint(0, size.y - 1);
    case 180:
        return wxPoint(size.x - 1, size.y - 1);
    case 270:
        return wxPoint(size.x - 1, 0);
    default:
        return wxPoint(0, 0);
    }
}

void RotatedLabel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxWindow* parent = GetParent();
    dc.SetBackground(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    // Entry 17: the system's grey text.
    dc.SetTextForeground(IsThisEnabled() ? GetForegroundColour() : systemColour(17));
    dc.SetFont(GetFont());
    const wxPoint origin = textOrigin(angle_, GetClientSize());
    dc.DrawRotatedText(text_, origin.x, origin.y, angle_);
}

void RotatedLabel::onColourChanged(IColourSource*)
{
    SetForegroundColour(textColour_.toWxColour());
    Refresh();
}

void RotatedLabel::onColourSourceReplaced(IColourSource*, IColourSource*)
{
    // The label observes only its own colour, which lives as long as it.
}

} // namespace korr::gui::wx
