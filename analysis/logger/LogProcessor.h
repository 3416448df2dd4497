#pragma once
// vellora::LogProcessor: turns a raw ECU internal log (the file the logging
// front end downloads from an ECU's own memory) into a log in the store that
// the analysis side opens as an STF log.
//
// File types, by the text at the start of the file (each text followed by
// the byte 0x1A; ecu/logfiles recognises them):
//   1 "ECU LOGGING FILE V0.01"   multiplexed, packed frames, no tag
//   2 "ECU LOGGING FILE V0.02"   as 1 with a 16-bit counter tag
//   3 "ECU LOGGING FILE V0.03"   fast, slow and very slow channels, no tag
//   4 "ECU LOGGING FILE V0.04"   as 2, tag of run byte and counter byte
//   5 "ECU LOGGING FILE V0.05"   as 4 with run and wrap (ring log) rules
//   6 "ECU LOGGING FILE V0.06"   fixed 512-byte frames of 2-byte slots
//   7 "ECU LINEAR LOG FILE V0.01" one 2-byte slot per channel per frame
//   8 "ECU LOG AND SETUP 00v01"  a log with a setup area in flash pages
//
// Header of types 1 to 6, after the text: channel count N (u8), base tick in
// microseconds (u16 LE), for types 4 to 6 the data start (u16 LE, else 256),
// then N entries of 4 bytes: channel code (u16 BE), a byte kept and not
// interpreted, the rate byte. The first entry's rate byte is the log rate.
// Type 7, all u16 BE: N, frame period in ms, data start, two unused words,
// then N channel codes.
//
// Channel groups: types 1, 2, 4, 5: N - 8 fast, 8 slow; type 3: 14 fast,
// 14 slow, the rest very slow; type 6: 6 fast, 8 slow, 31 extra (the
// processor appends a 46th record of code 0 that takes no samples); type 7:
// all fast. Files with fewer entries than the groups need (8; 28; 44; type 7
// at least 1) are refused: BadLogFile "Error in file - %0 channel entries,
// this log type needs at least %1."; so are frames of no bytes ("Error in
// file - frame size is zero.").
//
// The frames, their tags, segments and the ring-log wrap are read in
// LogProcessorFrames.cpp, the resampling to standard rates in
// LogProcessorResample.cpp, type 8 in LogProcessorSetupLog.cpp and the store
// output in LogProcessorWrite.cpp. The library is built in unity batches:
// names local to one of these files (anonymous namespace) must not repeat in
// another.
//
// A type-3 file of 28 entries (no very slow channels) is read as frames of
// the seven slow ticks alone.
//
// Next to the input file a ".corrupt" file may list the blocks that arrived
// damaged: block size (u32 LE), then block numbers (u32 LE each); block b
// starts at byte b x block size (64-bit). A frame boundary at or past the
// next listed block adds one type-5 beacon (however many blocks it passed),
// timed at the first channel's samples so far x its second period (rate byte
// x log rate) x the base tick / 1000 ms.
//
// Errors: vellora::BadLogFile for a file the processor cannot read (nothing
// is written), vellora::ProcessLogAborted ("Aborted") when the delegate asks
// to stop, korr::EReadError for a read past the end the frame rules do not
// allow for. One thread (the log processing thread); nothing is locked.
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/IProcessLogDelegate.h"
#include "analysis/logger/LoggerProcessor.h"
#include "core/foundation/base/String.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/logfiles/LogChannelFileData.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace korr {
class TStream;
}

namespace vellora {

class ICalibration;
class Vdf;

// The one record per channel of a decoded log.
using LogProcessorChannel = LogChannelFileData;
using lumo::logger::Beacon;

// A segment of a log: where a recording run (or a part of one) starts.
struct LogSegment
{
    // Milliseconds from the start of the log, -1 for none.
    std::int32_t startTime = -1;
    // The 16-bit tag of the frame that starts it.
    std::uint32_t frameTag = 0;
    // Accepted frames before it.
    std::uint32_t frameIndex = 0;
    // 1 for the start of the oldest run of a ring log.
    std::uint8_t wrap = 0;

    bool operator==(const LogSegment&) const = default;
};

class LogProcessor : public korr::ECCStreamMessage, public ILogFileProcessor
{
public:
    // Reads the calibration's "log rate" value (0 when its definition has no
    // such object); nothing of the file is read.
    LogProcessor(int fileType, std::int64_t fileSize, ICalibration& calibration,
                 IProcessLogDelegate* delegate);
    ~LogProcessor() override;
    LogProcessor(const LogProcessor&) = delete;
    LogProcessor& operator=(const LogProcessor&) = delete;

