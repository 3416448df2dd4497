#pragma once
// txcore::DockSashHint: the ghost of a dock sash while it is dragged. A
// borderless, half-transparent black tool frame floating on its parent's
// top-level window, never in the task bar and never taking the focus (the
// toolkit's splitter hint under the window name "DockSashHint"). It is
// created hidden at a screen position and size; the sash shows it, moves it
// and destroys it. Main thread only.
#include "gui/widgets/SplitterHint.h"

namespace txcore {

class DockSashHint : public korr::gui::wx::SplitterHint
{
public:
    // `position` and `size` in screen coordinates.
    DockSashHint(wxWindow* parent, const wxPoint& position, const wxSize& size);
};

} // namespace txcore
