#pragma once
// Comms capture files (.qcap): every byte a device port sends or receives, and
// every error it meets, recorded as one record in a ring of fixed-size blocks
// written through a memory mapping. A long connection costs a bounded amount
// of disk space, old traffic is dropped a block at a time, and the newest
// records can be read back while they are being written.
//
// File format (little-endian): blocks of 0x40000 bytes, each beginning with
//   "ZCP2" | first-record offset (u32) | first sequence number (u64)
// The first-record offset is where the first record that begins in the block
// starts (16 + the bytes that finish a record begun in the block before); the
// first sequence number is the number of records begun before that one.
// Records follow each other without gaps and may be split at any byte across
// the end of a block (continuing after the next block's header):
//   L (u32) | type (u8) | extra flag (u8) | data kind (u16) | time in us (u64)
//   | payload length N (u32) | payload | [extra value (u32)] | zero padding | L
// with L = ((20 + N + E + 3) & ~3) + 4 (E = 4 with the extra value). A length
// of 0 ends the data of the block being written.
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/String.h"
#include "core/runtime/files/MemoryMappedFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace korr::qcap {

constexpr std::uint32_t kBlockSize = 0x40000;
constexpr std::uint32_t kBlockHeaderSize = 16;
constexpr std::uint32_t kRecordHeadSize = 20;
// A record with neither payload nor extra value.
constexpr std::uint32_t kMinRecordLength = 24;
// The longest record the capture stores. Longer ones would leave a block in
// which no record begins, which neither the block finder nor the reader can
// place; the logger cuts their payload short.
constexpr std::uint32_t kMaxRecordLength = kBlockSize - kBlockHeaderSize;
// The largest capture that a default size limit allows.
constexpr std::uint64_t kDefaultSizeCap = 256ull << 20;

enum RecordType : std::uint8_t
{
    TypeExpired = 0, // a record the ring has overwritten (made by reading only)
    TypeTx = 1,
    TypeRx = 2,
    TypeInfo = 3,
    TypeWarning = 4,
    TypeError = 5,
    TypeDebug = 6,
    TypeTxError = 7,
    TypeRxError = 8,
};

// The data kinds this code interprets; ports use further values of their own.
enum DataKind : std::uint16_t
{
    KindExpired = 1, // an expired placeholder, no payload
    KindHidden = 2,  // not exported as text
    KindText = 3,    // UTF-8 text
};

enum OpenMode : std::int32_t
{
    ModeWriteCapture = 0,
    ModeReadCapture = 1,
};

struct OpenParams
{
    std::int32_t mode = ModeWriteCapture;
    String path;
    // Bytes; 0 in write mode: a sixteenth of the free space of the capture's
    // volume, at most kDefaultSizeCap. A read opens the whole file anyway.
    std::uint64_t maxSize = 0;
};

// What the writer of a record says about it.
struct RecordInfo
{
    std::uint64_t time = 0; // microseconds
    std::uint8_t type = 0;
    std::uint16_t dataKind = 0;
    std::optional<std::uint32_t> extra;
};

// One piece of a record's payload; a payload is the concatenation of a list.
struct Chunk
{
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// The stored length of a record with `payload` bytes.
constexpr std::uint32_t recordLength(std::uint32_t payload, bool extra)
{
    return ((kRecordHeadSize + payload + (extra ? 4u : 0u) + 3u) & ~3u) + 4u;
}

// A view of one packed record. Built only from a pointer that RecordIterator
// yielded, so its length is well formed and lies inside the buffer; the other
// fields come from outside and are bounded by that length when read.
class Record
{
public:
    explicit Record(const std::uint8_t* bytes) : p_(bytes) {}

    std::uint32_t length() const { return load<std::uint32_t>(0); }
    std::uint8_t type() const { return p_[4]; }
    std::uint16_t dataKind() const { return load<std::uint16_t>(6); }
    std::uint64_t time() const { return load<std::uint64_t>(8); }
    bool hasExtra() const { return p_[5] == 1 && length() >= kMinRecordLength + 4; }
    std::optional<std::uint32_t> extra() const;
    // The stored payload length, cut to what the record's length holds.
    std::uint32_t payloadSize() const;
    const std::uint8_t* payload() const { return p_ + kRecordHeadSize; }
    const std::uint8_t* data() const { return p_; }

private:
    template <class T>
    T load(std::size_t offset) const
    {
        T value;
        std::memcpy(&value, p_ + offset, sizeof value);
        return value;
    }

    const std::uint8_t* p_;
};

// Walks records packed back to back. Stops at the first place that does not
// hold a record: fewer than 20 bytes left, or a length that is 0, below the
// smallest record, not a multiple of 4 or longer than what is left.
class RecordIterator
{
public:
    RecordIterator(const std::uint8_t* begin, const std::uint8_t* end) : p_(begin), end_(end) {}
    // The next record, or null.
    const std::uint8_t* next();

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

struct Range
{
    std::uint32_t first = 0;
    std::uint32_t end = 0; // exclusive

