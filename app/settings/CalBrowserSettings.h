#pragma once
// korr::CalBrowserSettings: the calibration browser's folder switches kept
// in "calbrowser_settings.xml" in the user's program folder (an XML object
// archive with one element "settings"): "use_ecu_folders" and
// "use_version_folders", each true when the file, the element or the key
// is missing or unreadable. A setter reads what the file holds, sets its
// one key and writes the whole element back (the browser's other view
// state in it stays).
//
// An override (CalBrowserFolderOverrideHook, for its guard's life) answers
// for either switch without touching the file: help generation turns both
// off for its run and leaves the user's file as it was; the setters then
// write nothing either. Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <optional>

namespace korr {

struct CalBrowserFolderOverride
{
    std::optional<bool> ecuFolders;
    std::optional<bool> versionFolders;
};
struct CalBrowserFolderOverrideTag;
using CalBrowserFolderOverrideHook =
    GlobalHook<CalBrowserFolderOverrideTag, CalBrowserFolderOverride>;

class CalBrowserSettings
{
public:
    // "calbrowser_settings.xml" in the user's program folder.
    static String filePath();

    static bool useEcuFolders() { return useEcuFolders(filePath()); }
    static bool useVersionFolders() { return useVersionFolders(filePath()); }
    static void setUseEcuFolders(bool on) { setUseEcuFolders(filePath(), on); }
    static void setUseVersionFolders(bool on) { setUseVersionFolders(filePath(), on); }

    // The same on a file of the caller's.
    static bool useEcuFolders(const String& path);
    static bool useVersionFolders(const String& path);
    static void setUseEcuFolders(const String& path, bool on);
    static void setUseVersionFolders(const String& path, bool on);

    // The override help generation runs under: both switches off.
    static CalBrowserFolderOverride helpGenerationOverride() { return {false, false}; }
};

} // namespace korr
