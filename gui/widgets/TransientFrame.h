#pragma once
// korr::gui::wx::TransientFrame: the borderless frame base of windows that
// float over their parent for a moment without taking the focus (the rich
// tooltip). It shows without activation; closing it (its close() or a close
// request of the window system) emits `closing` with the frame first, then
// destroys the frame when destroyOnClose is set, else only hides it, so that
// the frame can be shown again. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/frame.h>

class wxCloseEvent;

namespace korr::gui::wx {

class TransientFrame : public wxFrame, public GuardedObject
{
public:
    TransientFrame(wxWindow* parent, long style);
    ~TransientFrame() override;

    // Shows the frame where it is, leaving the active window as it is.
    void showWithoutActivation();
    // Emits closing, then destroys or hides the frame.
    void close();

    Signal<TransientFrame*> closing;
    bool destroyOnClose = false;

    bool AcceptsFocus() const override { return false; }

private:
    void onClose(wxCloseEvent& event);
};

} // namespace korr::gui::wx
