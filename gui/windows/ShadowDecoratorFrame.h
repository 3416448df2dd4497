#pragma once
// A drop shadow behind a borderless top-level window: a click-through frame
// larger than the window by the shadow's size on every side, with a hole
// where the window is, shown at a constant opacity. It follows the window's
// position, size and visibility.
//
// Translucency goes through the GUI library's SetTransparent, which needs a
// compositing window manager. Without one (an X server without compositor,
// as under Xvfb) the shadow would be an opaque block, so it stays hidden
// there; its rectangles and alpha are still worked out and can be read.
// This form draws no blurred image: the window is one flat dark colour.
//
// Main thread only.
#include <wx/frame.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

class ShadowDecoratorFrame : public wxFrame
{
public:
    static constexpr long kStyle = wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                                   wxFRAME_FLOAT_ON_PARENT | wxFRAME_SHAPED | wxBORDER_NONE;

    // `size`: the shadow's width around the window in pixels.
    ShadowDecoratorFrame(wxTopLevelWindow* decorated, int size, double opacity = 0.5);
    ~ShadowDecoratorFrame() override;

    int shadowSize() const { return size_; }
    double opacity() const { return opacity_; }
    // opacity x 255, truncated: the alpha the whole window is shown with.
    int constantAlpha() const { return int(opacity_ * 255); }
    // The decorated window's rectangle widened by the shadow (screen), and
    // the hole for the window in the shadow's own coordinates.
    const wxRect& outerRect() const { return outer_; }
    const wxRect& innerRect() const { return inner_; }
    // Whether the shadow ought to be on screen: the decorated window is.
    bool followsShown() const { return followsShown_; }

    // Takes over the decorated window's visibility, then its geometry.
    void followParent();

    // The outer and inner rectangles for a window at `parent`.
    static wxRect outerFor(const wxRect& parent, int size);
    static wxRect innerFor(const wxRect& parent, int size);

private:
    void onParentEvent(wxEvent& event);

    wxWeakRef<wxTopLevelWindow> decorated_;
    int size_;
    double opacity_;
    wxRect outer_;
    wxRect inner_;
    wxRect lastParent_;
    bool followsShown_ = false;
};

} // namespace korr::gui::wx
