#include "analysis/logs/QloFileWriter.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "core/foundation/paths/Paths.h"

#include <exception>

namespace lumo {

QloFileWriter::QloFileWriter() = default;

QloFileWriter::~QloFileWriter()
{
    try {
        close();
    } catch (...) {
    }
}

bool QloFileWriter::isOpen() const
{
    return file_ && file_->isOpen();
}

bool QloFileWriter::create(const korr::String& path)
{
    korr::String temporary;
    try {
        temporary = korr::GenerateTemporaryFileName("qlo", korr::parentPath(path));
    } catch (const korr::Exception&) {
        return false;
    }
    auto file = std::make_unique<korr::CompoundFile>();
    if (!file->create(temporary)) {
        korr::deleteFile(temporary);
        return false;
    }
    close();
    file_ = std::move(file);
    path_ = path;
    temporary_ = temporary;
    for (auto& channel : channels_)
        channel->open(*file_);
    return true;
}

std::size_t QloFileWriter::addChannel(const QloChannelFormat& format)
{
    channels_.push_back(std::make_unique<QloStreamWriter>(format));
    if (isOpen())
        channels_.back()->open(*file_);
    return channels_.size() - 1;
}

korr::CompoundFileWriter* QloFileWriter::createEntry(const char* name, std::uint32_t blockSize)
{
    return isOpen() ? file_->createStream(name, blockSize) : nullptr;
}

bool QloFileWriter::writeEcuInfo(const korr::String& ecuType, const korr::String& ecuVersion)
{
    korr::CompoundFileWriter* entry = createEntry(kQloEcuInfoEntry, kQloEcuInfoBlockSize);
    if (!entry)
        return false;
    const bool ok =
        writeWideText(*entry, ecuType) && writeWideText(*entry, ecuVersion) && entry->finish();
    file_->closeStream(entry);
    return ok;
}

bool QloFileWriter::addMarker(const QloMarker& marker)
{
    if (!markers_) {
        markers_ = createEntry(kQloMarkersEntry, kQloBlockSize);
        const std::uint32_t version = 0;
        if (!markers_ || !markers_->write(kQloMarkersMagic, kQloMarkersMagicSize) ||
            !markers_->write(&version, sizeof version))
            return false;
    }
    return marker.write(*markers_) && markers_->finish();
}

bool QloFileWriter::appendNote(const korr::String& text)
{
    if (!notes_)
        notes_ = createEntry(kQloNotesEntry, kQloBlockSize);
    return notes_ && writeWideText(*notes_, text) && notes_->finish();
}

korr::String QloFileWriter::lastErrorText() const
{
    if (!file_ || file_->errorCode() == korr::CompoundFile::NoError)
        return {};
    return korr::CompoundFileException(file_->errorCode(), file_->systemError()).message();
}

bool QloFileWriter::flush()
{
    return !isOpen() || file_->flush();
}

bool QloFileWriter::close()
{
    if (!file_)
        return true;
    // A write that failed stopped the log, not its file: every stream's
    // length on disk counts only bytes that reached the disk, so what was
    // written before the failure reads back, and the file goes to its path
    // whatever fails while it is closed. Closing answers failures instead of
    // throwing them, so every channel gets its end.
    file_->setThrowOnError(false);
    struct Forget
    {
        QloFileWriter& writer;
        ~Forget()
        {
            writer.channels_.clear();
            writer.file_.reset();
            writer.markers_ = writer.notes_ = nullptr;
            if (!writer.temporary_.empty()) {
                korr::deleteFile(writer.temporary_);
                writer.temporary_.clear();
            }
        }
    } forget{*this};
    std::exception_ptr failure;
    for (auto& channel : channels_) {
        try {
            channel->close();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    channels_.clear();
    markers_ = notes_ = nullptr;
    // Finishes the markers and notes entries. False after a failed write,
    // which the log's writer has reported when it happened.
    file_->close();
    const korr::String temporary = temporary_;
    temporary_.clear();
    const bool moved = korr::moveFile(temporary, path_, true);
    if (failure)
        std::rethrow_exception(failure);
    return moved;
}

} // namespace lumo
