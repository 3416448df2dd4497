/*
 * Keeps a comms capture in a memory-mapped ring of fixed-size blocks and fills it from a
 * background thread. Logger::write formats records into queue pages in memory; Logger::run takes
 * the whole queue and passes the pages to File::write, which appends the records and splits them
 * at block borders. File::read finds a sequence number through the block headers and start lists
 * and copies the bytes into the caller's Span, with placeholders for overwritten records. Logger
 * and File have separate locks, so records can be queued while the file is written, read or saved.
 */
#include "core/runtime/capture/CommsCapture.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/threads/Thread.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/compression/Xz.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace korr::qcap {

namespace {

constexpr char kMagic[4] = {'Z', 'C', 'P', '2'};
// The capture file: created empty, read and write, deleted when closed.
constexpr std::uint32_t kWriteOpenMode = TFileStream::ModeRead | TFileStream::ModeCreate |
                                         TFileStream::ModeNoShareDelete |
                                         TFileStream::ModeDeleteOnClose;
constexpr std::uint32_t kReadOpenMode =
    TFileStream::ModeRead | TFileStream::ModeOpenRead | TFileStream::ModeNoShareDelete;
constexpr std::uint32_t kCopyOpenMode = TFileStream::ModeShare | TFileStream::ModeCreate;
// A read copies at most this many blocks, and as many bytes of placeholders.
constexpr std::uint64_t kMaxBlocksPerRead = 16;
constexpr std::uint64_t kMaxPlaceholders = kMaxBlocksPerRead * kBlockSize / kMinRecordLength;
constexpr std::uint32_t kXzPreset = 3;

// Copies through memcpy because a value may lie at an address that is not aligned for its type;
// store does the same for writing.
template <class T>
T load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void store(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

std::uint32_t headerFirstOffset(const std::uint8_t* block)
{
    return load<std::uint32_t>(block + 4);
}

std::uint64_t headerFirstSequence(const std::uint8_t* block)
{
    return load<std::uint64_t>(block + 8);
}

// A block begins with the magic at 0, the offset of the first record that starts in it at 4, and
// that record's sequence number at 8. Bytes between the header and the first offset are the tail
// of a record begun in an earlier block.
void writeHeader(std::uint8_t* block, std::uint32_t firstOffset, std::uint64_t firstSequence)
{
    std::memcpy(block, kMagic, 4);
    store(block + 4, firstOffset);
    store(block + 8, firstSequence);
}

// With 8 GiB free this gives 512 MiB, unless the cap is lower; it gives 0 when the free space
// cannot be found out.
std::uint64_t defaultMaxSize(const String& path)
{
    DiskSpace space;
    if (!diskSpace(parentPath(absolutePath(path)), space))
        return 0;
    return std::min(space.freeToCaller / 16, kDefaultSizeCap);
}

// Sequence numbers can come from the headers of a file, so a sum stops at the largest value and
// does not wrap to a small one.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

} // namespace

// ---------------------------------------------------------------------------
// Record, RecordIterator
// ---------------------------------------------------------------------------
std::optional<std::uint32_t> Record::extra() const
{
    if (!hasExtra())
        return std::nullopt;
    // The extra value follows the payload directly, as formatRecord lays it out, with the padding
    // after it.
    return load<std::uint32_t>(kRecordHeadSize + payloadSize());
}

std::uint32_t Record::payloadSize() const
{
    const std::uint32_t room = length() - kMinRecordLength - (hasExtra() ? 4u : 0u);
    return std::min(load<std::uint32_t>(16), room);
}

const std::uint8_t* RecordIterator::next()
{
    if (!p_ || end_ - p_ < static_cast<std::ptrdiff_t>(kRecordHeadSize))
        return nullptr;
    const auto length = load<std::uint32_t>(p_);
    // A length that is too small, no multiple of 4 or larger than the bytes left ends the
    // iteration for good, since p_ stays where it is. Zeroed space after the last record and a
    // record cut off at the end of a span both stop here.
    if (length < kMinRecordLength || length % 4 != 0 ||
        length > static_cast<std::size_t>(end_ - p_))
        return nullptr;
    const std::uint8_t* record = p_;
    p_ += length;
    return record;
}

// ---------------------------------------------------------------------------
// File
// ---------------------------------------------------------------------------
File::File(const OpenParams& params) : params_(params)
{
    std::uint64_t maxSize = params.maxSize;
    // A capture opened for reading gets a limit that covers its whole file, whatever maxSize says;
    // the limit is then rounded up to whole blocks.
    if (params.mode == ModeWriteCapture && maxSize == 0)
        maxSize = defaultMaxSize(params.path);
    else if (params.mode == ModeReadCapture)
        maxSize = std::max(maxSize, fileSize(params.path));
    blockLimit_ = maxSize / kBlockSize + (maxSize % kBlockSize != 0 ? 1 : 0);
    open();
}

File::~File()
{
    // close may throw, and an exception must not leave a destructor.
    try {
        close();
    } catch (...) {
    }
}

std::uint64_t File::blocksFor(std::uint64_t bytes) const
{
    return bytes / kBlockSize + (bytes % kBlockSize != 0 ? 1 : 0);
}

void File::open()
{
    // Also reached from clear(), which is how a capture that stopped after a failed write takes
    // records again.
    failed_ = false;
    if (params_.mode == ModeWriteCapture) {
        mapped_.open(params_.path, kWriteOpenMode);
        writable_ = true;
        blocksInFile_ = blocksFor(mapped_.size());
        openForWriting();
    } else if (params_.mode == ModeReadCapture) {
        mapped_.open(params_.path, kReadOpenMode);
        writable_ = false;
        blocksInFile_ = blocksFor(mapped_.size());
        openForReading();
    } else {
        throw Exception(translate("qcap: Invalid mode"));
    }
}

void File::openForWriting()
{
    grow(kBlockSize);
    mapBlock(writeView_, 0, false);
    writeHeader(writeView_.data, kBlockHeaderSize, 0);
    // A start list has one entry more than its block has record starts: the last entry is the
    // offset where the next record will begin. An empty block therefore has one entry, and append
    // adds one per record.
    writeView_.starts.assign(1, kBlockHeaderSize);
    writePosition_ = kBlockHeaderSize;
    blockStarts_.assign(1, 0);
}

void File::openForReading()
{
    TFileStream& stream = mapped_.stream();
    const std::uint64_t blocks = blocksFor(stream.size());
    auto readHeader = [&stream](std::uint64_t block) {
        std::uint8_t header[kBlockHeaderSize];
        stream.seek(static_cast<std::int64_t>(block * kBlockSize), TStream::FromStart);
        stream.read(header, kBlockHeaderSize);
        if (std::memcmp(header, kMagic, 4) != 0)
            throw Exception(translate("qcap: invalid block type detected"));
        return headerFirstSequence(header);
    };
    oldestBlock_ = 0;
    blockStarts_.assign(std::max<std::uint64_t>(blocks, 1), 0);
    blockStarts_[0] = readHeader(0);
    for (std::uint64_t i = 1; i < blocks; ++i) {
        blockStarts_[i] = readHeader(i);
        // Sequence numbers rise from block to block except where the ring wrapped. For first
        // numbers 300, 400, 100, 200 the drop is at block 2, so block 2 is the oldest and block 1
        // the newest.
        if (blockStarts_[i] < blockStarts_[i - 1])
            oldestBlock_ = static_cast<std::uint32_t>(i);
    }
    const std::uint64_t newest = oldestBlock_ != 0 ? oldestBlock_ - 1 : blocks - 1;
    mapFile();
    mapBlock(writeView_, newest, true);
    if (oldestBlock_ != newest)
        mapBlock(readView_, oldestBlock_, true);
    // The last entry of the start list is no record, hence the - 1: a newest block that starts at
    // 400 with 11 entries holds records 400 to 409, and the count is 410.
    recordCount_ =
        saturatingAdd(headerFirstSequence(writeView_.data), writeView_.starts.size() - 1);
}

// The views and base_ point into the mapping, so callers run this before they close it. It leaves
// failed_ alone; open() resets that.
void File::forget()
{
    blockStarts_.clear();
    oldestBlock_ = 0;
    recordCount_ = 0;
    release(readView_);
    release(writeView_);
    readView_ = BlockView();
    writeView_ = BlockView();
    base_ = nullptr;
    writePosition_ = 0;
}

void File::release(BlockView& view)
{
    view.data = nullptr;
    view.length = 0;
    view.starts.clear();
}

void File::mapBlock(BlockView& view, std::uint64_t block, bool buildStarts)
{
    release(view);
    const std::uint64_t offset = block * kBlockSize;
    const std::uint64_t size = mapped_.size();
    // Only a damaged file ends inside a block; its last block is shorter.
    const auto length =
        offset < size
            ? static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSize, size - offset))
            : 0u;
    if (!base_ || length < kBlockHeaderSize)
        throw Exception(translate("qcap: memory mapping failure"));
    view.offset = offset;
    view.block = block;
    view.data = base_ + offset;
    view.length = length;
    view.starts.clear();
    if (!buildStarts)
        return;
    // A record length of 0 ends the data; it is not a record, so it adds no
    // entry (the writer goes on appending to this list after a save).
    std::uint64_t at = headerFirstOffset(view.data);
    // Records of 40 and 60 bytes from offset 100 give the entries 100, 140 and 200. The sum is
    // kept in 64 bits so that a damaged length cannot wrap it back into the block; such a length
    // just ends the loop.
    view.starts.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(at, UINT32_MAX)));
    while (at < length && length - at >= kRecordHeadSize) {
        const auto recordLength = load<std::uint32_t>(view.data + at);
        if (recordLength == 0)
            break;
        at += recordLength;
        view.starts.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(at, UINT32_MAX)));
    }
}

