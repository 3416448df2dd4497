#include "gui/windows/FileDragDrop.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <wx/artprov.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>

namespace korr::gui::wx {

namespace {

FileDragLoop& dragLoop()
{
    static FileDragLoop loop;
    return loop;
}

} // namespace

bool planFileDrop(const std::vector<String>& files, const String& targetFolder,
                  std::vector<String>& sources, std::vector<String>& destinations)
{
    sources.clear();
    destinations.clear();
    if (files.empty() || targetFolder.empty())
        return false;
    for (const String& file : files)
        if (file.empty() || isSameOrParentFolder(file, targetFolder))
            return false;
    for (const String& file : files) {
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

FileDragLoop setFileDragLoop(FileDragLoop loop)
{
    FileDragLoop previous = std::move(dragLoop());
    dragLoop() = std::move(loop);
    return previous;
}

int runFileDrag(wxWindow* window, const std::vector<String>& paths)
{
    wxFileDataObject data;
    for (const String& path : paths)
        if (!path.empty())
            data.AddFile(path);
    if (data.GetFilenames().empty())
        return wxDragNone;
    if (const FileDragLoop& loop = dragLoop())
        return loop(window, data);
    // One picture whatever the drop would do.
    const wxIcon icon = wxArtProvider::GetIcon(wxART_NORMAL_FILE, wxART_OTHER);
    wxDropSource source(data, window, icon, icon, icon);
    return source.DoDragDrop(wxDrag_AllowMove);
}

} // namespace korr::gui::wx
