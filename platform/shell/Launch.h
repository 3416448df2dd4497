#pragma once
// Stands in for ShellExecuteW: starts a program from an argument vector (never
// through a shell, so no argument is ever read as a command) in its own
// session, and reaps it when it ends.
#include <string>
#include <vector>

namespace korr::platform {

// Starts argv[0] (searched on PATH) with the arguments; false when it cannot
// be started.
bool launchDetached(const std::vector<std::string>& argv);

// The arguments that open a file, folder or URL with the desktop's default
// program: xdg-open and the target, which never reads as an option.
std::vector<std::string> desktopOpenArguments(const std::string& target);

// The arguments that ask the desktop's file manager to show the properties of
// an absolute path: its freedesktop D-Bus call (ShowItemProperties) through
// gdbus, with the path as a percent-encoded file URI, so no character of the
// name can end the quoted URI list.
std::vector<std::string> desktopPropertiesArguments(const std::string& absolutePath);

} // namespace korr::platform
