#pragma once
// A drop shadow behind a borderless top-level window: a click-through frame
// larger than the window by the shadow's size on every side, with a hole
// where the window is, shown at a constant opacity. It follows the window's
// position, size and visibility.
//
// Its shadow painter (the shadow's size and strength) renders the soft
// shadow around the window into the frame bitmap (the outer size, 32 bits,
// transparent where no shadow falls) whenever the window's rectangle
// changes. Where the display composes translucent windows the frame is
// created with a transparent background and paints that bitmap; elsewhere
// it would be one flat dark colour.
//
// Translucency goes through the GUI library's SetTransparent, which needs a
// compositing window manager. Without one (an X server without compositor,
// as under Xvfb) the shadow would be an opaque block, so it stays hidden
// there; its rectangles, alpha and bitmap are still worked out and can be
// read.
//
// Main thread only.
#include "gui/widgets/ShadowPainter.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/weakref.h>

class wxPaintEvent;

namespace korr::gui::wx {

class ShadowDecoratorFrame : public wxFrame
{
public:
    static constexpr long kStyle = wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                                   wxFRAME_FLOAT_ON_PARENT | wxFRAME_SHAPED | wxBORDER_NONE;

    // `size`: the shadow's width around the window in pixels; `opacity`:
    // the frame's constant alpha; `strength`: the shadow painter's opacity.
    ShadowDecoratorFrame(wxTopLevelWindow* decorated, int size, double opacity = 0.5,
                         double strength = 1.0);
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
    const ShadowPainter& painter() const { return painter_; }
    // The shadow rendered for the current rectangles.
    const wxBitmap& frameBitmap() const { return frameBitmap_; }
    // Whether the frame paints the bitmap with its per-pixel alpha.
    bool paintsTranslucent() const { return translucent_; }

    // Takes over the decorated window's visibility, then its geometry.
    void followParent();

    // The outer and inner rectangles for a window at `parent`.
    static wxRect outerFor(const wxRect& parent, int size);
    static wxRect innerFor(const wxRect& parent, int size);

private:
    void onParentEvent(wxEvent& event);
    void onPaint(wxPaintEvent& event);
    void renderFrameBitmap();

    wxWeakRef<wxTopLevelWindow> decorated_;
    int size_;
    double opacity_;
    wxRect outer_;
    wxRect inner_;
    wxRect lastParent_;
    bool followsShown_ = false;
    bool translucent_ = false;
    ShadowPainter painter_;
    wxBitmap frameBitmap_;
};

} // namespace korr::gui::wx
