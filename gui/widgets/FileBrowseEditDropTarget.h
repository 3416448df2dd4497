#pragma once
// korr::gui::wx::FileBrowseEditDropTarget: the drop target of a file-path
// field. A drop of one or more files emits `dropped` with the first name (its
// type is not checked); a drop of no names is ignored. Every drop counts as
// accepted, and the cursor shows a link whatever the keys held. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/dnd.h>

namespace korr::gui::wx {

class FileBrowseEditDropTarget : public wxFileDropTarget
{
public:
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

    Signal<const String&> dropped;
};

} // namespace korr::gui::wx
