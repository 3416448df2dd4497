// The grid's drawing: the back buffer, scrolling by shifting it, the
// strips, the dirty cells, the grid lines and the cell colours.
//
// The buffer is shifted through a second bitmap of the same size (the old
// image drawn into the spare one moved by the scroll, then the two swap):
// a memory context drawing its own bitmap onto itself is not defined for
// overlapping areas on every platform. Both only grow.
#include "gui/grids/AbstractGrid.h"

#include "gui/grids/GridCellColours.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridHeader.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxis.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace korr::gui::wx {

namespace {

wxColour wxColourOf(const ColourRgba& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

// The first cell of an axis at a position, never below 0.
int firstCellAt(const GridAxis& axis, int position)
{
    return std::max(axis.cellAt(position), 0);
}

} // namespace

void AbstractGrid::cellColours(const GridCellRenderInfo& info, wxColour& background,
                               wxColour& text)
{
    GridCellColourInput input;
    for (int i = 0; i < kColourCount; ++i)
        input.colours[i] = colours_[i].colour();
    input.row = info.row;
    input.state = info.state;
    input.dimmedLook = dimmedLook();
    input.focusWithin = focusWithin_;
    input.alternateRowShading = alternateRowShading_;
    input.dimSelectionWhenUnfocused = dimSelectionWhenUnfocused_;
    input.hideSelectionWhenUnfocused = hideSelectionWhenUnfocused_;
    const GridCellColourChoice choice = chooseCellColours(input);
    background = wxColourOf(choice.background);
    text = wxColourOf(choice.text);
}

void AbstractGrid::onPaint(wxPaintEvent&)
{
    wxPaintDC paintDC(viewport_);
    const wxSize size = viewport_->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    wxMemoryDC dc;
    draw(dc);
    if (!dc.IsOk())
        return;
    present(dc, paintDC);
    dc.SelectObject(wxNullBitmap);
    if (GridHeader* header = columnHeader_.get())
        if (wxWindow* window = header->window())
            window->Update();
    if (GridHeader* header = rowHeader_.get())
        if (wxWindow* window = header->window())
            window->Update();
}

void AbstractGrid::present(wxDC& bufferDC, wxDC& paintDC)
{
    bufferDC.SetDeviceOrigin(0, 0);
    const wxSize size = viewport_->GetClientSize();
    paintDC.Blit(0, 0, size.x + 1, size.y + 1, &bufferDC, 0, 0, wxCOPY);
}

void AbstractGrid::growBuffer(int width, int height)
{
    const int newWidth = std::max(bufferWidth_, width);
    const int newHeight = std::max(bufferHeight_, height);
    if (newWidth == bufferWidth_ && newHeight == bufferHeight_ && buffer_.IsOk())
        return;
    const double scale = GetContentScaleFactor();
    wxBitmap grown;
    grown.CreateScaled(newWidth, newHeight, 32, scale);
    if (buffer_.IsOk()) {
        wxMemoryDC to(grown);
        wxMemoryDC from(buffer_);
        to.Blit(0, 0, bufferWidth_, bufferHeight_, &from, 0, 0, wxCOPY);
    }
    buffer_ = grown;
    spareBuffer_ = wxBitmap();
    spareBuffer_.CreateScaled(newWidth, newHeight, 32, scale);
    bufferWidth_ = newWidth;
    bufferHeight_ = newHeight;
}

namespace {

// Sets the drawing style of the dc for the cells: what onPaint chose.
struct DcStyle
{
    wxBrush background;
    wxColour text;
    wxFont font;
};

void applyStyle(wxDC& dc, const DcStyle& style)
{
    dc.SetBackground(style.background);
    dc.SetTextForeground(style.text);
    if (style.font.IsOk())
        dc.SetFont(style.font);
}

} // namespace

void AbstractGrid::draw(wxDC& target)
{
    // The grid's own paint handler hands in a memory context.
    auto* memory = dynamic_cast<wxMemoryDC*>(&target);
    if (!memory)
        return;
    wxMemoryDC& dc = *memory;
    const wxPoint start = viewStart();
    const wxSize size = viewport_->GetClientSize();
    const int vx = start.x;
    const int vy = start.y;
    const int w = std::max(size.x, 0);
    const int h = std::max(size.y, 0);
    const int dx = vx - lastDrawnX_;
    const int dy = vy - lastDrawnY_;

    const bool dimmed = dimmedLook();
    const DcStyle style{
        wxBrush(colours_[dimmed ? kDimmedBackground : kBackground].toWxColour()),
        colours_[dimmed ? kDimmedText : kText].toWxColour(), viewport_->GetFont()};

    if (freezeCount_ > 0) {
        if (buffer_.IsOk())
            dc.SelectObject(buffer_);
        return;
    }
    if (w == 0 || h == 0)
        return;

    const bool full = fullRepaintPending_ || std::abs(dx) >= w || std::abs(dy) >= h;
    if (full || !buffer_.IsOk()) {
        growBuffer(w, h);
        dc.SelectObject(buffer_);
        applyStyle(dc, style);
        dc.SetDeviceOrigin(-vx, -vy);
        fullRepaintPending_ = true;
        drawArea(dc, wxRect(vx, vy, w + 1, h + 1));
    } else {
        const bool moved = dx != 0 || dy != 0;
        if (moved) {
            {
                wxMemoryDC from(buffer_);
                wxMemoryDC to(spareBuffer_);
                to.Blit(-dx, -dy, bufferWidth_, bufferHeight_, &from, 0, 0, wxCOPY);
            }
            std::swap(buffer_, spareBuffer_);
        }
        dc.SelectObject(buffer_);
        applyStyle(dc, style);
        dc.SetDeviceOrigin(-vx, -vy);
        if (!dirtyCells_.isEmpty())
            drawArea(dc, wxRect(vx, vy, std::min(w, bufferWidth_), std::min(h, bufferHeight_)));
        if (moved) {
            fullRepaintPending_ = true;
            if (dx > 0)
                drawArea(dc, wxRect(vx + w - dx, vy, dx, h));
            else if (dx < 0)
                drawArea(dc, wxRect(vx, vy, -dx, h));
            if (dy > 0)
                drawArea(dc, wxRect(vx, vy + h - dy, w, dy));
            else if (dy < 0)
                drawArea(dc, wxRect(vx, vy, w, -dy));
        }
        if (w > bufferWidth_ || h > bufferHeight_) {
            const int oldWidth = bufferWidth_;
            const int oldHeight = bufferHeight_;
            dc.SelectObject(wxNullBitmap);
            growBuffer(w, h);
            dc.SelectObject(buffer_);
            applyStyle(dc, style);
            dc.SetDeviceOrigin(-vx, -vy);
            fullRepaintPending_ = true;
            if (w > oldWidth)
                drawArea(dc, wxRect(vx + oldWidth, vy, w - oldWidth, h));
            if (h > oldHeight)
                drawArea(dc, wxRect(vx, vy + oldHeight, w, h - oldHeight));
        }
    }
    lastDrawnX_ = vx;
    lastDrawnY_ = vy;
    fullRepaintPending_ = false;
}

void AbstractGrid::drawArea(wxDC& dc, const wxRect& rect)
{
    dc.SetClippingRegion(rect);
    if (fullRepaintPending_) {
        dc.SetBrush(dc.GetBackground());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
    }
    drawGridLines(dc, rect);
    if (fullRepaintPending_ || !dirtyCells_.isEmpty())
        drawDirtyCells(dc, rect);
    drawOverlay(dc, rect);
    dc.DestroyClippingRegion();
}

void AbstractGrid::drawOverlay(wxDC&, const wxRect&) {}

void AbstractGrid::drawGridLines(wxDC& dc, const wxRect& rect)
{
    const GridAxis& columns = columnAxis();
    const GridAxis& rows = rowAxis();
    const int columnCount = columns.count();
    const int rowCount = rows.count();
    if (columnCount <= 0 || rowCount <= 0)
        return;
    dc.SetBrush(wxBrush(colours_[kGridLines].toWxColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int columnExtent = columns.extent();
    const int rowExtent = rows.extent();
    const int s = columns.spacing();
    if (s > 0 && rect.GetTop() < rowExtent) {
        for (int j = firstCellAt(columns, rect.GetLeft()); j < columnCount; ++j) {
            const int x = columns.cellPosition(j) - s;
            if (x > rect.GetRight())
                break;
            dc.DrawRectangle(x, rect.GetTop(), s, rowExtent - rect.GetTop());
        }
        if (columnExtent - s <= rect.GetRight())
            dc.DrawRectangle(columnExtent - s, rect.GetTop(), s, rowExtent - rect.GetTop());
    }
    const int t = rows.spacing();
    if (t > 0 && rect.GetLeft() < columnExtent) {
        for (int i = firstCellAt(rows, rect.GetTop()); i < rowCount; ++i) {
            const int y = rows.cellPosition(i) - t;
            if (y > rect.GetBottom())
                break;
            dc.DrawRectangle(rect.GetLeft(), y, columnExtent - rect.GetLeft(), t);
        }
        if (rowExtent - t <= rect.GetBottom())
            dc.DrawRectangle(rect.GetLeft(), rowExtent - t, columnExtent - rect.GetLeft(), t);
    }
}

void AbstractGrid::drawOneCell(wxDC& dc, int row, int column, const wxRect& area)
{
    const wxRect rect = cellRect(row, column);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(area.Intersect(rect));
    const int state = cellState(row, column);
    GridCellRenderInfo info(this, &dc, rect, row, column, state);
    drawCell(info);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(area);
}

// A span's anchor that lies before the walk's first row or column is drawn
// too, once per walk, so that a span reaching into the area shows.
bool AbstractGrid::anchorOf(int& row, int& column)
{
    while (column > 0 && columnSpan(row, column) == 0)
        --column;
    while (row > 0 && rowSpan(row, column) == 0)
        --row;
    return columnSpan(row, column) != 0 && rowSpan(row, column) != 0;
}

void AbstractGrid::drawCells(wxDC& dc, const wxRect& rect)
{
    const GridAxis& columns = columnAxis();
    const GridAxis& rows = rowAxis();
    const int columnCount = columns.count();
    const int rowCount = rows.count();
    const int firstRow = firstCellAt(rows, rect.GetTop());
    const int firstColumn = firstCellAt(columns, rect.GetLeft());
    std::vector<std::pair<int, int>> outside;
    for (int row = firstRow; row < rowCount && rows.cellPosition(row) <= rect.GetBottom();
         ++row) {
        for (int column = firstColumn;
             column < columnCount && columns.cellPosition(column) <= rect.GetRight(); ++column) {
            if (columnSpan(row, column) != 0 && rowSpan(row, column) != 0) {
                drawOneCell(dc, row, column, rect);
                continue;
            }
            if (row != firstRow && column != firstColumn)
                continue;
            int r = row;
            int c = column;
            if (!anchorOf(r, c) || (r >= firstRow && c >= firstColumn))
                continue;
            if (std::find(outside.begin(), outside.end(), std::make_pair(r, c)) != outside.end())
                continue;
            outside.emplace_back(r, c);
            drawOneCell(dc, r, c, rect);
        }
    }
}

void AbstractGrid::drawDirtyCells(wxDC& dc, const wxRect& rect)
{
    const GridAxis& columns = columnAxis();
    const GridAxis& rows = rowAxis();
    const int columnCount = columns.count();
    const int rowCount = rows.count();
    const int firstRow = firstCellAt(rows, rect.GetTop());
    const int firstColumn = firstCellAt(columns, rect.GetLeft());
    const bool full = fullRepaintPending_;
    std::vector<std::pair<int, int>> outside;
    for (int row = firstRow; row < rowCount && rows.cellPosition(row) <= rect.GetBottom();
         ++row) {
        if (!full && dirtyCells_.isEmpty())
            break;
        const bool rowDirty =
            !dirtyCells_.isEmpty() && dirtyCells_.contains(makeCellIndex(row, kWholeRow));
        for (int column = firstColumn;
             column < columnCount && columns.cellPosition(column) <= rect.GetRight(); ++column) {
            if (!full && dirtyCells_.isEmpty())
                break;
            const bool anchor = columnSpan(row, column) != 0 && rowSpan(row, column) != 0;
            ModelIndex index;
            bool dirty = false;
            if (!dirtyCells_.isEmpty()) {
                index = makeCellIndex(row, column);
                dirty = rowDirty || dirtyCells_.contains(index);
            }
            if (!anchor) {
                if (dirty)
                    dirtyCells_.remove(index);
                if (!full || (row != firstRow && column != firstColumn))
                    continue;
                int r = row;
                int c = column;
                if (!anchorOf(r, c) || (r >= firstRow && c >= firstColumn))
                    continue;
                if (std::find(outside.begin(), outside.end(), std::make_pair(r, c)) !=
                    outside.end())
                    continue;
                outside.emplace_back(r, c);
                drawOneCell(dc, r, c, rect);
                continue;
            }
            if (full || dirty) {
                drawOneCell(dc, row, column, rect);
                if (dirty)
                    dirtyCells_.remove(index);
            }
        }
        if (rowDirty)
            dirtyCells_.remove(makeCellIndex(row, kWholeRow));
    }
    dirtyCells_.clear();
}

} // namespace korr::gui::wx
