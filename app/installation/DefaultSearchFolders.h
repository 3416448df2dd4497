#pragma once
// The folders the definition search looks in by default, in this order: the
// definition store's folder (always), the last folder definition files were
// taken from (the user setting "vdf") and the definition folder of the
// registry ("Dir" under "Software\KORR\Vellora"). A later folder is added
// only when it is not empty and not already listed; folders are compared as
// the file system compares paths, so two folders whose names differ only in
// letter case are two folders. Main thread (the settings belong to it).
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {
class Settings;
}

namespace txcore {

std::vector<korr::String> defaultSearchFolders(const korr::String& storeFolder,
                                               const korr::String& lastFolder,
                                               const korr::String& registryFolder);
// The last folder from `settings` (none when null or when the store keeps no
// folders) and the registry's folder.
std::vector<korr::String> defaultSearchFolders(const korr::String& storeFolder,
                                               korr::Settings* settings);
// The process-wide store's folder and the installed user settings.
std::vector<korr::String> defaultSearchFolders();

} // namespace txcore
