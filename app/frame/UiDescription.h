#pragma once
// The two documents automation clients ask of the running program, as
// UTF-8 text or written to a file: the help information (the main frame's
// menus with their commands, then every help entry) and the window
// enumeration (the main frame and the windows below it). Four spaces per
// level. The file forms raise the file's error (the earlier file stays).
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <string>

namespace txcore {

class AppMainFrame;

std::string generateHelpInfo(AppMainFrame& frame);
void generateHelpInfoFile(AppMainFrame& frame, const korr::String& path);
std::string enumerateWindows(AppMainFrame& frame);
void enumerateWindowsFile(AppMainFrame& frame, const korr::String& path);

} // namespace txcore
