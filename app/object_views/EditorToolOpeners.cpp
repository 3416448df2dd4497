#include "app/object_views/EditorToolOpeners.h"

namespace korr {

bool hasEditorTool(EditorTool tool)
{
    const int n = int(tool);
    if (n < 0 || n >= int(EditorTool::Count))
        return false;
    return bool(EditorToolOpenersHook::get().open[n]);
}

bool openEditorTool(EditorTool tool, MetaModelView& view)
{
    if (!hasEditorTool(tool))
        return false;
    // A copy: the opener may end its own guard while it runs.
    const std::function<bool(MetaModelView&)> opener = EditorToolOpenersHook::get().open[int(tool)];
    return opener(view);
}

ItemListTools itemListTools()
{
    return EditorToolOpenersHook::get().itemLists;
}

bool hasAspectFileChooser()
{
    return bool(EditorToolOpenersHook::get().chooseAspectFile);
}

String chooseAspectFile(wxWindow& parent, const String& title, String& folder)
{
    // A copy: the chooser may end its own guard while it runs.
    const AspectFileChooser chooser = EditorToolOpenersHook::get().chooseAspectFile;
    return chooser ? chooser(parent, title, folder) : String();
}

} // namespace korr
