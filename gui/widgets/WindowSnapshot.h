#pragma once
// Window snapshots: a live window with all its child windows rendered into a
// bitmap or another device context (the automation server's screenshot
// command and the views' snapshots use it).
//
// Each window of the tree paints itself into the snapshot's memory context:
// windows that the GUI library lets us paint (every window with a paint
// handler of its own, panels, the toolkit's controls) are sent their paint
// events with that context as their paint target; native controls of the
// platform (GTK buttons, text fields) draw nothing through paint events and
// are copied from where they are shown on the screen. Children are composed
// in the platform's stacking order, bottom-most first, each clipped to its
// ancestors. Top-level children (floating windows) are not part of the
// snapshot. The platform has no non-client area to paint: the border of a
// window belongs to its parent's drawing.
//
// Main thread only; the window must be shown.
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <vector>

class wxDC;
class wxMemoryDC;
class wxWindow;
class wxWindowDestroyEvent;

namespace korr::gui::wx {

// Makes `bitmap` the size of the window (the client area of a top-level
// window) with that depth and the window's content scale factor, and renders
// the window into it.
void renderWindowToBitmap(wxWindow* window, wxBitmap& bitmap, int depth = 32);

// The window's child windows that are not top-level, in the platform's
// stacking order, topmost first (children without a native window of their
// own below those with one, the one made last topmost).
std::vector<wxWindow*> childrenInStackingOrder(wxWindow* parent);

// Renders the window into `target`, the window's origin at (0, 0).
void renderWindowToDc(wxWindow* window, wxDC& target, int depth = 32);

// Copies the pixels the screen shows in `source` (screen coordinates) into
// `target` with their top-left corner at `to`. The display is read afresh on
// every call, also after earlier copies in the same process.
void copyFromScreen(wxDC& target, const wxPoint& to, const wxRect& source);

// The pixels the screen shows in `rect` (screen coordinates), read afresh.
wxImage captureScreen(const wxRect& rect);

// Installed on every window of the tree while a snapshot is taken: its print
// request paints the window into the snapshot's memory context. It sits on
// the window's event handler chain and is found by the window's native
// handle; its destructor takes it off again, so that every window has its
// previous handler once the snapshot is done (also a window hidden in
// between; a window destroyed in between takes it off itself).
class PaintOverride : public wxEvtHandler
{
public:
    PaintOverride(wxWindow* window, wxMemoryDC& dc, wxWindow* root);
    ~PaintOverride() override;
    PaintOverride(const PaintOverride&) = delete;
    PaintOverride& operator=(const PaintOverride&) = delete;

    // The override installed on the window, or null.
    static PaintOverride* find(const wxWindow* window);

    wxWindow* window() const { return window_; }
    wxWindow* root() const { return root_; }
    // The handler that was first on the window's chain before this one.
    wxEvtHandler* previousHandler() const { return previousProc_; }

    // The print request: paints the window (not its children) into the
    // memory context with the window's client origin at `origin`, clipped to
    // `clip` (both in the root's coordinates).
    void print(const wxPoint& origin, const wxRect& clip);

private:
    void onDestroy(wxWindowDestroyEvent& event);
    void uninstall();

    wxWindow* root_;
    wxWindow* window_;
    wxMemoryDC* dc_;
    void* hdc_;
    wxEvtHandler* previousProc_;
};

} // namespace korr::gui::wx
