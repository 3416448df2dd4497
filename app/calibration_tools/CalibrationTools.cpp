#include "app/calibration_tools/CalibrationTools.h"

#include "app/calibration_tools/EditMetaObjectVisitor.h"
#include "app/calibration_tools/LogMapBuilderDialog.h"
#include "app/calmodel/UserLogMap.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"

namespace korr {

EditorToolOpeners withCalibrationTools(EditorToolOpeners openers)
{
    openers.open[int(EditorTool::LogMapBuilder)] = [](MetaModelView& view) {
        return view.objectModel() && view.objectModel()->isLogMap() && openLogMapBuilder(view);
    };
    // A view of a user log map edits its definition in the log map's dialog.
    openers.open[int(EditorTool::UserLogMap)] = [](MetaModelView& view) {
        IMetaObjectModel* model = view.objectModel();
        auto* logMap = model ? dynamic_cast<UserLogMap*>(model->getObject()) : nullptr;
        return logMap && editUserObject(logMap);
    };
    return openers;
}

} // namespace korr