void File::mapFile()
{
    base_ = static_cast<std::uint8_t*>(mapped_.mapAll());
    if (!base_)
        throw Exception(translate("qcap: memory mapping failure"));
}

// Growing replaces the mapping, so both views are released and pointers into the old one are void
// afterwards. The caller has to map its block again, as openForWriting and startNextBlock do.
void File::grow(std::uint64_t size)
{
    if (size <= mapped_.size())
        return;
    release(readView_);
    release(writeView_);
    // As MemoryMappedFile::resize, without flushing the file to the disk at
    // every block: the capture is a scratch file deleted when it is closed,
    // and the flushes would cost more than all the writing.
    base_ = nullptr;
    mapped_.closeMapping();
    if (!platform::truncateFile(mapped_.stream().handle().fd(), size))
        throw WinApiException(translate("Could not set the file size:"), platform::lastError());
    mapped_.init(kWriteOpenMode);
    blocksInFile_ = blocksFor(mapped_.size());
    mapFile();
}

void File::startNextBlock()
{
    const std::uint64_t current = writeView_.block;
    std::uint64_t next = current + 1;
    if (next >= blockLimit_)
        next = 0;
    // A read view of either block would keep a start list of older data.
    if (readView_.data && (readView_.block == current || readView_.block == next))
        release(readView_);
    // The block after the new one is the next to be overwritten, hence the oldest. While the file
    // is still growing this number equals the block count, which findBlock takes as a ring that
    // has not wrapped.
    oldestBlock_ = static_cast<std::uint32_t>(next + 1);
    writePosition_ = next * kBlockSize;
    // A block the file has just grown by is zero already.
    const bool fresh = writePosition_ >= mapped_.size();
    if (fresh)
        grow(writePosition_ + kBlockSize);
    mapBlock(writeView_, next, false);
    // Old records must go: a zero length is what marks the end of the data when a start list is
    // built, and leftovers would be taken for records behind the new ones.
    if (!fresh)
        std::memset(writeView_.data, 0, kBlockSize);
    // append has already counted the record it is writing, so recordCount_ is the number of the
    // record after it, the first that can start in this block. The first offset is provisional
    // until append stores the real one.
    writeHeader(writeView_.data, kBlockHeaderSize, recordCount_);
    writePosition_ += kBlockHeaderSize;
    if (blockStarts_.size() <= next)
        blockStarts_.resize(next + 1, 0);
    blockStarts_[next] = recordCount_;
}

