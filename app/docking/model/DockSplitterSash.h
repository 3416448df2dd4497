#pragma once
// txcore::DockSplitterSash: the splitter's handle on the sash window between
// its panes. The window itself (a DockSash) lives with the windowed docking
// library, whose factory the splitter's area holds (DockHooks.h); without a
// factory, or without an area window to put it on, a splitter has no sash
// and its panes meet without a gap. Destroying the handle destroys the window.
//
// Rectangles are in the area window's client coordinates. Main thread only.
#include "app/docking/model/DockGeometry.h"

#include <functional>
#include <memory>

class wxWindow;

namespace txcore {

class IDockSashHandler;

class DockSplitterSash
{
public:
    virtual ~DockSplitterSash() = default;
    // wxHORIZONTAL (a bar between rows) or wxVERTICAL (between columns).
    virtual int orientation() const = 0;
    // The bar's height (horizontal) or width (vertical); 0 once the window
    // is gone.
    virtual int thickness() const = 0;
    // Places the bar; its thickness side keeps the bar's own size.
    virtual void place(int x, int y, int length) = 0;
    virtual void show(bool on) = 0;
    virtual bool isShown() const = 0;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    // Moves the bar onto another area window.
    virtual void reparent(wxWindow* areaWindow) = 0;
};

// Makes a sash on `areaWindow` for `handler`; null when it cannot.
using DockSplitterSashFactory = std::function<std::unique_ptr<DockSplitterSash>(
    wxWindow* areaWindow, IDockSashHandler& handler, int thickness, int orientation)>;

} // namespace txcore
