#pragma once
// Computed samples of a channel by sample index (converted log channels, math
// channels, filters and integrals, limits): an array of fixed-size items that
// is filled piece by piece and remembers which index ranges hold valid items.
// A cache of at most 1 MiB lives in memory, in blocks of 131,072 items; a
// larger one lives in a temporary file (item i at byte i x item size), so
// that long logs never hold their computed channels in memory.
//
// Exactly one store is in use: the file when one is open, else the memory
// blocks. Moving to another store loses the items, and then the filled
// ranges go too: what was filled must be written again.
//
// The file store keeps the latest run of consecutive writes (up to 64 KiB)
// in memory and writes it in one piece when a write lands elsewhere, when the
// run is full or when a read needs what is not in it; a read inside the run
// is served from memory. Items written one at a time in order (integrals,
// filters) so cost one file write per run instead of a seek and a write each.
//
// Threads: each file access (seek and transfer) is one step under the
// cache's own lock, so several threads may read a file-backed cache at once.
// The ranges and the memory store are not locked: the owner serialises
// writes against reads.
#include "analysis/logs/ValueStatistics.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace korr {
class TempFileStream;
}

namespace lumo {

// A run of filled items: indexes first .. first + count - 1.
struct SampleRange
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;

    friend bool operator==(const SampleRange&, const SampleRange&) = default;
};

// The item-size-independent part of every sample cache.
class SampleCacheBase
{
public:
    // Items per memory block.
    static constexpr std::uint32_t kBlockItems = 131072;
    // The largest cache (in bytes) kept in memory.
    static constexpr std::uint64_t kMemoryLimit = 1048576;
    // Free space the temporary folder must keep beside a cache file.
    static constexpr std::uint64_t kFreeSpaceReserve = 10485760;
    // One past the highest index a cache holds.
    static constexpr std::uint64_t kIndexLimit = 0xFFFFFFFFull;

    SampleCacheBase(const SampleCacheBase&) = delete;
    SampleCacheBase& operator=(const SampleCacheBase&) = delete;

    // Makes room for `count` items. Up to 1 MiB: the memory store, growing
    // (its items stay); a file store in use is deleted with its items.
    // Beyond: a new temporary file of count x item size zero bytes, checked
    // against the free space of the temporary folder first; the memory
    // blocks or the earlier file go with their items. korr::Exception
    // "Error getting free space for temp folder: %0", "Insufficient space in
    // temp folder: %0, Requested: %1MB, Free: (%2MB)" and "Failed to create
    // temporary cache file of %0 bytes, '%1'." leave the memory store empty,
    // an earlier file store in place and the ranges valid for what remains.
    void resize(std::uint64_t count);

    // Filled items from `index` to the end of its range; 0 when not filled.
    std::uint32_t filledFrom(std::uint32_t index) const;
    // The largest filled index below `index`, or -1.
    std::int64_t lastFilledBefore(std::uint32_t index) const;
    // Drops the ranges, the memory blocks and the file (deleting it).
    void clear();

    // The filled ranges, sorted, never overlapping or touching.
    const std::vector<SampleRange>& ranges() const { return ranges_; }
    // The count of the last resize (0 after clear).
    std::uint64_t size() const { return size_; }
    bool usesFile() const { return file_ != nullptr; }
    // The cache file's path; empty without one.
    const korr::String& filePath() const { return filePath_; }
    // Items the memory store covers.
    std::uint64_t memoryCapacity() const { return std::uint64_t(blocks_.size()) * blockItems_; }
    std::uint32_t itemSize() const { return itemSize_; }

protected:
    using InitialiseBlock = void (*)(std::byte* block, std::size_t items);

    SampleCacheBase(std::uint32_t itemSize, InitialiseBlock initialise);
    ~SampleCacheBase();

    // n items from `index` (those at kIndexLimit and beyond are dropped).
    // File store: korr::Exception "Failed to seek sample cache file" leaves
    // them unwritten; stream errors propagate.
    void writeItems(std::uint32_t index, const void* items, std::uint32_t n);
    // At most n items, only from the filled range that holds `index`. File
    // store: korr::Exception "Seek failed in SampleCache read"; a short read
    // raises the stream's read error.
    std::uint32_t readItems(std::uint32_t index, void* out, std::uint32_t n) const;
    // Exchanges ranges, stores and sizes with a cache of the same item size.
    void swapWith(SampleCacheBase& other);

private:
    void growMemory(std::uint64_t items);
    void releaseMemory();
    void releaseFile();
    void markFilled(std::uint32_t first, std::uint32_t count);
    // The range that holds index, or null.
    const SampleRange* rangeOf(std::uint32_t index) const;
    // Writes the pending run to the file and empties it; under fileLock_.
    void flushPending() const;
    void writeFile(std::uint64_t index, const std::byte* bytes, std::uint64_t count) const;

    std::uint32_t itemSize_;
    InitialiseBlock initialise_;
    std::vector<SampleRange> ranges_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::uint32_t blockItems_ = kBlockItems;
    std::unique_ptr<korr::TempFileStream> file_;
    korr::String filePath_;
    std::uint64_t size_ = 0;
    mutable std::mutex fileLock_;
    // File store: the latest run of consecutive writes, from item
    // pendingFirst_, not yet in the file.
    mutable std::vector<std::byte> pending_;
    mutable std::uint64_t pendingFirst_ = 0;
};

