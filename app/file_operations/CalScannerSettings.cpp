#include "app/file_operations/CalScannerSettings.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace txcore {

namespace {

const wchar_t* const kRoot = L"settings";
const wchar_t* const kFolder = L"folder";
const wchar_t* const kUseBase = L"use_base_cal_folder";
const wchar_t* const kRecursive = L"recursive";

std::optional<bool> switchOf(const korr::String& text)
{
    const korr::String value = text.trimmed().lower();
    if (value == "0" || value == "false")
        return false;
    if (value == "1" || value == "true")
        return true;
    return std::nullopt;
}

} // namespace

korr::String CalScannerSettings::filePath()
{
    return korr::combinePath(korr::specialFolderPath(1, true),
                             korr::String("calscanner_settings.xml"));
}

CalScannerSettings CalScannerSettings::parse(const korr::String& xml)
{
    CalScannerSettings settings;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(xml);
        korr::ArchiveElement root(kRoot, archive);
        if (!root)
            return settings;
        // Each key on its own: one that does not read keeps its default.
        korr::String text;
        if (korr::transferElement(archive, kFolder, text) && text.size() <= kMaxFolderChars)
            settings.folder = text;
        text = korr::String();
        if (korr::transferElement(archive, kUseBase, text))
            settings.useBaseCalFolder = switchOf(text).value_or(settings.useBaseCalFolder);
        text = korr::String();
        if (korr::transferElement(archive, kRecursive, text))
            settings.recursive = switchOf(text).value_or(settings.recursive);
    } catch (const std::exception&) {
        return CalScannerSettings();
    }
    return settings;
}

CalScannerSettings CalScannerSettings::read(const korr::String& path)
{
    const std::optional<std::string> bytes = korr::readFileUpTo(path, CalScannerSettings::kMaxFileBytes);
    if (!bytes)
        return CalScannerSettings();
    return parse(korr::String::fromUtf8(*bytes));
}

void CalScannerSettings::write(const korr::String& path) const
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    {
        korr::ArchiveElement root(kRoot, archive);
        korr::String text = folder;
        korr::transferElement(archive, kFolder, text);
        text = korr::String(useBaseCalFolder ? "1" : "0");
        korr::transferElement(archive, kUseBase, text);
        text = korr::String(recursive ? "1" : "0");
        korr::transferElement(archive, kRecursive, text);
    }
    archive.commit();
}

} // namespace txcore
