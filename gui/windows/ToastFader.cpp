#include "gui/windows/ToastFader.h"

#include <algorithm>
#include <wx/toplevel.h>

namespace korr::gui::wx {

ToastFader::ToastFader(wxEvtHandler& owner, wxTopLevelWindow* frame, std::function<void()> tick)
    : frame_(frame)
{
    timer_.SetOwner(&owner);
    owner.Bind(wxEVT_TIMER, [tick = std::move(tick)](wxTimerEvent&) { tick(); });
}

int ToastFader::fadeAlpha(std::uint64_t elapsed, int duration, int target, bool fadingIn)
{
    if (elapsed >= std::uint64_t(duration))
        return fadingIn ? target : 0;
    const auto t = std::int64_t(elapsed);
    return int((fadingIn ? t : duration - t) * target / duration);
}

void ToastFader::setOpacity(int alpha)
{
    if (alpha == alpha_)
        return;
    if (frame_ && frame_->CanSetTransparent())
        frame_->SetTransparent(wxByte(std::clamp(alpha, 0, 255)));
    alpha_ = alpha;
}

void ToastFader::startFade(bool fadingIn, int duration)
{
    fading_ = true;
    fadingIn_ = fadingIn;
    duration_ = duration;
    clock_.restart();
    timer_.Start(kTickMs);
}

void OwnerFollower::follow(wxWindow* owner)
{
    if (wxWindow* previous = owner_.get()) {
        previous->Unbind(wxEVT_SIZE, &OwnerFollower::onResize, this);
        previous->Unbind(wxEVT_SIZING, &OwnerFollower::onMove, this);
        previous->Unbind(wxEVT_MOVE, &OwnerFollower::onMove, this);
        previous->Unbind(wxEVT_ACTIVATE, &OwnerFollower::onMove, this);
        previous->Unbind(wxEVT_PAINT, &OwnerFollower::onPaint, this);
    }
    owner_ = owner;
    if (!owner)
        return;
    owner->Bind(wxEVT_SIZE, &OwnerFollower::onResize, this);
    owner->Bind(wxEVT_SIZING, &OwnerFollower::onMove, this);
    owner->Bind(wxEVT_MOVE, &OwnerFollower::onMove, this);
    owner->Bind(wxEVT_ACTIVATE, &OwnerFollower::onMove, this);
    owner->Bind(wxEVT_PAINT, &OwnerFollower::onPaint, this);
}

void OwnerFollower::onResize(wxEvent& event)
{
    event.Skip();
    calls_.resized();
}

void OwnerFollower::onMove(wxEvent& event)
{
    event.Skip();
    calls_.moved();
}

void OwnerFollower::onPaint(wxEvent& event)
{
    event.Skip();
    calls_.painted();
}

} // namespace korr::gui::wx
