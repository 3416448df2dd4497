/*
 * Paints the name, check box and colour cells of the lane and trace tree and supplies the texts of
 * its cells. drawCell finds the row's node and offers it to renderTraceCell, which picks a painter
 * by column and by whether the row is a lane or a trace; when that declines, the base grid draws
 * the cell. Each painter sets the rectangles of the render info it was handed before it draws,
 * then counts the cell in drawn_. Texts take their own path: the model turns a node into words
 * with traceTreeText.
 */
#include "app/analysis_views/windows/LogTraceTreeGrid.h"

#include "app/analysis_views/TraceTreeText.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/axes/GridAxisVariable.h"
#include "gui/widgets/NativeTheme.h"

#include <algorithm>
#include <wx/dc.h>
#include <vector>

namespace gw = korr::gui::wx;

namespace lumo {

namespace {

// Positions of columns in the model, so the numbers must follow its column order. Columns 3, 4 and
// 7 to 9 have no name here because renderTraceCell leaves them to the base grid.
enum : int
{
    kName = 0,
    kMultiAxis = 1,
    kAutoRange = 2,
    kChartLines = 5,
    kDrawAxis = 6,
    kLimits = 10,
    kLimitBounds = 11,
    kColourOverride = 12,
    kColour = 13,
    kLegend = 14,
    kLayer = 15,
    kDelta = 16,
};

// The check flag a column shows for the row's kind; null for none.
const std::uint8_t* checkFlagOf(const LogTraceInfoConfig& row, int column)
{
    // Tested before the split by kind because lanes and traces both show this flag.
    if (column == kAutoRange)
        return &row.autoRange;
    if (row.isLane) {
        switch (column) {
        case kMultiAxis: return &row.multiAxis;
        case kLegend: return &row.legend;
        case kLayer: return &row.layer;
        case kDelta: return &row.delta;
        default: return nullptr;
        }
    }
    switch (column) {
    case kChartLines: return &row.chartLines;
    case kDrawAxis: return &row.drawAxis;
    case kLimits: return &row.limits;
    case kLimitBounds: return &row.limitBounds;
    case kColourOverride: return &row.colourOverride;
    default: return nullptr;
    }
}

// The grid clips a name cell to its content, right of the tree's indent;
// the whole cell is drawn here, so the clip covers it while this lives.
class WholeCellClip
{
public:
    WholeCellClip(wxDC& dc, const wxRect& cell) : dc_(dc)
    {
        // A new clipping region is intersected with the current one, so the narrower clip has to
        // be destroyed first; otherwise the area over the indent would stay cut off.
        dc_.GetClippingBox(old_);
        dc_.DestroyClippingRegion();
        dc_.SetClippingRegion(cell);
    }
    ~WholeCellClip()
    {
        dc_.DestroyClippingRegion();
        if (!old_.IsEmpty())
            dc_.SetClippingRegion(old_);
    }
    WholeCellClip(const WholeCellClip&) = delete;
    WholeCellClip& operator=(const WholeCellClip&) = delete;

private:
    wxDC& dc_;
    wxRect old_;
};

gw::BasicGridCellRenderPolicy& cellPolicy()
{
    static gw::BasicGridCellRenderPolicy policy(2, 2);
    return policy;
}

} // namespace

// ---- Texts ----

korr::String LogTraceTextModel::text(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole || index.isRoot())
        return LogTraceTreeModel::text(index, role);
    const LogTraceNode* n = node(index);
    if (!n)
        return korr::String();
    // Traces are numbered by the lane they belong to, so a trace passes its parent's row. Rows
    // count from 0.
    const int lane = n->value.isLane ? index.row() : parent(index).row();
    return traceTreeText(n->value, index.column(), lane, channels_);
}

korr::Variant LogTraceTextModel::data(const korr::ModelIndex& index, int role) const
{
    // Display data goes through text(), so both calls give the same words for a node.
    if (role == korr::DisplayRole && !index.isRoot() && node(index))
        return korr::Variant(text(index, role));
    return LogTraceTreeModel::data(index, role);
}

// ---- Geometry ----

wxRect treeButtonRectFor(const wxRect& cell, const wxSize& glyph, int scale)
{
    // At a scale of 150 the gap is 2 * 150 / 100 = 3 pixels. A glyph 9 high in a cell 20 high
    // starts 5 pixels down; one taller than the cell starts at its top.
    const int x = cell.x + 2 * scale / 100;
    const int y = cell.y + std::max(0, (cell.height - glyph.y) / 2);
    return wxRect(x, y, glyph.x, glyph.y);
}

wxRect treeButtonRect(const wxRect& cell, wxWindow* window)
{
    return treeButtonRectFor(cell, gw::treeExpanderSize(window), gw::dpiPercent(window));
}

// ---- Grid ----

LogTraceTreeGrid::LogTraceTreeGrid(wxWindow* parent, LogTraceTextModel& model)
    : AbstractTreeGrid(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME), model_(model),
      swatch_(new gw::ColourGridCellRenderer)
{
    SetName("LogTraceTreeGrid");
    setColumnAxis(new korr::gui::GridAxisVariable);
    enableAutoRowHeight();
    updateRowHeightFromRenderer();
    setEllipsize(true);
    setSelectionUnit(1);
    setSelectionMode(4);
    setModel(&model_);
    gw::attachHeaderView(this);
    // Comes after setColumnAxis because it writes the widths into that axis.
    sizeColumns();
}

