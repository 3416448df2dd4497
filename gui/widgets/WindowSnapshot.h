#pragma once
// Window snapshots: a live window with all its child windows rendered into a
// bitmap or another device context (the automation server's screenshot
// command and the views' snapshots use it).
//
// A snapshot shows what the screen shows in the window's area: the toolkit
// (GTK) draws the window's top-level window, with every child it has, into an
// image of its own, shifted and clipped to the window's area. Windows that
// paint themselves get their ordinary paint events with the image as their
// paint target; the platform's own controls (labels, text fields, check
// boxes, scroll bars) draw as they draw on the screen; windows laid over the
// window's area (a grid's header grids beside its cells) and a border the
// parent draws are there as on the screen, in the stacking order the screen
// shows. What an ancestor clips away (a part scrolled out of view) shows what
// the screen shows there. Other top-level windows (floating windows, pop-ups)
// are not part of a snapshot.
//
// Why the toolkit's drawing and not the window's area of the X server's
// picture: the server's picture holds only what is visible at that moment. A
// window covered by another one (the menu the snapshot was chosen from, a
// floating window) would show the cover, the part of a window beyond the
// screen's edge would be missing, and a window shown a moment ago would show
// whatever the server had there until it has been painted. The toolkit draws
// the whole area at once, whatever lies over it and wherever it lies. A
// window that is not shown on the screen (hidden, on a page not shown, or in
// a hidden top-level window) has nothing to draw: its snapshot is its
// background colour, at its size. A top-level window given a new size is
// drawn as laid out for its old size until the window system has taken the
// new one (see layoutPending).
//
// copyFromScreen and captureScreen read the screen's pixels (tests compare
// snapshots with the screen).
//
// Main thread only.
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <vector>

class wxDC;
class wxWindow;
class wxWindowDestroyEvent;

namespace korr::gui::wx {

// Makes `bitmap` the size of the window (the client area of a top-level
// window) with that depth and the window's content scale factor, and renders
// the window into it. The bitmap is opaque. A null window gives an invalid
// bitmap.
void renderWindowToBitmap(wxWindow* window, wxBitmap& bitmap, int depth = 32);

// True while the window's top-level window waits for the window system to
// take the size the program gave it: until then the toolkit (and so the
// screen and a snapshot) shows the window's content as it was laid out for
// the old size. Showing, moving and resizing a top-level window take effect
// as the application handles the window system's events. What the toolkit
// can lay out at once (windows inside the top-level one given new sizes) is
// laid out first.
bool layoutPending(wxWindow* window);

// The window's child windows that are not top-level, in the platform's
// stacking order, topmost first (children without a native window of their
// own below those with one, the one made last topmost).
std::vector<wxWindow*> childrenInStackingOrder(wxWindow* parent);

// Stacks the native windows of the parent's children (not top-level ones) in
// the order of the parent's child list, the last on top. The toolkit draws
// the children of a window in that order whatever their stacking, while a
// click goes to the native window on top: a child raised above one that came
// after it (wxWindow::Raise) still shows below it, yet takes the clicks where
// the other covers it. Does nothing when the stacking already follows the
// list (or cannot be read).
void stackChildrenAsDrawn(wxWindow* parent);

// Renders the window into `target`, the window's origin at (0, 0), as
// renderWindowToBitmap draws it.
void renderWindowToDc(wxWindow* window, wxDC& target, int depth = 32);

// Copies the pixels the screen shows in `source` (screen coordinates) into
// `target` with their top-left corner at `to`. The display is read afresh on
// every call, also after earlier copies in the same process.
void copyFromScreen(wxDC& target, const wxPoint& to, const wxRect& source);

// The pixels the screen shows in `rect` (screen coordinates), read afresh.
wxImage captureScreen(const wxRect& rect);

// Installed on every window of the tree while the toolkit draws it into a
// snapshot: a window's paint handler finds it (find(this)) and knows that it
// paints into the snapshot. It sits on the window's event handler chain and
// is found by the window's native handle; its destructor takes it off again,
// so that every window has its previous handler once the snapshot is done
// (also a window hidden in between; a window destroyed in between takes it
// off itself).
class PaintOverride : public wxEvtHandler
{
public:
    // `context` is the snapshot's native drawing context (a cairo context).
    PaintOverride(wxWindow* window, void* context, wxWindow* root);
    ~PaintOverride() override;
    PaintOverride(const PaintOverride&) = delete;
    PaintOverride& operator=(const PaintOverride&) = delete;

    // The override installed on the window, or null.
    static PaintOverride* find(const wxWindow* window);

    wxWindow* window() const { return window_; }
    wxWindow* root() const { return root_; }
    void* context() const { return context_; }
    // The handler that was first on the window's chain before this one.
    wxEvtHandler* previousHandler() const { return previousProc_; }

private:
    void onDestroy(wxWindowDestroyEvent& event);
    void uninstall();

    wxWindow* root_;
    wxWindow* window_;
    void* context_;
    wxEvtHandler* previousProc_;
};

} // namespace korr::gui::wx
