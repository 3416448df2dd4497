#pragma once
// Stands in for the system's version query (RtlGetVersion and the product
// name the registry keeps): on Linux the kernel's name, release and machine
// come from uname(2) and the distribution's name from os-release
// (/etc/os-release, else /usr/lib/os-release). No program is run.
//
// The os-release file is outside input: only a regular file is read, at most
// kOsReleaseLimit bytes of it, and its values are data (quotes and
// backslashes are undone, nothing is expanded; control characters are
// dropped, so a value is always one line). Nothing raises: what cannot be
// read or parsed leaves its fields empty. Any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korr::platform {

struct OsVersion
{
    std::string kernelName; // "Linux"
    std::string release;    // "6.1.0-18-amd64"
    std::string machine;    // "x86_64"
    // The release's leading numbers (see kernelVersionNumbers).
    int major = -1;
    int minor = -1;
    int micro = -1;
    // The distribution's name (see osReleaseDistribution); empty when unknown.
    std::string distribution;
};

// The part of an os-release file that is read; the rest is left unread.
inline constexpr std::size_t kOsReleaseLimit = 64 * 1024;

// The assignments of an os-release text, in their order: lines "KEY=value"
// with a key of letters, digits and underscores (not starting with a digit),
// the value bare, in double quotes (where a backslash escapes $ " \ and `)
// or in single quotes (taken as it is). Blank lines, comments ("#") and lines
// that are no such assignment (an unclosed quote among them) are skipped.
std::vector<std::pair<std::string, std::string>> parseOsRelease(std::string_view text);

// The name a person reads: the last non-empty PRETTY_NAME, else NAME and
// VERSION joined by a blank (either may be missing), else empty.
std::string osReleaseDistribution(std::string_view text);

// The numbers a release begins with: "6.1.0-18" gives 6, 1, 0; "5.10" gives
// 5, 10, 0; a release that does not begin with "<number>.<number>" gives
// -1, -1, -1.
void kernelVersionNumbers(std::string_view release, int& major, int& minor, int& micro);

// At most kOsReleaseLimit bytes of the regular file at `path`; nullopt when it
// is missing, no regular file (a pipe or a device is never opened for
// reading) or cannot be read.
std::optional<std::string> readOsReleaseFile(const std::string& path);

// uname(2) and the first of `osReleasePaths` that can be read, now.
OsVersion readOsVersion(const std::vector<std::string>& osReleasePaths);

// The running system's, read on the first call and kept for the process.
const OsVersion& osVersion();

} // namespace korr::platform
