#include "gui/windows/ShadowDecoratorFrame.h"

#include <wx/region.h>

namespace korr::gui::wx {

ShadowDecoratorFrame::ShadowDecoratorFrame(wxTopLevelWindow* decorated, int size, double opacity)
    : wxFrame(decorated, wxID_ANY, "shadow", wxDefaultPosition, wxDefaultSize, kStyle, "frame"),
      decorated_(decorated), size_(size), opacity_(opacity)
{
    SetBackgroundColour(*wxBLACK);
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
}

} // namespace korr::gui::wx
