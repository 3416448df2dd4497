/*
 * Paints the cells of a model grid and supplies the panel that edits a cell in place. The
 * background step turns the grid's inputs into a look, lets the grid amend it, and leaves the
 * colours and bold flag in the render info as well as in the policy. The base policy does the
 * plain filling and text drawing. The editor is separate and shares no state with the painting.
 */
#include "app/grids/MetaGridCellRenderer.h"

#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr {

namespace cp = cell_painting;

namespace {

wxColour rendererColour(const cp::Colour& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

void MetaGridCellRenderPolicy::background(gui::wx::GridCellRenderInfo& info)
{
    // Without a grid or a device context the base paints alone, and cellColour and textColour keep
    // the previous cell's values.
    if (!grid || !info.dc) {
        BasicGridCellRenderPolicy::background(info);
        return;
    }
    cp::ModelGridCellLook look =
        cp::modelGridCellLook(grid->cellInput(info.row, info.column, info.isSelected()));
    bool bold = false;
    grid->finishLook(info.row, info.column, info.isSelected(), look, bold);
    info.bold = bold;
    cellColour = rendererColour(look.cell);
    textColour = rendererColour(look.text);
    info.background = cellColour;
    info.textColour = textColour;
    // The fill must come first: the mark and frames below are drawn over it.
    BasicGridCellRenderPolicy::background(info);
    wxDC& dc = *info.dc;
    const wxRect& r = info.cellRect;
    if (look.mark) {
        const auto points = cp::cornerMark(r.x, r.y, r.width, r.height);
        wxPoint triangle[3];
        for (int i = 0; i < 3; ++i)
            triangle[i] = wxPoint(points[std::size_t(i)].x, points[std::size_t(i)].y);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(rendererColour(look.markColour)));
        dc.DrawPolygon(3, triangle);
        dc.SetPen(wxPen(textColour));
        dc.DrawLine(triangle[0], triangle[1]);
    }
    // Frames are outlines only; a solid brush would cover the fill and the mark.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (look.lockFrame) {
        dc.SetPen(wxPen(grid->lockFrameColour()));
        dc.DrawRectangle(r);
        dc.SetPen(*wxBLACK_PEN);
        // Deflate changes its rectangle, so it works on a copy: 40 by 20 becomes 38 by 18, one
        // pixel in on each side.
        dc.DrawRectangle(wxRect(r).Deflate(1));
    } else if (look.overlayFrame) {
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRectangle(r);
    }
}

void MetaGridCellRenderPolicy::text(gui::wx::GridCellRenderInfo& info)
{
    if (grid && grid->cellsHidden())
        info.text = String("*");
    BasicGridCellRenderPolicy::text(info);
}

CellEdit::CellEdit(wxWindow* parent, const String& text, long textStyle, const wxRect& cell)
    : gui::wx::Panel(parent, "CellEdit", wxBORDER_NONE)
{
    SetPosition(cell.GetPosition());
    SetSize(cell.GetSize());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    edit_ = new gui::wx::TextEdit(this, text, textStyle);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(edit_, 0, wxEXPAND);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    Layout();
}

bool CellEdit::SetFont(const wxFont& font)
{
    const bool changed = gui::wx::Panel::SetFont(font);
    if (edit_)
        edit_->SetFont(font);
    Layout();
    // Reports the panel's own change, not the inner edit's.
    return changed;
}

} // namespace korr
