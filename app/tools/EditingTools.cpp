#include "app/tools/EditingTools.h"

#include "app/tools/PercentChangeDialog.h"

namespace korr {

EditorToolOpeners withEditingTools(EditorToolOpeners openers)
{
    openers.open[int(EditorTool::PercentChange)] = [](MetaModelView& view) {
        return openPercentChange(view);
    };
    return openers;
}

} // namespace korr
