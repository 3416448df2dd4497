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
// write nothing either.
//
// The browser's whole view state (CalBrowserViewState) is read only from a
// file of at most kMaxFileBytes; a larger, unreadable or broken file reads as
// absent. Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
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

// The six keys of "settings", each absent when the file does not hold it.
struct CalBrowserViewState
{
    std::optional<bool> showPlaces;
    std::optional<bool> showFolderTree;
    std::optional<bool> useEcuFolders;
    std::optional<bool> useVersionFolders;
    std::optional<String> geometry;
    std::optional<String> splitState;
};

class CalBrowserSettings
{
public:
    // No file larger than this is read.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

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

    // The view state the file holds; nothing when the file is missing,
    // too large, unreadable or holds no "settings".
    static std::optional<CalBrowserViewState> readViewState(const String& path);
    // The view state parsed from a text as the file holds it.
    static std::optional<CalBrowserViewState> parseViewState(const String& xml);
    // Writes every key the state holds as the whole element (through a
    // temporary file renamed over the target); raises korr::Exception.
    static void writeViewState(const String& path, const CalBrowserViewState& state);

    // The override help generation runs under: both switches off.
    static CalBrowserFolderOverride helpGenerationOverride() { return {false, false}; }
};

} // namespace korr
