#pragma once
// korr::gui::wx::DragInfo: the state of the drag the toolkit's drag
// tracking follows (DragEventHandler), handed to every hook of the window
// that started it. Main thread only.
#include <wx/gdicmn.h>

class wxMouseEvent;

namespace korr::gui::wx {

class IDragSource;

struct DragInfo
{
    // The pointer now and where the button went down, screen coordinates.
    wxPoint position{-1, -1};
    wxPoint startPosition{-1, -1};
    // The button that started the drag: 1 left, 2 middle, 3 right; -1 idle.
    int button = -1;
    // The data source given with the drag, or null.
    IDragSource* source = nullptr;
    // The mouse event being handled while a hook runs, else null.
    wxMouseEvent* mouseEvent = nullptr;
    // Set by the first move after the start.
    bool moved = false;
    // The time and distance thresholds were passed.
    bool started = false;
};

} // namespace korr::gui::wx
