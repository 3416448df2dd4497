#include "gui/widgets/TransientWindow.h"

#include "gui/widgets/AnimTimer.h"

#include <wx/event.h>

namespace korr::gui::wx {

TransientWindow::TransientWindow(wxWindow* parent, int flags) : wxPopupWindow(parent, flags)
{
    Bind(wxEVT_KEY_DOWN, &TransientWindow::onKey, this);
    Bind(wxEVT_KEY_UP, &TransientWindow::onKey, this);
    Bind(wxEVT_CHAR, &TransientWindow::onKey, this);
}

TransientWindow::~TransientWindow() = default;

void TransientWindow::showWithoutFocus()
{
    // A popup window of the GUI library never takes the focus when shown.
    Show(true);
}

void TransientWindow::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    Hide();
    dismissed.emit();
    destroyLater(this);
}

void TransientWindow::onKey(wxKeyEvent& event)
{
    bool passOn = true;
    if (content_) {
        event.Skip(false);
        const bool handled = content_->SafelyProcessEvent(event);
        passOn = !handled || event.GetSkipped();
    }
    if (passOn && event.GetKeyCode() == WXK_ESCAPE) {
        event.Skip(false);
        dismiss();
        return;
    }
    event.Skip(passOn);
}

} // namespace korr::gui::wx
