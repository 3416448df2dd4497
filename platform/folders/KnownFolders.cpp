/*
 * Finds the user's and the system's folders from environment variables, the user-dirs.dirs file
 * and fixed paths. specialFolderPath picks a source by kind; the XDG lookups fall back to a folder
 * below homeFolder, and an empty string passes up when no home is known. Nothing is cached or
 * created, so a changed variable shows on the next call.
 */
#include "platform/folders/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace korr::platform {
namespace {

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string xdgBase(const char* variable, const char* fallback)
{
    std::string v = env(variable);
    if (!v.empty() && v[0] == '/')
        return v;
    std::string home = homeFolder();
    // Without a home the result stays empty; joining anyway would give a path below the root, such
    // as "/.local/share".
    return home.empty() ? std::string() : home + "/" + fallback;
}

// A user folder from ~/.config/user-dirs.dirs (XDG_<NAME>_DIR="$HOME/...").
std::string xdgUserDir(const std::string& name, const std::string& fallback)
{
    std::string home = homeFolder();
    std::string config = xdgBase("XDG_CONFIG_HOME", ".config");
    std::ifstream in(config + "/user-dirs.dirs");
    std::string key = std::string("XDG_") + name + "_DIR=";
    std::string line;
    // A missing file ends the loop at once and leaves the fallback.
    while (std::getline(in, line)) {
        // The key must start the line, so lines commented out with # are passed over.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // The size check keeps a lone quote from counting as both opening and closing.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/ann", "$HOME/Docs" becomes "/home/ann/Docs".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // The first absolute value wins; an empty or relative one is ignored and the search goes
        // on.
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home.empty() ? std::string() : home + "/" + fallback;
}

} // namespace

std::string xdgUserFolderPath(const std::string& name, const std::string& fallback)
{
    return xdgUserDir(name, fallback);
}

std::string homeFolder()
{
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    // Holds the strings that pw points to, so it must live until pw_dir has been copied into the
    // returned string.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* result = nullptr;
    // A return of 0 with a null result means that the user has no entry, so both are checked.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir)
        return result->pw_dir;
    return {};
}

std::string specialFolderPath(int kind)
{
    switch (kind) {
    case 0:
    case 8:
        return "/opt";
    case 1:
        return xdgBase("XDG_DATA_HOME", ".local/share");
    case 2:
        return xdgBase("XDG_STATE_HOME", ".local/state");
    case 3:
        return "/var/lib";
    case 4:
        return xdgUserDir("DOCUMENTS", "Documents");
    case 5:
        return xdgUserDir("PUBLICSHARE", "Public");
    case 6:
        return "/etc";
    case 7:
        return xdgUserDir("DOWNLOAD", "Downloads");
    default:
        return {};
    }
}

std::string executablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating NUL, so the length it returns sets the end of the string.
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string currentFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size()))
        return {};
    return buffer.data();
}

} // namespace korr::platform
