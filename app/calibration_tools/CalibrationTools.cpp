#include "app/calibration_tools/CalibrationTools.h"

#include "app/calibration_tools/LogMapBuilderDialog.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"

namespace korr {

EditorToolOpeners withCalibrationTools(EditorToolOpeners openers)
{
    openers.open[int(EditorTool::LogMapBuilder)] = [](MetaModelView& view) {
        return view.objectModel() && view.objectModel()->isLogMap() && openLogMapBuilder(view);
    };
    return openers;
}

} // namespace korr
