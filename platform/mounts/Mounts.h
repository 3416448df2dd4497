#pragma once
// Stands in for the drive enumeration of the shell (GetLogicalDriveStrings and
// the volume names): on Linux the mounted file systems come from
// /proc/self/mounts, and the pseudo file systems of the kernel are left out.
#include <string>
#include <string_view>
#include <vector>

namespace korr::platform {

struct MountEntry
{
    std::string device;
    std::string mountPoint; // octal escapes (\040 ...) decoded
    std::string type;
    std::string options;
};

// The entries of a mount table text in the form of /proc/self/mounts, in their
// order. Lines with fewer than three fields, or whose mount point is not an
// absolute path, are skipped.
std::vector<MountEntry> parseMountTable(std::string_view text);

// True for the kernel's pseudo and memory file systems (proc, sysfs, tmpfs,
// cgroup, ...), automount placeholders and package images (squashfs), which
// hold no folders a user browses.
bool isPseudoFileSystem(std::string_view type);

// The volumes a user browses, from a parsed table: no pseudo file systems, no
// mount points below /proc, /sys or /dev, not "/" itself, only folders (bind
// mounts of single files are left out), each mount point once (a later mount
// hides an earlier one at the same point). Sorted by mount point.
std::vector<MountEntry> userVolumes(const std::vector<MountEntry>& table);

// userVolumes of the running system's table; empty when it cannot be read.
std::vector<MountEntry> mountedVolumes();

} // namespace korr::platform
