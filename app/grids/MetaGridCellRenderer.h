#pragma once
// The cell renderer of the calibration grid on the toolkit's model grid
// (MetaGrid): MetaGridCellRenderer, the toolkit's template renderer over
// MetaGridCellRenderPolicy, which paints each cell by the rules of
// cell_painting::modelGridCellLook (hits, "State and Gradient" with its
// corner mark, "StateText", the value colour), then the lock frame (the
// grid's frame colour, black one pixel inside) or the white frame of a
// weighted cell, and draws "*" for the text while the grid hides its
// values. The grid answers the per-cell inputs through IMetaGridCellSource.
//
// CellEdit: the in-place text editor of such a grid, a borderless panel
// named "CellEdit" over the cell in the system window colour, holding a
// TextEdit centred vertically between two stretching spacers.
//
// Main thread only.
#include "app/grids/CellPainting.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/TemplateGridCellRenderer.h"
#include "gui/widgets/Panel.h"

#include <wx/colour.h>

namespace korr::gui::wx {
class TextEdit;
}

namespace korr {

// What the model grid answers for its cells.
class IMetaGridCellSource
{
public:
    virtual ~IMetaGridCellSource() = default;
    // The look's inputs of the cell at (row, column) of the grid.
    virtual cell_painting::ModelGridCell cellInput(int row, int column, bool selected) const = 0;
    // The frame of locked cells.
    virtual wxColour lockFrameColour() const = 0;
    // The grid's last word on a cell's look (soft selection, text colour,
    // the disabled window) and whether its text is bold.
    virtual void finishLook(int row, int column, bool selected, cell_painting::ModelGridCellLook& look,
                            bool& bold) const
    {
        (void)row;
        (void)column;
        (void)selected;
        (void)look;
        (void)bold;
    }
    // Every cell shows "*" (cell_painting::hidesSecuredCells).
    virtual bool cellsHidden() const = 0;
};

class MetaGridCellRenderPolicy : public gui::wx::BasicGridCellRenderPolicy
{
public:
    explicit MetaGridCellRenderPolicy(IMetaGridCellSource* grid = nullptr) : grid(grid) {}

    // The cell's look: fill, corner mark, frames; the text colour for text.
    void background(gui::wx::GridCellRenderInfo& info);
    // The cell's text, or "*" while the grid hides its values.
    void text(gui::wx::GridCellRenderInfo& info);

    IMetaGridCellSource* grid = nullptr;
    // The cell and text colours of the cell drawn last.
    wxColour cellColour;
    wxColour textColour;
};

class MetaGridCellRenderer : public gui::wx::TemplateGridCellRenderer<MetaGridCellRenderPolicy>
{
public:
    explicit MetaGridCellRenderer(IMetaGridCellSource* grid)
        : TemplateGridCellRenderer(MetaGridCellRenderPolicy(grid))
    {}
};

class CellEdit : public gui::wx::Panel
{
public:
    // Placed over the cell rectangle (the parent's client coordinates).
    CellEdit(wxWindow* parent, const String& text, long textStyle, const wxRect& cell);

    gui::wx::TextEdit* edit() const { return edit_; }
    // The inner edit takes the font too, and the panel lays out again.
    bool SetFont(const wxFont& font) override;

private:
    gui::wx::TextEdit* edit_ = nullptr;
};

} // namespace korr