    bool operator==(const Range&) const = default;
};

// The reader's window: the records [range.first, range.end) back to back,
// without block headers.
struct Span
{
    Range range;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> offsets; // of each record in bytes

    std::size_t size() const { return offsets.size(); }
    Record record(std::size_t i) const { return Record(bytes.data() + offsets[i]); }
};

// One capture file. Every operation takes the file's lock for its whole
// duration, so any thread may call any of them.
class File
{
public:
    // Opens the file; every failure of the open propagates. A write-mode
    // capture is created empty and deleted when it is closed.
    explicit File(const OpenParams& params);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Appends the formatted records in the buffer (the logger thread's call).
    // Throws "qcap file not opened for writing" in read mode. A failure while
    // appending loses that record and makes the capture ignore every later
    // write until it is cleared; it is not reported.
    void write(const void* bytes, std::size_t length);
    // Records begun so far (low 32 bits).
    std::uint32_t count() const;
    // Fills the span with the records of the range, its end cut to the
    // record count. Records the ring has overwritten come back as 24-byte
    // placeholders (type 0, data kind 1). The span's range always names the
    // records it holds: a read stops after 16 blocks of data or as many bytes
    // of placeholders (and a damaged file may end early), so its end can lie
    // before the one asked for; reading on from there finds the rest. Throws
    // InternalException "Span::setEnd: Invalid value for end" when the range
    // begins beyond the record count.
    void read(Range range, Span& span);
    // Empties the capture and opens it again with the same parameters.
    void clear();
    // Empties the state and closes the file.
    void close();
    // An exact copy of the capture file, or its XZ-compressed form; both are
    // written beside `path` and renamed over it when complete.
    void saveCopy(const String& path);
    void saveCopyCompressed(const String& path);

    std::uint64_t blockLimit() const { return blockLimit_; }

private:
    struct BlockView
    {
        std::uint64_t offset = 0;
        std::uint64_t block = 0;
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        // The first-record offset, then the end of each record that begins in
        // the block (the last may lie beyond the block's end).
        std::vector<std::uint32_t> starts;
    };

    void open();
    void openForWriting();
    void openForReading();
    void forget();
    void release(BlockView& view);
    void mapBlock(BlockView& view, std::uint64_t block, bool buildStarts);
    void mapFile();
    void grow(std::uint64_t size);
    void startNextBlock();
    void append(const std::uint8_t* record, std::uint32_t length);
    void flush();
    std::uint64_t findBlock(std::uint64_t sequence) const;
    BlockView& viewFor(std::uint64_t block);
    std::uint64_t blocksFor(std::uint64_t bytes) const;

    mutable CriticalSection lock_;
    MemoryMappedFile mapped_;
    // The whole file, mapped once (again after each growth): mapping each
    // block as it is reached would make every page of it fault anew.
    std::uint8_t* base_ = nullptr;
    std::deque<std::uint64_t> blockStarts_;
    BlockView readView_;
    BlockView writeView_;
    std::uint64_t writePosition_ = 0;
    std::uint64_t recordCount_ = 0;
    std::uint32_t oldestBlock_ = 0;
    bool failed_ = false;
    bool writable_ = false;
    std::uint64_t blockLimit_ = 0;
    std::uint64_t blocksInFile_ = 0;
    OpenParams params_;
};

// Where the ports deliver their records.
class Sink
{
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink() = default;
    virtual bool isRunning() const = 0;
    virtual void write(const RecordInfo& info, const Chunk* chunks, std::uint32_t count) = 0;
};

// Formats each record on the caller's thread into a queue; a worker thread of
// its own appends everything queued since its last wake-up to the file in one
// write, so a port never waits for the disk. Records still queued when the
// logger is destroyed are dropped.
class Logger : public Sink
{
public:
    // Starts the worker; std::system_error when it cannot be started.
    explicit Logger(std::shared_ptr<File> file);
    ~Logger() override;

    bool isRunning() const override { return running_; }
    // A payload that would make the record longer than kMaxRecordLength is
    // cut short.
    void write(const RecordInfo& info, const Chunk* chunks, std::uint32_t count) override;
    // Whether the worker has handed every record written so far to the file
    // (which may have dropped them) and waits for more.
    bool drained();

private:
    void run();

    std::atomic<bool> running_{false};
    std::shared_ptr<File> file_;
    CriticalSection lock_;
    std::condition_variable_any wake_;
    bool idle_ = false; // the worker waits for records (under lock_)
    // Formatted records back to back, in pages that a record never spans:
    // the queue grows without copying what it holds, and emptied pages are
    // kept for reuse.
    struct Page
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t used = 0;
    };
    std::vector<Page> queue_;
    std::vector<Page> spare_;
    std::unique_ptr<std::thread> thread_;
};

} // namespace korr::qcap
