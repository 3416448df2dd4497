/*
 * Connects the editing tools to the views by storing small callables in the table of openers.
 * withEditingTools takes the table by value, overwrites its own slots and returns it, so slots it
 * does not touch keep what the caller put there. The item lists get three further functions, for
 * asking a percentage, editing a function and running one over several models.
 */
#include "app/tools/EditingTools.h"

#include "app/object_views/MetaModelView.h"
#include "app/tools/ApplyCorrectionsDialog.h"
#include "app/tools/FillFrame.h"
#include "app/tools/FilterFrame.h"
#include "app/tools/FuelMapCommands.h"
#include "app/tools/FunctionDialog.h"
#include "app/tools/FunctionScript.h"
#include "app/tools/PercentChangeDialog.h"
#include "app/tools/ResizeInjectorsDialog.h"
#include "core/runtime/settings/Settings.h"
#include "gui/windows/ModalLoop.h"

namespace korr {

namespace {

// Leaves percent and absolute untouched unless the dialog ends with OK.
bool askPercentChange(wxWindow& parent, double& percent, bool& absolute)
{
    ISettings* user = installedUserSettings();
    std::function<void()> save;
    // The cast yields null for missing settings or another implementation of ISettings; save then
    // stays empty and the dialog gets no way to write the store.
    if (auto* store = dynamic_cast<Settings*>(user))
        save = [store] {
            try {
                store->save();
            } catch (const std::exception&) {
                // The mode still holds for this run.
            }
        };
    PercentChangeDialog dialog(&parent, user, std::move(save));
    const int code = gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (code != wxID_OK)
        return false;
    percent = dialog.percent();
    absolute = dialog.isAbsolute();
    return true;
}

wxWindow* openItemFunction(wxWindow& parent, const String& title, const String& expression,
                           std::function<void(const String&)> applied)
{
    auto* dialog = new FunctionDialog(&parent, title);
    dialog->destroyOnClose = true;
    dialog->setScript(expression);
    dialog->selectScript();
    // The dialog is modeless and outlives this call, so the handler holds its own copy of the
    // callback, which may be empty.
    dialog->scriptApplied.connect([applied](const String& script, bool) {
        if (applied)
            applied(script);
    });
    dialog->Show();
    return dialog;
}

} // namespace

EditorToolOpeners withEditingTools(EditorToolOpeners openers)
{
    // These work on the item lists, not on a single view, and so have no EditorTool slot.
    openers.itemLists.askPercentChange = askPercentChange;
    openers.itemLists.openFunction = openItemFunction;
    openers.itemLists.runFunction = [](const std::vector<IMetaObjectModel*>& models,
                                       const String& expression) {
        return applyFunctionScriptToModels(models, expression, showFunctionScriptError);
    };
    openers.open[int(EditorTool::PercentChange)] = [](MetaModelView& view) {
        return openPercentChange(view);
    };
    openers.open[int(EditorTool::Function)] = [](MetaModelView& view) {
        return openFunctionDialog(view);
    };
    // A view without model gets no window. Otherwise open replaces the view's present window, and
    // its pointer turns into true; smoothing below works alike.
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
