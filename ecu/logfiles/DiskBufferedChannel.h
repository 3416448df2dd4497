#pragma once
// vellora::DiskBufferedChannel: the samples of one channel of a decoded log,
// as fixed-size records. They stay in memory until the memory part reaches
// kSpillBytes (1048575) bytes; then they move to a new temporary file
// (korr::newTempFileName with the file prefix, "DiskBufferedChannel" unless
// the owner names another) and from then on the memory
// part is written to the file whenever it holds kFlushBytes (4096) or more
// before an append. close() keeps the file for reading back by name;
// deleteFile() and destruction remove it.
//
// File errors are the file stream's exceptions and leave append. One thread
// (the log decoder); nothing is locked.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class TFileStream;
}

namespace vellora {

class DiskBufferedChannel
{
public:
    static constexpr std::size_t kChunkBytes = 1048576;
    static constexpr std::size_t kSpillBytes = 0xFFFFF;
    static constexpr std::size_t kFlushBytes = 4096;

    explicit DiskBufferedChannel(std::uint8_t recordSize = 2);
    ~DiskBufferedChannel();
    // Copies the counts and the memory part; the file (its name and, when
    // open, the stream) moves to the copy, so that only one channel deletes
    // it.
    DiskBufferedChannel(DiskBufferedChannel& other);
    DiskBufferedChannel& operator=(DiskBufferedChannel& other);

    // Adds one record of recordSize() bytes.
    void append(const std::uint8_t* record);
    // Adds `count` records of recordSize() bytes, one after the other: the
    // same file, memory part and counts as `count` appends, in a few copies.
    void appendRecords(const std::uint8_t* records, std::size_t count);
    void removeLast();
    // Copies the last record into `out` (recordSize() bytes), from memory or
    // read back from the file; false, leaving `out`, when there is none.
    // File errors are the stream's exceptions.
    bool readLast(std::uint8_t* out);
    std::uint64_t recordCount() const;
    std::uint64_t byteCount() const { return flushed_ + memoryBytes_; }
    void flush();
    void close();
    void deleteFile();

    std::uint8_t recordSize() const { return recordSize_; }
    void setRecordSize(std::uint8_t size) { recordSize_ = size ? size : 1; }
    // The prefix of the next spill file's name.
    void setFilePrefix(const korr::String& prefix) { filePrefix_ = prefix; }
    const korr::String& fileName() const { return fileName_; }
    bool hasFile() const { return file_ != nullptr; }
    std::uint64_t flushed() const { return flushed_; }
    std::size_t memoryBytes() const { return memoryBytes_; }
    // The records in memory, oldest first, in pieces of at most kChunkBytes.
    const std::vector<std::vector<std::uint8_t>>& memoryChunks() const { return chunks_; }

private:
    void copyMemory(const std::uint8_t* data, std::size_t n);
    void spill();

    std::uint64_t flushed_ = 0;
    std::uint8_t recordSize_;
    std::vector<std::vector<std::uint8_t>> chunks_;
    std::size_t memoryBytes_ = 0;
    korr::String filePrefix_{"DiskBufferedChannel"};
    korr::String fileName_;
    std::unique_ptr<korr::TFileStream> file_;
};

} // namespace vellora
