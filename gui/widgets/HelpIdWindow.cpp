/*
 * Ties a help id to a window through an event handler bound to it, so no separate table of windows
 * is kept here.
 */
#include "gui/widgets/HelpIdWindow.h"

#include "core/runtime/help/HelpId.h"

#include <wx/window.h>

namespace korr {

void AssignHelpId(const HelpIdData& data, wxWindow* window)
{
    if (!window)
        return;
    window->SetToolTip(data.tip);
    if (!data.title.empty())
        window->SetLabel(data.title);
    // The id is copied: the data may be a caller's temporary.
    window->Bind(KORR_EVT_GET_HELP_ID,
                 [id = data.id](GetHelpIdEvent& event) { event.setAnswer(id); });
}

void assignHelpId(const std::string& id, wxWindow* window)
{
    if (window)
        AssignHelpId(findHelpId(id), window);
}

std::string helpIdOf(wxWindow* window)
{
    if (!window)
        return std::string();
    // ProcessEvent runs the handlers before it returns, so the answer can be read from the local
    // event straight away.
    GetHelpIdEvent event;
    window->GetEventHandler()->ProcessEvent(event);
    return event.answer();
}

} // namespace korr
