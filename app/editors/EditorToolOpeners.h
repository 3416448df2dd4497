#pragma once
// The editing tools and dialogs a calibration object view opens but that
// their own libraries build (the smoothing and sparse fill tools, percent
// change, the function tool, corrections, the log-map builder, injectors,
// rescale, optimise, un-optimise and the user log map dialog). Their owners install an
// opener through the scoped hook; until one is installed for a tool, the
// view's menu item for it stays disabled. Main thread only.
#include "platform/hooks/GlobalHook.h"

#include <functional>

namespace korr {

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

// One opener per tool: it opens the tool for the view (false: it could not).
struct EditorToolOpeners
{
    std::function<bool(MetaModelView&)> open[int(EditorTool::Count)];
};

struct EditorToolOpenersTag;
using EditorToolOpenersHook = GlobalHook<EditorToolOpenersTag, EditorToolOpeners>;

// Whether an opener for the tool is installed.
bool hasEditorTool(EditorTool tool);
// Opens the tool for the view; false without an opener.
bool openEditorTool(EditorTool tool, MetaModelView& view);

} // namespace korr
