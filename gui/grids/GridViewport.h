#pragma once
// korr::gui::wx::GridViewport: the child window of every grid that covers
// the cell area and is the grid's scroll target. It draws nothing itself: its
// paint, mouse, capture-loss, char-hook, key-down and key-up events go to the
// grid that made it (its parent), the same event object, so that every grid
// rule lives in AbstractGrid. Mouse events are marked skipped after the grid
// had them, so that focus handling still sees them; a wheel event then goes
// to the grid's scrolled window, which scrolls, and only one that window
// leaves (no scroll bar in its direction) goes on to the parents.
//
// Key pass-through shields in-place editors from the keyboard handling of a
// dialog that holds the grid. It is off from construction. The key hook
// (wxEVT_CHAR_HOOK) of a key pressed in a window inside the viewport comes
// up through the viewport before it reaches the dialog: the viewport hands
// it to the grid's onEditorKey first. While pass-through is on, a
// pass-through key the grid left (one the key filter accepts: an editing
// key, that is End, Home, Insert, Delete without modifiers or a key that
// types one printable character without Alt or Ctrl, or a key of the
// filter's set, at first Escape) goes no further up, so the dialog never
// sees it, and still reaches its window as a key-down and a character. On
// Linux this hook stands in for the native message pre-processing. Every
// other key, and every key while pass-through is off, takes the normal path
// (Tab moves the focus, Escape left by the grid closes the dialog).
//
// Main thread only.
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/Panel.h"

class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxKeyEvent;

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

    // Whether the key event would be passed through now: pass-through on and
    // the key filter accepting it.
    bool isPassThroughKey(const wxKeyEvent& event) const;

protected:
    void onPaint(wxPaintEvent& event) override;
    virtual void onMouse(wxMouseEvent& event);
    virtual void onCaptureLost(wxMouseCaptureLostEvent& event);

private:
    void onCharHook(wxKeyEvent& event);

    AbstractGrid* grid_;
    bool keyPassThrough_ = false;
    KeyFilter keyFilter_;
};

} // namespace korr::gui::wx
