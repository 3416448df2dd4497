#include "gui/widgets/testsupport/RealInput.h"

#include "gui/graphics/testsupport/Settle.h"

#include <wx/uiaction.h>

namespace korr::testing {

// What the window hears of the pointer, while the watch lives.
class PointerClick::Watch
{
public:
    explicit Watch(wxWindow& window) : window_(&window)
    {
        window.Bind(wxEVT_ENTER_WINDOW, &Watch::onEnter, this);
        window.Bind(wxEVT_MOTION, &Watch::onEnter, this);
        window.Bind(wxEVT_LEFT_UP, &Watch::onRelease, this);
    }
    ~Watch()
    {
        if (wxWindow* window = window_.get()) {
            window->Unbind(wxEVT_ENTER_WINDOW, &Watch::onEnter, this);
            window->Unbind(wxEVT_MOTION, &Watch::onEnter, this);
            window->Unbind(wxEVT_LEFT_UP, &Watch::onRelease, this);
        }
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool entered = false;
    bool released = false;

private:
    void onEnter(wxMouseEvent& event)
    {
        entered = true;
        event.Skip();
    }
    void onRelease(wxMouseEvent& event)
    {
        released = true;
        event.Skip();
    }

    wxWeakRef<wxWindow> window_;
};

namespace {

using PointerWatch = PointerClick::Watch;

// A move by one pixel and back: a pointer already inside still moves.
void aim(const wxWindow& window, bool nudge)
{
    const wxPoint centre = screenCentre(window);
    wxUIActionSimulator simulator;
    if (nudge)
        simulator.MouseMove(centre + wxPoint(1, 0));
    simulator.MouseMove(centre);
}

} // namespace

wxPoint screenCentre(const wxWindow& window)
{
    const wxRect rect = window.GetScreenRect();
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

bool pointInto(wxWindow& window)
{
    PointerWatch watch(window);
    return settleUntil(
        [&] {
            aim(window, !watch.entered);
            return watch.entered;
        },
        kDisplayWait, Round::Yield);
}

bool clickWithPointer(wxWindow& window)
{
    if (!pointInto(window))
        return false;
    PointerWatch watch(window);
    wxUIActionSimulator().MouseClick();
    return settleUntil([&] { return watch.released; }, kDisplayWait, Round::YieldPending);
}

PointerClick::PointerClick(wxWindow& window)
    : window_(&window), watch_(std::make_unique<Watch>(window))
{}

PointerClick::~PointerClick() = default;

bool PointerClick::step()
{
    wxWindow* window = window_.get();
    if (!window || (clicked_ && watch_->released))
        return true;
    if (!watch_->entered) {
        aim(*window, true);
        return false;
    }
    if (!clicked_) {
        clicked_ = true;
        watch_->released = false;
        wxUIActionSimulator().MouseClick();
    }
    return false;
}

} // namespace korr::testing
