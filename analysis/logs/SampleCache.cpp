/*
 * Stores fixed-size items as raw bytes, either in heap blocks or in one temporary file, beside a
 * sorted list of the index ranges that have been written. Resizing picks the store; a write puts
 * the bytes there first and then merges its indexes into the range list. A read asks that list how
 * far it may go before it touches the store. With a file, small consecutive writes gather in a
 * pending buffer, which must reach the file before an overlapping read goes there. One mutex
 * covers the stream and that buffer, while ranges and blocks rely on the caller for ordering.
 */
#include "analysis/logs/SampleCache.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/TempFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace lumo {

namespace {

// The largest transfer of one stream call.
constexpr std::uint64_t kTransferChunk = 0x40000000;
// The most the file store keeps of a run of writes before it writes them.
constexpr std::size_t kPendingBytes = 65536;

// Clamps instead of wrapping: 2^61 items of 8 bytes would wrap to 0 bytes and pass for a tiny
// memory cache. The clamped maximum exceeds the memory limit and goes on to the free-space check.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::numeric_limits<std::uint64_t>::max();
    return product;
}

// Keeps the free-space comparison meaningful near the top of the range, where a wrapped sum would
// be small and let a huge request through.
std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<std::uint64_t>::max();
    return sum;
}

double mebibytes(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / 1048576.0;
}

// The new temporary file of the cache, `bytes` long, or an exception; the
// name the temporary-file service made is removed again on failure.
std::unique_ptr<korr::TempFileStream> createCacheFile(std::uint64_t bytes, korr::String& path)
{
    // The path is handed back through the parameter at once, so the messages and the cleanup below
    // can use it.
    path = korr::newTempFileName(korr::String("SampleCache"));
    const korr::String folder = korr::parentPath(path);
    std::unique_ptr<korr::TempFileStream> stream;
    try {
        korr::DiskSpace space;
        if (!korr::diskSpace(folder, space))
            throw korr::Exception(
                korr::String(korr::translate("Error getting free space for temp folder: %0"))
                    .arg(folder));
        // For a cache of 20 MiB the folder needs 31457280 free bytes, the 20971520 asked for plus
        // the reserve. This is a check and not a reservation, so the result of setSize is still
        // tested afterwards.
        if (space.freeToCaller < saturatingSum(bytes, SampleCacheBase::kFreeSpaceReserve))
            throw korr::Exception(
                korr::String(
                    korr::translate("Insufficient space in temp folder: %0, Requested: %1MB, Free: "
                                    "(%2MB)"))
                    .arg(folder)
                    .arg(mebibytes(bytes))
                    .arg(mebibytes(space.freeToCaller)));
        // The name is a new empty file: opened as it is, not truncated (see
        // TempFileStream::Open).
        stream = std::make_unique<korr::TempFileStream>(path, korr::TempFileStream::Open::AsItIs);
    } catch (...) {
        // The name already stands for a file on disk, and no stream owns it when one of these
        // steps throws.
        korr::deleteFile(path);
        throw;
    }
    // Moving the end of the file gives it `bytes` zero bytes.
    if (!stream->handle().setSize(bytes))
        throw korr::Exception(
            korr::String(
                korr::translate("Failed to create temporary cache file of %0 bytes, '%1'."))
                .arg(static_cast<unsigned long long>(bytes))
                .arg(path));
    stream->flush();
    return stream;
}

} // namespace

SampleCacheBase::SampleCacheBase(std::uint32_t itemSize, InitialiseBlock initialise)
    : itemSize_(itemSize), initialise_(initialise)
{}

// Defined here because the header only forward-declares TempFileStream, and destroying the
// unique_ptr member needs the complete type.
SampleCacheBase::~SampleCacheBase() = default;

// The requested byte count alone decides the store. A smaller count within the memory store frees
// no blocks and keeps the ranges, since growMemory only adds. Going to a file always starts a new
// one, even when a file is already in use.
void SampleCacheBase::resize(std::uint64_t count)
{
    const std::uint64_t bytes = saturatingProduct(count, itemSize_);
    if (bytes <= kMemoryLimit) {
        if (file_) {
            // The items were in the file; the memory store is empty.
            releaseFile();
            ranges_.clear();
        }
        growMemory(count);
        size_ = count;
        return;
    }
    // Done before the file is created, so a failure below finds blocks and ranges already gone
    // together and no range points at a freed block.
    if (!file_ && !blocks_.empty()) {
        // The items in memory go; so do the ranges that described them.
        releaseMemory();
        ranges_.clear();
    }
    korr::String path;
    // An earlier file is still open and intact here. It survives if this throws, but it also takes
    // up disk space while the new file is checked and sized.
    std::unique_ptr<korr::TempFileStream> stream = createCacheFile(bytes, path);
    {
        std::lock_guard guard(fileLock_);
        // Replacing the pointer destroys the earlier stream. The pending run belonged to that
        // file, so it is dropped in the same locked step; otherwise a later flush would write old
        // items into the new file.
        file_ = std::move(stream);
        filePath_ = path;
        pending_.clear();
    }
    // A new file holds none of the earlier file's items.
    ranges_.clear();
    size_ = count;
}

