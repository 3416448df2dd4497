#pragma once
// korr::gui::wx::BitmapGridCellRenderPolicy: the basic look of a grid cell
// (BasicGridCellRenderPolicy.h) with a bitmap in front of the text, or at
// the right end of the content with `bitmapOnRight`.
//
// background: with a valid bitmap the content rect loses the horizontal
// margin + the bitmap's width on the bitmap's side; then the basic fill and
// check box run, and the bitmap is drawn (with its mask) centred vertically
// in the content rect: on the left after the check box, on the right at the
// new right end. A bitmap taller than the content rect is centred all the
// same (its top lies above the rect). The text step then draws into what is
// left, one margin after a left bitmap.
// measure: the basic measure, with a valid bitmap wider by the margin + its
// width and at least as high as it.
//
// `bitmap` is the bitmap of the cell being drawn: set before every draw and
// kept until the next. Main thread only.
#include "gui/grids/BasicGridCellRenderPolicy.h"

#include <wx/bitmap.h>

namespace korr::gui::wx {

class BitmapGridCellRenderPolicy : public BasicGridCellRenderPolicy
{
public:
    using BasicGridCellRenderPolicy::BasicGridCellRenderPolicy;

    void background(GridCellRenderInfo& info);
    wxSize measure(GridCellRenderInfo& info) const;

    // Where the background step puts the bitmap: its top-left corner. The
    // content rect is narrowed as the step narrows it before the check box.
    wxPoint placeBitmap(wxRect& content) const;

    wxBitmap bitmap;
    bool bitmapOnRight = false;
};

} // namespace korr::gui::wx
