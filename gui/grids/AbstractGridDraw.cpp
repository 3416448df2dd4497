// The grid's drawing: the back buffer, scrolling by shifting it, the
// strips, the dirty cells, the grid lines and the cell colours.
//
// The buffer and a spare bitmap of the same size stay selected in memory
// contexts of their own for the grid's life (selecting a bitmap again costs
// a conversion of all its pixels on GTK). A scroll draws the old image into
// the spare one moved by the scroll, then the two swap: a context drawing
// its own bitmap onto itself is not defined for overlapping areas. Both only
// grow. The buffer has the screen's depth (24 bits on X): the viewport
// shows no transparency, and copies without alpha skip the compositing.
#include "gui/grids/AbstractGrid.h"

#include "gui/grids/GridCellColours.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridHeader.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxis.h"
#include "platform/textline/TextLine.h"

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

void AbstractGrid::cellColours(const GridCellRenderInfo& info, wxColour& background, wxColour& text)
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
    // The scroll bars are the panel's own windows: one switched off stays
    // away, so a hidden bar needs nothing here.
    wxPaintDC paintDC(viewport_);
    const wxSize size = viewport_->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The first paint makes the buffer; later growth is the drawing's, which
    // draws the strips a larger viewport uncovers.
    if (!bufferDC_)
        growBuffer(size.x, size.y);
    draw(*bufferDC_);
    // Only what the window asks for goes to the screen: after a scroll
    // that is the uncovered strip.
    presentArea_ = viewport_->GetUpdateClientRect();
    present(*bufferDC_, paintDC);
    presentArea_ = wxRect();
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
    wxRect area(0, 0, size.x + 1, size.y + 1);
    if (!presentArea_.IsEmpty())
        area.Intersect(presentArea_);
    paintDC.Blit(area.x, area.y, area.width, area.height, &bufferDC, area.x, area.y, wxCOPY);
}

void AbstractGrid::growBuffer(int width, int height)
{
    const int newWidth = std::max(bufferWidth_, width);
    const int newHeight = std::max(bufferHeight_, height);
    if (newWidth == bufferWidth_ && newHeight == bufferHeight_ && bufferDC_)
        return;
    const double scale = GetContentScaleFactor();
    wxBitmap grown;
    grown.CreateScaled(newWidth, newHeight, kBufferDepth, scale);
    auto grownDC = std::make_unique<wxMemoryDC>(grown);
    if (bufferDC_) {
        bufferDC_->SetDeviceOrigin(0, 0);
        grownDC->Blit(0, 0, bufferWidth_, bufferHeight_, bufferDC_.get(), 0, 0, wxCOPY);
        bufferDC_->SelectObject(wxNullBitmap);
    }
    if (spareDC_)
        spareDC_->SelectObject(wxNullBitmap);
    buffer_ = grown;
    bufferDC_ = std::move(grownDC);
    spareBuffer_ = wxBitmap();
    spareBuffer_.CreateScaled(newWidth, newHeight, kBufferDepth, scale);
    spareDC_ = std::make_unique<wxMemoryDC>(spareBuffer_);
    bufferWidth_ = newWidth;
    bufferHeight_ = newHeight;
}

wxImage AbstractGrid::backBufferImage()
{
    if (!bufferDC_)
        return wxImage();
    bufferDC_->SelectObject(wxNullBitmap);
    wxImage image = buffer_.ConvertToImage();
    bufferDC_->SelectObject(buffer_);
    return image;
}

