#pragma once
// The workspace's tool panels and page views by class name: start-up calls
// `registerWorkspacePanels()` once, before the main frame is built, to enter
// them in the view registry (the frame's tool windows make their panels from
// there by class name).

namespace txcore {

void registerWorkspacePanels();

} // namespace txcore
