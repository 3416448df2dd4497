#pragma once
// korr::gui::wx::IDragHandler: the hooks through which the toolkit's own drag
// tracking tells a window about a drag it started (reordering tabs and rows,
// moving docked windows). Every hook does nothing, or answers false, unless
// the window overrides it. DragEventHandler makes the calls.
//
// Main thread only.
namespace korr::gui::wx {

// The state of the drag in progress, handed to every hook.
struct DragInfo;

class IDragHandler
{
public:
    virtual ~IDragHandler() = default;

    // The drag passed its thresholds and starts.
    virtual void onDragStart(const DragInfo*) {}
    // The pointer moved during a started drag.
    virtual void onDragMove(const DragInfo*) {}
    // A started drag ends; answers whether the drop was taken.
    virtual bool onDragEnd(bool /*cancelled*/, const DragInfo*) { return false; }
    // The last call of every drag, started or not.
    virtual void onDragFinished(bool /*notTaken*/, const DragInfo*) {}
    // True skips the time and distance thresholds.
    virtual bool startsDragImmediately(const DragInfo*) { return false; }
    // The button went up before a drag started.
    virtual void onClick(const DragInfo*) {}

    // Whether this handler's drag is the one being tracked.
    bool isDragging() const;
};

} // namespace korr::gui::wx
