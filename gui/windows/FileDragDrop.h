#pragma once
// Files dragged out of and dropped onto the file browser's grids (the file
// list and the folder tree).
//
// A drag out offers the paths as a file list (wxFileDataObject; a URI list on
// this desktop) through the platform's drag loop, so that other programs and
// the application's own drop targets take it alike; a move is allowed. The
// loop can be replaced (tests drive a drag without a pointer).
//
// A drop is checked path by path before anything moves: nothing moves when
// any dropped path is the target folder or one of its ancestors, so a folder
// never goes into itself; files already in the folder are left out; the rest
// move through korr::moveFiles, which never replaces an existing entry.
//
// Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"

#include <functional>
#include <wx/dnd.h>
#include <vector>

class wxDataObject;
class wxWindow;

namespace korr::gui::wx {

// The files of a drop that move into `targetFolder`, each with its
// destination. Nothing (false) when there is nothing to drop, the folder has
// no path, or any dropped path is relative, the folder itself or one of its
// ancestors. A path's trailing separators are dropped; files that already
// lie in the folder, and second mentions of a path, are left out.
bool planFileDrop(const std::vector<String>& files, const String& targetFolder,
                  std::vector<String>& sources, std::vector<String>& destinations);

// Moves dropped files into a folder as planFileDrop plans it; true when there
// was something to move and every move succeeded.
bool moveDroppedFiles(const std::vector<String>& files, const String& targetFolder);

// The platform's drag loop: runs a drag of `data` from `window` and returns
// the wxDragResult. A guard of the hook replaces it (null: the platform's
// own).
struct FileDragLoopTag;
using FileDragLoopHook =
    korr::GlobalHook<FileDragLoopTag, int(wxWindow* window, wxDataObject& data)>;
using FileDragLoop = FileDragLoopHook::Value;

// Drags `paths` out of `window` as a file list, allowing a move; the
// wxDragResult, wxDragNone (1) without a path to offer.
int runFileDrag(wxWindow* window, const std::vector<String>& paths);

// Forwards a drag of files over a grid, and its drop, to the grid's
// dragOverAt, dragLeft and dropFilesAt. Names from other programs keep every
// byte (the GUI library's own reading passes them through the locale's
// conversion).
template <class Grid>
class GridFileDropTarget : public wxFileDropTarget
{
public:
    explicit GridFileDropTarget(Grid* grid) : grid_(grid) { SetDataObject(new FileNameDataObject); }

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override
    {
        grid_->dragOverAt(x, y);
        return wxDragCopy;
    }
    void OnLeave() override { grid_->dragLeft(); }
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override
    {
        std::vector<String> files;
        for (const wxString& name : names)
            files.emplace_back(name);
        return grid_->dropFilesAt(x, y, files);
    }

private:
    Grid* grid_;
};

} // namespace korr::gui::wx
