#include "core/runtime/files/ReplacingFile.h"

#include "core/runtime/files/Files.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"

namespace korr {

ReplacingFileStream::~ReplacingFileStream()
{
    abandon();
}

void ReplacingFileStream::openFor(const String& target, std::uint32_t mode)
{
    abandon();
    const String full = absolutePath(target);
    temp_ = GenerateTemporaryFileName(String(L"sav"), parentPath(full));
    target_ = full;
    try {
        open(temp_, mode);
    } catch (...) {
        abandon();
        throw;
    }
}

void ReplacingFileStream::commit()
{
    if (temp_.empty())
        throw InternalException("ReplacingFileStream::commit: nothing to commit");
    // The data must be on the disk before the rename makes it the target.
    const bool flushed = platform::flushFile(handle().fd());
    close();
    if (!flushed || !moveFile(temp_, target_, true)) {
        const std::uint32_t code = platform::lastError();
        abandon();
        throw WinApiException(String(translate("Failed to replace file '%0'")).arg(target_), code);
    }
    temp_.clear();
}

void ReplacingFileStream::abandon()
{
    if (isOpen())
        close();
    if (!temp_.empty())
        deleteFile(temp_);
    temp_.clear();
}

} // namespace korr