// Copies a record piece by piece over as many blocks as it needs. With 40 bytes left in the block,
// a record of 100 bytes puts 40 there and 60 behind the next block's header, whose first offset
// becomes kBlockHeaderSize + 60.
void File::append(const std::uint8_t* record, std::uint32_t length)
{
    if (!writeView_.data)
        throw Exception(translate("Invalid block"));
    // Counted before copying, because startNextBlock writes this number into the header of a block
    // begun halfway through the record.
    ++recordCount_;
    const std::uint8_t* source = record;
    std::uint32_t remaining = length;
    bool begun = false;
    while (remaining > 0) {
        const auto offset = static_cast<std::uint32_t>(writePosition_ % kBlockSize);
        const std::uint32_t n = std::min(remaining, kBlockSize - offset);
        std::memcpy(writeView_.data + offset, source, n);
        if (!begun) {
            // The entry is made once, in the block where the record starts, and may point past
            // that block's end. In the example of 40 and 60 bytes it is kBlockSize + 60, which
            // read converts into an offset in the next block.
            writeView_.starts.push_back(offset + length);
            begun = true;
        }
        writePosition_ += n;
        source += n;
        remaining -= n;
        // A block that is exactly full is left at once, even with nothing remaining, so the write
        // position does not rest on a block border.
        if (writePosition_ % kBlockSize == 0) {
            startNextBlock();
            const std::uint32_t firstOffset = kBlockHeaderSize + remaining;
            // When the rest fills this block too, the offset lies at or beyond the block's end and
            // no record starts here; the next round then opens another block with the same first
            // sequence number.
            store(writeView_.data + 4, firstOffset);
            writeView_.starts.assign(1, firstOffset);
        }
    }
}

