#include "core/runtime/files/TempFiles.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/Paths.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"

#include <string>

namespace korr {

String tempFolderName()
{
    return String("VELLORA-E0AEAD016078");
}

String tempFolder()
{
    const String system = tempPath();
    if (system.empty())
        return {};
    const String shared = combinePath(system, tempFolderName());
    if (platform::ensurePrivateFolder(shared.toStdString()))
        return shared;
    const String own = shared + String("-") + String(std::to_string(platform::currentUserId()));
    if (platform::ensurePrivateFolder(own.toStdString()))
        return own;
    return {};
}

String newTempFileName(const String& prefix)
{
    const String folder = tempFolder();
    if (folder.empty())
        throw Exception(translate("Failed to generate temporary file name"));
    std::string path;
    if (!platform::createTemporaryFile(folder.toStdString(), prefix.mid(0, 3).toStdString(), path))
        throw WinApiException(translate("GenerateTemporaryFileNameSubDir()"),
                              platform::lastError());
    return String::fromUtf8(path);
}

} // namespace korr