namespace {

// The drawing style of the cells: what the paint chose.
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

platform::TextLineMemo& AbstractGrid::textLineMemo()
{
    if (!textLineMemo_)
        textLineMemo_ = std::make_unique<platform::TextLineMemo>();
    return *textLineMemo_;
}

void AbstractGrid::draw(wxDC&)
{
    if (textLineMemo_)
        textLineMemo_->clear();
    const wxPoint start = viewStart();
    const wxSize size = viewport_->GetClientSize();
    const int vx = start.x;
    const int vy = start.y;
    const int w = std::max(size.x, 0);
    const int h = std::max(size.y, 0);
    const int dx = vx - lastDrawnX_;
    const int dy = vy - lastDrawnY_;
    if (freezeCount_ > 0 || w == 0 || h == 0)
        return;

    const bool dimmed = dimmedLook();
    const DcStyle style{wxBrush(colours_[dimmed ? kDimmedBackground : kBackground].toWxColour()),
                        colours_[dimmed ? kDimmedText : kText].toWxColour(), viewport_->GetFont()};
    const auto prepare = [&](wxDC& dc) {
        applyStyle(dc, style);
        dc.SetDeviceOrigin(-vx, -vy);
    };

    const bool moved = dx != 0 || dy != 0;
    // Only the area of the last draw is a valid image in the buffer: a
    // viewport that grew while it scrolled is drawn whole.
    const bool grew = w > lastDrawnWidth_ || h > lastDrawnHeight_;
    const bool full =
        fullRepaintPending_ || std::abs(dx) >= w || std::abs(dy) >= h || (moved && grew);
    if (full || !bufferDC_) {
        growBuffer(w, h);
        prepare(*bufferDC_);
        fullRepaintPending_ = true;
        // Exactly the viewport: a row or column just beyond it is not drawn.
        drawArea(*bufferDC_, wxRect(vx, vy, w, h));
    } else {
        if (moved) {
            bufferDC_->SetDeviceOrigin(0, 0);
            spareDC_->SetDeviceOrigin(0, 0);
            spareDC_->Blit(-dx, -dy, bufferWidth_, bufferHeight_, bufferDC_.get(), 0, 0, wxCOPY);
            std::swap(buffer_, spareBuffer_);
            std::swap(bufferDC_, spareDC_);
        }
        prepare(*bufferDC_);
        if (!dirtyCells_.isEmpty())
            drawArea(*bufferDC_,
                     wxRect(vx, vy, std::min(w, bufferWidth_), std::min(h, bufferHeight_)));
        if (moved) {
            fullRepaintPending_ = true;
            if (dx > 0)
                drawArea(*bufferDC_, wxRect(vx + w - dx, vy, dx, h));
            else if (dx < 0)
                drawArea(*bufferDC_, wxRect(vx, vy, -dx, h));
            if (dy > 0)
                drawArea(*bufferDC_, wxRect(vx, vy + h - dy, w, dy));
            else if (dy < 0)
                drawArea(*bufferDC_, wxRect(vx, vy, w, -dy));
        }
        // A viewport larger than at the last draw uncovers the strips right
        // of and below that area, whether or not the buffer had to grow: a
        // buffer kept from a larger viewport holds an older image there.
        if (grew) {
            const int oldWidth = lastDrawnWidth_;
            const int oldHeight = lastDrawnHeight_;
            growBuffer(w, h);
            prepare(*bufferDC_);
            fullRepaintPending_ = true;
            if (w > oldWidth)
                drawArea(*bufferDC_, wxRect(vx + oldWidth, vy, w - oldWidth, h));
            if (h > oldHeight)
                drawArea(*bufferDC_, wxRect(vx, vy + oldHeight, w, h - oldHeight));
        }
    }
    lastDrawnX_ = vx;
    lastDrawnY_ = vy;
    lastDrawnWidth_ = w;
    lastDrawnHeight_ = h;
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

// The clip of the area comes back once after a walk's last cell
// (restoreAreaClip), not after each one: a context with a Cairo graphics
// context sets up its clip afresh on every change.
void AbstractGrid::drawOneCell(wxDC& dc, int row, int column, const wxRect& area)
{
    const wxRect rect = cellRect(row, column);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(area.Intersect(rect));
    const int state = cellState(row, column);
    GridCellRenderInfo info(this, &dc, rect, row, column, state);
    drawCell(info);
}

void AbstractGrid::restoreAreaClip(wxDC& dc, const wxRect& area)
{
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
    for (int row = firstRow; row < rowCount && rows.cellPosition(row) <= rect.GetBottom(); ++row) {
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
    restoreAreaClip(dc, rect);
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
    for (int row = firstRow; row < rowCount && rows.cellPosition(row) <= rect.GetBottom(); ++row) {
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
    restoreAreaClip(dc, rect);
}

} // namespace korr::gui::wx
