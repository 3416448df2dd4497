#pragma once
// The reader of an ITLog file (see ITLogFormat.h): opens the file, reads the
// header, makes one channel description per descriptor, finds the time
// channels, counts the records and samples the record times into an index
// of at most 8192 entries. The samples themselves are read by views
// (ITLogView) through windows of the file mapped into memory.
//
// Record times are nanoseconds relative to record 0: ((high << 32) | low)
// × 100 − the first record's time.
//
// Threads: open, close and exportRange run while no view reads (the owning
// data source holds its write lock); views read concurrently, each view used
// by one thread at a time. The mapping is made under the reader's lock.
#include "analysis/logs/ITLogFormat.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogExportRequest.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/String.h"
#include "core/runtime/files/MemoryMappedFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class ITLogFileReader
{
public:
    static constexpr std::uint32_t kTimeIndexEntries = 8192;

    ITLogFileReader();
    ITLogFileReader(const ITLogFileReader&) = delete;
    ITLogFileReader& operator=(const ITLogFileReader&) = delete;
    // Closes the file. Every view of the reader must be gone before.
    ~ITLogFileReader();

    // Completes channel units given without a quantity.
    void setUnitsModel(std::shared_ptr<const korr::units::UnitsModel> model);

    // Closes, then loads the file; the path is kept on success. Throws the
    // header's errors, std::runtime_error "Failed to find time channels"
    // without TimeHigh or TimeLow and "file has no data" when not one whole
    // record follows the header, and the file's open error.
    bool open(const korr::String& path);
    // Unmaps everything, closes the file and forgets what it read.
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // The time of a record, read through the file stream.
    std::int64_t recordTime(std::uint64_t index);
    // The relative time of two time words as stored.
    std::int64_t timeOfWords(std::uint32_t high, std::uint32_t low) const;
    // The same of the time words of a record as stored.
    std::int64_t timeOfRecord(const std::uint8_t* record) const;
    // The stored word as a number in this machine's byte order.
    std::uint32_t wordValue(std::uint32_t stored) const
    {
        return swap_ ? __builtin_bswap32(stored) : stored;
    }

    // Under the lock: creates the mapping on first use (WinApiException
    // "Failed to create file mapping for log file" when it cannot be made)
    // and gives the address of `length` bytes from `offset` (a multiple of
    // the allocation granularity). Every window is a part of one read-only
    // view of the whole file, made on first use and removed by close, so
    // `oldBase` needs no unmapping and windows cost no system call. Null
    // (last error set) when the range lies beyond the file as it was mapped
    // or the view cannot be made.
    const std::uint8_t* mapView(const std::uint8_t* oldBase, std::uint64_t offset,
                                std::size_t length);

    // Extracts a time range and a set of channels into a new ITLog file
    // (ITLogExtractor). False, writing nothing, when no file is open;
    // otherwise true when the extract ran to the end, false when it was
    // cancelled. The extract's errors pass through.
    bool exportRange(const LogExportRequest& request, const ExportProgress& progress,
                     std::atomic<std::uint8_t>* continueFlag);

    const std::vector<LogChannelInfoPtr>& channels() const { return channels_; }
    std::size_t channelCount() const { return channels_.size(); }
    std::uint64_t recordCount() const { return recordCount_; }
    std::int64_t firstTime() const { return firstTime_; }
    std::int64_t lastTime() const { return lastTime_; }
    const korr::String& path() const { return path_; }
    const ITLogHeader* header() const { return header_.get(); }
    bool bigEndian() const { return bigEndian_; }
    // Whether stored words are swapped into this machine's byte order.
    bool swapsWords() const { return swap_; }
    std::uint64_t dataStart() const { return dataStart_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint32_t recordSize() const { return recordSize_; }
    std::uint16_t timeHighIndex() const { return timeHighIndex_; }
    std::uint16_t timeLowIndex() const { return timeLowIndex_; }
    std::uint32_t timeHighOffset() const { return timeHighOffset_; }
    std::uint32_t timeLowOffset() const { return timeLowOffset_; }
    const std::vector<std::int64_t>& timeIndex() const { return timeIndex_; }
    std::uint64_t indexStep() const { return indexStep_; }
    std::uint32_t allocationGranularity() const { return granularity_; }
    // Counts the openings: a view made for one opening is out of date after.
    std::uint64_t generation() const { return generation_; }
    korr::TFileStream& file() { return file_.stream(); }

private:
    void load(const korr::String& path);
    void parseChannelName(LogChannelInfo& channel) const;
    void buildTimeIndex();

    korr::MemoryMappedFile file_; // the file stream and its mapping
    korr::String path_;
    std::vector<LogChannelInfoPtr> channels_;
    bool bigEndian_ = false;
    bool swap_ = false; // the file's byte order is not this machine's
    std::int64_t firstTime_ = 0;
    std::int64_t lastTime_ = 0;
    std::uint64_t dataStart_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t recordCount_ = 0;
    std::uint32_t recordSize_ = 0;
    std::uint16_t timeHighIndex_ = kITLogNoChannel;
    std::uint16_t timeLowIndex_ = kITLogNoChannel;
    std::uint32_t timeHighOffset_ = 0;
    std::uint32_t timeLowOffset_ = 0;
    std::vector<std::int64_t> timeIndex_;
    std::uint64_t indexStep_ = 0;
    korr::CriticalSection lock_;
    bool mapped_ = false;
    const std::uint8_t* whole_ = nullptr;
    std::uint32_t granularity_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<ITLogHeader> header_;
    std::shared_ptr<const korr::units::UnitsModel> unitsModel_;
};

} // namespace lumo
