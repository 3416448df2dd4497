#pragma once
// The data source of a PC log (".qlo", log kinds 4, 9 and 11): it reads the
// log's channel streams, markers and texts and never writes the file.
//
// Every stream of the file becomes a stream description parsed from the
// stream's description text; the channels of the source are the outputs of
// those descriptions, stream by stream and output by output, and a
// channel's position in that list is its index at this interface. Times
// here are nanoseconds; the file keeps microseconds (markers milliseconds).
//
// Each stream has one read cursor, so every operation that moves one
// (readSamples, indexAtTime, timeAtIndex, channelEndTime) and every text
// setter takes the write lock; comment and notes take the read lock. The
// markers are published as a snapshot at open.
//
// Decisions kept here:
// - The description text decides a stream's rate, and its parse leaves it
//   variable, so every channel is read with per-sample times, fixed-rate
//   streams too. indexAtTime and timeAtIndex still compute a fixed-rate
//   stream's positions from its time base.
// - Sample times are those of the file: from tick 0, so a log whose first
//   sample comes late starts late.
// - Fixed-rate positions use the stream's exact time base, so ticks shorter
//   than a microsecond work.
// - The STF form writes every stream once, with all of its outputs, even
//   when several channels come from it: a setup holds each source once.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/QloFileReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

class QloReaderStream;

// The PC log file reader with the channel descriptions built from it.
class LumoQloReader
{
public:
    LumoQloReader() = default;
    LumoQloReader(const LumoQloReader&) = delete;
    LumoQloReader& operator=(const LumoQloReader&) = delete;

    // Opens the file, then builds the stream descriptions and the channel
    // list; false when the file reader refuses the file. Exceptions of the
    // file reader and of the description parse pass through.
    bool open(const korr::String& path);
    // Closes the file and empties both lists.
    void close();

    // The stream of a channel index (through the root source's stream
    // index); null for an index or stream index out of range.
    QloReaderStream* stream(std::int32_t channel) const;

    // One description per stream, in stream order.
    void buildStreamDescriptions();
    // Every output of every stream description, stream by stream: an output
    // without a raw type takes its stream's raw field, a variable-rate one
    // of a fixed-rate stream its stream's rate.
    void buildChannelList();

    QloFileReader& file() { return file_; }
    const QloFileReader& file() const { return file_; }
    const std::vector<LogChannelInfoPtr>& streamDescriptions() const { return streams_; }
    const std::vector<LogChannelInfoPtr>& channels() const { return channels_; }

private:
    QloFileReader file_;
    std::vector<LogChannelInfoPtr> streams_;
    std::vector<LogChannelInfoPtr> channels_;
};

class LogDataSourceQlo : public LogDataSource
{
public:
    // The elements of one chunk of the double read.
    static constexpr std::uint32_t kChunkSamples = 64;

    LogDataSourceQlo(LogDataSourceHost* host, AnalysisServicesPtr services);

    bool isStreamed() override { return true; }
    // The file's notes and its meta notes.
    void comment(korr::String& out) override;
    void notes(korr::String& out) override;
    void setComment(const korr::String& text) override;
    void setNotes(const korr::String& text) override;
    void setLoggerVersion(const korr::String& text) override;
    void setLoggerSerial(const korr::String& text) override;
    // False; the error, when asked for, is "Cannot save QLO files yet.".
    bool saveAs(korr::String* error, const korr::String& fileName) override;
    // PC logs keep no math channels: the description is dropped.
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    // From the block's first index (0 when it has none), count samples:
    // with the layout's value type 72 as doubles into the decoded values,
    // 64 at a time; otherwise into the raw buffer, one element of the
    // block's record size (1 to 8 bytes) per sample, at most as many as the
    // buffer holds. The times, when the block's times are not empty, in
    // nanoseconds (at most as many samples as they hold are read). An index
    // beyond the stream reads nothing and leaves nextIndex at it.
    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override;
    // The same read of a layout of value type 72 straight into plain
    // doubles; -1 for any other layout.
    std::int64_t readDoubles(std::int32_t channel, const FieldLayout& layout, std::int64_t first,
                             std::size_t count, double* values, TimeValue* times) override;
    // A negative time counts as 0.
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) override;
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    // The end time of the channel's stream; 0 when not open.
    void channelEndTime(TimeValue& time, LogChannel* channel) override;
    // Describes the log as an STF logger setup of a PC log (logger type 6)
    // and loads it into the target: per stream a source and its settings
    // named after the stream + "_SRC"; per output its sensor (a function
    // table "_FT", a user scalar table "_FS", else a scaling "_SC") and the
    // output, linked to both; then the notes with a line on the conversion.
    // The store goes through a temporary file, deleted however the call
    // ends. False when the store cannot be saved or the target refuses it;
    // no temporary name raises the exception of newTempFileName.
    bool exportToStf(stf::File& target) override;
    // The logger setup built from that STF form; none when it fails.
    void loggerSetup(korr::RCPtr<LoggerSetup>& out) override;
    bool exportRange(const LogExportRequest&, const ExportProgress&,
                     std::atomic<std::uint8_t>*) override
    {
        return false;
    }
    void defaultExtension(korr::String& out) override;
    // Opens the file, sets both default marker kinds to 32, publishes the
    // markers (number - 1 as the index, 255 and the default kind without a
    // number) and runs the post-open steps, whether the file opened or not.
    bool open(const korr::String& fileName, korr::String* error, ChannelsStateImpl& state) override;
    void close() override;
    // The channel count, the duration and the lap source; the rest stays as
    // the caller set it.
    void logInfo(LogInfo& info) override;
    // A copy of the channel's description with its sensor cloned and no
    // outputs; none for an index out of range.
    void channelInfo(LogChannelInfoPtr& out, std::int32_t index) override;
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t) override { out.reset(); }

    const LumoQloReader& reader() const { return reader_; }

protected:
    ~LogDataSourceQlo() override;

private:
    LumoQloReader reader_;
};

} // namespace lumo
