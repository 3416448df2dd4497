#pragma once
// lumo::logger::LoggerProcessor: turns what a data logger (or an ECU's
// internal logging) left behind into one STF log: it opens the logger's setup
// as the store session, reads the logger info text when there is one, decodes
// the log runs into record channels, beacons and status data, has them
// written into the session and saves it under the output path.
//
// Two ways in. `run` takes a setup file and run files (or a single combined
// file); `processCombinedFile` takes one file that holds both:
//   0   24  "ECU LOG AND SETUP 00v01" and the byte 0x1A
//   24   8  setup start (u64)
//   32   4  number of 64-bit offsets that follow (not read)
//   36   8  setup end, which is also the start of the log area (u64)
//   44      further offsets
// The setup area is read through a copy-on-write view; a store signature
// whose first four bytes a logger damaged ("....RIN") is mended in the view
// alone, never in the file. The log area, to the end of the file, is one run
// of raw flash pages.
//
// A concrete processor supplies the setup reading: checkLoggerType() checks
// the setup, sets the tick period and builds the decoder; classify() says
// where each record channel's source item is looked up.
//
// A log run is a sequence of flash pages read through EccPageStream. Each
// page starts with its run id (u16) and a block of 12-byte beacons closed by
// the word 0xFFFF; the rest is raw frame data for the channel-sequence
// decoder. All multi-byte fields are little-endian. Beacon types of their own:
//   8  data index: bytes 1-4 the offset within the frame at which the page's
//      frame data begin, byte 5 a sequence byte; never stored;
//   7  status block: byte 1 a skip flag, byte 2 the number of 12-byte status
//      records after the beacon block (they may continue on the next page);
//   4  a marker the processor adds when the data index's sequence byte
//      changes.
// A status record holds {record id (u16), value} entries up to an id of 0, an
// id of unknown type or a value that would not fit; each entry updates the
// pair of a value channel ("~Z:" and the record's name, or its id in hex) and
// a time channel ("~T:" and the value channel's name) of its record id.
//
// Decoding starts on the first whole frame once a data-index beacon was seen.
// A run id that changes between pages abandons the frame under way. At most
// kMaxStoredBeacons beacons of a run are stored; the rest are only counted.
//
// Messages go out on messageSignal; the processor posts its own at level
// Info. Errors and warnings (of any poster) are gathered in the message
// summary, which the store output writes into the log. One thread, the
// processing thread; nothing is locked.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/LoggerInfo.h"
#include "analysis/logger/RecordChannel.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/ProtectedSession.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Rational.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class TStream;
}

namespace lumo::logger {

class DataReader;
class LoggerProcessor;

// The logger type of a processor that is not told another: the ECU logger.
inline constexpr std::uint16_t kEcuLoggerType = 32;

// The files of one `run`; every path may be empty.
struct LoggerProcessArgs
{
    std::vector<korr::String> runFiles;
    korr::String setupFile;
    korr::String outputFile;
    korr::String loggerInfoFile;
    korr::String extraFile;
};

// The header of a combined log and setup file.
inline constexpr char kCombinedFileSignature[] = "ECU LOG AND SETUP 00v01\x1A";
inline constexpr std::size_t kCombinedSignatureSize = sizeof kCombinedFileSignature - 1; // 24
inline constexpr std::size_t kCombinedHeaderSize = 44;

// The message summary stops growing once it holds this many characters.
inline constexpr std::size_t kMaxMessageSummary = 32767;
inline constexpr const char* kSummaryTruncatedText = "... further messages truncated ...";

// Writes what a processor decoded into its store session: the beacons after
// each run, and the channels, status data and notes once the runs are done.
// The processor owns one; without it nothing of the decoding reaches the
// store.
class ILoggerStoreOutput
{
public:
    virtual ~ILoggerStoreOutput() = default;
    virtual void writeRunBeacons(LoggerProcessor& processor) = 0;
    virtual void writeChannels(LoggerProcessor& processor) = 0;
};

// Copies the `size` bytes of a mapped view into `copy` under
// MemoryMappedFile::guardedAccess: a page the file can no longer give (it was
// cut short, or a disk error) fails the copy, with false, instead of ending
// the process. The store library reads setups from such a copy, never from a
// view.
bool copyMappedView(const void* view, std::size_t size, std::vector<std::uint8_t>& copy);

// Writes the ECU info item of a logger item when `name` is not empty: its
// first tid-176 child (appended when it has none, so that readers, which take
// the first, see it) gets the name (UTF-8, vid 1002), the first five
// characters of the version padded with spaces (vid 1003) and the identity
// when it is not empty (UTF-8, vid 1135); the logger item is marked as made
// by an ECU (vid 6048 = 1).
void writeEcuInfoItem(const Zephrin5::Item& loggerItem, const korr::String& name,
                      const korr::String& version, const korr::String& identity);

// One 12-byte beacon of a page: type, the date and time of day (year − 2000,
// month, day, hour, minute, second, hundredths) and a time in milliseconds.
struct Beacon
{
    static constexpr std::size_t kSize = 12;
    std::array<std::uint8_t, kSize> bytes{};

