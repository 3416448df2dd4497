/*
 * Answers with version numbers compiled into the program, and only for the running program's own
 * file. setRunningProgram is the one place that sets the valid flag; read clears the flag and the
 * numbers first, so a reused object keeps nothing of an earlier file. The text getters test the
 * flag.
 */
#include "core/runtime/system/ModuleVersionInfo.h"

#include "core/runtime/files/Files.h"
#include "core/runtime/system/BuildDate.h"

#include <system_error>

// Set by the build: the project's version and the build number.
#ifndef KORR_VERSION_MAJOR
#error "the build sets the program's version"
#endif

namespace korr {

ModuleVersionInfo::ModuleVersionInfo()
{
    setRunningProgram();
}

ModuleVersionInfo::ModuleVersionInfo(const std::filesystem::path& path)
{
    read(path);
}

bool ModuleVersionInfo::read(const std::filesystem::path& path)
{
    version_ = {};
    valid_ = false;
    const String program = executablePath();
    if (program.empty() || path.empty())
        return false;
    std::error_code error;
    // Compares the files themselves, not the spelling of their paths, so a symbolic link to the
    // program matches. The error code keeps a missing file from throwing: it stays not valid.
    if (std::filesystem::equivalent(path, std::filesystem::path(program.toUtf8()), error) && !error)
        setRunningProgram();
    return valid_;
}

String ModuleVersionInfo::fileVersionText() const
{
    if (!valid_)
        return String();
    return versionText(version_);
}

String ModuleVersionInfo::versionText(const std::array<unsigned, 4>& version)
{
    return String("%0.%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

String ModuleVersionInfo::stringValue(const String& key) const
{
    if (valid_ && key == String("BuildDateTime"))
        return String(programBuildDateTime());
    return String();
}

void ModuleVersionInfo::setRunningProgram()
{
    version_ = {KORR_VERSION_MAJOR, KORR_VERSION_MINOR, KORR_VERSION_PATCH, KORR_VERSION_BUILD};
    valid_ = true;
}

} // namespace korr
