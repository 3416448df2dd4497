#include "gui/windows/ShadowDecoratorFrame.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/region.h>

namespace korr::gui::wx {

ShadowDecoratorFrame::ShadowDecoratorFrame(wxTopLevelWindow* decorated, int size, double opacity,
                                           double strength)
    : decorated_(decorated), size_(size), opacity_(opacity), painter_(size, strength)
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
    SetAutoLayout(false);
    if (decorated) {
        decorated->Bind(wxEVT_MOVE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated->Bind(wxEVT_SIZE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated->Bind(wxEVT_SHOW, &ShadowDecoratorFrame::onParentEvent, this);
    }
    followParent();
}

ShadowDecoratorFrame::~ShadowDecoratorFrame()
{
    if (decorated_) {
        decorated_->Unbind(wxEVT_MOVE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated_->Unbind(wxEVT_SIZE, &ShadowDecoratorFrame::onParentEvent, this);
        decorated_->Unbind(wxEVT_SHOW, &ShadowDecoratorFrame::onParentEvent, this);
    }
}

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

void ShadowDecoratorFrame::followParent()
{
    if (!decorated_ || decorated_->IsBeingDeleted())
        return;
    followsShown_ = decorated_->IsShown();
    const bool onScreen = followsShown_ && CanSetTransparent();
    if (onScreen != IsShown()) {
        if (onScreen) {
            SetTransparent(wxByte(constantAlpha()));
            ShowWithoutActivating();
        } else {
            Hide();
        }
    }

    const wxRect parent = decorated_->GetScreenRect();
    if (parent == lastParent_)
        return;
    lastParent_ = parent;
    outer_ = outerFor(parent, size_);
    inner_ = innerFor(parent, size_);
    SetSize(outer_, wxSIZE_AUTO);
    wxRegion shape(0, 0, outer_.width, outer_.height);
    shape.Subtract(inner_);
    SetShape(shape);
    renderFrameBitmap();
    if (translucent_)
        Refresh();
}

void ShadowDecoratorFrame::renderFrameBitmap()
{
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
        wxMemoryDC dc(bitmap);
        painter_.paint(dc, inner_);
    }
    frameBitmap_ = bitmap;
}

void ShadowDecoratorFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (frameBitmap_.IsOk())
        dc.DrawBitmap(frameBitmap_, 0, 0, true);
}

} // namespace korr::gui::wx
