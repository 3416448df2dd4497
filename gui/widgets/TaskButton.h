#pragma once
// korr::gui::wx::TaskButton: a command link, the large button of task
// dialogs: an icon, a label and a second line, the description. It is the
// GUI library's command link button (drawn by the toolkit of the platform)
// and emits `clicked` as the toolkit's Button does. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <wx/commandlinkbutton.h>

namespace korr::gui::wx {

class TaskButton : public wxCommandLinkButton, public GuardedObject
{
public:
    struct Content
    {
        Icon icon;
        String label;
        String description;
    };

    TaskButton(wxWindow* parent, wxWindowID id, const Content& content);

    const Content& content() const { return content_; }

    Signal<> clicked;

private:
    Content content_;
};

} // namespace korr::gui::wx
