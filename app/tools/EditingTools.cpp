#include "app/tools/EditingTools.h"

#include "app/editors/MetaModelView.h"
#include "app/tools/ApplyCorrectionsDialog.h"
#include "app/tools/FillFrame.h"
#include "app/tools/FilterFrame.h"
#include "app/tools/FuelMapCommands.h"
#include "app/tools/FunctionDialog.h"
#include "app/tools/PercentChangeDialog.h"
#include "app/tools/ResizeInjectorsDialog.h"

namespace korr {

EditorToolOpeners withEditingTools(EditorToolOpeners openers)
{
    openers.open[int(EditorTool::PercentChange)] = [](MetaModelView& view) {
        return openPercentChange(view);
    };
    openers.open[int(EditorTool::Function)] = [](MetaModelView& view) {
        return openFunctionDialog(view);
    };
    openers.open[int(EditorTool::SparseFill)] = [](MetaModelView& view) {
        return view.objectModel() && FillFrame::open(view);
    };
    openers.open[int(EditorTool::Smoothing)] = [](MetaModelView& view) {
        return view.objectModel() && FilterFrame::open(view);
    };
    openers.open[int(EditorTool::Injectors)] = [](MetaModelView& view) {
        return openResizeInjectors(view);
    };
    openers.open[int(EditorTool::Rescale)] = [](MetaModelView& view) {
        return runRescaleFuelMap(view);
    };
    openers.open[int(EditorTool::Optimise)] = [](MetaModelView& view) {
        return runOptimiseFuelMap(view);
    };
    openers.open[int(EditorTool::Unoptimise)] = [](MetaModelView& view) {
        return runUnoptimiseFuelMap(view);
    };
    openers.open[int(EditorTool::Corrections)] = [](MetaModelView& view) {
        return openCorrections(view);
    };
    return openers;
}

} // namespace korr