// With a range of first 10 and count 5, index 12 gives 10 + 5 - 12 = 3. The sum is made in 64 bits
// because a range may end near the top of the 32-bit indexes.
std::uint32_t SampleCacheBase::filledFrom(std::uint32_t index) const
{
    const SampleRange* range = rangeOf(index);
    if (!range)
        return 0;
    return static_cast<std::uint32_t>(std::uint64_t(range->first) + range->count - index);
}

// With ranges 0 to 3 and 10 to 14, index 12 gives min(14, 11) = 11, and index 10 gives 3 because
// the second range does not start below it.
std::int64_t SampleCacheBase::lastFilledBefore(std::uint32_t index) const
{
    // The last range that starts below index.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), index,
                               [](const SampleRange& r, std::uint32_t i) { return r.first < i; });
    if (it == ranges_.begin())
        return -1;
    --it;
    const std::int64_t last = std::int64_t(it->first) + it->count - 1;
    return std::min<std::int64_t>(last, std::int64_t(index) - 1);
}

void SampleCacheBase::clear()
{
    ranges_.clear();
    ranges_.shrink_to_fit();
    releaseMemory();
    releaseFile();
    size_ = 0;
}

void SampleCacheBase::writeItems(std::uint32_t index, const void* items, std::uint32_t n)
{
    // Keeps the end of any range within 32 bits. Index 0xFFFFFFFE with n = 5 is cut to 1 item, and
    // index 0xFFFFFFFF to none.
    if (std::uint64_t(index) + n > kIndexLimit)
        n = static_cast<std::uint32_t>(kIndexLimit - std::min<std::uint64_t>(index, kIndexLimit));
    if (n == 0)
        return;
    const auto* bytes = static_cast<const std::byte*>(items);
    if (file_) {
        std::lock_guard guard(fileLock_);
        const std::uint64_t size = std::uint64_t(n) * itemSize_;
        // A run continues only at the index right after its last item: a run from 100 holding 80
        // bytes of 8-byte items continues at 110. Rewriting an item still in the run therefore
        // flushes the run first, which keeps the writes in order.
        const bool continues =
            !pending_.empty() && index == pendingFirst_ + pending_.size() / itemSize_;
        if (!continues || pending_.size() + size > kPendingBytes)
            flushPending();
        // The run is empty by now: a block this large either did not continue it or would have
        // overfilled it. Writing directly cannot overtake older pending items.
        if (size >= kPendingBytes) {
            writeFile(index, bytes, n);
        } else {
            if (pending_.empty())
                pendingFirst_ = index;
            pending_.insert(pending_.end(), bytes, bytes + size);
        }
    } else {
        // A write beyond the sized count adds blocks here; moving to a file is left to resize.
        growMemory(std::uint64_t(index) + n);
        std::uint64_t at = index;
        std::uint64_t left = n;
        while (left > 0) {
            // Splits the copy at block borders: 4 items from index 131070 put 2 at the end of
            // block 0 and 2 at the start of block 1.
            const std::uint64_t within = at % blockItems_;
            const std::uint64_t take = std::min<std::uint64_t>(left, blockItems_ - within);
            std::memcpy(blocks_[at / blockItems_].get() + within * itemSize_, bytes,
                        take * itemSize_);
            bytes += take * itemSize_;
            at += take;
            left -= take;
        }
    }
    // Marked last, so items whose write threw do not become readable through this call.
    markFilled(index, n);
}

std::uint32_t SampleCacheBase::readItems(std::uint32_t index, void* out, std::uint32_t n) const
{
    // Cutting n to the filled range keeps the copy loops below inside existing blocks and written
    // file parts.
    const std::uint32_t m = std::min(n, filledFrom(index));
    if (m == 0)
        return 0;
    auto* bytes = static_cast<std::byte*>(out);
    if (file_) {
        std::lock_guard guard(fileLock_);
        const std::uint64_t pendingItems = pending_.size() / itemSize_;
        // With an empty run this cannot hold, as m is at least 1, so a stale pendingFirst_ does no
        // harm.
        if (index >= pendingFirst_ && index + std::uint64_t(m) <= pendingFirst_ + pendingItems) {
            std::memcpy(bytes, pending_.data() + (index - pendingFirst_) * itemSize_,
                        std::size_t(m) * itemSize_);
            return m;
        }
        // The run may hold newer bytes for some of these indexes than the file does, so it goes
        // out before the seek, which must come after it because flushing moves the stream
        // position.
        flushPending();
        if (!file_->seek(static_cast<std::int64_t>(std::uint64_t(index) * itemSize_),
                         korr::TStream::FromStart))
            throw korr::Exception(korr::translate("Seek failed in SampleCache read"));
        std::uint64_t left = std::uint64_t(m) * itemSize_;
        while (left > 0) {
            const auto chunk = static_cast<std::uint32_t>(std::min(left, kTransferChunk));
            file_->read(bytes, chunk);
            bytes += chunk;
            left -= chunk;
        }
        return m;
    }
    std::uint64_t at = index;
    std::uint64_t left = m;
    while (left > 0) {
        const std::uint64_t within = at % blockItems_;
        const std::uint64_t take = std::min<std::uint64_t>(left, blockItems_ - within);
        std::memcpy(bytes, blocks_[at / blockItems_].get() + within * itemSize_, take * itemSize_);
        bytes += take * itemSize_;
        at += take;
        left -= take;
    }
    return m;
}

