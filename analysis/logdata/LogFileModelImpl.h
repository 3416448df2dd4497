#pragma once
// The state of the log file model and the work it does on the events of
// the log data engine: the layer sets and the model's global log file, the
// math information offered to math channels, the shared cursor position
// and its conversion between time and distance, the distance axis of the
// main layer, and the hand-off of track calculation to a TrackCreator on
// its own thread.
//
// Events sent to the model's listeners: CursorChanged (the new position),
// CursorDataAll (no layer owes cursor data any more, sent once per cursor
// position), TrackChanged, ChannelSelected, LogClosed, and, forwarded
// unchanged, LogLoaded, CursorData, LayersChanged and LayerConfigChanged;
// the model relays the other events of its logs through the same sender.
//
// Threads: every operation runs on the main thread; the track is computed
// on the creator's thread and comes back through its trackReady signal on
// the main thread.
#include "analysis/logdata/AnalysisServices.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logdata/Track.h"
#include "analysis/logdata/TrackCreator.h"
#include "analysis/logdata/XPosition.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/LinearConversion.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class LogFileModel;

// The channel names by which the distance axis and the GPS track find
// their channels, each list tried in order.
struct LogFileModelChannelNames
{
    LogFileModelChannelNames();

    std::vector<korr::String> distance;
    std::vector<korr::String> speed;
    std::vector<korr::String> latitude;
    std::vector<korr::String> longitude;
    std::vector<korr::String> gpsValid;
    // The unit of latitude and longitude.
    korr::String angleUnit;
};