void File::write(const void* bytes, std::size_t length)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!writable_)
        throw Exception(translate("qcap file not opened for writing"));
    // After a failure records are dropped silently; the caller sees no error.
    if (failed_)
        return;
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    RecordIterator records(begin, begin + length);
    try {
        while (const std::uint8_t* record = records.next()) {
            const auto recordLength = load<std::uint32_t>(record);
            // A longer record is skipped without using up a sequence number, and the ones behind
            // it are still taken.
            if (recordLength <= kMaxRecordLength)
                append(record, recordLength);
        }
    } catch (...) {
        // The record is lost; the capture takes nothing more until cleared.
        failed_ = true;
    }
}

std::uint32_t File::count() const
{
    CriticalSection::ScopedLock guard(lock_);
    return static_cast<std::uint32_t>(recordCount_);
}

// Returns the block to start reading from for a sequence number. With first numbers 300, 400, 100,
// 200 and block 2 the oldest, 250 is below 300 and is sought in blocks 2 and 3, which gives block
// 3; 350 is sought in blocks 0 and 1, which gives block 0. A number already overwritten, such as
// 50, gives the oldest block, and read notices the gap from its header.
std::uint64_t File::findBlock(std::uint64_t sequence) const
{
    if (sequence > headerFirstSequence(writeView_.data))
        return writeView_.block;
    const std::size_t entries = blockStarts_.size();
    std::size_t from = 0;
    std::size_t to = entries;
    // A wrapped ring: the blocks before the oldest one hold the newer records,
    // in order; a sequence number below the first of them is among the older.
    if (oldestBlock_ < blocksInFile_ && oldestBlock_ < entries && entries > 0) {
        if (sequence < blockStarts_.front())
            from = oldestBlock_;
        else
            to = oldestBlock_;
    }
    // With block 0 as the oldest the split leaves an empty range; the whole list is in order then
    // and is searched as one.
    if (from >= to) {
        from = 0;
        to = entries;
    }
    const auto begin = blockStarts_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = blockStarts_.begin() + static_cast<std::ptrdiff_t>(to);
    // Several blocks share a first number when a long record fills one completely. An exact match
    // takes the first of them; otherwise the step back lands on the last block that begins below
    // the number, which is where the record starts.
    auto it = std::lower_bound(begin, end, sequence);
    if (it == end)
        --it;
    else if (it != begin && *it != sequence)
        --it;
    return static_cast<std::uint64_t>(it - blockStarts_.begin());
}

// The write view serves its own block because append keeps its start list current. There is one
// read view besides it, so a call for another block replaces the start list of the view returned
// before.
File::BlockView& File::viewFor(std::uint64_t block)
{
    if (writeView_.data && writeView_.block == block)
        return writeView_;
    if (!readView_.data || readView_.block != block)
        mapBlock(readView_, block, true);
    return readView_;
}