// Expects fileLock_ to be held, as the seek and the following transfers share one stream position.
// Chunks of at most 1 GiB fit the 32-bit length: 2.5 GiB goes out as 1, 1 and 0.5.
void SampleCacheBase::writeFile(std::uint64_t index, const std::byte* bytes,
                                std::uint64_t count) const
{
    if (!file_->seek(static_cast<std::int64_t>(index * itemSize_), korr::TStream::FromStart))
        throw korr::Exception(korr::translate("Failed to seek sample cache file"));
    std::uint64_t left = count * itemSize_;
    while (left > 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min(left, kTransferChunk));
        file_->write(bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
}

void SampleCacheBase::flushPending() const
{
    if (pending_.empty())
        return;
    // Emptied first: a failed write loses the run, as a failed direct write
    // would, and never repeats it.
    std::vector<std::byte> run;
    run.swap(pending_);
    writeFile(pendingFirst_, run.data(), run.size() / itemSize_);
    // Hands the emptied buffer back with its capacity, so the next run need not allocate again.
    run.clear();
    pending_.swap(run);
}

void SampleCacheBase::swapWith(SampleCacheBase& other)
{
    // Locking the same mutex twice below would be undefined behaviour.
    if (this == &other)
        return;
    // Takes both locks without deadlock, even if another thread swaps the same two caches the
    // other way round. The mutexes themselves stay with their objects.
    std::scoped_lock guard(fileLock_, other.fileLock_);
    std::swap(itemSize_, other.itemSize_);
    std::swap(initialise_, other.initialise_);
    ranges_.swap(other.ranges_);
    blocks_.swap(other.blocks_);
    std::swap(blockItems_, other.blockItems_);
    file_.swap(other.file_);
    pending_.swap(other.pending_);
    std::swap(pendingFirst_, other.pendingFirst_);
    filePath_.swap(other.filePath_);
    std::swap(size_, other.size_);
}

void SampleCacheBase::growMemory(std::uint64_t items)
{
    // Rounds up to whole blocks: 131072 items need 1 block and 131073 need 2.
    const std::uint64_t needed = (items + blockItems_ - 1) / blockItems_;
    while (blocks_.size() < needed) {
        auto block = std::make_unique<std::byte[]>(std::size_t(blockItems_) * itemSize_);
        // The whole block is initialised before it joins the list, so unwritten items hold defined
        // values.
        initialise_(block.get(), blockItems_);
        blocks_.push_back(std::move(block));
    }
}

void SampleCacheBase::releaseMemory()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockItems_ = kBlockItems;
}

void SampleCacheBase::releaseFile()
{
    // Declared outside the locked scope so that the stream is destroyed after the lock is
    // released.
    std::unique_ptr<korr::TempFileStream> file;
    {
        std::lock_guard guard(fileLock_);
        file.swap(file_);
        filePath_ = korr::String();
        pending_.clear();
    }
    // Deletes the file.
    file.reset();
}

// Keeps the list sorted, with neither overlaps nor touching neighbours, which the binary searches
// rely on. With ranges 0 to 3 and 10 to 14, marking 4 to 9 touches both and leaves one range of
// first 0 and count 15.
void SampleCacheBase::markFilled(std::uint32_t first, std::uint32_t count)
{
    const std::uint64_t end = std::uint64_t(first) + count;
    // The first range that reaches first (overlapping or touching it).
    auto it = std::lower_bound(
        ranges_.begin(), ranges_.end(), first,
        [](const SampleRange& r, std::uint32_t f) { return std::uint64_t(r.first) + r.count < f; });
    if (it == ranges_.end() || it->first > end) {
        ranges_.insert(it, SampleRange{first, count});
        return;
    }
    const std::uint64_t start = std::min<std::uint64_t>(it->first, first);
    std::uint64_t stop = std::max(end, std::uint64_t(it->first) + it->count);
    auto next = it + 1;
    // The end may grow with each range absorbed, so the test uses the updated stop.
    while (next != ranges_.end() && next->first <= stop) {
        stop = std::max(stop, std::uint64_t(next->first) + next->count);
        ++next;
    }
    it->first = static_cast<std::uint32_t>(start);
    it->count = static_cast<std::uint32_t>(stop - start);
    ranges_.erase(it + 1, next);
}

// Steps back from the first range starting beyond index; as ranges do not overlap, that
// predecessor is the one candidate. The pointer is into the vector and lasts until the ranges next
// change.
const SampleRange* SampleCacheBase::rangeOf(std::uint32_t index) const
{
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), index,
                               [](std::uint32_t i, const SampleRange& r) { return i < r.first; });
    if (it == ranges_.begin())
        return nullptr;
    --it;
    if (std::uint64_t(it->first) + it->count <= index)
        return nullptr;
    return &*it;
}

} // namespace lumo
