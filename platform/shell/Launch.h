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

// The same call asking the file manager to show its folder with the item
// selected (ShowItems).
std::vector<std::string> desktopShowItemArguments(const std::string& absolutePath);

// Stands in for ShellExecuteExW's "runas" verb: polkit's pkexec, installed at
// this fixed path (never searched on PATH, so the environment cannot swap in
// another program), asks the user for rights and starts a program with them.
inline constexpr const char* kElevationHelper = "/usr/bin/pkexec";
// kElevationHelper when it is installed (an executable file), else empty.
std::string installedElevationHelper();

// The arguments that start `program` with `arguments` through the elevation
// helper: the helper, the program as an absolute path, then the arguments as
// they are. The absolute path never reads as one of the helper's options and
// is what the helper itself would look up. A program name without '/' is
// searched on PATH, a relative path is taken from the current folder. Empty
// when the program is not found or no helper is given.
std::vector<std::string> elevatedArguments(const std::string& helper, const std::string& program,
                                           const std::vector<std::string>& arguments);

} // namespace korr::platform
