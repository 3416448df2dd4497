/*
 * Draws chart primitives into a wxBitmap through a wxGraphicsContext created over a memory DC.
 * begin() selects the bitmap and creates the context, end() releases both, and the drawing calls
 * belong between the two. Pen, brush and font are kept as members, and each drawing method puts
 * the ones it needs on its target, so the order of earlier calls does not leak into a shape. Most
 * shapes go through the context with fractional coordinates; a few go straight to the DC with
 * whole ones, after a flush that keeps the two in sequence.
 */
#include "gui/controls/ChartRenderer.h"

#include "platform/antialias/FastAntialias.h"

#include <vector>
#include <wx/graphics.h>

namespace korr::gui::wx {

namespace {

wxColour toWx(const ColourRgba& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

// Gives begin() a font to set when setFont() has not been called yet. The stock font exists only
// once wxWidgets is initialised.
ChartRendererGC::ChartRendererGC() : font_(*wxNORMAL_FONT) {}

ChartRendererGC::~ChartRendererGC()
{
    // The context draws on the DC's surface, so it goes before the bitmap is taken away from the
    // DC.
    gc_.reset();
    if (dc_.IsOk())
        dc_.SelectObject(wxNullBitmap);
}

void ChartRendererGC::begin(wxBitmap& bitmap)
{
    gc_.reset();
    dc_.SelectObject(bitmap);
    gc_.reset(wxGraphicsContext::Create(dc_));
    if (gc_)
    {
        gc_->ResetClip();
        gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // A font chosen earlier carries over to the new bitmap, but its colour does not: text is
        // black until the next setFont().
        gc_->SetFont(font_, *wxBLACK);
    }
}

void ChartRendererGC::beginClipped(wxBitmap& bitmap, const wxRect& clip)
{
    begin(bitmap);
    ChartRendererGC::setClip(clip);
}

void ChartRendererGC::end()
{
    gc_.reset();
    // wxWidgets wants a bitmap out of the DC before it is used elsewhere, such as selected into
    // another DC.
    dc_.SelectObject(wxNullBitmap);
}

wxSize ChartRendererGC::size() const
{
    return dc_.GetSize();
}

void ChartRendererGC::setPen(const ColourRgba& colour, double width)
{
    // This pen, which the stroking methods set on the context, has a whole width of at least 1:
    // 0.5 becomes 1 and 2.7 becomes 2.
    pen_ = wxPen(toWx(colour), width < 1.0 ? 1 : static_cast<int>(width), wxPENSTYLE_SOLID);
    pen_.SetCap(wxCAP_PROJECTING);
    pen_.SetJoin(wxJOIN_MITER);
    if (gc_)
    {
        wxGraphicsPenInfo info(toWx(colour), width, wxPENSTYLE_SOLID);
        info.Cap(wxCAP_PROJECTING).Join(wxJOIN_MITER);
        gc_->SetPen(gc_->CreatePen(info));
    }
}

void ChartRendererGC::setBrush(const ColourRgba& colour)
{
    brush_ = wxBrush(toWx(colour), wxBRUSHSTYLE_SOLID);
}

void ChartRendererGC::setFont(const wxFont& font, const ColourRgba& colour)
{
    font_ = font;
    if (gc_)
        gc_->SetFont(font_, toWx(colour));
}

void ChartRendererGC::clear()
{
    // Paints with the current brush, so setBrush() comes first; a clip or transform in force
    // applies here too.
    const wxSize s = size();
    fillRect(0, 0, s.x, s.y);
}

void ChartRendererGC::fillRect(double x, double y, double width, double height)
{
    gc_->SetPen(*wxTRANSPARENT_PEN);
    gc_->SetBrush(brush_);
    gc_->DrawRectangle(x, y, width, height);
}

void ChartRendererGC::strokeRect(double x, double y, double width, double height)
{
    gc_->SetPen(pen_);
    gc_->SetBrush(*wxTRANSPARENT_BRUSH);
    gc_->DrawRectangle(x, y, width, height);
}

void ChartRendererGC::polygon(const wxPoint2DDouble* points, std::size_t count, bool fill,
                              bool stroke)
{
    if (count == 0)
        return;
    gc_->SetPen(stroke ? pen_ : *wxTRANSPARENT_PEN);
    gc_->SetBrush(fill ? brush_ : *wxTRANSPARENT_BRUSH);
    wxGraphicsPath path = gc_->CreatePath();
    path.MoveToPoint(points[0]);
    for (std::size_t i = 1; i < count; ++i)
        path.AddLineToPoint(points[i]);
    // Joins the last point to the first, so callers need not repeat the first one.
    path.CloseSubpath();
    if (fill && stroke)
        gc_->DrawPath(path, wxWINDING_RULE);
    else if (fill)
        gc_->FillPath(path, wxWINDING_RULE);
    else
        gc_->StrokePath(path);
}

void ChartRendererGC::fillPolygon(const wxPoint2DDouble* points, std::size_t count)
{
    polygon(points, count, true, false);
}

void ChartRendererGC::strokePolygon(const wxPoint2DDouble* points, std::size_t count)
{
    polygon(points, count, false, true);
}

void ChartRendererGC::fillStrokePolygon(const wxPoint2DDouble* points, std::size_t count)
{
    polygon(points, count, true, true);
}

void ChartRendererGC::strokeLines(const wxPoint2DDouble* points, std::size_t count)
{
    if (count < 2)
        return;
    gc_->SetPen(pen_);
    gc_->SetBrush(*wxTRANSPARENT_BRUSH);
    // A data line of thousands of points with a wide pen: the fast coverage
    // estimate strokes it in about a third of the time and still smooths it.
    void* native = gc_->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()
                       ? gc_->GetNativeContext()
                       : nullptr;
    // The type behind the native pointer depends on the renderer, so only Cairo's is passed on.
    // The object needs a name: a temporary would be destroyed before StrokeLines() runs.
    const platform::FastAntialias fast(native);
    gc_->StrokeLines(count, points);
}

void ChartRendererGC::line(double x1, double y1, double x2, double y2)
{
    gc_->SetPen(pen_);
    gc_->StrokeLine(x1, y1, x2, y2);
}

void ChartRendererGC::drawBitmap(const wxBitmap& bitmap, double x, double y)
{
    gc_->DrawBitmap(bitmap, x, y, bitmap.GetWidth(), bitmap.GetHeight());
}

void ChartRendererGC::drawText(const wxString& text, double x, double y)
{
    gc_->SetPen(*wxTRANSPARENT_PEN);
    gc_->SetBrush(*wxTRANSPARENT_BRUSH);
    gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc_->DrawText(text, x, y);
}

void ChartRendererGC::drawRotatedText(const wxString& text, double x, double y, double radians)
{
    gc_->SetPen(*wxTRANSPARENT_PEN);
    gc_->SetBrush(*wxTRANSPARENT_BRUSH);
    gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc_->DrawText(text, x, y, radians);
}

wxSize ChartRendererGC::textExtent(const wxString& text)
{
    double w = 0.0;
    double h = 0.0;
    gc_->GetTextExtent(text, &w, &h);
    // Drops the fraction, so a text 10.8 wide reports 10.
    return wxSize(static_cast<int>(w), static_cast<int>(h));
}

int ChartRendererGC::textHeight()
{
    return textExtent("8y").y;
}

void ChartRendererGC::flush()
{
    if (gc_)
        gc_->Flush();
}

void ChartRendererGC::drawLine(int x1, int y1, const wxPoint& to)
{
    // Brings out what the context still holds back, which could otherwise land on top of this
    // line.
    flush();
    dc_.SetPen(pen_);
    dc_.SetBrush(*wxTRANSPARENT_BRUSH);
    dc_.DrawLine(x1, y1, to.x, to.y);
}

void ChartRendererGC::strokeRectDC(const wxRect& rect)
{
    flush();
    dc_.SetPen(pen_);
    dc_.SetBrush(*wxTRANSPARENT_BRUSH);
    dc_.DrawRectangle(rect);
}

void ChartRendererGC::fillRectDC(const wxRect& rect)
{
    flush();
    dc_.SetPen(*wxTRANSPARENT_PEN);
    dc_.SetBrush(brush_);
    dc_.DrawRectangle(rect);
}

void ChartRendererGC::setClip(const wxRect& rect)
{
    clip_ = rect;
    // Clip() intersects with the clip in force; without the reset, 0 to 100 followed by 50 to 150
    // would leave 50 to 100.
    gc_->ResetClip();
    gc_->Clip(wxRegion(rect));
}

void ChartRendererGC::setTransform(double dx, double dy)
{
    // Starts from a new identity matrix, so shifts replace each other: 10 and then 5 gives 5, and
    // zeros remove the shift.
    wxGraphicsMatrix m = gc_->CreateMatrix();
    m.Translate(dx, dy);
    gc_->SetTransform(m);
}

} // namespace korr::gui::wx
