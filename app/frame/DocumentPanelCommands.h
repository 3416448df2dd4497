#pragma once
// The commands of the document panel: "New Tab..." (a work page, after its
// dialog), "New Nested Tab..." (a tabs view), the layout lock (all tabs,
// following the command's check mark), the previous and next tab group and
// the tab group pop-up of the tab bar. Each does nothing while the frame has
// no document panel.
#include "app/frame/CommandRegistry.h"

#include <functional>

namespace txcore {

class MainDocumentPanel;

void registerDocumentPanelCommands(CommandRegistry& commands,
                                   std::function<MainDocumentPanel*()> panel);

} // namespace txcore
