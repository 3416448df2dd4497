#include "platform/mounts/Mounts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace korr::platform {
namespace {

// The kernel writes space, tab, line feed and backslash in a field as a
// backslash and three octal digits. Anything else stays as it is.
std::string decodeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value > 0 && value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Splits a line at spaces and tabs.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool isBelow(const std::string& path, std::string_view folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isFolder(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::vector<MountEntry> parseMountTable(std::string_view text)
{
    std::vector<MountEntry> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::vector<std::string_view> f = fields(line);
        if (f.size() < 3)
            continue;
        MountEntry entry;
        entry.device = decodeField(f[0]);
        entry.mountPoint = decodeField(f[1]);
        entry.type = decodeField(f[2]);
        if (f.size() > 3)
            entry.options = decodeField(f[3]);
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/')
            continue;
        out.push_back(std::move(entry));
    }
    return out;
}

bool isPseudoFileSystem(std::string_view type)
{
    static constexpr std::array<std::string_view, 29> kPseudo = {
        "autofs",      "binfmt_misc",
        "bpf",         "cgroup",
        "cgroup2",     "configfs",
        "debugfs",     "devpts",
        "devtmpfs",    "efivarfs",
        "fusectl",     "hugetlbfs",
        "mqueue",      "nfsd",
        "nsfs",        "proc",
        "pstore",      "ramfs",
        "rpc_pipefs",  "securityfs",
        "selinuxfs",   "squashfs",
        "sysfs",       "tmpfs",
        "tracefs",     "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.snapfuse",
        "fuse.lxcfs",
    };
    return std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end();
}

std::vector<MountEntry> userVolumes(const std::vector<MountEntry>& table)
{
    std::map<std::string, MountEntry> byPoint;
    for (const MountEntry& entry : table) {
        // A later mount at the same point hides the earlier one, whatever it is.
        byPoint.erase(entry.mountPoint);
        if (isPseudoFileSystem(entry.type) || entry.mountPoint == "/" ||
            isBelow(entry.mountPoint, "/proc") || isBelow(entry.mountPoint, "/sys") ||
            isBelow(entry.mountPoint, "/dev"))
            continue;
        byPoint.emplace(entry.mountPoint, entry);
    }
    std::vector<MountEntry> out;
    for (auto& [point, entry] : byPoint)
        if (isFolder(point))
            out.push_back(std::move(entry));
    return out;
}

std::vector<MountEntry> mountedVolumes()
{
    std::ifstream in("/proc/self/mounts");
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return userVolumes(parseMountTable(text.str()));
}

} // namespace korr::platform
