#pragma once
// The editing tools and dialogs a calibration object view opens but that
// their own libraries build (the smoothing and sparse fill tools, percent
// change, the function tool, corrections, the log-map builder, injectors,
// rescale, optimise, un-optimise and the user log map dialog). Their owners install an
// opener through the scoped hook; until one is installed for a tool, the
// view's menu item for it stays disabled. Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <vector>

class wxWindow;

namespace korr {

class IMetaObjectModel;
class MetaModelView;

enum class EditorTool : int
{
    Smoothing,
    SparseFill,
    PercentChange,
    Function,
    Corrections,
    LogMapBuilder,
    Injectors,
    Rescale,
    Optimise,
    Unoptimise,
    UserLogMap,
    Count,
};

// The tools the definition-item lists use (they are no object views): each
// empty until the tools' library fills it in.
struct ItemListTools
{
    // Runs the "Percentage Change" dialog modally for the window; true on OK
    // with the percentage and whether the absolute mode was chosen.
    std::function<bool(wxWindow& parent, double& percent, bool& absolute)> askPercentChange;
    // Opens the function dialog modeless for the window with the title and
    // expression; every apply calls `applied` with the expression applied
    // while the dialog is open. The dialog, or null.
    std::function<wxWindow*(wxWindow& parent, const String& title, const String& expression,
                            std::function<void(const String&)> applied)>
        openFunction;
    // Runs the expression over each model in order, stopping at the first it
    // fails for (its error shown); false then.
    std::function<bool(const std::vector<IMetaObjectModel*>& models, const String& expression)>
        runFunction;
};

// Chooses an aspect file in the calibration browser (its aspect mode) with
// the title, starting in `folder` and leaving there the folder the user
// ended in; the path, empty when cancelled.
using AspectFileChooser =
    std::function<String(wxWindow& parent, const String& title, String& folder)>;

// One opener per tool: it opens the tool for the view (false: it could not).
struct EditorToolOpeners
{
    std::function<bool(MetaModelView&)> open[int(EditorTool::Count)];
    ItemListTools itemLists;
    // For the dashboard's aspect selector.
    AspectFileChooser chooseAspectFile;
};

struct EditorToolOpenersTag;
using EditorToolOpenersHook = GlobalHook<EditorToolOpenersTag, EditorToolOpeners>;

// Whether an opener for the tool is installed.
bool hasEditorTool(EditorTool tool);
// Opens the tool for the view; false without an opener.
bool openEditorTool(EditorTool tool, MetaModelView& view);
// A copy of the item lists' tools installed (empty functions where none is).
ItemListTools itemListTools();
// Whether an aspect file chooser is installed; the chooser's answer (empty
// without one).
bool hasAspectFileChooser();
String chooseAspectFile(wxWindow& parent, const String& title, String& folder);

} // namespace korr
