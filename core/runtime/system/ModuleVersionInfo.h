#pragma once
// korr::ModuleVersionInfo: the file version of a program module, four
// numbers (major, minor, build, revision) and whether they are known.
//
// A Linux build keeps no version resources in its files: the version is set
// when the program is built (the project version and the build number) and
// belongs to the running program only. Any other file has no version
// information: it reads as not valid, with all four numbers 0.
#include "core/foundation/base/String.h"

#include <array>
#include <filesystem>

namespace korr {

class ModuleVersionInfo
{
public:
    // The running program's version.
    ModuleVersionInfo();
    // The version of the file at `path` (see read).
    explicit ModuleVersionInfo(const std::filesystem::path& path);

    // Forgets what was read, then reads the file's version: valid when the
    // file is the running program's. Returns the valid flag.
    bool read(const std::filesystem::path& path);

    bool isValid() const { return valid_; }
    // Major, minor, build and revision; all 0 when not valid.
    const std::array<unsigned, 4>& fileVersion() const { return version_; }
    // "%0.%1.%2.%3" of the four numbers; empty when not valid.
    String fileVersionText() const;
    // "%0.%1.%2.%3" of major, minor, build and revision in decimal.
    static String versionText(const std::array<unsigned, 4>& version);
    // A text of the version's string table ("LegalCopyright",
    // "BuildDateTime", ...). The files of this platform carry no string
    // table: the running program answers "BuildDateTime" with its build
    // date (BuildDate.h), and every other key, and every key of another
    // file, reads as absent: empty.
    String stringValue(const String& key) const;

private:
    void setRunningProgram();

    std::array<unsigned, 4> version_{};
    bool valid_ = false;
};

} // namespace korr