    std::uint8_t type() const { return bytes[0]; }
    std::uint32_t time() const
    {
        return std::uint32_t(bytes[8]) | std::uint32_t(bytes[9]) << 8 |
               std::uint32_t(bytes[10]) << 16 | std::uint32_t(bytes[11]) << 24;
    }
    void setTime(std::uint32_t ms)
    {
        for (unsigned i = 0; i < 4; ++i)
            bytes[8 + i] = std::uint8_t(ms >> (8 * i));
    }
    // Data-index beacons: the frame offset of the page's data (bytes 1-4) and
    // the sequence byte.
    std::uint32_t dataIndexOffset() const
    {
        return std::uint32_t(bytes[1]) | std::uint32_t(bytes[2]) << 8 |
               std::uint32_t(bytes[3]) << 16 | std::uint32_t(bytes[4]) << 24;
    }
    std::uint8_t dataIndexSequence() const { return bytes[5]; }
};

inline constexpr std::uint8_t kMarkerBeacon = 4;
inline constexpr std::uint8_t kStatusBeacon = 7;
inline constexpr std::uint8_t kDataIndexBeacon = 8;
inline constexpr std::uint16_t kEndOfBeacons = 0xFFFF;
inline constexpr std::size_t kStatusRecordSize = 12;

// The status data of one record id: its values and the times they came
// with (milliseconds, a time unit of 1/1000 s).
struct StatusChannelPair
{
    std::unique_ptr<RecordChannel> value;
    std::unique_ptr<RecordChannel> time;
    korr::RationalU64 timeUnit{1, 1000};
};

class LoggerProcessor : public korr::ECCStreamMessage
{
public:
    static constexpr std::size_t kMaxStoredBeacons = 5000;

    LoggerProcessor();
    ~LoggerProcessor() override;
    LoggerProcessor(const LoggerProcessor&) = delete;
    LoggerProcessor& operator=(const LoggerProcessor&) = delete;

    // ---- Messages, progress and the continue callback ----
    korr::Signal2<korr::String, korr::logging::Level> messageSignal;
    korr::Signal1<double> progressSignal;
    // Page messages of the page reader, at level Info.
    void message(const korr::String& text) override;
    // Emits the message; an Error or Warning is added to the summary as a
    // line "Error: text" or "Warning: text" while the summary holds fewer
    // than kMaxMessageSummary characters. The message that reaches the limit
    // is followed by an empty line and kSummaryTruncatedText, and later ones
    // are left out.
    virtual void message(const korr::String& text, korr::logging::Level level);
    const korr::String& messageSummary() const { return summary_; }
    // Asked by every long loop; processing stops when it answers false.
    // Absent: go on.
    void setContinueCallback(std::function<bool()> callback) { continue_ = std::move(callback); }
    bool shouldContinue() const { return !continue_ || continue_(); }

    // ---- The whole processing ----
    // The setup file opened through a memory-mapped view, the run files
    // decoded in order (a run that fails is reported, "Error processing log
    // run: " and its path, and the next one is processed), and the output
    // written. Without a setup file a single run file is a combined file
    // (processCombinedFile). True when the output file was written without a
    // storage error. A setup the processor cannot use ends it with "Error
    // processing setup."; an exception with "Error processing log: %0". A stop
    // of the continue callback ends it with false and nothing written.
    virtual bool run(const LoggerProcessArgs& args);
    // One combined file (see the top of this file). A header that is not of a
    // combined file fails with "Invalid file (not a combined log + setup).",
    // a setup area that is empty or reaches past the end of the file with
    // "File does not appear to contain a valid setup area.", both reported
    // as "Error processing data: %0" as any exception is; a run that fails is
    // reported ("Error processing one of the log runs.") and what was decoded
    // before it is written. A stop of the continue callback ends the run, and
    // what was decoded is still saved.
    bool processCombinedFile(const korr::String& path, const korr::String& outputPath);

