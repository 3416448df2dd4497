#pragma once
// korr::gui::wx::GridAxisGridAdapterBase: a second, ordinary grid as the
// column header (side 4) or the row header (side 8) of a main grid: a header
// of several rows with editors and colours, or a row header grid beside the
// rows.
//
// The header grid is moved into a panel on the main grid (the header's
// window), and the panel is kept as large as the header grid's cells across
// the side (its row heights for a column header, its column widths for a row
// header). The header grid itself is kept one scroll bar larger than the
// panel and its own scroll bars are off, so that it never shows one. Both
// grids scroll together along the side: the main grid's scrolling moves the
// header grid (setScrollOffset), and the header grid's scroll signal moves
// the main grid; the adapter ignores the header grid's signal while it
// scrolls the header itself, so neither scroll comes back. Cell sizes along
// the side are copied both ways: the main grid's through setCellSize and
// setSize, a cell the user resizes in the header grid to the main grid.
//
// The main grid holds the adapter through its reference-counted header
// pointer and deletes it when it goes; the panel and the header grid are
// child windows of the main grid and die with it. A main grid that drops the
// adapter for another header (or none) takes the panel and the header grid
// down with it. An adapter outliving either window does nothing with it.
// Main thread only.
#include "gui/grids/GridHeader.h"

#include <wx/event.h>
#include <wx/weakref.h>

class wxPanel;
class wxSizeEvent;

namespace korr::gui::wx {

class AbstractGrid;

class GridAxisGridAdapterBase : public wxEvtHandler, public GridHeader
{
public:
    // `side` is wxHORIZONTAL (a column header) or wxVERTICAL (a row header).
    GridAxisGridAdapterBase(AbstractGrid* mainGrid, AbstractGrid* headerGrid, int side);
    ~GridAxisGridAdapterBase() override;
    GridAxisGridAdapterBase(const GridAxisGridAdapterBase&) = delete;
    GridAxisGridAdapterBase& operator=(const GridAxisGridAdapterBase&) = delete;

    // The panel.
    wxWindow* window() override;
    int side() const override { return side_; }
    // The panel's size.
    wxSize bestSize() override;
    // The header grid's columns (column header) or rows (row header).
    int count() override;
    void setCellSize(int index, float size) override;
    void setSize(float size) override;
    void setRect(const wxRect& rect) override;
    void setScrollOffset(int pixels) override;

    AbstractGrid* mainGrid() const;
    AbstractGrid* headerGrid() const;
    wxPanel* panel() const;
    bool syncing() const { return syncing_; }

    // Sizes the header grid to the panel's extent along the side and to the
    // header grid's cells plus one scroll bar across it.
    void updateSize();
    // Sizes the panel to the header grid's cells across the side, then the
    // header grid, then lays out the main grid's headers and repaints.
    void layout();

protected:
    bool isColumnHeader() const { return side_ == wxHORIZONTAL; }
    // The header grid scrolled to (x, y) pixels.
    void onHeaderScrolled(int x, int y);
    // The user resized a cell of the header grid along the side.
    void onHeaderCellResized(int index, int size);

private:
    void onPanelSize(wxSizeEvent& event);

    wxWeakRef<AbstractGrid> main_;
    wxWeakRef<AbstractGrid> header_;
    wxWeakRef<wxPanel> panel_;
    int side_;
    bool syncing_ = false;
};

} // namespace korr::gui::wx
