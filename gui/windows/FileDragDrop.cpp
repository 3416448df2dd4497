#include "gui/windows/FileDragDrop.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <wx/artprov.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <algorithm>

namespace korr::gui::wx {

bool planFileDrop(const std::vector<String>& files, const String& targetFolder,
                  std::vector<String>& sources, std::vector<String>& destinations)
{
    sources.clear();
    destinations.clear();
    if (files.empty() || targetFolder.empty())
        return false;
    // Lists from other programs are taken as they come: a folder may end in
    // a separator (it has no name then, nor the parent it lies in), a path
    // may come twice (its second move would fail after the first moved it),
    // and a relative path would name a file of ours, not of theirs.
    std::vector<String> paths;
    for (String file : files) {
        while (file.length() > 1 && file.EndsWith(L"/"))
            file.RemoveLast();
        if (!isAbsolutePath(file) || isSameOrParentFolder(file, targetFolder))
            return false;
        if (std::find(paths.begin(), paths.end(), file) == paths.end())
            paths.push_back(std::move(file));
    }
    for (const String& file : paths) {
        if (isSameFile(parentPath(file), targetFolder))
            continue;
        sources.push_back(file);
        destinations.push_back(combinePath(targetFolder, fileName(file)));
    }
    return !sources.empty();
}

bool moveDroppedFiles(const std::vector<String>& files, const String& targetFolder)
{
    std::vector<String> sources;
    std::vector<String> destinations;
    if (!planFileDrop(files, targetFolder, sources, destinations))
        return false;
    // The folder as the one target (each source keeps its name in it): a
    // single full target path would be taken for the folder to move into,
    // and a folder named after the file made around it.
    return moveFiles(sources, {targetFolder}) == 0;
}

int runFileDrag(wxWindow* window, const std::vector<String>& paths)
{
    wxFileDataObject data;
    for (const String& path : paths)
        if (!path.empty())
            data.AddFile(path);
    if (data.GetFilenames().empty())
        return wxDragNone;
    if (const FileDragLoop& loop = FileDragLoopHook::get())
        return loop(window, data);
    // One picture whatever the drop would do.
    const wxIcon icon = wxArtProvider::GetIcon(wxART_NORMAL_FILE, wxART_OTHER);
    wxDropSource source(data, window, icon, icon, icon);
    return source.DoDragDrop(wxDrag_AllowMove);
}

} // namespace korr::gui::wx
