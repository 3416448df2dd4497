#pragma once
// txcore::DockSash: the thin bar the user drags to move a boundary between
// two panes. Orientation 4 (wxHORIZONTAL) is a bar that moves up and down,
// 8 (wxVERTICAL) one that moves left and right; its thickness is fixed, so
// that no sizer can stretch or squeeze it across its axis.
//
// A left press starts a drag through the toolkit's drag tracking at once,
// with no distance or delay threshold. The bar itself stays where it is: a
// DockSashHint ghost follows the mouse along the bar's axis only, where the
// handler's constrainSash puts it. Releasing tells the handler sashMoved
// with the ghost's corner; Escape or the loss of the mouse capture cancels
// without telling it. The ghost is gone after either.
//
// A sash destroyed during its own drag (its owner collapsed meanwhile)
// cancels the drag first, so that the tracking never calls a dead handler
// and no ghost is left behind; a sash hidden during its drag (a pane went
// into auto-hide) cancels it likewise. The handler must outlive the sash or clear
// it with setHandler(nullptr). Main thread only.
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/Panel.h"

#include <wx/bitmap.h>

class wxMouseEvent;
class wxPaintEvent;

namespace txcore {

class DockSashHint;
class IDockSashHandler;

class DockSash : public korr::gui::wx::Panel, public korr::gui::wx::IDragHandler
{
public:
    DockSash(wxWindow* parent, IDockSashHandler* handler, int thickness, int orientation);
    ~DockSash() override;

    // Fixes the height (orientation 4) or the width (orientation 8): the
    // minimum and maximum size become the default size with that side set.
    void setThickness(int thickness);

    int orientation() const { return orientation_; }
    IDockSashHandler* handler() const { return handler_; }
    void setHandler(IDockSashHandler* handler) { handler_ = handler; }
    // The ghost of the drag in progress, else null.
    DockSashHint* hint() const { return hint_; }

    // Hiding the bar during its drag cancels the drag (the ghost goes, the
    // handler hears nothing): the boundary it moved is no longer shown.
    bool Show(bool show = true) override;

    // The bar never takes the focus; a press gives it to the parent.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // IDragHandler
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    bool startsDragImmediately(const korr::gui::wx::DragInfo*) override { return true; }

protected:
    void onPaint(wxPaintEvent& event) override;

private:
    void onLeftDown(wxMouseEvent& event);
    void destroyHint();

    int orientation_;
    IDockSashHandler* handler_;
    DockSashHint* hint_ = nullptr;
    // Where the ghost was last put, screen coordinates.
    wxPoint hintCorner_;
    wxBitmap paintBuffer_;
};

} // namespace txcore
