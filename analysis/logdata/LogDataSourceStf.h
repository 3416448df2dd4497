#pragma once
// The data source of an STF log (log kinds 2 and 3): it owns the log's STF
// file object and serves its channels, samples, times, markers and notes,
// and writes the file back (save, save of the notes, setup extraction,
// export of a selection).
//
// The channels of the source are the outputs of the file, in their order;
// the samples of a channel are those of its data source (the source whose
// data block holds them). Times here are nanoseconds; sample times start at
// the source's data start, the same times timeAtIndex gives.
//
// Streamed stores. A log opened read-only is opened streamed unless the
// source is told otherwise (setStreamedReads): its sample data stays in the
// file and is read on demand. A log opened for update is read into memory.
//
// Concurrent reads. readSamples, indexAtTime and timeAtIndex take the read
// lock; each read borrows a reader from the source's pool, and on a
// streamed store the reader reads through a stream of its own, made on its
// first read under the pool's lock (never by raising the read lock), so two
// reads never share a stream. Times of a counter in the store are looked up
// the same way. When the store gives no stream, reads go through the
// store's session one at a time. Every other operation that touches the
// file takes the write lock, or the read lock when it only looks.
//
// Resident data. While the source is active, the data of every source of a
// streamed store is copied into memory as long as the copies of all STF
// sources of the process together stay within 256 MiB; a source beyond
// that is read from the store. Data that lies in memory already is never
// copied and does not count. The copies are made on a thread of the source's
// own after the open (or the activation) returns, in the order of the
// sources, each read under the read lock like any read and taken over under
// the write lock once whole; until then the source's samples come from the
// file, the same bytes. Inactive, closed or destroyed sources give their
// bytes back and drop copies not yet taken over. Not retaining streams moves
// the whole store to memory.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/LogExportRequest.h"
#include "analysis/logs/StfFile.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vellora {
class Calibration;
}

namespace lumo {

class LogDataSourceStf : public LogDataSource
{
public:
    // The most bytes all STF sources of the process keep as resident copies.
    static constexpr std::uint64_t kResidentBudget = 268'435'456;

    LogDataSourceStf(LogDataSourceHost* host, AnalysisServicesPtr services);

    bool isStreamed() override;
    // The user notes text and the notes document as XML.
    void comment(korr::String& out) override;
    void notes(korr::String& out) override;
    void setComment(const korr::String& text) override;
    // A text that parses as a notes document replaces the file's; any other
    // changes nothing.
    void setNotes(const korr::String& text) override;
    void setLoggerVersion(const korr::String& text) override;
    void setLoggerSerial(const korr::String& text) override;
    // Takes the markers and the lap marker kind into the file and saves it
    // to the name, or to the name it was opened under when that is empty.
    // Errors: "Invalid filename", "'%0' is read only.", the file's own
    // message, else "Failed to save '%0'"; an exception's text.
    bool saveAs(korr::String* error, const korr::String& fileName) override;
    // Adds a math channel description to the file's math library.
    void storeChannelInfo(const LogChannelInfoPtr& description) override;
    // From the block's first index, at most the block's count (and, when
    // the times are not empty, as many as they hold): a channel of raw type
    // 72 into the decoded values as doubles (reversed first when stored most
    // significant byte first); otherwise into the raw buffer,
    // one element of the block's record size per sample (at most as many as
    // it holds): samples stored most significant byte first are reversed
    // into the element's low bytes, the rest copied as they are; an element
    // wider than the raw size (a channel whose field layout is wider than
    // its source's samples) is zero above the sample, a narrower one throws
    // "BufferCpy: raw size mismatch". A raw size outside 1 to 8 (8 for
    // doubles) throws "Invalid sample size". nextIndex is the index after
    // the last sample read.
    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override;
    // The same read of a channel stored as doubles straight into plain
    // doubles (the layout does not matter, as for the block); -1 for any
    // other channel.
    std::int64_t readDoubles(std::int32_t channel, const FieldLayout& layout, std::int64_t first,
                             std::size_t count, double* values, TimeValue* times) override;
    // The last sample at or before the time; false before the data start,
    // without data or when not open.
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) override;
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    // A fixed-rate channel: the smaller of its samples' span and the run
    // time; any other the run time; 0 when not open.
    void channelEndTime(TimeValue& time, LogChannel* channel) override;
    // The file's setup, without run data, copied into the target.
    bool exportToStf(stf::File& target) override;
    // A new logger setup built from the file's store; none without one. An
    // ECU logger log (type 32) builds its setup with the calibration it
    // carries (carriedCalibration) and has none without one. Errors of the
    // setup's content (a log code of the calibration that is no valid
    // communication code) pass to the caller as korr::Exception.
    void loggerSetup(korr::RCPtr<LoggerSetup>& out) override;
    // The file's export of the named channels over the range into a new
    // file (progress 0.1, 0.2, 0.3; a cleared continue flag ends it).
    bool exportRange(const LogExportRequest& request, const ExportProgress& progress,
                     std::atomic<std::uint8_t>* continueFlag) override;
    // The extension of the file's name, else ".stf".
    void defaultExtension(korr::String& out) override;
    // Whether the file is an ECU log.
    bool storeFlagA() override;
    // Whether the file holds an ECU definition.
    bool hasEmbeddedCalibration() override;
    bool loadCalibration(std::uint32_t word, void* store) override;
    // The notes only, into the file the name says (the opened file when
    // empty).
    bool save(const korr::String& fileName, korr::String* error) override;
    SetupAclInterface* accessControl() override { return &file_; }
    // Opens the file (for update when the source is set to) and publishes
    // its markers; on failure the file's message goes into `error`.
    bool open(const korr::String& fileName, korr::String* error, ChannelsStateImpl& state) override;
    // Releases every reader's stream and the resident copies, then closes
    // the file.
    void close() override;
    // Outputs, math channels, run time, lap marker kind; maths allowed 1.
    void logInfo(LogInfo& info) override;
    // A copy of output `index` with its data source's rate and sample count.
    void channelInfo(LogChannelInfoPtr& out, std::int32_t index) override;
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t index) override;
    // Active: resident copies within the budget; inactive: copies given back.
    void activeChanged(bool active) override;
    // Not retaining: every stream released and the store moved to memory.
    void retainStreamsChanged(bool retain) override;

    // The marker kind whose markers delimit laps.
    void setLapMarkerKind(std::uint8_t kind);
    // Whether the next read-only open leaves the sample data in the file
    // (true, the default) or reads the whole store into memory.
    void setStreamedReads(bool streamed);

    // ---- Of this source ----

    bool isEcuLog() { return storeFlagA(); }
    bool hasEcuDefinition() { return hasEmbeddedCalibration(); }
    // A copy of the file's ECU identities.
    vellora::EcuIdentityList ecuIdentities();
    // The calibration a processed ECU log carries (the enciphered copy of
    // root item 146), loaded over the log's ECU definition; null when the
    // file has no definition or no copy, or the copy does not load over the
    // definition (bytes that are no calibration, another ECU's).
    std::unique_ptr<vellora::Calibration> carriedCalibration();
    // The most readers the pool makes (0: no limit); a read that finds none
    // free reads nothing.
    void setReaderLimit(std::size_t limit);
    // The bytes held as resident copies by every STF source of the process.
    static std::uint64_t residentBytes();
    // The most bytes of resident copies: kResidentBudget, or the budget a
    // guard of ResidentBudgetHook puts in its place for its life (tests and
    // benchmarks make it small). Copies made before a change stay until they
    // are given back. Read on any thread: a guard ends only when no source
    // may still make a copy.
    static std::uint64_t residentBudget();
    struct ResidentBudgetTag;
    using ResidentBudgetHook = korr::GlobalHook<ResidentBudgetTag, std::optional<std::uint64_t>>;
    using ResidentBudgetScope = ResidentBudgetHook::Scope;
    // Waits until the resident copies asked for so far are made or dropped.
    // The caller holds no lock of the source.
    void waitForResidentCopies();
    // The file object; for callers that hold the lock as its owner does.
    stf::File& file() { return file_; }

