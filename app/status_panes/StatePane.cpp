/*
 * Gives the status bar panes their shared fonts, fixed sizes, painting and double click handling.
 * A derived pane measures its text and fixes its size in its constructor, then supplies look(),
 * which paintPane draws on each paint event. Repaints go through Refresh, so a pane changes its
 * state first and has look() read it afterwards.
 */
#include "app/status_panes/StatePane.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

namespace txcore {

namespace gw = korr::gui::wx;

StatePaneLook normalStateLook(const korr::String& text)
{
    return {text, gw::systemColour(15), gw::systemColour(18), false};
}

StatePaneLook highlightedStateLook(const korr::String& text)
{
    return {text, *wxRED, *wxWHITE, true};
}

void paintStateLook(wxDC& dc, const wxSize& size, const StatePaneLook& look, const wxFont& font)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(look.background));
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (look.text.empty())
        return;
    wxFont drawn = font;
    // The look decides the weight, not the font passed in: a pane's own bold font is drawn at 400
    // for a look that is not highlighted.
    drawn.SetNumericWeight(look.highlighted ? 700 : 400);
    dc.SetFont(drawn);
    dc.SetTextForeground(look.foreground);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize extent = dc.GetTextExtent(look.text);
    // Text larger than the area gets a negative offset and is cut equally on both sides: 50 wide
    // in 40 starts at -5.
    dc.DrawText(look.text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
}

StatePane::StatePane(wxWindow* parent, const wxString& name) : Panel(parent, name, wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_LEFT_DCLICK, &StatePane::onDoubleClick, this);
    // Set here in the base so that boldTextWidth already measures in bold when the derived
    // constructors call it.
    wxFont bold = GetFont();
    bold.SetNumericWeight(700);
    SetFont(bold);
}

StatePane::~StatePane() = default;

int StatePane::guiLineHeight() const
{
    // Measured on this pane's display rather than taken from the cached
    // screen value, so that a pane made at another scale gets its own.
    wxClientDC dc(const_cast<StatePane*>(this));
    dc.SetFont(gw::defaultGuiFont());
    return dc.GetTextExtent("Tp").y;
}

int StatePane::boldTextWidth(const korr::String& text) const
{
    wxClientDC dc(const_cast<StatePane*>(this));
    dc.SetFont(GetFont());
    return dc.GetTextExtent(text).x;
}

void StatePane::attach(StatePaneSource& source)
{
    // Stored before the repaint, because look() reads the state through source().
    source_ = &source;
    repaintNow();
}

void StatePane::repaintNow()
{
    Refresh();
    Update();
}

void StatePane::fixSize(const wxSize& size)
{
    SetMinSize(size);
    SetMaxSize(size);
    SetSize(size);
}

void StatePane::fixSizeForWidth(int width)
{
    fixSize(wxSize(width, guiLineHeight() + 4));
}

void StatePane::paintPane(wxDC& dc)
{
    paintStateLook(dc, GetClientSize(), look(), GetFont());
}

void StatePane::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paintPane(dc);
}

void StatePane::onEraseBackground(wxEraseEvent&) {}

void StatePane::onDoubleClick(wxMouseEvent&)
{
    // The action comes first so that the repaint shows its result.
    doubleClickAction();
    Refresh();
}

} // namespace txcore