void File::read(Range range, Span& span)
{
    // span.range holds what was delivered, not what was asked for, so an equal range means the
    // span already has all of it and can be used again.
    if (span.range == range)
        return;
    CriticalSection::ScopedLock guard(lock_);
    if (!writeView_.data || blocksInFile_ == 0)
        throw Exception(translate("Invalid block"));
    const std::uint64_t first = range.first;
    std::uint64_t end = range.end;
    // The end is cut to the records present, but a first number beyond them is an error: with 5
    // records, a range of 10 to 20 throws, while 5 to 20 gives an empty span.
    if (recordCount_ <= UINT32_MAX && end > recordCount_)
        end = recordCount_;
    if (first > end)
        throw InternalException("Span::setEnd: Invalid value for end");
    span.bytes.clear();
    span.offsets.clear();
    span.range = Range{range.first, range.first};
    if (first == end)
        return;

    const std::uint64_t firstBlock = findBlock(first);
    // The last record wanted, end - 1, may spill into blocks whose first number is end. Looking up
    // end + 1 reaches past all of these; a block too many does no harm, since the copy loop takes
    // nothing from it.
    const std::uint64_t lastBlock = findBlock(end + 1);
    // The range may run over the end of the ring: from block 3 to block 1 of 4 the distance is 1 +
    // 4 - 3 = 2, so blocks 3, 0 and 1 are visited.
    const std::uint64_t distance =
        lastBlock >= firstBlock ? lastBlock - firstBlock : lastBlock + blocksInFile_ - firstBlock;
    std::uint64_t blocks = std::min(distance + 1, kMaxBlocksPerRead);

    const BlockView& view = viewFor(firstBlock);
    const std::uint64_t firstSequence = headerFirstSequence(view.data);
    std::uint64_t missing = 0;
    std::uint64_t copyOffset = 0;
    // The records from first up to this block's first one have been overwritten and become
    // placeholders. Copying starts at the first offset, which skips the tail of a record whose
    // beginning is gone.
    if (first < firstSequence) {
        missing = std::min(firstSequence - first, end - first);
        copyOffset = headerFirstOffset(view.data);
        // A larger gap is delivered in portions: this call returns placeholders alone, and the
        // caller asks again from the end of the range it got.
        if (missing > kMaxPlaceholders) {
            missing = kMaxPlaceholders;
            blocks = 0;
        }
    } else if (first - firstSequence < view.starts.size()) {
        copyOffset = view.starts[first - firstSequence];
    } else {
        blocks = 0; // a damaged file: the record is not where its block says
    }
    if (missing == end - first)
        blocks = 0;

    // First where the bytes lie (every view points into the one mapping, so
    // the pointers stay valid), then one reservation for all of them.
    struct Piece
    {
        const std::uint8_t* bytes;
        std::uint64_t length;
    };
    Piece pieces[kMaxBlocksPerRead];
    std::size_t pieceCount = 0;
    std::uint64_t total = missing * kMinRecordLength;
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const BlockView& v = viewFor((firstBlock + i) % blocksInFile_);
        if (copyOffset >= kBlockSize) {
            // The record being copied began beyond this block's end.
            copyOffset = copyOffset - kBlockSize + kBlockHeaderSize;
            continue;
        }
        const std::uint64_t sequence = headerFirstSequence(v.data);
        const std::uint64_t listed = saturatingAdd(sequence, v.starts.size());
        std::uint64_t length = copyOffset < v.length ? v.length - copyOffset : 0;
        // Take records 150 to 209 with blocks that start at 100 and 200 and hold 100 records each.
        // The first block lists up to 201, not above 210, so it is copied from its entry 50 to its
        // very end, split record included; the second is cut at its entry 10. When end equals the
        // block's first number, just the tail before its first record is wanted.
        if (end < listed) {
            std::uint64_t endOffset = copyOffset; // nothing of this block is wanted
            if (end > sequence)
                endOffset = v.starts[end - sequence];
            else if (end == sequence)
                endOffset = headerFirstOffset(v.data);
            length = endOffset > copyOffset ? std::min(endOffset - copyOffset, length) : 0;
        }
        if (length > 0)
            pieces[pieceCount++] = Piece{v.data + copyOffset, length};
        total += length;
        // Later blocks are copied from right behind the header, so the tail of a split record
        // joins the part copied before it and the span holds it in one piece.
        copyOffset = kBlockHeaderSize;
    }

    span.bytes.reserve(total);
    span.bytes.resize(missing * kMinRecordLength); // zero, as placeholders mostly are
    for (std::uint64_t i = 0; i < missing; ++i) {
        std::uint8_t* placeholder = span.bytes.data() + i * kMinRecordLength;
        store(placeholder, kMinRecordLength);
        placeholder[4] = TypeExpired;
        store(placeholder + 6, static_cast<std::uint16_t>(KindExpired));
        store(placeholder + kMinRecordLength - 4, kMinRecordLength);
    }
    for (std::size_t i = 0; i < pieceCount; ++i)
        span.bytes.insert(span.bytes.end(), pieces[i].bytes, pieces[i].bytes + pieces[i].length);

    const std::uint64_t wanted = end - first;
    RecordIterator records(span.bytes.data(), span.bytes.data() + span.bytes.size());
    // Walks the joined bytes to find the records. A last record that was cut off by the block
    // limit is refused by the iterator, and the range end below then covers the complete ones
    // alone.
    while (span.offsets.size() < wanted) {
        const std::uint8_t* record = records.next();
        if (!record)
            break;
        span.offsets.push_back(static_cast<std::uint32_t>(record - span.bytes.data()));
    }
    span.range.end = static_cast<std::uint32_t>(first + span.offsets.size());
}

