#pragma once
// The data source of an ITLog file (log kind 5): a thin adapter between the
// log data engine and the ITLog reader, whose views read samples and times
// straight from windows of the file mapped into memory.
//
// ITLog files carry no notes, no markers and no logger setup, and are never
// written: the texts read empty and their setters do nothing, saving fails
// with "Cannot save ITLog files.", and the only way out is an export of a
// time range and a set of channels into a new ITLog file.
//
// Every channel has one sample per record, so a sample index is a record
// index and the times of all channels are the record times: nanoseconds
// after record 0.
//
// Threads: the reads (readSamples, indexAtTime, timeAtIndex,
// channelEndTime, defaultExtension) take the read lock, and each read
// takes a view of its own from the cache (under the source's critical
// section) and gives it back after, also when the read throws; so several
// threads read at once. The export takes the write lock and so excludes
// every read. logInfo, channelInfo and open take no lock: open runs under
// openFile's write lock, and the channel list changes only there.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/ITLogView.h"
#include "core/foundation/base/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace lumo {

class LogDataSourceITLog : public LogDataSource
{
public:
    // The marker kind of both default marker kinds once a file is open.
    static constexpr std::uint8_t kMarkerKind = 0x20;

    LogDataSourceITLog(LogDataSourceHost* host, AnalysisServicesPtr services);

    bool isStreamed() override { return true; }
    // Empty: ITLog files hold no texts.
    void comment(korr::String& out) override { out.clear(); }
    void notes(korr::String& out) override { out.clear(); }
    void setComment(const korr::String&) override {}
    void setNotes(const korr::String&) override {}
    void setLoggerVersion(const korr::String&) override {}
    void setLoggerSerial(const korr::String&) override {}
    // False; the error, when asked for, is "Cannot save ITLog files.".
    bool saveAs(korr::String* error, const korr::String& fileName) override;
    // ITLog files keep no math channels: the description is dropped.
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    // From the block's first index (0 when it has none), up to the block's
    // count of samples: the layout's value type 0 reads floats into the
    // decoded values, any other unsigned words (and the raw records when the
    // block's record size is 4); times when the block's times are not empty.
    // nextIndex becomes the index after the last sample read (the record
    // count when the first index lies beyond the file). 0, nextIndex left as
    // it is, when no file is open or there is no such channel. Errors of the
    // mapping pass on.
    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override;
    // The requests of one first index in one pass over their records
    // (ITLogView::readColumns), under one read lock and one view; each
    // request's count and next index as readSamples gives them.
    void readChannels(ChannelRead* reads, std::size_t count) override;
    // The last record whose time does not exceed the time (record 0 for a
    // time before it; a negative time counts as 0). False when not open.
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override;
    // The time of the record (record 0 for a negative index), the last
    // record's time past the end; 0 when not open.
    void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) override;
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    // The last record's time, the same for every channel; 0 when not open.
    void channelEndTime(TimeValue& time, LogChannel* channel) override;
    // No logger setup is written.
    bool exportToStf(stf::File&) override { return false; }
    // Throws korr::Exception "Not supported for this log file type.".
    void loggerSetup(korr::RCPtr<LoggerSetup>& out) override;
    // The ITLog extract of the request (ITLogExtractor) under the write
    // lock: true when it ran to the end, false when it was cancelled or no
    // file is open. The extract's errors pass on.
    bool exportRange(const LogExportRequest& request, const ExportProgress& progress,
                     std::atomic<std::uint8_t>* continueFlag) override;
    // The open file's extension with its dot (empty when its name has
    // none); ".itlog" when no file is open.
    void defaultExtension(korr::String& out) override;
    // Opens the reader with the host's units model. On failure false and,
    // when asked for, the error: the exception's text (a wrong header, no
    // time channels, no data, the file's open error) or "Failed to open
    // file".
    bool open(const korr::String& fileName, korr::String* error, ChannelsStateImpl& state) override;
    // Drops the cached views, then closes the reader.
    void close() override;
    // The channel count, the duration and the lap source; the rest stays as
    // the caller set it.
    void logInfo(LogInfo& info) override;
    // A copy of the reader's channel description; none for an index out of
    // range.
    void channelInfo(LogChannelInfoPtr& out, std::int32_t index) override;
    // ITLog files hold no math channel definitions.
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t) override { out.reset(); }

    const ITLogFileReader& reader() const { return reader_; }
    const ITLogViewCache& views() const { return views_; }

protected:
    // Drops the views before the reader goes.
    ~LogDataSourceITLog() override;

private:
    class ViewLease;

    // The last record's time when open, else 0; no lock.
    TimeValue endTimeUnlocked() const;

    ITLogFileReader reader_;
    korr::CriticalSection viewLock_;
    ITLogViewCache views_; // without a limit on the views in use
};

} // namespace lumo
