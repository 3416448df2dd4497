#include "app/calibration_tools/CalibrationTools.h"

#include "app/calibration_tools/CalBrowser.h"
#include "app/calibration_tools/LogMapBuilderDialog.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"

namespace korr {

EditorToolOpeners withCalibrationTools(EditorToolOpeners openers)
{
    openers.open[int(EditorTool::LogMapBuilder)] = [](MetaModelView& view) {
        return view.objectModel() && view.objectModel()->isLogMap() && openLogMapBuilder(view);
    };
    openers.chooseAspectFile = [](wxWindow& parent, const String& title, String& folder) {
        txcore::CalBrowser browser(&parent, title,
                                   txcore::CalBrowser::Aspect | txcore::CalBrowser::AspectX, false,
                                   folder);
        if (browser.ShowModal() != wxID_OK)
            return String();
        folder = browser.folder();
        return browser.path();
    };
    return openers;
}

} // namespace korr
