#include "ecu/comms/FileXferOutputStream.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/ReplacingFile.h"

namespace vellora::comms {
namespace {

void putLe32(korr::TStream& stream, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    stream.write(bytes, 4);
}

} // namespace

FileXferOutputStream::FileXferOutputStream(const korr::String& path)
    : path_(path), corruptPath_(path + korr::String(".corrupt")),
      output_(std::make_unique<korr::ReplacingFileStream>())
{
    try {
        output_->openFor(path, korr::TFileStream::ModeWrite | korr::TFileStream::ModeCreate);
    } catch (const korr::Exception&) {
        output_.reset();
    }
    if (!output_ || !output_->isOpen())
        throw korr::Exception(korr::String(korr::translate("Failed to open file: %1")).arg(path));
    if (korr::pathExists(corruptPath_))
        korr::deleteFile(corruptPath_);
}

FileXferOutputStream::~FileXferOutputStream()
{
    try {
        close();
    } catch (const std::exception&) {
    }
}

void FileXferOutputStream::write(const std::uint8_t* data, std::int32_t length)
{
    if (length > 0 && output_->isOpen())
        output_->write(data, std::uint32_t(length));
}

void FileXferOutputStream::close()
{
    if (output_->isOpen())
        output_->commit();
    if (corrupt_ && corrupt_->isOpen()) {
        corrupt_->flush();
        corrupt_->close();
    }
}

void FileXferOutputStream::seek(std::uint64_t position)
{
    if (output_->isOpen())
        output_->seek(std::int64_t(position), korr::TStream::FromStart);
}

std::uint64_t FileXferOutputStream::position()
{
    return output_->isOpen() ? output_->position() : 0;
}

void FileXferOutputStream::markCorrupt(std::uint32_t blockCounter, std::uint32_t blockSize)
{
    if (!corrupt_) {
        corrupt_ = std::make_unique<korr::TFileStream>(
            corruptPath_, korr::TFileStream::ModeWrite | korr::TFileStream::ModeCreate);
        putLe32(*corrupt_, blockSize);
    }
    if (corrupt_->isOpen())
        putLe32(*corrupt_, blockCounter);
}

} // namespace vellora::comms
