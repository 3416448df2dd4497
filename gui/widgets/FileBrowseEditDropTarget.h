#pragma once
// korr::gui::wx::FileBrowseEditDropTarget: the drop target of a file-path
// field. A drop of one or more files emits `dropped` with the first name (its
// type is not checked); a drop of no names is ignored. Every drop counts as
// accepted, and the cursor shows a link whatever the keys held.
//
// Dropped names come from other programs as "text/uri-list" data: the
// toolkit's drop targets read it with FileNameDataObject, which keeps every
// byte of a name (fileNamesFromUriList), where the GUI library's own reading
// passes the bytes through the locale's file-name conversion and cannot tell
// a name that is no UTF-8 from another. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstddef>
#include <vector>
#include <wx/dataobj.h>
#include <wx/dnd.h>

namespace korr::gui::wx {

// The file names of "text/uri-list" data: one URI a line ("\r\n" or "\n"
// between lines; lines starting with '#' are comments). Each "file:" URI on
// this machine (no host, or "localhost") gives its path with the percent
// escapes decoded, as the path text of those bytes (pathFromNativeBytes). A
// URI of another scheme or host, a relative path, a bad escape or an escaped
// NUL or '/' gives no name. Reads at most `size` bytes and stops at a zero
// byte. A pure function.
std::vector<String> fileNamesFromUriList(const char* data, std::size_t size);

// The file data object of the toolkit's drop targets: the names come from
// fileNamesFromUriList.
class FileNameDataObject : public wxFileDataObject
{
public:
    using wxFileDataObject::SetData;
    bool SetData(size_t size, const void* data) override;
};

class FileBrowseEditDropTarget : public wxFileDropTarget
{
public:
    FileBrowseEditDropTarget();

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

    Signal<const String&> dropped;
};

} // namespace korr::gui::wx
