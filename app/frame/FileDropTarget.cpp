#include "app/frame/FileDropTarget.h"

#include "app/frame/AppMainFrame.h"

#include <vector>
#include <wx/app.h>
#include <wx/utils.h>

namespace txcore {

AppMainFrameFileDropTarget::AppMainFrameFileDropTarget(AppMainFrame* frame) : frame_(frame) {}

wxDragResult AppMainFrameFileDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult suggested)
{
    return frame_ ? wxDragLink : suggested;
}

bool AppMainFrameFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    // The file manager's drag ends before a question can show.
    if (wxTheApp)
        wxSafeYield(nullptr, true);
    AppMainFrame* frame = AppMainFrame::instance();
    if (!frame)
        frame = frame_.get();
    if (!frame)
        return true;
    std::vector<korr::String> paths;
    for (const wxString& file : files)
        paths.push_back(korr::String(file));
    frame->openFiles(paths);
    return true;
}

} // namespace txcore
