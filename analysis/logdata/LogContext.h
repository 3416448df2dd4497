#pragma once
// What a view holds to reach the log file model it shows, together with the
// objects the logging front end builds around that model (its event
// registration, ranges, channel lists). The front end implements it; the
// look-ups of log files go to the model, and the readers below all read
// through logFileModel().
//
// Threads: the main thread.
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/LogFileSource.h"

#include <cstdint>
#include <vector>

namespace lumo {

class LogContext : public LogFileSource
{
public:
    // LogFileSource, answered by the model.
    LogFile* findLogFile(const korr::String& name) override
    {
        return logFileModel().findLogFile(name);
    }
    void relativeName(korr::String& out, const korr::String& name) override
    {
        logFileModel().relativeName(out, name);
    }
    std::size_t logFileCount() const override { return logFileModel().logFileCount(); }
    LogFile* logFileAt(std::size_t index) const override { return logFileModel().logFileAt(index); }

    // The context's own listeners.
    virtual void addEventHandler(korr::GuardedObject* handler) = 0;
    virtual void removeEventHandler(const korr::GuardedObject* handler) = 0;
    virtual LogFileModel& logFileModel() const = 0;

    // ---- Read through the model ----

    Layers& layers() const { return logFileModel().impl().layers(); }
    // The main layer; null without one.
    Layer* currentLayer() const { return layers().mainLayer(); }
    TRange<TimeValue> currentTimeRange() const { return logFileModel().currentTimeRange(); }
    double distanceAtTime(TimeValue time) const
    {
        return logFileModel().impl().distanceAtTime(time);
    }
    TimeValue timeAtDistance(double distance) const
    {
        return logFileModel().impl().timeAtDistance(distance);
    }
    const korr::units::LinearConversion& distanceScale() const
    {
        return logFileModel().impl().distanceScale();
    }
    const LayerCursorData& cursorData() const { return logFileModel().impl().mainCursorData(); }
    TimeValue cursorTime() const { return logFileModel().impl().mainCursorData().position.time; }
    std::int32_t layerAlignment() const { return logFileModel().impl().layerAlignment(); }
    // The track of the context's logs; null without one.
    const Track* track() const { return logFileModel().impl().track().get(); }
    // Gives the track its sectors; each lap of the logs gets one crossing
    // time per sector, and the listeners hear TrackChanged.
    void setTrackSectors(std::vector<TrackSector> sectors) const
    {
        logFileModel().impl().setTrackSectors(std::move(sectors));
    }
    LogChannelPtr findChannel(const korr::String& name) const
    {
        return logFileModel().findChannel(name);
    }
    void setSplitPoints(const std::vector<LogSplitPoint>& points) const
    {
        logFileModel().setSplitPoints(points);
    }
};

} // namespace lumo