    // Forwards a page reader's message to the delegate.
    void message(const korr::String& text) override;

    // ---- The whole run ----
    // "Validating File...", the header read (no frame), progress 0.1,
    // "Validated OK.".
    void validate(korr::TStream& stream);
    // Reads the corrupt-block file beside the input when there is one,
    // "Reading File...", reads the whole file and writes the output (unless
    // the ZR80M decoder wrote it itself).
    void process(korr::TStream& stream, const korr::String& inputPath,
                 const korr::String& outputPath);
    // Progress 0.0, then the header and (unless validating) the frames of
    // the file's type.
    void read(korr::TStream& stream);

    // ---- Entry through ecu/logfiles (processLogFile) ----
    // The run the entry makes: a validation, or a processing into the output
    // path, of the file at the input path.
    void setEntry(bool validateOnly, const korr::String& inputPath, const korr::String& outputPath);
    // Takes the type and size the opening found, then validates or processes.
    void process(std::int32_t type, std::int64_t size, korr::TStream& stream) override;
    // As process, the description and notes stored first when given.
    void processWithTexts(std::int32_t type, std::int64_t size, korr::TStream& stream,
                          const std::optional<korr::String>& description,
                          const std::optional<korr::String>& notes) override;

    // ---- Caller texts ----
    void setDescription(const korr::String& text) { description_ = text; }
    void setGenerateDescription(bool on) { generateDescription_ = on; }
    void setNotes(const korr::String& text) { notes_ = text; }
    const korr::String& description() const { return description_; }
    bool generateDescription() const { return generateDescription_; }
    const korr::String& notes() const { return notes_; }

    // ---- Delegate conventions ----
    // The delegate's message, when there is one.
    void report(const korr::String& text);
    // The delegate's progress, then checkForAbort.
    void progress(double fraction);
    // Throws ProcessLogAborted when the delegate asks to stop.
    void checkForAbort();

    // ---- Steps ----
    // The ".corrupt" file: block size and block numbers, "%0 corrupted
    // blocks.". Nothing when the file does not exist.
    void readCorruptBlocks(const korr::String& path);
    // Conversion to standard rates (run time, rate codes, resampled
    // samples, segment times).
    void resample();
    // The rate code of an interval in milliseconds.
    static std::uint8_t rateCodeForPeriod(double milliseconds);
    // The period in milliseconds of a rate code (0 to 9).
    static std::uint32_t periodOfRateCode(std::uint8_t code);
    // Writes the store file.
    void write(const korr::String& outputPath);
    // Type 8: the offset table and the setup it points at.
    void readLogAndSetup(korr::TStream& stream);
    // Type 8 with a compact setup: channels and log pages.
    void readSetupLog(korr::TStream& stream, std::uint64_t setupOffset, std::uint64_t logOffset);

    // ---- State, as the steps leave it ----
    Vdf* definition() const { return definition_; }
    ICalibration& calibration() const { return calibration_; }
    IProcessLogDelegate* delegate() const { return delegate_; }
    int fileType() const { return fileType_; }
    std::int64_t fileSize() const { return fileSize_; }
    const korr::String& inputPath() const { return inputPath_; }
    const korr::String& outputPath() const { return outputPath_; }
    std::uint16_t channelCount() const { return channelCount_; }
    std::uint32_t baseTick() const { return baseTick_; }
    std::uint16_t dataStart() const { return dataStart_; }
    std::vector<LogProcessorChannel>& channels() { return channels_; }
    const std::vector<LogProcessorChannel>& channels() const { return channels_; }
    std::uint32_t fastCount() const { return fastCount_; }
    std::uint32_t slowCount() const { return slowCount_; }
    std::uint32_t verySlowCount() const { return verySlowCount_; }
    std::uint32_t frameSize() const { return frameSize_; }
    std::uint32_t frames() const { return frames_; }
    std::uint32_t acceptedFrames() const { return acceptedFrames_; }
    std::uint32_t runTime() const { return runTime_; }
    std::uint32_t logRate() const { return logRate_; }
    int calibrationLogRate() const { return calibrationLogRate_; }
    bool resampleEnabled() const { return resample_; }
    std::uint32_t segmentCount() const { return segmentCount_; }
    std::vector<LogSegment>& segments() { return segments_; }
    const std::vector<LogSegment>& segments() const { return segments_; }
    std::deque<Beacon>& beacons() { return beacons_; }
    const std::deque<Beacon>& beacons() const { return beacons_; }
    std::uint16_t rootItemType() const { return rootItemType_; }
    bool validateOnly() const { return validateOnly_; }
    bool writtenByDecoder() const { return writtenByDecoder_; }
    std::uint32_t corruptBlockSize() const { return corruptBlockSize_; }
    const std::deque<std::uint32_t>& corruptBlocks() const { return corruptBlocks_; }

