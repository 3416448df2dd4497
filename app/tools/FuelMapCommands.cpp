#include "app/tools/FuelMapCommands.h"

#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"
#include "gui/windows/AppMessageBox.h"

namespace korr {

namespace {

namespace gw = gui::wx;

using Tool = bool (*)(IMetaObjectModel* model, const FuelMapTools::Notify& notify);

bool run(MetaModelView& view, Tool tool)
{
    IMetaObjectModel* model = view.objectModel();
    if (!model)
        return false;
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    wxWindow* parent = &view;
    tool(model, [parent, alive](FuelMapTools::MessageKind kind, const String& text) {
        wxWindow* over = alive ? parent : nullptr;
        if (kind == FuelMapTools::MessageKind::Warning)
            gw::AppWarningMessageBox(text, wxOK, over);
        else
            gw::AppMessageBox(text, wxOK | wxICON_INFORMATION, over);
    });
    if (alive)
        view.Refresh();
    return true;
}

} // namespace

bool runRescaleFuelMap(MetaModelView& view)
{
    return run(view, [](IMetaObjectModel* model, const FuelMapTools::Notify& notify) {
        return FuelMapTools::rescaleFuelMap(model, false, notify);
    });
}

bool runOptimiseFuelMap(MetaModelView& view)
{
    return run(view, &FuelMapTools::optimiseFuelMap);
}

bool runUnoptimiseFuelMap(MetaModelView& view)
{
    return run(view, &FuelMapTools::unoptimiseFuelMap);
}

} // namespace korr
