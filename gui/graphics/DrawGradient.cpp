/*
 * Paints gradient strips one pixel line at a time: drawGradient walks the columns or rows of the
 * rectangle, asks the gradient for the colour at each and draws it with one reused pen.
 * drawGradientSwatch runs it on the inner area, then outlines the whole rectangle. Both leave
 * their last pen and the transparent brush selected in the context.
 */
#include "gui/graphics/DrawGradient.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace korr::gui::wx {

namespace {

wxColour toWx(const ColourRgba& colour)
{
    return wxColour(colour.red, colour.green, colour.blue, colour.alpha);
}

// One-pixel lines and outlines are drawn without smoothing, each on its own
// pixels (the cairo device contexts of GTK smooth them over two), for the
// scope.
class CrispLines
{
public:
    explicit CrispLines(wxDC& dc) : context_(dc.GetGraphicsContext())
    {
        // A context without a graphics context has nothing to switch, and the destructor then
        // restores nothing.
        if (context_) {
            previous_ = context_->GetAntialiasMode();
            context_->SetAntialiasMode(wxANTIALIAS_NONE);
        }
    }
    ~CrispLines()
    {
        if (context_)
            context_->SetAntialiasMode(previous_);
    }
    CrispLines(const CrispLines&) = delete;
    CrispLines& operator=(const CrispLines&) = delete;

private:
    wxGraphicsContext* context_;
    wxAntialiasMode previous_ = wxANTIALIAS_DEFAULT;
};

} // namespace

void drawGradient(wxDC& dc, const wxRect& rect, const Gradient& gradient, int direction)
{
    if (direction < gradientFromBottom || direction > gradientFromRight)
        return;
    CrispLines crisp(dc);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen pen(*wxBLACK, 1, wxPENSTYLE_SOLID);
    const bool columns = direction == gradientFromLeft || direction == gradientFromRight;
    const int n = columns ? rect.width : rect.height;
    for (int i = 0; i < n; ++i) {
        const bool reversed = direction == gradientFromRight || direction == gradientFromBottom;
        // The position runs against i when reversed: with 4 rows from the bottom, the top row (i =
        // 0) gets 3/4 and the bottom row (i = 3) gets 0.
        const double position = double(reversed ? n - 1 - i : i) / double(n);
        pen.SetColour(toWx(gradient.colourAt(position)));
        dc.SetPen(pen);
        // DrawLine leaves out the end point, so an end one past the rectangle still keeps the line
        // inside it.
        if (columns)
            dc.DrawLine(rect.x + i, rect.y, rect.x + i, rect.y + rect.height);
        else
            dc.DrawLine(rect.x, rect.y + i, rect.x + rect.width, rect.y + i);
    }
}

void drawGradientSwatch(const Gradient& gradient, const wxColour& border, wxDC& dc,
                        const wxRect& rect)
{
    drawGradient(dc, rect.Deflate(1, 1), gradient, gradientFromLeft);
    CrispLines crisp(dc);
    dc.SetPen(wxPen(border, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

} // namespace korr::gui::wx
