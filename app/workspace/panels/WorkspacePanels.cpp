#include "app/workspace/panels/WorkspacePanels.h"

#include "app/views/ViewRegistry.h"

namespace txcore {

void registerWorkspacePanels()
{
    [[maybe_unused]] korr::ViewRegistry& views = korr::ViewRegistry::instance();
}

} // namespace txcore
