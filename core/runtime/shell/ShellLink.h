#pragma once
// Link files: the desktop's link entries (freedesktop desktop entries of
// type Link), the one form of link this program writes and follows.
//
//   [Desktop Entry]
//   Type=Link
//   Name=notes.txt
//   Comment=the description
//   URL=file:///home/user/Documents/notes.txt
//
// A file is a link when its first group is "[Desktop Entry]" with Type=Link
// and a URL; keys of other groups and localised keys ("Comment[de]") are
// ignored, the first of a repeated key counts. Values take the entries'
// escapes (\s \n \t \r \\). Links are read through a bounded reader: only
// regular files of at most kMaxShellLinkFileSize bytes, so a huge file, a
// pipe or a device is refused without being read or waited on. Any failure
// gives false; nothing here throws. Thread-safe (no shared state).
#include "core/foundation/base/String.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korr {

// The largest link file read.
inline constexpr std::size_t kMaxShellLinkFileSize = 64 * 1024;

struct ShellLinkFile
{
    // The name the desktop shows for the link.
    String name;
    String description;
    // The URL the link points to ("file:///...", or any other scheme).
    String url;

    // The local path of a file URL; empty for other URLs.
    String targetPath() const;
};

// The file URL of an absolute path, bytes outside the unreserved characters
// and '/' percent-encoded.
String fileUrlOfPath(const String& absolutePath);

// Reads the text of a link file; false (out unchanged) when it is not one.
bool parseShellLinkFile(std::string_view text, ShellLinkFile& out);
// The text of a link file; parseShellLinkFile reads it back unchanged.
std::string formatShellLinkFile(const ShellLinkFile& link);

// Reads a link file from the disk; false when it cannot be read or is no link.
bool readShellLinkFile(const String& file, ShellLinkFile& out);
// Saves a link file through a temporary file renamed over `file`.
bool writeShellLinkFile(const String& file, const ShellLinkFile& link);

} // namespace korr
