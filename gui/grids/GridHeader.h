#pragma once
// The header of one side of a grid: the grid draws no column or row headers
// of its own but tells the header of each side about its model, its cell
// sizes, its scroll position, its layout and its column alignments. A second
// grid serving as the header and the native header control both implement it.
// The grid holds its headers through guarded, reference-counted pointers.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <wx/gdicmn.h>

class wxWindow;

namespace korr {
class Model;
}

namespace korr::gui::wx {

class GridHeader : public RefCountedGuardedObject
{
public:
    ~GridHeader() override = default;

    // The header's window.
    virtual wxWindow* window() = 0;
    // The main grid's model changed; the header may follow it.
    virtual void setModel(Model* model) = 0;
    // 4 (wxHORIZONTAL) for a column header, 8 (wxVERTICAL) for a row header.
    virtual int side() const = 0;
    // The header window's size.
    virtual wxSize bestSize() = 0;
    // The number of header cells along the side.
    virtual int count() = 0;
    // The main grid resized one column (row).
    virtual void setCellSize(int index, float size) = 0;
    // The main grid gave every column (row) one size.
    virtual void setSize(float size) = 0;
    // Places the header window.
    virtual void setRect(const wxRect& rect) = 0;
    // The main grid scrolled along the side by `pixels` from its start.
    virtual void setScrollOffset(int pixels) = 0;
    // The main grid aligned a column: 0 left, 1 centre, 2 right. Ignored
    // unless a header overrides it.
    virtual void setAlignment(int index, int alignment);

protected:
    GridHeader() = default;
};

} // namespace korr::gui::wx
