#pragma once
// What the program takes over from its previous generation (TXv3), which kept
// its state in the registry key "Software\KORR\Vellora" of the current user:
// its folders ("Dir"), its calibration-folder switches ("Defaults") and its
// installed ECU definitions ("ECU"). Everything here only reads that key.
//
// The calibration copy asks before it replaces a file and reports each file
// through a host; every file is written beside its destination and renamed
// over it, so a failed copy never leaves half a calibration behind. Main
// thread (the host's windows), except previousGenerationFolder.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <vector>

namespace txcore {

// The previous generation's registry key below HKEY_CURRENT_USER.
inline constexpr const wchar_t* kPreviousGenerationKey = L"Software\\KORR\\Vellora";

// The folder kinds of previousGenerationFolder.
inline constexpr int kPreviousCalibrationFolder = 4;

// The previous generation's own default folder. It was installed below the
// program files; here that is /opt/KORR/TXv3.
korr::String previousGenerationDefaultFolder();

// The previous generation's folder of a kind: for kind 4 (calibrations) the
// text value "Cal" of its sub-key "Dir"; when that cannot be read, its
// default folder followed by "/Calibrations". Unknown kinds give an empty
// text.
korr::String previousGenerationFolder(int kind);

// Copies the previous generation's calibration-folder switches into the
// calibration browser's settings: "UseECUDirectories" of "Defaults" becomes
// use_ecu_folders, and only when that is true "UseVersionDirectories"
// becomes use_version_folders; a missing key or value keeps the current
// switch. Both switches are written back. A registry failure (a value of
// another type than DWORD) writes back the values read before and answers
// false.
bool importPreviousFolderSettings();

// One file to copy.
struct FileCopy
{
    korr::String from;
    korr::String to;

    bool operator==(const FileCopy&) const = default;
};

// Every "*.cal" file in `source` and its sub-folders (one trailing separator
// of `source` ignored), each with the path below `destination` that keeps its
// sub-folders. Empty when the folder holds none or cannot be read.
std::vector<FileCopy> calibrationCopies(const korr::String& source,
                                        const korr::String& destination);

// What the user answers for a destination that exists.
enum class ExistingFileAnswer
{
    Replace,
    KeepBoth, // copy to the destination's next free "name (n).ext"
    Skip,
    Cancel,
};

// The windows of a copy: its progress and the question about a file that
// already exists.
class FileCopyHost
{
public:
    virtual ~FileCopyHost() = default;
    // Before file `index` of `count`; false stops the copy (the user aborted).
    virtual bool progress(std::size_t index, std::size_t count, const FileCopy& file) = 0;
    virtual ExistingFileAnswer askExisting(const FileCopy& file) = 0;
    // A file that could not be copied (the copy goes on with the next).
    virtual void failed(const FileCopy& file) = 0;
};

// Copies the files in order, creating the destination folders. True when
// every file was copied or skipped by the user; false once the user
// cancelled or aborted (the files before stay copied) or any copy failed.
bool copyFilesAsking(const std::vector<FileCopy>& files, FileCopyHost& host);

} // namespace txcore
