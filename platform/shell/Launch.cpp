#include "platform/shell/Launch.h"

#include "platform/errors/WinError.h"
#include "platform/shell/ProgramPath.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korr::platform {

bool launchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty()) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, an empty signal mask and default handlers: the program
    // should not share our terminal's signals nor inherit what we block.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        setLastError(winErrorFromErrno(err));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::vector<std::string> desktopOpenArguments(const std::string& target)
{
    // A leading '-' would be taken for one of xdg-open's options.
    return {"xdg-open", !target.empty() && target[0] == '-' ? "./" + target : target};
}

namespace {

std::vector<std::string> fileManagerCall(const std::string& method,
                                         const std::string& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return {"gdbus",
            "call",
            "--session",
            "--dest",
            "org.freedesktop.FileManager1",
            "--object-path",
            "/org/freedesktop/FileManager1",
            "--method",
            "org.freedesktop.FileManager1." + method,
            "['" + uri + "']",
            ""};
}

} // namespace

std::vector<std::string> desktopPropertiesArguments(const std::string& absolutePath)
{
    return fileManagerCall("ShowItemProperties", absolutePath);
}

std::vector<std::string> desktopShowItemArguments(const std::string& absolutePath)
{
    return fileManagerCall("ShowItems", absolutePath);
}

std::string installedElevationHelper()
{
    struct stat info;
    if (stat(kElevationHelper, &info) == 0 && S_ISREG(info.st_mode) &&
        access(kElevationHelper, X_OK) == 0)
        return kElevationHelper;
    return {};
}

std::vector<std::string> elevatedArguments(const std::string& helper, const std::string& program,
                                           const std::vector<std::string>& arguments)
{
    if (helper.empty() || program.empty())
        return {};
    std::string path = program;
    if (program.find('/') == std::string::npos) {
        path = findOnPath(program);
        if (path.empty())
            return {};
    }
    if (path[0] != '/') {
        std::error_code error;
        path = std::filesystem::absolute(path, error).string();
        if (error || path.empty() || path[0] != '/')
            return {};
    }
    std::vector<std::string> argv{helper, path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace korr::platform
