/*
 * Sends one event depth-first: a child with children of its own is handled by recursion, a leaf
 * directly, and the window itself after them, with the same event object reused throughout.
 */
#include "gui/widgets/WindowTree.h"

#include <wx/event.h>
#include <wx/window.h>

namespace korr {
namespace {

void processHere(wxWindow* window, wxEvent& event)
{
    event.StopPropagation(); // propagation level 0: parents do not see it
    window->GetEventHandler()->ProcessEvent(event);
}

} // namespace

void sendToWindowTree(wxWindow* window, wxEvent& event)
{
    if (!window)
        return;
    for (wxWindow* child : window->GetChildren()) {
        if (!child->GetChildren().empty())
            sendToWindowTree(child, event);
        else
            processHere(child, event);
    }
    processHere(window, event);
}

} // namespace korr
