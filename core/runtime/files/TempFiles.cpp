#include "core/runtime/files/TempFiles.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/Paths.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"
#include "platform/process/ProcessId.h"
#include "platform/random/Random.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>

namespace korr {
namespace {

// "run-<16 random hexadecimal digits>": chosen once per process. A child
// made by fork chooses its own, so that neither deletes the other's files.
std::string runFolderName()
{
    static std::mutex mutex;
    static std::string name;
    static std::uint32_t owner = 0;
    std::lock_guard<std::mutex> guard(mutex);
    if (owner != platform::currentProcessId()) {
        std::uint64_t token = 0;
        if (!platform::randomBytes(&token, sizeof token)) {
            std::random_device device;
            token = (std::uint64_t(device()) << 32) | device();
        }
        char text[32];
        std::snprintf(text, sizeof text, "run-%016llX", static_cast<unsigned long long>(token));
        name = text;
        owner = platform::currentProcessId();
    }
    return name;
}

String userTempFolder()
{
    const String system = tempPath();
    if (system.empty())
        return {};
    return combinePath(system, tempFolderName() + String("-") +
                                   String(std::to_string(platform::currentUserId())));
}

} // namespace

String tempFolderName()
{
    return String("TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U");
}

String tempFolder()
{
    const String user = userTempFolder();
    if (user.empty())
        return {};
    if (!platform::ensurePrivateFolder(nativeBytesOfPath(user)))
        return {};
    const String run = combinePath(user, String(runFolderName()));
    if (!platform::ensurePrivateFolder(nativeBytesOfPath(run)))
        return {};
    return run;
}

String newTempFileName(const String& prefix)
{
    const String folder = tempFolder();
    if (folder.empty())
        throw Exception(translate("Failed to generate temporary file name"));
    std::string path;
    if (!platform::createTemporaryFile(nativeBytesOfPath(folder),
                                       nativeBytesOfPath(prefix.mid(0, 3)), path))
        throw WinApiException(translate("GenerateTemporaryFileNameSubDir()"),
                              platform::lastError());
    return pathFromNativeBytes(path);
}

String tempFilePath(const String& name)
{
    const String folder = tempFolder();
    std::string path;
    // A separator in the name would leave the folder.
    const std::string plain = nativeBytesOfPath(name);
    const bool usable = plain.find('/') == std::string::npos;
    if (folder.empty() || !usable ||
        !platform::createTemporaryFile(nativeBytesOfPath(folder), plain, path))
        throw Exception(translate("Failed to generate temporary file name"));
    return pathFromNativeBytes(path);
}

} // namespace korr

namespace korr {

bool deleteTempFolder()
{
    const String user = userTempFolder();
    if (user.empty())
        return true;
    const std::string run = nativeBytesOfPath(combinePath(user, String(runFolderName())));
    bool ok = true;
    if (platform::entryExists(run))
        ok = platform::removePrivateFolderTree(run);
    // Another run's folder keeps the user's folder.
    platform::removePrivateFolderIfEmpty(nativeBytesOfPath(user));
    return ok;
}

} // namespace korr