void LogTraceTreeGrid::sizeColumns()
{
    const int scale = gw::dpiPercent(this);
    const auto scaled = [scale](int pixels) { return pixels * scale / 100; };
    const int columns = model_.columnCount();
    std::vector<int> widths(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const int text = GetTextExtent(wxString(model_.columnTitle(c))).x + scaled(14);
        // At a scale of 100 a heading 30 pixels wide needs 44 and gets the minimum of 56, while
        // one 60 pixels wide gets 74. The name column never starts below 140.
        widths[static_cast<std::size_t>(c)] = std::max(text, scaled(c == kName ? 140 : 56));
    }
    korr::gui::GridAxis& axis = columnAxis();
    axis.setSizes(widths.data(), static_cast<unsigned>(widths.size()));
    for (int c = 0; c < columns; ++c)
        axis.setResizable(c, true);
    relayout();
}

// Defined here, where the swatch renderer's type is complete; the header only declares it.
LogTraceTreeGrid::~LogTraceTreeGrid() = default;

// Grid rows are the rows currently shown, so the node found for a number can change when a lane is
// expanded or collapsed. Look it up again rather than keeping the number.
LogTraceNode* LogTraceTreeGrid::nodeAt(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const korr::ModelIndex index = rootIndexOf(row, 0);
    if (!index.isValid() || index.isRoot())
        return nullptr;
    return model_.node(index);
}

void LogTraceTreeGrid::drawCell(gw::GridCellRenderInfo& info)
{
    if (const LogTraceNode* row = nodeAt(info.row); row && renderTraceCell(*row, info))
        return;
    AbstractTreeGrid::drawCell(info);
}

bool LogTraceTreeGrid::renderTraceCell(const LogTraceNode& row, gw::GridCellRenderInfo& info)
{
    const LogTraceInfoConfig& config = row.value;
    if (info.column == kName) {
        if (config.isLane)
            drawLaneName(info);
        else
            drawTraceName(info);
        return true;
    }
    if (const std::uint8_t* flag = checkFlagOf(config, info.column)) {
        drawCheckBox(info, *flag);
        return true;
    }
    if (info.column == kColour && !config.isLane) {
        drawSwatch(row, info);
        return true;
    }
    return false;
}

void LogTraceTreeGrid::drawCheckBox(gw::GridCellRenderInfo& info, std::uint8_t flag)
{
    info.contentRect = info.cellRect;
    info.fillFromGrid();
    info.text.clear();
    info.state |= korr::ui::kCellCheckBox;
    // Both marks are cleared before the flag is read, so nothing left in the state shows through.
    // Only the value 1 ticks the box; 0 and any other value leave it empty.
    info.state &= ~(korr::ui::kCellChecked | korr::ui::kCellUndetermined);
    if (flag == 1)
        info.state |= korr::ui::kCellChecked;
    cellPolicy().shrink(info);
    cellPolicy().background(info);
    ++drawn_.checkBoxes;
    if (flag == 1)
        ++drawn_.ticked;
}

void LogTraceTreeGrid::drawSwatch(const LogTraceNode& row, gw::GridCellRenderInfo& info)
{
    korr::ColourRgba colour;
    if (colourOf_)
        colour = colourOf_(row);
    // One renderer serves all swatches, so the colour has to be set before each draw. Without a
    // colourOf_ callback it is a default-constructed colour.
    swatch_->setColour(colour);
    info.contentRect = info.cellRect;
    swatch_->draw(info);
    ++drawn_.swatches;
}

void LogTraceTreeGrid::drawLaneName(gw::GridCellRenderInfo& info)
{
    // The qualified call asks the base class for the full cell; the tree's own cellRect, used for
    // trace names, starts past the indent.
    const wxRect cell = AbstractModelGrid::cellRect(info.row, 0);
    WholeCellClip clip(*info.dc, cell);
    info.cellRect = cell;
    info.contentRect = cell;
    info.fillFromGrid();
    const bool expanded = isExpanded(makeCellIndex(info.row, 0));
    if (expanded)
        info.state |= kStateExpanded;
    // The background covers the whole cell, so it is painted before the expander and the text.
    cellPolicy().background(info);

    const int scale = gw::dpiPercent(this);
    const wxRect button = treeButtonRect(cell, this);
    // With a scale of 100, a cell at x 0 and a glyph 9 wide, the button starts at 2 and the text
    // at 2 + 9 + 2 - 1 = 12. A cell 140 wide leaves 128 for the text; a very narrow one leaves 0,
    // never a negative width.
    const int left = button.x + button.width + 2 * scale / 100 - 1;
    const int shift = left - cell.x;
    const wxRect text(left, cell.y, std::max(0, cell.width - shift), cell.height);
    drawExpander(info, button, expanded);
    info.contentRect = text;
    cellPolicy().shrink(info);
    cellPolicy().text(info);
    lastButton_ = button;
    lastLaneText_ = text;
    ++drawn_.laneNames;
}

void LogTraceTreeGrid::drawTraceName(gw::GridCellRenderInfo& info)
{
    // The whole cell takes the row's background; the text sits where the
    // tree places a child's content, past its indent.
    const wxRect cell = AbstractModelGrid::cellRect(info.row, 0);
    WholeCellClip clip(*info.dc, cell);
    info.cellRect = cell;
    info.contentRect = cell;
    info.fillFromGrid();
    cellPolicy().background(info);
    info.contentRect = cellRect(info.row, 0);
    cellPolicy().shrink(info);
    cellPolicy().text(info);
    ++drawn_.traceNames;
}

} // namespace lumo
