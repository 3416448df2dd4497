#pragma once
// A data source over channels and markers held in memory, for the tests of
// the log file, the layers and the log file model: every channel has its
// sample times (ns) and values, read on the double path, and a unit, a
// variable rate or a fixed one, and may be shown through a proxy; the
// markers give the laps. The file path is not used, so a log file can load
// it under any name its factory is asked for. The source takes the analysis
// services it is given (none by default).
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/LogFile.h"
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumo::test {

struct GpsCourse;

struct MemoryChannel
{
    korr::String name;
    // A unit reference text ("quantity:unit" or a unit id); empty for none.
    korr::String unit;
    std::vector<TimeValue> times;
    std::vector<double> values;
    // A fixed rate of this period (ns) instead of the variable one; the
    // times must then be 0, period, 2 period ...
    TimeValue period = 0;
    // Not negative: the channel is shown through a proxy.
    std::int16_t proxyIndex = -1;
    // The description's cache time (a statistics cache entry is valid for
    // equal settings); 0: the time of the open.
    std::uint64_t cacheTime = 0;
    // Whether the background scan computes the channel's statistics.
    bool autoRange = true;
};

// What a memory source holds. Shared by the sources made from it.
struct MemoryLog
{
    std::vector<MemoryChannel> channels;
    // Lap markers at these times.
    std::vector<TimeValue> laps;
    TimeValue duration = 0;
    // The open fails with this text when it is not empty, or throws a
    // korr::Exception with this text when `openThrows` is set.
    korr::String openError;
    bool openThrows = false;
    // The file's right to maths, as its log information reports it.
    std::uint8_t mathsAllowed = 1;
    // Called on the loader thread before the open (to hold it).
    std::function<void()> beforeOpen;
    // Called on the reading thread before every sample read.
    std::function<void()> onRead;
    // Called on the loader thread after a successful open, before the
    // source hands out its access control (to hold the loader there).
    std::function<void()> afterOpen;
    // The access control the source reports; none when null. Not owned.
    SetupAclInterface* access = nullptr;
    // The sources do not read straight into plain doubles (readDoubles
    // answers -1): every read goes through blocks.
    bool blocksOnly = false;

    MemoryChannel& add(const char* name, const char* unit, std::vector<TimeValue> times,
                       std::vector<double> values);
    // A channel sampled at times 0, step, 2 step ... with the values.
    MemoryChannel& addEvenly(const char* name, const char* unit, TimeValue step,
                             std::vector<double> values);
    // The course's channels with their units.
    void addCourse(const GpsCourse& course);
    // The duration becomes the latest sample time.
    void updateDuration();
};

class MemoryLogSource : public LogDataSource
{
public:
    MemoryLogSource(LogDataSourceHost* host, const MemoryLog& log,
                    AnalysisServicesPtr services = nullptr);

    // A factory for LogFile::setSourceFactory that makes sources of the log
    // with the log file's services.
    static LogFile::SourceFactory factory(const MemoryLog& log);

    bool isStreamed() override { return false; }
    void comment(korr::String& out) override { out.clear(); }
    void notes(korr::String& out) override { out.clear(); }
    void setComment(const korr::String&) override {}
    void setNotes(const korr::String&) override {}
    void setLoggerVersion(const korr::String&) override {}
    void setLoggerSerial(const korr::String&) override {}
    bool saveAs(korr::String*, const korr::String&) override { return false; }
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override;
    // The same samples straight into plain doubles (counted as a read); -1
    // for a log of blocks only.
    std::int64_t readDoubles(std::int32_t channel, const FieldLayout& layout, std::int64_t first,
                             std::size_t count, double* values, TimeValue* times) override;
    // The index of the last sample at or before the time (0 before all).
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index) override;
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    void channelEndTime(TimeValue& time, LogChannel* channel) override;
    bool exportToStf(stf::File&) override { return false; }
    void loggerSetup(korr::RCPtr<LoggerSetup>&) override {}
    bool exportRange(const LogExportRequest&, const ExportProgress&,
                     std::atomic<std::uint8_t>*) override
    {
        return false;
    }
    void defaultExtension(korr::String& out) override { out = ".mem"; }
    bool open(const korr::String& fileName, korr::String* error, ChannelsStateImpl& state) override;
    void close() override {}
    void logInfo(LogInfo& info) override;
    void channelInfo(LogChannelInfoPtr& out, std::int32_t index) override;
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t) override { out.reset(); }
    SetupAclInterface* accessControl() override;

    // Sample reads so far, of every channel.
    std::atomic<long> reads{0};

protected:
    ~MemoryLogSource() override = default;

private:
    const MemoryChannel* channelAt(std::int32_t index) const;

    MemoryLog log_;
};

} // namespace lumo::test
