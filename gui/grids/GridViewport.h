#pragma once
// korr::gui::wx::GridViewport: the child window of every grid that covers
// the cell area and is the grid's scroll target. It draws nothing itself: its
// paint, mouse, capture-loss, char-hook, key-down and key-up events go to the
// grid that made it (its parent), the same event object, so that every grid
// rule lives in AbstractGrid. Mouse events are always marked skipped after
// the grid had them, so that focus handling and the scrolled window's wheel
// scrolling still see them.
//
// Key pass-through shields in-place editors from the keyboard handling of a
// dialog that holds the grid. It is off from construction. While it is on,
// a pass-through key pressed in a window inside the viewport (an editing key:
// End, Home, Insert, Delete without modifiers or a key that types one
// printable character without Alt or Ctrl, or a key of the key filter's set,
// at first Escape) is offered to the windows from its target up to the
// viewport only, never to the dialog; when none of them takes it, it goes on
// to the target's native handling (the text it types) without the dialog's
// turn. The application's event filters carry this on Linux, in place of the
// native message pre-processing; without an application object of the
// toolkit the flag has no effect. Every other key, and every key while
// pass-through is off, takes the normal path (Tab moves the focus).
//
// Main thread only.
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/Panel.h"

class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxKeyEvent;
class wxEvent;

namespace korr::gui::wx {

class AbstractGrid;

class GridViewport : public Panel
{
public:
    // A child of the grid with style | wxWANTS_CHARS.
    GridViewport(AbstractGrid* grid, int style);
    ~GridViewport() override;
    GridViewport(const GridViewport&) = delete;
    GridViewport& operator=(const GridViewport&) = delete;

    AbstractGrid* grid() const { return grid_; }

    void setKeyPassThrough(bool on);
    bool keyPassThrough() const { return keyPassThrough_; }
    KeyFilter& keyFilter() { return keyFilter_; }
    const KeyFilter& keyFilter() const { return keyFilter_; }

    // Whether the key event would be passed through now: pass-through on, the
    // event's window inside the viewport, and the key filter accepting it.
    bool isPassThroughKey(const wxKeyEvent& event) const;

protected:
    void onPaint(wxPaintEvent& event) override;
    virtual void onMouse(wxMouseEvent& event);
    virtual void onCaptureLost(wxMouseCaptureLostEvent& event);

private:
    // The application event filter while pass-through is on.
    int filterEvent(wxEvent& event);
    void installFilter(bool install);

    AbstractGrid* grid_;
    bool keyPassThrough_ = false;
    bool filterInstalled_ = false;
    bool dispatching_ = false;
    KeyFilter keyFilter_;
};

} // namespace korr::gui::wx