    // ---- Steps of the processing, in the order a processor may change them ----
    // Takes the logger info (its flash geometry too, which must pass the page
    // reader's check) and writes the log notes: the application's name and
    // version, the logger type, the logger's name, version and serial number,
    // and the creation and modification dates.
    virtual void setLoggerInfo(const LoggerInfo& info);
    // Opens the setup bytes as the store session; "Failed to open zephrin
    // setup." when the store library refuses them. The bytes are a copy of
    // the mapped setup; they may go once it returns.
    virtual void openSetup(const void* data, std::uint64_t size);
    // Reads the logger info file: "Reading Logger Info...", the notes, the
    // logger's version, serial number and geometry; an ECC size too small for
    // the page is warned about and replaced by the size the page needs.
    // Throws korr::Exception for a file that cannot be read or a page size the
    // page reader cannot use.
    virtual void readLoggerInfo(const korr::String& path);
    // A further file of the logger; nothing by default.
    virtual void processExtraFile(const korr::String& path);
    // Checks the opened setup, and sets the tick period and the decoder;
    // false (after posting why) when the setup cannot be used.
    virtual bool checkLoggerType() = 0;
    // The lookup settings of a record channel (SourceLookup::classify).
    virtual void classify(RecordChannel& channel) = 0;
    // The steps of the source lookup (SourceLookup), against the session's
    // root, the logger type and the tick period.
    virtual void readSourceItem(const Zephrin5::Item& logger, const Zephrin5::Item& item,
                                RecordChannel& channel);
    virtual bool matchesId(const Zephrin5::Item& item, const RecordChannel& channel);
    virtual bool matchesType(const Zephrin5::Item& item, const RecordChannel& channel);
    virtual bool matchesMask(const Zephrin5::Item& item, const RecordChannel& channel);
    // ---- Runs ----
    // One run file: an EccPageStream over its whole length with the logger's
    // page and ECC sizes, decoded as one run and its beacons written. An
    // error of the file (it cannot be opened, page 0 fails, a data-index
    // beacon or a page is invalid) ends this run alone: it is posted at level
    // Error and the result is false; what was decoded before it is kept,
    // its last frame abandoned, so that the next run file follows on.
    bool processRunFile(const korr::String& path);
    // A run of `length` raw bytes (0: the rest of the source) from the
    // source's position: the run state is started, the run decoded and its
    // beacons written. Errors are exceptions.
    bool processLogRun(korr::TStream& source, std::uint64_t length);
    // Decodes one run, page by page in the stream's page size (which need
    // not be pageSize()): true when it ran to its end; false without a decoder
    // ("Record sequence decoder was not created.") or when the continue
    // callback stopped it. A page that cannot be read throws korr::Exception
    // "Unrecoverable ECC error"; invalid data-index beacons and short pages
    // throw korr::Exception too.
    virtual bool processRun(EccPageStream& stream);
    // Writes the beacons of the run just decoded, through the store output.
    virtual void writeRunBeacons();
    // Writes the channels, status data and notes into the session, through
    // the store output.
    virtual void writeChannels();
    // Saves the session under the output path ("Writing file (this may take
    // a moment)..."; protected again when it was opened so) and emits 1.0 on
    // the progress signal; false, after "Zephrin Error: %0", when the store
    // library reports an error.
    virtual bool writeFile();
    // Classifies and looks up every record channel not yet collected, and
    // appends them to the output list (SourceLookup::collectChannels).
    virtual void collectChannels();

    // ---- Tick and time conversions ----
    // n × the decoder's ticks per cycle (n without a decoder).
    std::int64_t scaled(std::int64_t cycles) const;
    // Ticks as milliseconds: ticks × the tick period × 1000.
    std::int64_t ms(std::int64_t ticks) const;
    // Milliseconds as whole ticks: ms / 1000 / the tick period, truncated.
    std::int64_t ticksFromMs(std::int64_t milliseconds) const;

    // ---- The store ----
    // Where the decoded data go; none: nowhere.
    void setStoreOutput(std::unique_ptr<ILoggerStoreOutput> output) { output_ = std::move(output); }
    ILoggerStoreOutput* storeOutput() const { return output_.get(); }
    ProtectedSession& session() { return session_; }
    // The root of the session's store; none without a session.
    Zephrin5::Item rootItem() const;
    // The root's child of the logger type; none when the store has none.
    Zephrin5::Item loggerItem() const;
    const korr::String& outputPath() const { return outputPath_; }
    void setOutputPath(const korr::String& path) { outputPath_ = path; }

