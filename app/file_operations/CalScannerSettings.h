#pragma once
// txcore::CalScannerSettings: where the calibration scanner looks, kept in
// "calscanner_settings.xml" in the user's program folder (an XML object
// archive whose element "settings" holds "folder", "use_base_cal_folder" and
// "recursive", in that order). A missing file, one larger than
// kMaxFileBytes, one that does not parse or a key that does not read leaves
// the defaults (no folder, the base calibration folder, sub-folders too).
// Writing goes through a temporary file renamed over the target.
//
// The program reads the record once, when the scanner is first used, and
// keeps it for the rest of the run (the frame holds it); only the scanner's
// set-up dialog writes it. Main thread only.
#include "core/foundation/base/String.h"

#include <cstddef>

namespace txcore {

struct CalScannerSettings
{
    // No file larger than this is read.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // A folder text longer than this reads as none.
    static constexpr std::size_t kMaxFolderChars = 4096;

    korr::String folder;
    bool useBaseCalFolder = true;
    bool recursive = true;

    bool operator==(const CalScannerSettings&) const = default;

    // "calscanner_settings.xml" in the user's program folder.
    static korr::String filePath();

    // What the file holds over the defaults; never throws.
    static CalScannerSettings read(const korr::String& path);
    // The same from the text of such a file.
    static CalScannerSettings parse(const korr::String& xml);
    // Replaces the file; raises korr::Exception when it cannot be written
    // (the old file then stays as it was).
    void write(const korr::String& path) const;

    // The folder a scan walks: `baseCalFolder` (the user's "base_cal") with
    // useBaseCalFolder, else the folder text.
    korr::String scanFolder(const korr::String& baseCalFolder) const
    {
        return useBaseCalFolder ? baseCalFolder : folder;
    }
};

} // namespace txcore
