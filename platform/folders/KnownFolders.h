#pragma once
// Stands in for SHGetFolderPath / SHGetKnownFolderPath and GetModuleFileName:
// the special folders by kind, found the XDG way on Linux.
//   0, 8  program files         /opt
//   1     roaming app data      $XDG_DATA_HOME or ~/.local/share
//   2     local app data        $XDG_STATE_HOME or ~/.local/state
//   3     all users' app data   /var/lib
//   4     documents             XDG_DOCUMENTS_DIR or ~/Documents
//   5     public documents      XDG_PUBLICSHARE_DIR or ~/Public
//   6     system folder         /etc
//   7     downloads             XDG_DOWNLOAD_DIR or ~/Downloads
#include <string>

namespace korr::platform {

// UTF-8 path of the folder of `kind` (0..8); empty when there is none or the
// kind is unknown. The folder need not exist.
std::string specialFolderPath(int kind);

// A user folder of XDG: XDG_<name>_DIR ("DESKTOP", "MUSIC", "PICTURES",
// "VIDEOS", ...) from user-dirs.dirs, else `fallback` below the home folder;
// empty when there is no home folder. The folder need not exist.
std::string xdgUserFolderPath(const std::string& name, const std::string& fallback);

// The user's home folder ($HOME, else the password database); empty when unknown.
std::string homeFolder();

// Full path of the running executable; empty on failure.
std::string executablePath();

// The process's current folder; empty on failure.
std::string currentFolder();

} // namespace korr::platform
