#include "app/settings/CalBrowserSettings.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace korr {

namespace {

const wchar_t* const kEcuFolders = L"use_ecu_folders";
const wchar_t* const kVersionFolders = L"use_version_folders";
// The keys of the element the browser keeps, carried through a setter.
const std::array<const wchar_t*, 6> kKeys = {L"show_places",  L"show_folder_tree", kEcuFolders,
                                             kVersionFolders, L"geometry",         L"split_state"};

using Keys = std::map<std::wstring, String>;

// The keys a text's "settings" holds; nothing when the text or the element
// does not read.
std::optional<Keys> parseKeys(const String& xml)
{
    Keys keys;
    try {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(xml);
        ArchiveElement settings(L"settings", archive);
        if (!settings)
            return std::nullopt;
        for (const wchar_t* key : kKeys) {
            String text;
            if (transferElement(archive, key, text))
                keys[key] = text;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return keys;
}

// The keys the file's "settings" holds, as texts; empty when the file, the
// element or its reading is missing.
Keys readKeys(const String& path)
{
    const std::optional<std::string> bytes = korr::readFileUpTo(path, CalBrowserSettings::kMaxFileBytes);
    if (!bytes)
        return {};
    return parseKeys(String::fromUtf8(*bytes)).value_or(Keys());
}

std::optional<bool> switchOf(const String& text)
{
    const String value = text.trimmed().lower();
    if (value == "0" || value == "false")
        return false;
    if (value == "1" || value == "true")
        return true;
    return std::nullopt;
}

void writeKeys(const String& path, const Keys& keys)
{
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
    Keys keys = readKeys(path);
    keys[key] = String(on ? "1" : "0");
    writeKeys(path, keys);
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

std::optional<CalBrowserViewState> CalBrowserSettings::parseViewState(const String& xml)
{
    const std::optional<Keys> keys = parseKeys(xml);
    if (!keys)
        return std::nullopt;
    CalBrowserViewState state;
    const auto text = [&keys](const wchar_t* key) -> std::optional<String> {
        const auto found = keys->find(key);
        if (found == keys->end())
            return std::nullopt;
        return found->second;
    };
    const auto flag = [&text](const wchar_t* key) -> std::optional<bool> {
        const std::optional<String> value = text(key);
        return value ? switchOf(*value) : std::nullopt;
    };
    state.showPlaces = flag(L"show_places");
    state.showFolderTree = flag(L"show_folder_tree");
    state.useEcuFolders = flag(kEcuFolders);
    state.useVersionFolders = flag(kVersionFolders);
    state.geometry = text(L"geometry");
    state.splitState = text(L"split_state");
    return state;
}

std::optional<CalBrowserViewState> CalBrowserSettings::readViewState(const String& path)
{
    const std::optional<std::string> bytes = korr::readFileUpTo(path, CalBrowserSettings::kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    return parseViewState(String::fromUtf8(*bytes));
}

void CalBrowserSettings::writeViewState(const String& path, const CalBrowserViewState& state)
{
    Keys keys = readKeys(path);
    const auto flag = [&keys](const wchar_t* key, const std::optional<bool>& value) {
        if (value)
            keys[key] = String(*value ? "1" : "0");
    };
    flag(L"show_places", state.showPlaces);
    flag(L"show_folder_tree", state.showFolderTree);
    flag(kEcuFolders, state.useEcuFolders);
    flag(kVersionFolders, state.useVersionFolders);
    if (state.geometry)
        keys[L"geometry"] = *state.geometry;
    if (state.splitState)
        keys[L"split_state"] = *state.splitState;
    writeKeys(path, keys);
}

} // namespace korr