protected:
    ~LogDataSourceStf() override;

private:
    // A pool entry: a buffer for windowed reads and a stream of its own.
    // The buffer holds `held` bytes of `value` from `heldFrom` on, read in
    // store state `heldState`; `lastEnd` is where the reader's last request
    // of that value ended.
    struct Reader
    {
        std::vector<std::uint8_t> buffer;
        std::vector<TimeValue> times;
        ZP5_Stream* stream = nullptr;
        const ZP5_Value* value = nullptr;
        std::uint64_t heldFrom = 0;
        std::uint64_t held = 0;
        std::uint64_t lastEnd = 0;
        std::uint64_t heldState = 0;
    };
    // A channel as the reads need it, fixed at open.
    struct ChannelState
    {
        stf::Output* output = nullptr;
        stf::Source* source = nullptr;
    };
    class ReaderLease;

    Reader* takeReader();
    void returnReader(Reader* reader);
    // The stream of the reader, made on its first use; null when the store
    // gives none (the reads then go through the session).
    ZP5_Stream* streamFor(Reader& reader);
    // A time source's lookup, called with the stream to read its counter
    // through: a pool reader's when the counter lies in a streamed store,
    // else none (in memory, or through the session one at a time).
    template <class F>
    auto onCounter(const stf::TimeSource& timeSource, F&& lookup);
    void releaseStreams();
    // Starts a thread that copies the streamed sources not yet in memory,
    // within the budget (called under the write lock).
    void loadResident();
    // Gives back the copies taken over and drops those under way.
    void unloadResident();
    void copyResident(std::uint64_t generation, std::vector<std::size_t> indexes);
    // The copy threads that have ended are joined (under the write lock:
    // they wait for no lock any more).
    void joinEndedCopiers();
    const ChannelState* channelAt(std::int32_t channel) const;
    std::unique_ptr<vellora::Calibration> carriedCalibrationLocked() const;
    TimeValue runTimeNs() const;
    // The bytes of a window of the source: from memory, or read into the
    // reader's buffer; the bytes actually available.
    const std::uint8_t* window(Reader& reader, const stf::Source& source, std::uint64_t begin,
                               std::uint64_t length, std::uint64_t& got);
    void fillTimes(Reader& reader, const stf::Source& source, std::uint64_t first,
                   std::uint64_t count, TimeValue* out);

    stf::File file_;
    std::vector<ChannelState> channels_;
    // The resident bytes each source of the file holds against the budget.
    std::vector<std::uint64_t> residentCopies_;
    // The copy threads; a copy belongs to the generation it was started in,
    // and a copy of an older one is dropped.
    struct Copier
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Copier> copiers_;
    std::mutex copiersMutex_;
    std::atomic<std::uint64_t> copyGeneration_{0};

    // Counts the saves, opens and closes (under the writer's lock): bytes
    // a reader holds from an earlier state are not read from its buffer.
    std::uint64_t storeState_ = 0;

    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Reader>> freeReaders_;
    std::vector<std::unique_ptr<Reader>> readersInUse_;
    std::size_t readerLimit_ = 0;
    bool streamsAllowed_ = true;
    // Reads through the session (no stream) one at a time; also held while
    // a stream is made, which records its outcome in the session.
    std::mutex sessionMutex_;
    bool streamedReads_ = true;
};

using LogDataSourceStfPtr = korr::RCPtr<LogDataSourceStf>;

} // namespace lumo