// Expects the caller to hold lock_, as the two save methods do.
void File::flush()
{
    if (!mapped_.isOpen())
        return;
    const std::uint64_t block = writeView_.block;
    const bool mapped = writeView_.data != nullptr;
    release(readView_);
    release(writeView_);
    mapped_.stream().flush();
    // The start list was emptied by the release, so it is rebuilt from the records in the block;
    // append goes on adding to it and needs the same entries as before.
    if (mapped)
        mapBlock(writeView_, block, true);
}

void File::saveCopy(const String& path)
{
    // The lock is held for the whole copy, so the file cannot change under it. The logger's worker
    // waits meanwhile, and new records gather in its queue.
    CriticalSection::ScopedLock guard(lock_);
    flush();
    ReplacingFileStream target;
    target.openFor(path, kCopyOpenMode);
    const std::uint64_t size = base_ ? mapped_.size() : 0;
    for (std::uint64_t offset = 0; offset < size; offset += kBlockSize) {
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSize, size - offset));
        target.write(base_ + offset, length);
    }
    target.commit();
}

void File::saveCopyCompressed(const String& path)
{
    CriticalSection::ScopedLock guard(lock_);
    flush();
    TFileStream& stream = mapped_.stream();
    // The compressor reads through the stream and moves its position, which is put back on success
    // and on failure alike.
    const std::uint64_t position = stream.position();
    stream.seek(0, TStream::FromStart);
    try {
        ReplacingFileStream target;
        target.openFor(path, kCopyOpenMode);
        XzCompressor(kXzPreset).compress(stream, target);
        target.commit();
    } catch (...) {
        stream.seek(static_cast<std::int64_t>(position), TStream::FromStart);
        throw;
    }
    stream.seek(static_cast<std::int64_t>(position), TStream::FromStart);
}

void File::clear()
{
    CriticalSection::ScopedLock guard(lock_);
    // Pointers into the mapping are dropped first. In write mode closing deletes the file and
    // open() creates an empty one, so sequence numbers start at 0 again; in read mode the same
    // file is loaded anew.
    forget();
    mapped_.close();
    open();
}

void File::close()
{
    CriticalSection::ScopedLock guard(lock_);
    forget();
    mapped_.close();
}

// ---------------------------------------------------------------------------
// Logger
// ---------------------------------------------------------------------------
namespace {

// Formats one record at `out`, which has room for `length` bytes.
void formatRecord(std::uint8_t* out, std::uint32_t length, std::uint32_t payload,
                  const RecordInfo& info, const Chunk* chunks, std::uint32_t count)
{
    // The length stands at both ends of a record. Between them come type, extra flag, kind, time,
    // payload size, the payload, the extra value if there is one, and padding.
    store(out, length);
    out[4] = info.type;
    out[5] = info.extra ? 1 : 0;
    store(out + 6, info.dataKind);
    store(out + 8, info.time);
    store(out + 16, payload);
    std::uint8_t* p = out + kRecordHeadSize;
    std::uint32_t left = payload;
    // Stops at payload bytes even in the middle of a chunk, which is how a record that is too long
    // gets shortened.
    for (std::uint32_t i = 0; i < count && left > 0; ++i) {
        const std::uint32_t n = std::min(chunks[i].size, left);
        // An empty chunk may carry a null pointer, which memcpy must not be given even for 0
        // bytes.
        if (n)
            std::memcpy(p, chunks[i].data, n);
        p += n;
        left -= n;
    }
    if (info.extra) {
        store(p, *info.extra);
        p += 4;
    }
    // Pages are allocated uninitialised and used again, so the padding has to be cleared or old
    // bytes would reach the file.
    std::memset(p, 0, static_cast<std::size_t>(out + length - 4 - p));
    store(out + length - 4, length);
}

// The logger's queue pages hold the longest record; a few are kept for reuse.
constexpr std::size_t kPageSize = kBlockSize;
constexpr std::size_t kSparePages = 16;
// How long the worker lets records gather after writing a batch smaller
// than kGatherBelow bytes.
constexpr std::chrono::microseconds kGatherTime{200};
constexpr std::size_t kGatherBelow = 64 * 1024;

} // namespace