class LogFileModelImpl : public korr::GuardedObject,
                         public korr::EventHandler<events::LayersChanged>,
                         public korr::EventHandler<events::LayerConfigChanged>
{
public:
    // The global file gets the services.
    LogFileModelImpl(LogFileModel& model, AnalysisServicesPtr services,
                     std::shared_ptr<const korr::units::UnitsModel> units);
    LogFileModelImpl(const LogFileModelImpl&) = delete;
    LogFileModelImpl& operator=(const LogFileModelImpl&) = delete;
    // Aborts the global file's loading, stops the track creator, then joins
    // the global file's loader.
    ~LogFileModelImpl() override;

    korr::EventSender& events() { return events_; }
    Layers& layers() { return layers_; }
    const Layers& layers() const { return layers_; }
    LogFile& globalFile() { return *globalFile_; }
    const LogFileModelChannelNames& channelNames() const { return names_; }
    // The first layer of that name in the layer sets, or null.
    Layer* findLayer(const korr::String& name) const;

    // ---- Math information ----

    // The current math information, made anew when it is stale or missing
    // (the units, the built-ins of the services' math functions and the
    // functions of the first math set, the channels of every loaded row and of the global file) and
    // handed to every loaded layer and to the global file.
    MathInfoPtr mathInfo();
    void markMathInfoStale() { mathInfoStale_ = true; }
    MathLibrary& mathLibrary(int which) { return libraries_[which != 0 ? 1 : 0]; }
    // See LogFileModel::updateMathDefinition and updateLayerContext.
    void updateMathDefinition(const LogChannelInfo& description);
    void updateLayerContext();

    // ---- Events of the open logs (called by the model) ----

    void onLogLoaded(const events::LogLoaded& event);
    void onLogClosed(const events::LogClosed& event);
    // The layer's cursor data counts as delivered when the layer reported
    // its values, or when its log's cursor computation has caught up with
    // the last request it was given.
    void onCursorData(const events::CursorData& event);
    // The layer set rebuilds (the layers' lap ranges) when it shows the log.
    void onLapDataChanged(const LogFile* log);
    // The pending main layer and the track's layer follow a renamed log.
    void onLogFileRenamed(const events::LogFileRenamed& event);
    void handleEvent(const events::LayersChanged& event) override;
    void handleEvent(const events::LayerConfigChanged& event) override;

    // ---- Cursor and distance axis ----

    // Sets the cursor; true while layers still owe cursor data. The
    // position is completed through the main layer's distance map in the
    // mode of the layer alignment, so that it always carries a consistent
    // time and distance:
    // - aligned by time: a time keeps its kind and gets its distance; a
    //   distance becomes a time position at the distance's time, keeping
    //   the distance it was given;
    // - aligned by distance: a distance keeps its kind and gets its time; a
    //   time becomes a distance position at the time's distance, keeping
    //   the time it was given.
    // Without a main layer (or distance channel) the missing coordinate is
    // 0. A result equal to the cursor changes nothing and wakes no layer;
    // else every layer gets it with force, the loaded ones are owed cursor
    // data (each once) and CursorChanged follows.
    bool setCursor(const XPosition& position);
    const XPosition& cursor() const { return cursor_; }
    bool owesCursorData(const Layer* layer) const;
    std::size_t layersOwingCursorData() const { return owing_.size(); }
    const LayerCursorData& mainCursorData() const { return mainCursorData_; }

    // The x axis: time or distance; the layers are aligned the same way.
    void setDistanceAxis(bool on) { distanceAxis_ = on; }
    bool isDistanceAxis() const { return distanceAxis_; }
    // The layer alignment as a number: 1 aligns by distance, any other
    // value by time.
    static constexpr std::int32_t kAlignByDistance = 1;
    void setLayerAlignment(std::int32_t alignment)
    {
        distanceAxis_ = alignment == kAlignByDistance;
    }
    std::int32_t layerAlignment() const { return distanceAxis_ ? kAlignByDistance : 0; }

    // Through the distance map with the main layer's alignment (all zeros
    // without a main layer).
    double distanceAtTime(TimeValue time);
    TimeValue timeAtDistance(double distance);

    // The map on the main layer's distance channel and the range from time
    // 0 to the main layer's end; then the unit.
    void updateDistanceRange();
    // The unit of the distance channel ("m" when it has none) and the scale
    // from it to the user's preferred distance unit.
    void updateDistanceUnit();
    const korr::String& distanceUnit() const { return distanceUnit_; }
    const korr::units::LinearConversion& distanceScale() const { return distanceScale_; }
    // The units the model was made with, else the program's unit system.
    const korr::units::UnitsModel& unitsModel() const;
    TRange<double> distanceRange() const { return distanceRange_; }
    const TimeDistanceMap& distanceMap() const { return map_; }

    // The layer that becomes the main layer when it is loaded.
    void setPendingMainLayer(const korr::String& name) { pendingMainLayer_ = name; }
    const korr::String& pendingMainLayer() const { return pendingMainLayer_; }

    // ---- Track ----

    const korr::RCPtr<Track>& track() const { return track_; }
    void setTrack(korr::RCPtr<Track> track) { track_ = std::move(track); }
    // Gives the track its sectors (a track without points is made when there
    // is none), places one split point per sector on every log's laps, so
    // that each lap gets one crossing time per sector, and sends
    // TrackChanged.
    void setTrackSectors(std::vector<TrackSector> sectors);
    // Starts a calculation of the track (nothing without a track).
    void calculateTrack();
    TrackCreator* trackCreator() const { return creator_.get(); }

private:
    void onTrackCreated();
    LogChannelPtr distanceChannelOf(const Layer& layer) const;
    LayerAlignment mainAlignment() const;

    LogFileModel& model_;
    const AnalysisServicesPtr services_;
    korr::EventSender events_;
    Layers layers_;
    LogFilePtr globalFile_;
    MathInfoPtr mathInfo_;
    bool mathInfoStale_ = true;
    MathLibrary libraries_[2];
    std::shared_ptr<const korr::units::UnitsModel> units_;
    LogFileModelChannelNames names_;
    std::vector<LayerPtr> owing_;
    korr::RCPtr<Track> track_;
    std::unique_ptr<TrackCreator> creator_;
    korr::String pendingMainLayer_;
    LayerCursorData mainCursorData_;
    XPosition cursor_;
    TimeDistanceMap map_;
    bool distanceAxis_ = false;
    korr::units::LinearConversion distanceScale_;
    korr::String distanceUnit_;
    TRange<double> distanceRange_;
};

} // namespace lumo
