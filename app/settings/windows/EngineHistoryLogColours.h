#pragma once
// The fixed colours of the engine history log window and its histogram: they
// do not follow the theme colour table and are the same in both themes. The
// window is white with black text (so is the panel that holds its pages);
// each histogram bar is outlined with a solid pen of width 1 and filled with
// a solid brush, both blue.
//
// Main thread only.
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/pen.h>

namespace txcore {

struct EngineHistoryLogColours
{
    wxColour windowBackground;
    wxColour windowText;
    wxColour pagesBackground;
    wxColour barOutline;
    wxColour barFill;

    // The pen and brush the histogram selects before its first bar.
    wxPen barPen() const;
    wxBrush barBrush() const;
};

// The colours, each call a new record.
EngineHistoryLogColours engineHistoryLogColours();

} // namespace txcore
