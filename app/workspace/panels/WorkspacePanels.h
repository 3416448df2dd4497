#pragma once
// The workspace's tool panels and page views by class name: start-up calls
// `registerWorkspacePanels()` once, before the main frame is built, to enter
// them in the view registry (the frame's tool windows and the layouts make
// their panels from there by class name, in any letter case; an unknown name
// makes nothing, and a panel whose reading throws is destroyed).
//
// One line per panel: a panel that exists once ("ViewsPanel") is kept by its
// registration, which hands out the live one, moved under the parent asking
// when that is another; the others are made new on each request. The view
// explorer is handed `itemOperations` (null: its item operations stay
// disabled), which the caller keeps alive while panels are made.

namespace txcore {

class IViewItemOperations;

void registerWorkspacePanels(IViewItemOperations* itemOperations = nullptr);

} // namespace txcore
