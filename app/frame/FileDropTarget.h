#pragma once
// txcore::AppMainFrameFileDropTarget: the main frame's drop target for files
// dragged from the file manager. A drop lets the pending events run once
// (the drag finishes before any question shows) and hands the list to the
// frame's file opening, which opens the first file by its kind. The drop
// always counts as accepted. Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <wx/dnd.h>
#include <wx/weakref.h>

namespace txcore {

class AppMainFrame;

class AppMainFrameFileDropTarget : public wxFileDropTarget
{
public:
    explicit AppMainFrameFileDropTarget(AppMainFrame* frame);

    // The link effect while the frame lives.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxWeakRef<AppMainFrame> frame_;
};

} // namespace txcore
