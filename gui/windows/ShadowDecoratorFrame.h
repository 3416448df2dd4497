#pragma once
// A drop shadow behind a borderless top-level window: a click-through frame
// larger than the window by the shadow's size on every side, with a hole
// where the window is, shown at a constant opacity. It follows the window's
// position, size and visibility: with an application object it looks at
// them on every event the application dispatches (an application-wide
// filter that never takes an event), without one on the window's own move,
// size and show events.
//
// Its shadow (the DropShadow's radius and strength) is rendered around the
// window into the frame bitmap (the outer size, 32 bits, transparent where
// no shadow falls) whenever the window's rectangle changes, and only then.
// Where the display composes translucent windows the frame is created with
// a transparent background and paints that bitmap.
//
// The mouse passes through the frame by an empty input shape (the platform
// helper setInputPassThrough), which the X server honours with or without a
// compositing window manager. Translucency goes through the GUI library's
// SetTransparent, which needs a compositor. Without one (an X server without
// compositor, as under Xvfb) the shadow would be an opaque block, so it
// stays hidden there; its rectangles, alpha and bitmap are still worked out
// and can be read.
//
// Main thread only.
#include "gui/widgets/ShadowPainter.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/region.h>
#include <wx/weakref.h>

class wxPaintEvent;

namespace korr::gui::wx {

class ShadowDecoratorFrame : public wxFrame
{
public:
    static constexpr long kStyle = wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                                   wxFRAME_FLOAT_ON_PARENT | wxFRAME_SHAPED | wxBORDER_NONE;

    // The shadow is copied; the whole frame is shown at opacity 0.5.
    ShadowDecoratorFrame(wxTopLevelWindow* decorated, const DropShadow& shadow);
    // `size`: the shadow's width around the window in pixels; `opacity`:
    // the frame's constant alpha; `strength`: the shadow's own opacity.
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
    // Whether the shadow ought to be on screen: the decorated window is
    // shown and not minimised.
    bool followsShown() const { return followsShown_; }
    const DropShadow& painter() const { return painter_; }
    // The window's shape: the outer rectangle less the hole.
    const wxRegion& shape() const { return shape_; }
    // The shadow rendered for the current rectangles.
    const wxBitmap& frameBitmap() const { return frameBitmap_; }
    // How often the frame bitmap has been rendered.
    int renderCount() const { return renderCount_; }
    // Whether the frame paints the bitmap with its per-pixel alpha.
    bool paintsTranslucent() const { return translucent_; }
    // Whether clicks pass through to the windows underneath.
    bool passesInput() const { return passesInput_; }
    // Whether it follows through the application's event filter.
    bool filterRegistered() const { return filterRegistered_; }

    // Takes over the decorated window's visibility, then its geometry.
    void followParent();
    // The same as an event filter: always -1, the event goes on.
    int followParent(wxEvent& event);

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
    bool passesInput_ = false;
    bool filterRegistered_ = false;
    bool boundToParent_ = false;
    int renderCount_ = 0;
    DropShadow painter_;
    wxBitmap frameBitmap_;
    wxRegion shape_;
};

// A frame that carries a shadow decorator and destroys it with itself.
class ShadowFrame : public wxFrame
{
public:
    ShadowFrame() = default;
    ShadowFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE | wxFRAME_NO_TASKBAR, const wxString& name = "frame");
    ~ShadowFrame() override;

    // Puts the shadow behind this frame (in place of an earlier one).
    ShadowDecoratorFrame* decorate(const DropShadow& shadow);
    ShadowDecoratorFrame* decorator() const { return decorator_.get(); }

private:
    // Weak: the decorator may be destroyed before the frame.
    wxWeakRef<ShadowDecoratorFrame> decorator_;
};

} // namespace korr::gui::wx
