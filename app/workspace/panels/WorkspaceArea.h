#pragma once
// Where the workspace's tool panels find the main frame's workspace dock
// area: among the window's parents, else in the tree of the application's
// top window (a panel in an auto-hide flyout or not yet docked). Null when
// there is none. Main thread only.
class wxWindow;

namespace txcore {

class WorkspaceDockArea;

WorkspaceDockArea* workspaceAreaOf(wxWindow* window);

// Shows the window through its workspace dock area (out of an auto-hide
// strip), leaving the keyboard focus where it was. False when no area
// found it.
bool revealInWorkspace(wxWindow* window);

// Whether the docked window that hosts `window` is auto-hidden.
bool isAutoHiddenInWorkspace(wxWindow* window);

} // namespace txcore
