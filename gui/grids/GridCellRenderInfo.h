#pragma once
// korr::gui::wx::GridCellRenderInfo: the render record of one grid cell. The
// grid (AbstractGrid) builds one per cell it draws, from (grid, device
// context, cell rectangle, row, column, state flags), and hands it to its
// cell renderer, which reads and changes it: `prepare` fills the text and the
// colours from the grid, the margins and a check box shrink the content
// rectangle, and the text is drawn into what remains.
//
// The cell and content rectangles are in content coordinates (the grid's
// back buffer). The state flags are korr::ui::kCell* (GridCellPainter.h).
// `bold` draws the text in a bold copy of the context's font;
// `textAlignment`, when a step sets it, replaces the column's alignment for
// the text.
//
// Core renderers receive the record as its base, korr::ui::GridCellRenderInfo,
// and pass it on unread; the toolkit's painter and the renderers of the GUI
// layers take it back with GridCellRenderInfo::of. A record lives for one
// drawing call; the grid and the context outlive it. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/GridCellPainter.h"
#include "core/models/model/ModelIndex.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;
class wxWindow;

namespace korr {
class Model;
} // namespace korr

namespace korr::gui::wx {

class AbstractGrid;

class GridCellRenderInfo : public ui::GridCellRenderInfo
{
public:
    // The content rect starts as the cell rect; colours and text are empty
    // until `prepare`. The first record installs the toolkit's painter for
    // core renderers (GridCellPainter.h) where none is installed.
    GridCellRenderInfo(AbstractGrid* grid, wxDC* dc, const wxRect& cellRect, int row, int column,
                       int state);

    // The record behind a record handed to a core renderer (every record the
    // toolkit's painter is handed is one).
    static GridCellRenderInfo& of(ui::GridCellRenderInfo& info)
    {
        return static_cast<GridCellRenderInfo&>(info);
    }
    static const GridCellRenderInfo& of(const ui::GridCellRenderInfo& info)
    {
        return static_cast<const GridCellRenderInfo&>(info);
    }

    // The cell's index: the grid's makeCellIndex (row, column).
    ModelIndex index() const;
    // The grid's model (null for a grid without one).
    const Model* model() const;
    // The grid as a window.
    wxWindow* window() const;

    // What the record asks of its grid for the cell: the text, the colours
    // (the grid's cellColours for this record), the column's horizontal
    // alignment, the grid's vertical alignment and its ellipsize flag.
    String gridText() const;
    void gridColours(wxColour& background, wxColour& text);
    // Takes the grid's colours when the record has none yet (a step run
    // without `prepare` before it).
    void ensureColours();
    int alignment() const;
    int verticalAlignment() const;
    bool ellipsize() const;
    // The default `prepare`: text and colours from the grid; the context's
    // text foreground becomes the text colour.
    void fillFromGrid();

    bool hasState(int flag) const { return (state & flag) != 0; }
    bool isSelected() const { return hasState(ui::kCellSelected); }

    AbstractGrid* grid;
    wxDC* dc;
    wxRect cellRect;
    wxRect contentRect;
    int row;
    int column;
    int state;
    wxColour background;
    wxColour textColour;
    String text;
    bool bold = false;
    // The horizontal alignment of the text when a step chose one (a check
    // box cell's text beside its box); -1: the column's.
    int textAlignment = -1;
};

// Conversions between the toolkit's rectangles and core's.
inline wxRect toWxRect(const ui::Rect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}
inline ui::Rect toUiRect(const wxRect& r)
{
    return {r.x, r.y, r.width, r.height};
}
inline wxSize toWxSize(const ui::Size& s)
{
    return wxSize(s.width, s.height);
}
inline ui::Size toUiSize(const wxSize& s)
{
    return {s.x, s.y};
}

} // namespace korr::gui::wx
