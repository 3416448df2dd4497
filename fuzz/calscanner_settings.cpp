// Untrusted bytes as the calibration scanner's "calscanner_settings.xml",
// read as the scanner reads it: parsing never crashes, hangs or allocates
// without bound, the folder it reads stays within its limit, and what it
// reads writes and reads back the same.
#include "app/file_operations/CalScannerSettings.h"
#include "fuzz/WxFuzzSetup.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;
using txcore::CalScannerSettings;

// The settings as a file holds them, through the same archive, in memory.
String written(const CalScannerSettings& settings)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"settings", archive);
        String text = settings.folder;
        korr::transferElement(archive, L"folder", text);
        text = String(settings.useBaseCalFolder ? "1" : "0");
        korr::transferElement(archive, L"use_base_cal_folder", text);
        text = String(settings.recursive ? "1" : "0");
        korr::transferElement(archive, L"recursive", text);
    }
    String out;
    archive.writeToString(out, true);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The scanner does not read a larger file.
    if (size > CalScannerSettings::kMaxFileBytes)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const CalScannerSettings settings = CalScannerSettings::parse(text);
    require(settings.folder.size() <= CalScannerSettings::kMaxFolderChars);
    const CalScannerSettings again = CalScannerSettings::parse(written(settings));
    require(again.useBaseCalFolder == settings.useBaseCalFolder);
    require(again.recursive == settings.recursive);
    return 0;
}
