#include "gui/widgets/FileBrowseEditDropTarget.h"

namespace korr::gui::wx {

wxDragResult FileBrowseEditDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    return wxDragLink;
}

bool FileBrowseEditDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    if (!names.empty())
        dropped(String(names[0]));
    return true;
}

} // namespace korr::gui::wx
