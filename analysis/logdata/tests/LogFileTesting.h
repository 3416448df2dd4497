#pragma once
// Helpers of the log file, layer and model tests: a listener that records
// the events it is handed, a log file loaded from a memory log and a small
// log with a distance channel.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "core/foundation/signals/EventHandler.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumo::test {

constexpr TimeValue kMs = 1'000'000;

// A distance channel "Distance" (0, 1, 3, 6, 10 and 15 every 100 ms) in the
// given unit.
inline MemoryLog distanceLog(const char* unit = "distance:m")
{
    MemoryLog log;
    log.addEvenly("Distance", unit, 100 * kMs, {0, 1, 3, 6, 10, 15});
    return log;
}

// Records the name of every event, in order, and keeps the last of each
// kind that carries something.
class EventRecorder : public korr::GuardedObject,
                      public korr::EventHandler<events::LayersChanged>,
                      public korr::EventHandler<events::LayerConfigChanged>,
                      public korr::EventHandler<events::CursorChanged>,
                      public korr::EventHandler<events::CursorData>,
                      public korr::EventHandler<events::CursorDataAll>,
                      public korr::EventHandler<events::TrackChanged>,
                      public korr::EventHandler<events::LogLoaded>,
                      public korr::EventHandler<events::LogClosed>,
                      public korr::EventHandler<events::ChannelsChanged>,
                      public korr::EventHandler<events::ChannelChanged>,
                      public korr::EventHandler<events::PeakDataChanged>,
                      public korr::EventHandler<events::BaseUnitsChanged>,
                      public korr::EventHandler<events::LimitsChanged>,
                      public korr::EventHandler<events::LapDataChanged>,
                      public korr::EventHandler<events::DistanceScaleChanged>,
                      public korr::EventHandler<events::LogFileRenamed>,
                      public korr::EventHandler<events::OffsetsChanged>
{
public:
    void handleEvent(const events::LayersChanged&) override { names.push_back("LayersChanged"); }
    void handleEvent(const events::LayerConfigChanged& e) override
    {
        names.push_back("LayerConfigChanged " + std::to_string(e.layer));
    }
    void handleEvent(const events::CursorChanged& e) override
    {
        names.push_back("CursorChanged");
        cursors.push_back(e.cursor);
    }
    void handleEvent(const events::CursorData&) override { names.push_back("CursorData"); }
    void handleEvent(const events::CursorDataAll& e) override
    {
        names.push_back(e.value ? "CursorDataAll true" : "CursorDataAll false");
    }
    void handleEvent(const events::TrackChanged&) override { names.push_back("TrackChanged"); }
    void handleEvent(const events::LogLoaded& e) override
    {
        names.push_back("LogLoaded");
        loaded = e;
    }
    void handleEvent(const events::LogClosed&) override { names.push_back("LogClosed"); }
    void handleEvent(const events::ChannelsChanged&) override
    {
        names.push_back("ChannelsChanged");
    }
    void handleEvent(const events::ChannelChanged& e) override
    {
        names.push_back("ChannelChanged " + (e.channel ? e.channel->name().toStdString() : ""));
    }
    void handleEvent(const events::PeakDataChanged& e) override
    {
        names.push_back("PeakDataChanged " + (e.channel ? e.channel->name().toStdString() : ""));
    }
    void handleEvent(const events::BaseUnitsChanged&) override
    {
        names.push_back("BaseUnitsChanged");
    }
    void handleEvent(const events::LimitsChanged&) override { names.push_back("LimitsChanged"); }
    void handleEvent(const events::LapDataChanged&) override { names.push_back("LapDataChanged"); }
    void handleEvent(const events::DistanceScaleChanged&) override
    {
        names.push_back("DistanceScaleChanged");
    }
    void handleEvent(const events::LogFileRenamed& e) override
    {
        names.push_back("LogFileRenamed " + e.oldName.toStdString());
    }
    void handleEvent(const events::OffsetsChanged&) override { names.push_back("OffsetsChanged"); }

    // How many of the names equal `name`.
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : names)
            n += s == name ? 1 : 0;
        return n;
    }

    std::vector<std::string> names;
    std::vector<XPosition> cursors;
    events::LogLoaded loaded;
};

// A log file over the memory log, with its whole-log layer and the services
// (none by default), loaded: the LogLoaded event has been delivered when it
// returns.
struct LoadedLog
{
    LoadedLog(const MemoryLog& memory, const char* name, AnalysisServicesPtr services = nullptr)
        : file(new LogFile(std::move(services), korr::String(name))),
          layer(new Layer(file.get(), Layer::kAllLaps))
    {
        file->setSourceFactory(MemoryLogSource::factory(memory));
        file->setLayer(layer.get());
        file->events().addListener(&recorder);
        file->load();
        loaded = korr::testing::pumpUntil([this] { return recorder.count("LogLoaded") == 1; });
    }

    LogFilePtr file;
    LayerPtr layer;
    EventRecorder recorder;
    bool loaded = false;
};

} // namespace lumo::test
