#pragma once
// lumo::LogTraceTreeGrid: the trace tree of the lane configuration panel, a
// tree grid of the 17 columns "Name" to "Delta" over a LogTraceTreeModel
// (a row per lane, its traces under it).
//
// The grid draws these cells itself (renderTraceCell):
//   - "Name": on a lane row the tree's expand button at treeButtonRect and
//     the text starting 2 × scale / 100 − 1 pixels past the button's right
//     edge; on a trace row the channel's text in the indented cell;
//   - check boxes, ticked when the flag is 1: "Multi Axis", "Legend",
//     "Layer", "Delta" on lane rows; "Chart Lines", "Draw Axis", "Limits",
//     "Limit Bounds", "Colour Override" on trace rows; "Auto Range" on both;
//   - "Colour" on trace rows: a swatch in the trace's colour.
// Every other cell ("Min", "Max", "Axis Column", "% Height", "% Offset",
// and the columns that do not belong to the row's kind) is drawn by the
// grid in its ordinary way.
//
// The columns are as wide as their headings ("Name" wider), resizable, and
// the grid scrolls sideways when they do not fit.
//
// The cell texts come from traceTreeText; the model shown is
// LogTraceTextModel, which supplies them.
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/grids/AbstractTreeGrid.h"

#include <functional>

#include <wx/gdicmn.h>

class wxWindow;

namespace korr::gui::wx {
class ColourGridCellRenderer;
class GridCellRenderInfo;
} // namespace korr::gui::wx

namespace lumo {

class ChannelsModel;

// The trace tree with the rows' texts: lane rows "Lane %0" numbered from 1,
// trace rows the channel's name and values (traceTreeText).
class LogTraceTextModel : public LogTraceTreeModel
{
public:
    // Names are shown through the channels model when one is given.
    void setChannelsModel(ChannelsModel* channels) { channels_ = channels; }

    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;

private:
    ChannelsModel* channels_ = nullptr;
};

// The expand button's rectangle in a lane row's name cell: the size of the
// window's tree expander glyph, 2 × scale / 100 pixels right of the cell's
// left edge and centred vertically (never above the cell's top). scale is
// the window's DPI as a percentage of 96.
wxRect treeButtonRect(const wxRect& cell, wxWindow* window);
// The same arithmetic for a given glyph size and scale.
wxRect treeButtonRectFor(const wxRect& cell, const wxSize& glyph, int scale);

class LogTraceTreeGrid : public korr::gui::wx::AbstractTreeGrid
{
public:
    // The colour the "Colour" cell of a trace row shows.
    using ColourOf = std::function<korr::ColourRgba(const LogTraceNode&)>;

    LogTraceTreeGrid(wxWindow* parent, LogTraceTextModel& model);
    ~LogTraceTreeGrid() override;

    void setColourOf(ColourOf colourOf) { colourOf_ = std::move(colourOf); }

    // The row of a shown grid row; null when there is none.
    LogTraceNode* nodeAt(int row);
    // Draws the cell when its column is one this grid draws for the row's
    // kind; false leaves it to the grid's ordinary drawing.
    bool renderTraceCell(const LogTraceNode& row, korr::gui::wx::GridCellRenderInfo& info);

    // How many cells renderTraceCell drew, by what it drew them as.
    struct Drawn
    {
        int checkBoxes = 0;
        int ticked = 0;
        int swatches = 0;
        int laneNames = 0;
        int traceNames = 0;
    };
    const Drawn& drawn() const { return drawn_; }
    void resetDrawn() { drawn_ = Drawn{}; }
    // The last lane row's expand button and text rectangles drawn.
    const wxRect& lastButtonRect() const { return lastButton_; }
    const wxRect& lastLaneTextRect() const { return lastLaneText_; }

    void drawCell(korr::gui::wx::GridCellRenderInfo& info) override;
    // Sizes the columns to their headings in the window's font.
    void sizeColumns();

private:
    void drawCheckBox(korr::gui::wx::GridCellRenderInfo& info, std::uint8_t flag);
    void drawSwatch(const LogTraceNode& row, korr::gui::wx::GridCellRenderInfo& info);
    void drawLaneName(korr::gui::wx::GridCellRenderInfo& info);
    void drawTraceName(korr::gui::wx::GridCellRenderInfo& info);

    LogTraceTextModel& model_;
    ColourOf colourOf_;
    korr::RCPtr<korr::gui::wx::ColourGridCellRenderer> swatch_;
    Drawn drawn_;
    wxRect lastButton_;
    wxRect lastLaneText_;
};

} // namespace lumo
