#pragma once
// The data source of the log that carries the global math channels (the
// global layer): there is no file behind it, so math channels can be
// attached to a log file object like any other. It has no channels,
// samples, markers, notes or setup of its own; every operation answers
// "nothing", and it cannot be saved.
#include "analysis/logdata/LogDataSource.h"

namespace lumo {

class LogDataSourceGlobal : public LogDataSource
{
public:
    LogDataSourceGlobal(LogDataSourceHost* host, AnalysisServicesPtr services);

    bool isStreamed() override { return false; }
    void comment(korr::String& out) override { out.clear(); }
    void notes(korr::String& out) override { out.clear(); }
    void setComment(const korr::String&) override {}
    void setNotes(const korr::String&) override {}
    void setLoggerVersion(const korr::String&) override {}
    void setLoggerSerial(const korr::String&) override {}
    // False; the error, when asked for, is "Cannot save global maths data
    // source".
    bool saveAs(korr::String* error, const korr::String& fileName) override;
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    std::int64_t readSamples(std::int32_t channel, SampleBlock& block,
                             std::int64_t& nextIndex) override;
    bool indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int32_t, std::int64_t) override { time = 0; }
    bool knownBounds(LogChannel*, std::int64_t*, std::int64_t*) override { return false; }
    void channelEndTime(TimeValue& time, LogChannel*) override { time = 0; }
    bool exportToStf(stf::File&) override { return false; }
    void loggerSetup(korr::RCPtr<LoggerSetup>& out) override;
    bool exportRange(const LogExportRequest&, const ExportProgress&,
                     std::atomic<std::uint8_t>*) override
    {
        return false;
    }
    void defaultExtension(korr::String& out) override { out.clear(); }
    // Empties the error, publishes an empty marker list; true. The name is
    // not used.
    bool open(const korr::String& fileName, korr::String* error, ChannelsStateImpl& state) override;
    void close() override {}
    // No channels, no math definitions, no duration, lap source 255 and
    // maths allowed.
    void logInfo(LogInfo& info) override;
    void channelInfo(LogChannelInfoPtr& out, std::int32_t) override { out.reset(); }
    void mathDefinition(LogChannelInfoPtr& out, std::int32_t) override { out.reset(); }
    void activeChanged(bool) override {}
    // The global source keeps no lap source of its own.
    void setLapMarkerKind(std::uint8_t) {}

protected:
    ~LogDataSourceGlobal() override = default;
};

} // namespace lumo
