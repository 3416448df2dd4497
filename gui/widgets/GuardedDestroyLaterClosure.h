#pragma once
// A message delegate that destroys a window later: it holds a guarded pointer
// to the window and, when the main thread runs it and the window still
// exists, calls the window's Destroy. A window that went meanwhile is left
// alone. The window type must derive from both wxWindow and GuardedObject.
//
//   postGuardedDestroyLater(tip);   // Destroy after the current event
//
// Main thread only (the window is guarded on the thread that owns it).
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <memory>

namespace korr::gui::wx {

template <class Window>
class GuardedDestroyLaterClosure final : public MessageDelegate
{
public:
    explicit GuardedDestroyLaterClosure(Window* window) : target_(window) {}

    void invoke() override
    {
        if (Window* window = target_.get())
            window->Destroy();
    }
    MessageDelegate* clone() const override { return new GuardedDestroyLaterClosure(*this); }

    Window* target() const { return target_.get(); }

private:
    GuardedPtr<Window> target_;
};

// Posts a GuardedDestroyLaterClosure for the window through the main-thread
// message-delegate server. Null posts nothing.
template <class Window>
void postGuardedDestroyLater(Window* window)
{
    if (window)
        MessageDelegateServer::instance().post(
            std::make_unique<GuardedDestroyLaterClosure<Window>>(window));
}

} // namespace korr::gui::wx
