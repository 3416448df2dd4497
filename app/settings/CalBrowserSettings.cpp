#include "app/settings/CalBrowserSettings.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <array>
#include <map>

namespace korr {

namespace {

const wchar_t* const kEcuFolders = L"use_ecu_folders";
const wchar_t* const kVersionFolders = L"use_version_folders";
// The keys of the element the browser keeps, carried through a setter.
const std::array<const wchar_t*, 6> kKeys = {L"show_places",     L"show_folder_tree",
                                             kEcuFolders,        kVersionFolders,
                                             L"geometry",        L"split_state"};

// The keys the file's "settings" holds, as texts; empty when the file, the
// element or its reading is missing.
std::map<std::wstring, String> readKeys(const String& path)
{
    std::map<std::wstring, String> keys;
    if (!pathExists(path))
        return keys;
    try {
        ArchiveXml archive(path, ArchiveRead);
        ArchiveElement settings(L"settings", archive);
        if (!settings)
            return keys;
        for (const wchar_t* key : kKeys) {
            String text;
            if (transferElement(archive, key, text))
                keys[key] = text;
        }
    } catch (const Exception&) {
        keys.clear();
    }
    return keys;
}

bool readSwitch(const String& path, const wchar_t* key)
{
    const auto keys = readKeys(path);
    const auto found = keys.find(key);
    if (found == keys.end())
        return true;
    const String text = found->second.trimmed().lower();
    return !(text == "0" || text == "false");
}

void writeSwitch(const String& path, const wchar_t* key, bool on)
{
    std::map<std::wstring, String> keys = readKeys(path);
    keys[key] = String(on ? "1" : "0");
    ArchiveXml archive(path, ArchiveWrite);
    {
        ArchiveElement settings(L"settings", archive);
        for (const wchar_t* name : kKeys) {
            const auto found = keys.find(name);
            if (found == keys.end())
                continue;
            String text = found->second;
            transferElement(archive, name, text);
        }
    }
    archive.commit();
}

} // namespace

String CalBrowserSettings::filePath()
{
    return combinePath(specialFolderPath(1, true), String("calbrowser_settings.xml"));
}

bool CalBrowserSettings::useEcuFolders(const String& path)
{
    const CalBrowserFolderOverride& override = CalBrowserFolderOverrideHook::get();
    return override.ecuFolders ? *override.ecuFolders : readSwitch(path, kEcuFolders);
}

bool CalBrowserSettings::useVersionFolders(const String& path)
{
    const CalBrowserFolderOverride& override = CalBrowserFolderOverrideHook::get();
    return override.versionFolders ? *override.versionFolders : readSwitch(path, kVersionFolders);
}

void CalBrowserSettings::setUseEcuFolders(const String& path, bool on)
{
    if (!CalBrowserFolderOverrideHook::get().ecuFolders)
        writeSwitch(path, kEcuFolders, on);
}

void CalBrowserSettings::setUseVersionFolders(const String& path, bool on)
{
    if (!CalBrowserFolderOverrideHook::get().versionFolders)
        writeSwitch(path, kVersionFolders, on);
}

} // namespace korr
