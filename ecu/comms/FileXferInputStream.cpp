#include "ecu/comms/FileXferInputStream.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <algorithm>

namespace vellora::comms {

FileXferInputStream::FileXferInputStream(const korr::String& path)
    : file_(std::make_unique<korr::TFileStream>(
          path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare |
                    korr::TFileStream::ModeOpenRead))
{
    if (!file_->isOpen())
        throw korr::Exception(korr::String(korr::translate("Failed to open file: %1")).arg(path));
    file_->seek(0, korr::TStream::FromStart);
}

FileXferInputStream::~FileXferInputStream() = default;

std::uint64_t FileXferInputStream::size()
{
    return file_->isOpen() ? file_->size() : 0;
}

void FileXferInputStream::read(SmallBuffer& out, std::int32_t length)
{
    if (length <= 0 || !file_->isOpen()) {
        out.clear();
        return;
    }
    const std::uint64_t left = file_->remaining();
    const auto n = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(length), left));
    out.resize(n);
    try {
        if (n)
            file_->read(out.data(), n);
    } catch (const korr::EReadError&) {
        out.clear();
    }
}

std::int32_t FileXferInputStream::readPadded(SmallBuffer& out, std::int32_t length,
                                             std::uint8_t fill)
{
    if (length <= 0) {
        out.clear();
        return 0;
    }
    out.resize(std::size_t(length));
    std::uint32_t n = 0;
    if (file_->isOpen())
        n = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(length), file_->remaining()));
    try {
        if (n)
            file_->read(out.data(), n);
    } catch (const korr::EReadError&) {
        // The bytes are not the file's: the caller must not send them.
        std::fill(out.data(), out.data() + out.size(), fill);
        return -1;
    }
    std::fill(out.data() + n, out.data() + out.size(), fill);
    return std::int32_t(n);
}

bool FileXferInputStream::hasMore()
{
    return file_->isOpen() && file_->position() != file_->size();
}

void FileXferInputStream::close()
{
    file_->close();
}

void FileXferInputStream::seek(std::uint64_t position)
{
    if (file_->isOpen())
        file_->seek(std::int64_t(position), korr::TStream::FromStart);
}

std::uint64_t FileXferInputStream::position()
{
    return file_->isOpen() ? file_->position() : 0;
}

} // namespace vellora::comms