Logger::Logger(std::shared_ptr<File> file) : running_(true), file_(std::move(file))
{
    // Started in the body, when the members the worker uses have been constructed.
    thread_ = std::make_unique<std::thread>(&Logger::run, this);
}

Logger::~Logger()
{
    {
        // Changing running_ under the lock keeps the worker from missing the wake-up between its
        // test and its wait. Pages it has already taken are still written before join returns, but
        // records left in the queue are dropped; drained() tells beforehand whether there are
        // some.
        CriticalSection::ScopedLock guard(lock_);
        running_ = false;
        wake_.notify_all();
    }
    if (thread_ && thread_->joinable())
        thread_->join();
    thread_.reset();
    queue_.clear();
    spare_.clear();
    file_.reset();
}

// idle_ is set just while the worker waits, after its last batch was passed to the file, so an
// empty queue alone would not be enough: a batch may still be on its way.
bool Logger::drained()
{
    CriticalSection::ScopedLock guard(lock_);
    return idle_ && queue_.empty();
}

void Logger::write(const RecordInfo& info, const Chunk* chunks, std::uint32_t count)
{
    const bool extra = info.extra.has_value();
    const std::uint32_t room = kMaxRecordLength - kMinRecordLength - (extra ? 4u : 0u);
    // Summed in 64 bits so that many chunks cannot overflow the total. A payload above the room is
    // cut to fit, and the record is kept.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        total += chunks[i].size;
    const auto payload = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, room));
    const std::uint32_t length = recordLength(payload, extra);

    CriticalSection::ScopedLock guard(lock_);
    if (!file_)
        return;
    // A record has to lie in one page whole, because File::write walks each page by itself; the
    // unused end of the old page stays outside its used count.
    if (queue_.empty() || kPageSize - queue_.back().used < length) {
        if (spare_.empty()) {
            queue_.push_back(Page{std::make_unique_for_overwrite<std::uint8_t[]>(kPageSize), 0});
        } else {
            queue_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
    }
    Page& page = queue_.back();
    formatRecord(page.bytes.get() + page.used, length, payload, info, chunks, count);
    page.used += length;
    // A busy worker needs no signal: it looks at the queue again under the lock before it waits.
    if (idle_)
        wake_.notify_all();
}

void Logger::run()
{
    setCurrentThreadName(String(L"qcap::Logger"));
    std::vector<Page> pages;
    for (;;) {
        std::shared_ptr<File> file;
        {
            CriticalSection::ScopedLock guard(lock_);
            // Pages written last time go back for reuse.
            for (Page& page : pages)
                if (spare_.size() < kSparePages)
                    spare_.push_back(std::move(page));
            pages.clear();
            if (queue_.empty() && running_) {
                idle_ = true;
                // Waiting gives up lock_ so that records can be queued, and takes it again before
                // returning, so the guard still releases a lock it holds.
                wake_.wait(lock_, [this] { return !queue_.empty() || !running_; });
                idle_ = false;
            }
            if (!running_)
                return;
            // Exchanges the queue for the emptied list, so the lock is held briefly and the slow
            // file writes below run without it.
            queue_.swap(pages);
            file = file_;
        }
        std::size_t written = 0;
        for (Page& page : pages) {
            if (file && page.used > 0) {
                try {
                    file->write(page.bytes.get(), page.used);
                } catch (const Exception&) {
                    // Already in the trace log.
                } catch (const std::exception& e) {
                    logging::logError("qcap::Logger: ", e.what());
                } catch (...) {
                    logging::logError("qcap::Logger: unknown exception");
                }
            }
            written += page.used;
            // Reset before the page goes back to the spares, as Logger::write appends at used.
            page.used = 0;
        }
        // A small batch means this thread keeps up with the ports: let the
        // next records gather, since waking it for each of them would cost
        // the ports more than formatting them does. A large one means a
        // backlog, which is written at once.
        if (written < kGatherBelow)
            std::this_thread::sleep_for(kGatherTime);
    }
}

} // namespace korr::qcap
