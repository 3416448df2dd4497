#include "app/workspace/panels/WorkspacePanels.h"

#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "app/workspace/panels/NotesView.h"
#include "app/workspace/panels/StatusPane.h"
#include "app/workspace/panels/ValidateCalPane.h"

namespace txcore {

void registerWorkspacePanels()
{
    [[maybe_unused]] korr::ViewRegistry& views = korr::ViewRegistry::instance();
    registerNotesViews();
    registerStatusPane();
    registerValidateCalPane();
    registerLayoutHierarchyPanel();
}

} // namespace txcore
