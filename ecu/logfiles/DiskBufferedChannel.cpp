#include "ecu/logfiles/DiskBufferedChannel.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/TempFiles.h"

#include <algorithm>
#include <cstring>

namespace vellora {

DiskBufferedChannel::DiskBufferedChannel(std::uint8_t recordSize)
    : recordSize_(recordSize ? recordSize : 1)
{}

DiskBufferedChannel::~DiskBufferedChannel()
{
    try {
        close();
    } catch (const std::exception&) {
    }
    deleteFile();
}

DiskBufferedChannel::DiskBufferedChannel(DiskBufferedChannel& other)
    : flushed_(other.flushed_), recordSize_(other.recordSize_), chunks_(other.chunks_),
      memoryBytes_(other.memoryBytes_), filePrefix_(other.filePrefix_), fileName_(other.fileName_),
      file_(std::move(other.file_))
{
    // The file belongs to one channel: the source no longer deletes it.
    other.fileName_ = korr::String();
}

DiskBufferedChannel& DiskBufferedChannel::operator=(DiskBufferedChannel& other)
{
    if (this != &other) {
        flushed_ = other.flushed_;
        recordSize_ = other.recordSize_;
        chunks_ = other.chunks_;
        memoryBytes_ = other.memoryBytes_;
        filePrefix_ = other.filePrefix_;
        close();
        deleteFile();
        fileName_ = other.fileName_;
        file_ = std::move(other.file_);
        other.fileName_ = korr::String();
    }
    return *this;
}

void DiskBufferedChannel::copyMemory(const std::uint8_t* data, std::size_t n)
{
    while (n > 0) {
        if (chunks_.empty() || chunks_.back().size() == kChunkBytes) {
            chunks_.emplace_back();
            chunks_.back().reserve(std::min(kChunkBytes, std::max<std::size_t>(n, 4096)));
        }
        auto& chunk = chunks_.back();
        const std::size_t take = std::min(n, kChunkBytes - chunk.size());
        chunk.insert(chunk.end(), data, data + take);
        memoryBytes_ += take;
        data += take;
        n -= take;
    }
}

void DiskBufferedChannel::append(const std::uint8_t* record)
{
    if (file_) {
        if (memoryBytes_ >= kFlushBytes)
            flush();
        copyMemory(record, recordSize_);
        return;
    }
    copyMemory(record, recordSize_);
    if (memoryBytes_ >= kSpillBytes)
        spill();
}

void DiskBufferedChannel::appendRecords(const std::uint8_t* records, std::size_t count)
{
    const std::size_t size = recordSize_;
    // The records that one append after another would add before the next
    // flush or spill, those in one copy.
    const auto before = [size](std::size_t bytes, std::size_t limit) {
        return bytes >= limit ? std::size_t(1) : (limit - bytes + size - 1) / size;
    };
    while (count > 0) {
        if (file_ && memoryBytes_ >= kFlushBytes)
            flush();
        const std::size_t n =
            std::min(count, before(memoryBytes_, file_ ? kFlushBytes : kSpillBytes));
        copyMemory(records, n * size);
        records += n * size;
        count -= n;
        if (!file_ && memoryBytes_ >= kSpillBytes)
            spill();
    }
}

void DiskBufferedChannel::spill()
{
    fileName_ = korr::newTempFileName(filePrefix_);
    // Readable too, so that the last record can be read back. The file is
    // new and empty: opened without truncating it (no ModeCreate), since a
    // file truncated and then written is written out to the disk when it is
    // closed (ext4 allocates its blocks at once), which a spill file deleted
    // after use never needs.
    file_ = std::make_unique<korr::TFileStream>(fileName_, korr::TFileStream::ModeRead |
                                                               korr::TFileStream::ModeWrite |
                                                               korr::TFileStream::ModeShare);
    flush();
}

void DiskBufferedChannel::flush()
{
    if (!file_)
        return;
    for (const auto& chunk : chunks_)
        if (!chunk.empty())
            file_->write(chunk.data(), std::uint32_t(chunk.size()));
    flushed_ += memoryBytes_;
    chunks_.clear();
    memoryBytes_ = 0;
}

void DiskBufferedChannel::removeLast()
{
    if (memoryBytes_ > 0) {
        std::size_t drop = std::min<std::size_t>(recordSize_, memoryBytes_);
        memoryBytes_ -= drop;
        while (drop > 0 && !chunks_.empty()) {
            auto& chunk = chunks_.back();
            const std::size_t take = std::min(drop, chunk.size());
            chunk.resize(chunk.size() - take);
            drop -= take;
            if (chunk.empty())
                chunks_.pop_back();
        }
        return;
    }
    if (file_ && std::int64_t(flushed_) > std::int64_t(recordSize_)) {
        flushed_ -= recordSize_;
        file_->seek(-std::int64_t(recordSize_), korr::TStream::FromCurrent);
    }
}

bool DiskBufferedChannel::readLast(std::uint8_t* out)
{
    if (memoryBytes_ >= recordSize_) {
        // From the end backwards: a record may begin in an earlier chunk.
        std::size_t left = recordSize_;
        for (auto chunk = chunks_.rbegin(); left > 0 && chunk != chunks_.rend(); ++chunk) {
            const std::size_t take = std::min(left, chunk->size());
            std::memcpy(out + left - take, chunk->data() + chunk->size() - take, take);
            left -= take;
        }
        return true;
    }
    if (!file_ || flushed_ < recordSize_)
        return false;
    // The file position is the end of the flushed records.
    file_->seek(std::int64_t(flushed_ - recordSize_), korr::TStream::FromStart);
    file_->read(out, recordSize_);
    return true;
}

std::uint64_t DiskBufferedChannel::recordCount() const
{
    return byteCount() / recordSize_;
}

void DiskBufferedChannel::close()
{
    if (!file_)
        return;
    flush();
    file_->close();
    file_.reset();
}

void DiskBufferedChannel::deleteFile()
{
    if (fileName_.empty())
        return;
    korr::deleteFile(fileName_);
    fileName_ = korr::String();
}

} // namespace vellora
