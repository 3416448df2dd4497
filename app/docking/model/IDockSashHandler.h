#pragma once
// txcore::IDockSashHandler: what the owner of a dock sash (a splitter, the
// auto-hide flyout) decides while the sash is dragged. Points are the
// ghost's top-left corner in screen coordinates. Main thread only.
#include <wx/gdicmn.h>

namespace txcore {

class IDockSashHandler
{
public:
    virtual ~IDockSashHandler() = default;
    // The sash was released with the ghost at `corner`; called once per
    // drag, never for a cancelled one.
    virtual void sashMoved(const wxPoint& corner) = 0;
    // Asked on every move with the proposed corner; answers the corner to
    // use.
    virtual wxPoint constrainSash(const wxPoint& corner) = 0;
};

} // namespace txcore
