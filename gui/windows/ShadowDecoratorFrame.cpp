/*
 * Draws a soft shadow around a top-level window by keeping a second, click-through frame lined up
 * with it. Events reach followParent through the application's event filter or through handlers
 * bound on the decorated window. It first matches the visibility, then, if the rectangle has
 * changed, works out the outer and inner rectangles, the shape and the bitmap again; onPaint only
 * copies that finished bitmap. The decorated window is held weakly, so it may go first.
 */
#include "gui/windows/ShadowDecoratorFrame.h"

#include "gui/widgets/App.h"
#include "platform/inputshape/InputShape.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/region.h>

namespace korr::gui::wx {

ShadowDecoratorFrame::ShadowDecoratorFrame(wxTopLevelWindow* decorated, const DropShadow& shadow)
    : decorated_(decorated), size_(shadow.size()), opacity_(0.5), painter_(shadow)
{
    // The transparent background has to be chosen before the window exists;
    // the parent's screen tells whether translucent windows are composed.
    translucent_ = decorated && decorated->IsTransparentBackgroundSupported();
    if (translucent_)
        SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
    Create(decorated, wxID_ANY, "shadow", wxDefaultPosition, wxDefaultSize, kStyle, "frame");
    SetBackgroundColour(*wxBLACK);
    if (translucent_)
        Bind(wxEVT_PAINT, &ShadowDecoratorFrame::onPaint, this);
    passesInput_ = platform::setInputPassThrough(GetHandle());
    SetAutoLayout(false);
    followParent();
    // Registered after the first followParent, so the geometry is in place before events arrive.
    // Just one of the two ways is set up, and its flag tells the destructor which to undo.
    if (App* app = App::instance()) {
        app->addEventFilter(
            EventFilterEntry::member<ShadowDecoratorFrame, &ShadowDecoratorFrame::followParent>(
                this));
        filterRegistered_ = true;
    } else if (decorated) {
        decorated->Bind(wxEVT_MOVE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated->Bind(wxEVT_SIZE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated->Bind(wxEVT_SHOW, &ShadowDecoratorFrame::onParentEvent, this);
        decorated->Bind(wxEVT_ICONIZE, &ShadowDecoratorFrame::onParentEvent, this);
        boundToParent_ = true;
    }
}

ShadowDecoratorFrame::ShadowDecoratorFrame(wxTopLevelWindow* decorated, int size, double opacity,
                                           double strength)
    : ShadowDecoratorFrame(decorated, DropShadow(size, strength))
{
    opacity_ = opacity;
}

ShadowDecoratorFrame::~ShadowDecoratorFrame()
{
    // The filter and the handlers were given this frame's pointer and must go before it does. The
    // application object may be gone by then, so it is asked for again.
    if (filterRegistered_) {
        if (App* app = App::instance())
            app->removeEventFilter(
                EventFilterEntry::member<ShadowDecoratorFrame, &ShadowDecoratorFrame::followParent>(
                    this));
    }
    if (boundToParent_ && decorated_) {
        decorated_->Unbind(wxEVT_MOVE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated_->Unbind(wxEVT_SIZE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated_->Unbind(wxEVT_SHOW, &ShadowDecoratorFrame::onParentEvent, this);
        decorated_->Unbind(wxEVT_ICONIZE, &ShadowDecoratorFrame::onParentEvent, this);
    }
}

// With size 8, a window at (100, 100) of 300 x 200 gives an outer rectangle at (92, 92) of 316 x
// 216; innerFor then gives (8, 8) with 300 x 200.
wxRect ShadowDecoratorFrame::outerFor(const wxRect& parent, int size)
{
    return wxRect(parent).Inflate(size, size);
}

wxRect ShadowDecoratorFrame::innerFor(const wxRect& parent, int size)
{
    return wxRect(size, size, parent.width, parent.height);
}

void ShadowDecoratorFrame::onParentEvent(wxEvent& event)
{
    event.Skip();
    followParent();
}

int ShadowDecoratorFrame::followParent(wxEvent&)
{
    followParent();
    return -1;
}

void ShadowDecoratorFrame::followParent()
{
    if (!decorated_ || decorated_->IsBeingDeleted() || IsBeingDeleted())
        return;
    followsShown_ = decorated_->IsShown() && !decorated_->IsIconized();
    const bool onScreen = followsShown_ && CanSetTransparent();
    // Acts only on a difference, since with the filter this runs for each dispatched event. The
    // alpha is set before showing, so the frame does not appear opaque first; opacity 0.5 gives
    // 127.
    if (onScreen != IsShown()) {
        if (onScreen) {
            SetTransparent(wxByte(constantAlpha()));
            ShowWithoutActivating();
        } else {
            Hide();
        }
    }

    const wxRect parent = decorated_->GetScreenRect();
    // An unchanged rectangle ends the work here, which keeps the costly reshaping and rendering
    // off ordinary events.
    if (parent == lastParent_)
        return;
    lastParent_ = parent;
    outer_ = outerFor(parent, size_);
    inner_ = innerFor(parent, size_);
    SetSize(outer_, wxSIZE_AUTO);
    shape_ = wxRegion(0, 0, outer_.width, outer_.height);
    shape_.Subtract(inner_);
    SetShape(shape_);
    renderFrameBitmap();
    if (translucent_)
        Refresh();
}

void ShadowDecoratorFrame::renderFrameBitmap()
{
    // Dropped first, so that an early return below leaves an invalid bitmap, which onPaint skips,
    // and not a shadow of the old size.
    frameBitmap_ = wxNullBitmap;
    if (outer_.width <= 0 || outer_.height <= 0)
        return;
    wxBitmap bitmap(outer_.width, outer_.height, 32);
    if (!bitmap.IsOk())
        return;
    bitmap.UseAlpha();
    {
        // Transparent black before the shadow goes on.
        wxAlphaPixelData pixels(bitmap);
        if (!pixels)
            return;
        wxAlphaPixelData::Iterator row(pixels);
        for (int y = 0; y < outer_.height; ++y) {
            wxAlphaPixelData::Iterator at = row;
            for (int x = 0; x < outer_.width; ++x, ++at) {
                at.Red() = 0;
                at.Green() = 0;
                at.Blue() = 0;
                at.Alpha() = 0;
            }
            row.OffsetY(pixels, 1);
        }
    }
    {
        // The pixel access above has ended with its block before the bitmap is selected here, and
        // this block deselects it before it is stored.
        wxMemoryDC dc(bitmap);
        painter_.paint(dc, inner_);
    }
    frameBitmap_ = bitmap;
    ++renderCount_;
}

void ShadowDecoratorFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (frameBitmap_.IsOk())
        dc.DrawBitmap(frameBitmap_, 0, 0, true);
}

ShadowFrame::ShadowFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& position, const wxSize& size, long style,
                         const wxString& name)
    : wxFrame(parent, id, title, position, size, style, name)
{}

ShadowFrame::~ShadowFrame()
{
    if (ShadowDecoratorFrame* decorator = decorator_.get()) {
        // Cleared before Destroy, so decorator() no longer returns a frame that is going away.
        decorator_ = nullptr;
        decorator->Destroy();
    }
}

ShadowDecoratorFrame* ShadowFrame::decorate(const DropShadow& shadow)
{
    if (ShadowDecoratorFrame* old = decorator_.get())
        old->Destroy();
    auto* decorator = new ShadowDecoratorFrame(this, shadow);
    decorator_ = decorator;
    return decorator;
}

} // namespace korr::gui::wx
