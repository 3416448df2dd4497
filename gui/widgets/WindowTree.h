#pragma once
// Delivery of one event to every window of a tree.
class wxEvent;
class wxWindow;

namespace korr {

// Every window of the tree below `window` processes the event exactly once,
// children before their parent, the window itself last; none passes it on to
// its parents. The settings code tells the application's windows this way
// that the settings changed.
void sendToWindowTree(wxWindow* window, wxEvent& event);

} // namespace korr