    // Settings of the state for the steps that run on what earlier ones left
    // (the resampling and the store output run on a decoded log).
    void setBaseTick(std::uint32_t microseconds) { baseTick_ = microseconds; }
    void setLogRate(std::uint32_t rate) { logRate_ = rate; }
    void setGroups(std::uint32_t fast, std::uint32_t slow, std::uint32_t verySlow)
    {
        fastCount_ = fast;
        slowCount_ = slow;
        verySlowCount_ = verySlow;
    }
    void setFrames(std::uint32_t frames, std::uint32_t accepted)
    {
        frames_ = frames;
        acceptedFrames_ = accepted;
    }
    void setRunTime(std::uint32_t milliseconds) { runTime_ = milliseconds; }
    void setChannelCount(std::uint16_t count) { channelCount_ = count; }
    void setResampleEnabled(bool on) { resample_ = on; }
    void setSegmentCount(std::uint32_t count) { segmentCount_ = count; }

    // ---- Store output ----
    // The clock the generated description takes its download time from
    // (local time unless set).
    void setClock(std::function<korr::DateTime()> clock) { clock_ = std::move(clock); }

private:
    // Header of types 1 to 6 and of type 7 (LogProcessor.cpp).
    void readMultiplexedHeader(korr::TStream& stream);
    void readLinearHeader(korr::TStream& stream);
    void setFrameCount();
    // Frames of types 1 to 7 (LogProcessorFrames.cpp).
    void readFrames(korr::TStream& stream);
    void reserveRawSamples();
    void finishFrames();
    void checkCorruptBlocks(std::uint64_t position);
    std::uint32_t segmentTime(std::uint32_t frameIndex) const;
    void markWrapStart();
    void appendSegment(std::uint32_t tag);

    Vdf* definition_ = nullptr;
    int fileType_ = 0;
    std::int64_t fileSize_ = 0;
    ICalibration& calibration_;
    korr::String inputPath_;
    korr::String outputPath_;
    korr::String description_;
    bool generateDescription_ = true;
    korr::String notes_;
    std::uint16_t channelCount_ = 0;
    std::uint32_t baseTick_ = 0;
    std::uint16_t dataStart_ = 256;
    std::vector<LogProcessorChannel> channels_;
    std::uint32_t fastCount_ = 0;
    std::uint32_t slowCount_ = 0;
    std::uint32_t verySlowCount_ = 0;
    std::uint32_t frameSize_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t acceptedFrames_ = 0;
    std::uint32_t runTime_ = 0;
    std::uint32_t logRate_ = 0;
    int calibrationLogRate_ = 0;
    std::vector<std::uint8_t> frameBuffer_;
    bool resample_ = true;
    std::uint32_t segmentCount_ = 1;
    std::vector<LogSegment> segments_;
    std::deque<Beacon> beacons_;
    IProcessLogDelegate* delegate_ = nullptr;
    std::uint16_t rootItemType_ = 3;
    bool validateOnly_ = false;
    bool writtenByDecoder_ = false;
    std::uint32_t corruptBlockSize_ = 0;
    std::deque<std::uint32_t> corruptBlocks_;
    std::uint32_t nextCorruptBlock_ = 0;

    // Frame reading state.
    std::uint32_t startTag_ = 0;
    std::uint32_t expectedTag_ = 0;
    bool erased_ = false;
    std::int64_t wrapStart_ = -1;
    std::vector<std::int64_t> wrapOffsets_;

    // Entry through ecu/logfiles.
    bool entryValidateOnly_ = false;
    korr::String entryInputPath_;
    korr::String entryOutputPath_;

    // Store output (LogProcessorWrite.cpp).
    void resolveChannelObjects();
    std::function<korr::DateTime()> clock_;
};

// Opens the file (openLogFile), builds a processor and validates it.
void validateLogFile(const korr::String& path, ICalibration& calibration,
                     IProcessLogDelegate* delegate);
// Opens the file, builds a processor (with the description generated), sets
// the description and notes when given and processes it into the output
// path.
void processLogFile(const korr::String& path, const korr::String& outputPath,
                    ICalibration& calibration, IProcessLogDelegate* delegate,
                    const std::optional<korr::String>& description = std::nullopt,
                    const std::optional<korr::String>& notes = std::nullopt);

} // namespace vellora
