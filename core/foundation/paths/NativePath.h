#pragma once
// Paths as the system takes them: korr::String paths travel to the system as
// UTF-8 bytes, whatever the process locale; bytes of a name that are no
// UTF-8 travel as U+DC80-U+DCFF (pathFromNativeBytes). For the file code's
// own sources (it includes <filesystem>); not for headers that others
// include.
#include "core/foundation/base/String.h"
#include "core/foundation/paths/Paths.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace korr::native_path {

inline std::filesystem::path toPath(const String& p)
{
    return std::filesystem::path(nativeBytesOfPath(p));
}

inline String fromPath(const std::filesystem::path& p)
{
    return pathFromNativeBytes(p.native());
}

// Whether a regular file is at the path: false for an empty path and when
// the system cannot tell.
inline bool isFile(const String& p)
{
    std::error_code error;
    return !p.empty() && std::filesystem::is_regular_file(toPath(p), error);
}

inline std::string native(const String& p)
{
    return nativeBytesOfPath(p);
}

// Sets the thread's last error from a std::filesystem error.
void setLastErrorFrom(const std::error_code& ec);

} // namespace korr::native_path
