#include "gui/grids/BasicGridCellRenderPolicy.h"

#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/BoldFont.h"
#include "gui/grids/GridCheckBox.h"
#include "platform/textline/TextLine.h"

#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// The record's window, for DPI and check box metrics.
wxWindow* windowOf(const GridCellRenderInfo& info)
{
    return info.window();
}

int marginOf(const GridCellRenderInfo& info)
{
    return gridCheckBoxMargin(windowOf(info));
}

// Draws with a bold copy of the context's font while it lives.
class BoldScope
{
public:
    BoldScope(wxDC& dc, bool bold) : dc_(dc), bold_(bold)
    {
        if (!bold_)
            return;
        previous_ = dc.GetFont();
        if (previous_.IsOk())
            dc.SetFont(boldFont(previous_));
    }
    ~BoldScope()
    {
        if (bold_ && previous_.IsOk())
            dc_.SetFont(previous_);
    }
    BoldScope(const BoldScope&) = delete;
    BoldScope& operator=(const BoldScope&) = delete;

private:
    wxDC& dc_;
    bool bold_;
    wxFont previous_;
};

} // namespace

bool BasicGridCellRenderPolicy::drawShapedOnce(GridCellRenderInfo& info, int horizontal,
                                               int vertical, bool ellipsize)
{
    if (OrdinaryShapingHook::get() || !info.dc || info.text.empty() ||
        info.text.find(L'\n') != String::npos)
        return false;
    wxDC& dc = *info.dc;
    // What the device context's own text drawing does beyond a plain line
    // (a text background, a raster operation, lines through the text) goes
    // the ordinary way.
    const wxFont font = dc.GetFont();
    const wxColour colour = dc.GetTextForeground();
    if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough() || !colour.IsOk() ||
        dc.GetBackgroundMode() == wxBRUSHSTYLE_SOLID || dc.GetLogicalFunction() != wxCOPY)
        return false;
    wxGraphicsContext* context = dc.GetGraphicsContext();
    const wxNativeFontInfo* native = font.GetNativeFontInfo();
    if (!context || context->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() || !native ||
        !native->description)
        return false;
    void* cairo = context->GetNativeContext();
    platform::TextLine line(cairo, native->description);
    // The shortening measures the way the ordinary one does, through the
    // line: each text it tries is shaped into the line, and the last one
    // measured is the one drawn. The shortened forms it tries come from the
    // grid's memo of this paint, where the other cells of the row that begin
    // alike shaped them already. A text without a UTF-8 form is the
    // library's to handle.
    platform::TextLineMemo* memo = info.grid ? &info.grid->textLineMemo() : nullptr;
    String shaped;
    bool measured = true;
    const platform::TextLineMemo::Line* kept = nullptr;
    const TextExtent extent = [&](const String& text) {
        if (measured && (shaped.empty() || text != shaped)) {
            const wxScopedCharBuffer utf8 = text.utf8_str();
            measured = utf8.length() > 0;
            kept = nullptr;
            if (measured && memo && text != info.text) {
                kept = memo->line(cairo, native->description, utf8.data(), int(utf8.length()));
                measured = kept != nullptr;
            } else if (measured) {
                measured = line.setText(utf8.data(), int(utf8.length()));
            }
            shaped = text;
        }
        return kept ? wxSize(kept->width, kept->height) : wxSize(line.width(), line.height());
    };
    const CellTextFit fit =
        fitCellText(info.text, info.contentRect, horizontal, vertical, ellipsize, extent);
    // A line that would be clipped (one character and the ellipsis wider
    // than the cell) takes the ordinary way, which clips; so does a text
    // shortened to nothing.
    if (!measured || fit.clip || fit.text.empty())
        return false;
    extent(fit.text);
    if (!measured)
        return false;
    info.text = fit.text;
    info.contentRect = fit.placement.box;
    const double red = colour.Red() / 255.0;
    const double green = colour.Green() / 255.0;
    const double blue = colour.Blue() / 255.0;
    const double alpha = colour.Alpha() / 255.0;
    if (kept)
        memo->draw(*kept, fit.origin.x, fit.origin.y, red, green, blue, alpha);
    else
        line.draw(fit.origin.x, fit.origin.y, red, green, blue, alpha);
    return true;
}

