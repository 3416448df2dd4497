#pragma once
// The file-open dialog of "Load from A2L": titled "Open A2L file", filter
// "A2L Files *.a2l|*.a2l", the file must exist, starting in the given folder.
// Main thread only.
#include "app/ports/XcpA2lFill.h"

#include <wx/window.h>

namespace txcore {

A2lFileChooser a2lFileDialogChooser(wxWindow* parent);

} // namespace txcore