// A sample cache over one item type. Items are copied as bytes, to memory
// and to the file alike; a new memory block holds value-initialised items.
template <class Item>
class SampleCache : public SampleCacheBase
{
    static_assert(std::is_trivially_copyable_v<Item>, "cache items are copied as bytes");

public:
    SampleCache() : SampleCacheBase(sizeof(Item), &initialiseBlock) {}

    void write(std::uint32_t index, const Item& item) { writeItems(index, &item, 1); }
    void write(std::uint32_t index, const Item* items, std::uint32_t n)
    {
        writeItems(index, items, n);
    }
    // The number of items copied into `out`.
    std::uint32_t read(std::uint32_t index, Item* out, std::uint32_t n) const
    {
        return readItems(index, out, n);
    }
    std::optional<Item> readOne(std::uint32_t index) const
    {
        Item item;
        if (readItems(index, &item, 1) == 0)
            return std::nullopt;
        return item;
    }
    void swap(SampleCache& other) { swapWith(other); }

private:
    static void initialiseBlock(std::byte* block, std::size_t items)
    {
        for (std::size_t i = 0; i < items; ++i)
            new (block + i * sizeof(Item)) Item();
    }
};

// A typed number in its packed form (korr::TypedNumber::pack): the type byte
// and the 8 payload bytes.
struct PackedTypedNumber
{
    std::array<std::uint8_t, 9> bytes{};

    static PackedTypedNumber of(const korr::TypedNumber& number) { return {number.pack()}; }
    korr::TypedNumber number() const { return korr::TypedNumber::unpack(bytes.data()); }
};
static_assert(sizeof(PackedTypedNumber) == 9);

// The record of the math channels' record cache: a packed typed number and a
// time; a new block holds zeros.
struct MathSampleRecord
{
    PackedTypedNumber value;
    std::uint8_t reserved[7]{};
    std::int64_t time = 0;
};
static_assert(sizeof(MathSampleRecord) == 24);

// Log channels and the limits computation: a float and a word per sample
// (NaN and 0 in a new block).
using ValueSampleCache = SampleCache<CachedValue>;
static_assert(sizeof(CachedValue) == 8);
// Math channels: a typed value per sample.
using TypedSampleCache = SampleCache<PackedTypedNumber>;
// Math channels: a 24-byte record per sample.
using RecordSampleCache = SampleCache<MathSampleRecord>;

// One 8-byte item per 2^shift samples (math integration and filters):
// sample i is kept only when its low `shift` bits are clear, at index
// i >> shift of the wrapped cache.
template <class Item = double>
class DecimatedSampleCache
{
    static_assert(sizeof(Item) == 8);

public:
    // Shifts above 31 are taken as 31.
    explicit DecimatedSampleCache(unsigned shift)
        : shift_(shift < 32 ? shift : 31), mask_((std::uint32_t(1) << shift_) - 1)
    {}

    void resize(std::uint64_t count) { cache_.resize(count >> shift_); }
    // Samples with low bits set are neither written nor read.
    void write(std::uint32_t sample, const Item& item)
    {
        if ((sample & mask_) == 0)
            cache_.write(sample >> shift_, item);
    }
    std::optional<Item> readOne(std::uint32_t sample) const
    {
        if ((sample & mask_) != 0)
            return std::nullopt;
        return cache_.readOne(sample >> shift_);
    }
    // The last stored sample below `sample`, or -1.
    std::int64_t lastFilledBefore(std::uint32_t sample) const
    {
        const std::uint32_t index = sample >> shift_;
        const std::int64_t found =
            cache_.lastFilledBefore((sample & mask_) != 0 ? index + 1 : index);
        return found < 0 ? found : found << shift_;
    }
    void clear() { cache_.clear(); }

    unsigned shift() const { return shift_; }
    const SampleCache<Item>& cache() const { return cache_; }

private:
    unsigned shift_;
    std::uint32_t mask_;
    SampleCache<Item> cache_;
};

// The value cache of one log channel.
class ChannelValueCache
{
public:
    void resize(std::uint64_t count) { cache_.resize(count); }
    void write(std::uint32_t index, const CachedValue& value) { cache_.write(index, value); }
    void write(std::uint32_t index, const CachedValue* values, std::uint32_t n)
    {
        cache_.write(index, values, n);
    }
    std::uint32_t read(std::uint32_t index, CachedValue* out, std::uint32_t n) const
    {
        return cache_.read(index, out, n);
    }
    std::optional<CachedValue> readOne(std::uint32_t index) const { return cache_.readOne(index); }
    void clear() { cache_.clear(); }
    // Filled items from index 0.
    std::uint32_t filledCount() const { return cache_.filledFrom(0); }
    std::uint64_t size() const { return cache_.size(); }
    void swap(ChannelValueCache& other) { cache_.swap(other.cache_); }

    const ValueSampleCache& cache() const { return cache_; }

private:
    ValueSampleCache cache_;
};

} // namespace lumo