    // ---- Logger and notes ----
    // The type id of the logger item under the store root, and the logger
    // type of the notes.
    std::uint16_t loggerType() const { return loggerType_; }
    void setLoggerType(std::uint16_t type) { loggerType_ = type; }
    const LoggerInfo& loggerInfo() const { return loggerInfo_; }
    LogNotes& logNotes() { return notes_; }
    void setApplicationInfo(const ApplicationInfo& application) { application_ = application; }
    // The notes step of writing the channels: the logger info written into
    // the notes again (setLoggerInfo).
    void writeLoggerNotes();

    // ---- State ----
    const korr::RationalU64& tickPeriod() const { return tickPeriod_; }
    // Seconds per tick; a zero period throws korr::Exception.
    void setTickPeriod(korr::RationalU64 period);
    // The flash geometry the runs are read with (from the logger info):
    // data bytes per page and the ECC bytes after them (0: unchecked).
    std::uint32_t pageSize() const { return pageSize_; }
    std::uint32_t eccSize() const { return eccSize_; }
    void setPageGeometry(std::uint32_t pageSize, std::uint32_t eccSize)
    {
        pageSize_ = pageSize;
        eccSize_ = eccSize;
    }
    RecordChannelMap& recordChannels() { return recordChannels_; }
    ChannelSequenceDecoder* decoder() const { return decoder_.get(); }
    void setDecoder(std::unique_ptr<ChannelSequenceDecoder> decoder)
    {
        decoder_ = std::move(decoder);
    }
    std::vector<RecordChannel*>& outputChannels() { return outputChannels_; }
    const std::map<std::uint16_t, StatusChannelPair>& statusPairs() const { return statusPairs_; }
    std::uint32_t totalCycles() const { return totalCycles_; }
    void setTotalCycles(std::uint32_t cycles) { totalCycles_ = cycles; }

    // The beacons stored in the run (at most kMaxStoredBeacons) and all it
    // counted.
    const std::vector<Beacon>& runBeacons() const { return runBeacons_; }
    std::uint64_t beaconsSeen() const { return beaconsSeen_; }
    std::int64_t runTimeBase() const { return runTimeBase_; }

protected:
    // Posts "Invalid logger type in setup file." and answers false when the
    // store has no logger item of the logger type.
    bool requireLoggerItem();
    // The ECU info item of the logger item, from the logger info.
    void writeEcuInfo();

private:
    class Lookup;

    bool prepareSetup();
    void closeSession();
    bool processCombined(const korr::String& path);
    bool containRun(const std::function<bool()>& run);
    void startRun();
    void endFailedRun();
    void processPage(const std::uint8_t* page, std::size_t size);
    void readStatusRecords(DataReader& page);
    void readStatusRecord(const std::uint8_t* record);
    StatusChannelPair& statusPair(std::uint16_t recordId);
    void storeBeacon(const Beacon& beacon);
    void skipPartialStartFrame(DataReader& page);
    std::uint32_t cycleCount() const;

    std::function<bool()> continue_;
    korr::String summary_;
    bool summaryFull_ = false;
    korr::String outputPath_;
    korr::MemoryMappedFile setupFile_;
    ProtectedSession session_;
    std::unique_ptr<ILoggerStoreOutput> output_;
    std::uint16_t loggerType_ = kEcuLoggerType;
    LogNotes notes_;
    LoggerInfo loggerInfo_;
    ApplicationInfo application_;
    korr::RationalU64 tickPeriod_{1, 1};
    std::uint32_t pageSize_ = 2048;
    std::uint32_t eccSize_ = 0;
    RecordChannelMap recordChannels_;
    std::unique_ptr<ChannelSequenceDecoder> decoder_;
    std::vector<RecordChannel*> outputChannels_;
    std::map<std::uint16_t, StatusChannelPair> statusPairs_;
    std::uint32_t totalCycles_ = 0;

    // Run state. `decoding_`: between the decoder's reset and the end of the
    // run.
    bool decoding_ = false;
    std::int64_t runTimeBase_ = 0;
    std::optional<std::uint16_t> lastRunId_;
    std::vector<Beacon> runBeacons_;
    std::uint64_t beaconsSeen_ = 0;
    std::optional<Beacon> statusBeacon_;
    std::uint32_t statusRecordsOwed_ = 0;
    std::optional<Beacon> dataIndex_;
    bool partialFrameDone_ = false;
    std::uint32_t pageStartCycle_ = 0;
    std::uint32_t pageStartTick_ = 0;
};

} // namespace lumo::logger