void BasicGridCellRenderPolicy::shrink(GridCellRenderInfo& info) const
{
    info.contentRect.Deflate(horizontalMargin, verticalMargin);
}

void BasicGridCellRenderPolicy::background(GridCellRenderInfo& info)
{
    if (!info.dc)
        return;
    wxDC& dc = *info.dc;
    info.ensureColours();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    brush.SetColour(info.background.IsOk() ? info.background : *wxWHITE);
    brush.SetStyle(wxBRUSHSTYLE_SOLID);
    dc.SetBrush(brush);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(info.cellRect);
    if (!info.hasState(ui::kCellCheckBox))
        return;

    wxWindow* window = windowOf(info);
    const CellCheckBoxLayout layout =
        layoutCheckBoxCell(info.cellRect, info.contentRect, info.alignment(),
                           gridCheckBoxSize(window), marginOf(info));
    info.contentRect = layout.text;
    info.textAlignment = layout.textAlignment;
    info.cellRect = layout.checkBox;
    info.gridColours(info.background, info.textColour);
    drawGridCheckBox(window, dc, layout.checkBox, info.state);
}

void BasicGridCellRenderPolicy::text(GridCellRenderInfo& info)
{
    if (!info.dc)
        return;
    wxDC& dc = *info.dc;
    const BoldScope bold(dc, info.bold);
    dc.SetPen(pen.IsOk() ? pen : *wxTRANSPARENT_PEN);
    info.ensureColours();
    if (info.background.IsOk())
        dc.SetTextBackground(info.background);
    if (info.textColour.IsOk() && dc.GetTextForeground() != info.textColour)
        dc.SetTextForeground(info.textColour);

    const int horizontal = info.textAlignment >= 0 ? info.textAlignment : info.alignment();
    const bool ellipsize = info.ellipsize();
    if (drawShapedOnce(info, horizontal, info.verticalAlignment(), ellipsize)) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        return;
    }
    // Measuring is most of the cost of a cell: the text is measured once and
    // again only when it was shortened, and a single line is drawn where the
    // GUI library's label drawing would put it, which measures it twice more.
    const wxRect area = info.contentRect;
    const CellTextFit fit =
        fitCellText(info.text, area, horizontal, info.verticalAlignment(), ellipsize,
                    [&dc](const String& text) { return dc.GetTextExtent(text); });
    info.text = fit.text;
    info.contentRect = fit.placement.box;
    const auto draw = [&] {
        if (info.text.find(L'\n') == String::npos)
            dc.DrawText(info.text, fit.origin);
        else
            dc.DrawLabel(info.text, wxNullBitmap, info.contentRect, fit.placement.flags, -1);
    };
    if (!fit.clip) {
        draw();
    } else if (area.width > 0) {
        // Only the horizontal extent is the text's: the cell's own clip
        // bounds it vertically.
        const wxDCClipper clip(dc, wxRect(area.x, area.y - verticalMargin, area.width,
                                          area.height + 2 * verticalMargin));
        draw();
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
}

int BasicGridCellRenderPolicy::bestHeight(wxWindow* window) const
{
    return (window ? window->GetCharHeight() : 0) + 2 * verticalMargin;
}

int BasicGridCellRenderPolicy::bestWidth(GridCellRenderInfo& info) const
{
    const int text = info.dc ? info.dc->GetTextExtent(info.text).x : 0;
    return text + 2 * (horizontalMargin + marginOf(info));
}

wxSize BasicGridCellRenderPolicy::measure(GridCellRenderInfo& info) const
{
    const wxSize text = info.dc ? info.dc->GetTextExtent(info.text) : wxSize();
    return wxSize(text.x + 2 * horizontalMargin, text.y + 2 * verticalMargin);
}

} // namespace korr::gui::wx
