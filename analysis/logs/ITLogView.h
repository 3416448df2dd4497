#pragma once
// A cursor over the records of an open ITLog file that reads samples and
// times straight from a window of the file mapped into memory, and the cache
// that keeps views between requests so that each concurrent reader has one
// of its own and the windows are reused.
//
// A window holds up to 1 MiB of whole records (the whole data when less) and
// moves only when a record falls outside it; windows are parts of the
// reader's one view of the file (ITLogFileReader::mapView). Every touch of the mapped
// bytes runs guarded: when another process cuts the file short under the
// mapping, the read fails with korr::WinApiException "Failed to map view of
// the log file." instead of ending the process.
//
// A view is used by one thread at a time; different views of one reader may
// read at once. A view must go before its reader.
#include "analysis/logs/SampleBlock.h"

#include "core/foundation/base/CriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace lumo {

class ITLogFileReader;

class ITLogView
{
public:
    static constexpr std::uint32_t kMaxWindow = 0x100000;

    ITLogView() = default;
    ITLogView(const ITLogView&) = delete;
    ITLogView& operator=(const ITLogView&) = delete;
    ~ITLogView();

    // Takes over the reader's sizes and times, unless the view already
    // belongs to that opening of it; the view then stands at the end.
    void attach(ITLogFileReader& reader);
    // Stands on record i and reads its time; false, standing at the end
    // with the last time, when there is no record i. Throws
    // korr::WinApiException "Failed to map view of the log file." when the
    // window cannot be mapped or its bytes are gone.
    bool seek(std::uint64_t index);
    // Stands on the last record whose time does not exceed t (on the first
    // record of the searched range when t precedes it).
    void seekTime(std::int64_t time);
    // Reads up to block.count() samples of channel c from the current
    // record on into the block's arrays; an empty array is not filled, and
    // no more samples are read than every array in use holds. The layout's
    // value type code 0 reads the values as floats (decoded values of type
    // 72), any other as unsigned 32-bit words (type 8, and the raw buffer
    // when the block's record size is 4). The block's first index is not
    // read: the caller seeks first. The view then stands after the last
    // record read; the count read.
    std::uint32_t readSamples(std::uint32_t channel, SampleBlock& block);
    // One channel of a read of several at once: the channel, its block,
    // and the samples read into it.
    struct ColumnRead
    {
        std::uint32_t channel = 0;
        SampleBlock* block = nullptr;
        std::uint32_t read = 0;
    };
    // Reads each column from the current record on as readSamples would,
    // the same entries, raw words and times, but in one pass over the
    // records: pieces of the window small enough to stay in the processor's
    // cache are read for every column in turn, under one guard, and the
    // record times are taken once a piece and copied to every other column
    // that asks for them. A column of a channel out of range, or without a block, reads nothing.
    // The view then stands after the last record any column read. Throws
    // as readSamples.
    void readColumns(ColumnRead* columns, std::size_t count);
    // With `on`, readSamples goes record by record deciding everything per
    // record, the loop its faster one must match bit for bit.
    void setReferenceReads(bool on) { referenceReads_ = on; }
    // Lets the window go; the next seek takes a new one.
    void unmap();

    std::uint64_t currentIndex() const { return currentIndex_; }
    std::int64_t currentTime() const { return currentTime_; }
    std::uint64_t windowOffset() const { return windowOffset_; }
    std::uint32_t windowLength() const { return windowLength_; }
    // Windows taken so far.
    std::uint64_t mapCount() const { return mapCount_; }
    const ITLogFileReader* reader() const { return reader_; }

private:
    // Maps the window that holds the record at byte position p when the
    // current one does not.
    void cover(std::uint64_t position);
    void standAtEnd();
    // Records that follow the current one in the window.
    std::uint64_t recordsInWindow() const;

    ITLogFileReader* reader_ = nullptr;
    const std::uint8_t* viewBase_ = nullptr;
    const std::uint8_t* record_ = nullptr;
    std::uint64_t windowOffset_ = 0;
    std::uint32_t windowLength_ = 0;
    std::uint64_t dataLength_ = 0;
    std::int64_t currentTime_ = 0;
    std::uint64_t currentIndex_ = 0;
    std::size_t mappedLength_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t mapCount_ = 0;
    bool referenceReads_ = false;
};

// The views of one data source: free ones kept for the next request, the
// ones in use, and a limit on those in use (0: none). The lists are guarded
// by the critical section the caller hands in.
class ITLogViewCache
{
public:
    explicit ITLogViewCache(std::uint32_t limit = 0) : limit_(limit) {}
    ITLogViewCache(const ITLogViewCache&) = delete;
    ITLogViewCache& operator=(const ITLogViewCache&) = delete;
    // Frees every view of both lists.
    ~ITLogViewCache();

    // A free view, or a new one; null when the limit is reached.
    ITLogView* acquire(korr::CriticalSection& lock);
    // Gives a view taken by acquire back; nothing for null.
    void release(ITLogView* view, korr::CriticalSection& lock);
    // Frees the free views.
    void dropFree();

    std::size_t freeCount() const { return freeCount_; }
    std::size_t usedCount() const { return usedCount_; }

private:
    using Views = std::list<std::unique_ptr<ITLogView>>;
    Views free_;
    Views used_;
    std::size_t freeCount_ = 0;
    std::size_t usedCount_ = 0;
    std::uint32_t limit_;
};

} // namespace lumo
