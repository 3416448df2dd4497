#pragma once
// The log file model: through it the analysis views see the open logs. It
// opens and closes log files (each shown by its whole-log layer), receives
// the events of those files and hands them to its implementation
// (LogFileModelImpl), which holds the layer sets, the shared cursor, the
// distance axis and the track; the views listen to the implementation's
// event sender through addListener.
//
// The item rows (layers, channels) are kept by the views built on the
// model; the refresh operations count and announce each refresh so that
// they can follow.
//
// Threads: the main thread.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/Track.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class LogFileModelImpl;

class LogFileModel : public korr::GuardedObject,
                     public korr::EventHandler<events::LogLoaded>,
                     public korr::EventHandler<events::LogClosed>,
                     public korr::EventHandler<events::CursorData>,
                     public korr::EventHandler<events::ChannelsChanged>,
                     public korr::EventHandler<events::DistanceScaleChanged>
{
public:
    // Unit conversions go through `units` (the program's unit system when
    // null).
    explicit LogFileModel(std::shared_ptr<const korr::units::UnitsModel> units = nullptr);
    LogFileModel(const LogFileModel&) = delete;
    LogFileModel& operator=(const LogFileModel&) = delete;
    // Destroys the implementation first.
    ~LogFileModel() override;

    LogFileModelImpl& impl() { return *impl_; }
    const LogFileModelImpl& impl() const { return *impl_; }

    // Opens a file: its whole-log layer, whose load starts in the
    // background; lumo::events::LogLoaded follows. A factory replaces the
    // loader's choice of data source.
    LayerPtr openFile(const korr::String& path, LogFile::SourceFactory factory = nullptr);
    // Closes the layer's log file (lumo::events::LogClosed follows); false
    // when the model did not open it.
    bool closeLayer(Layer* layer);
    // Closes every log file.
    void closeAll();
    std::size_t openCount() const { return open_.size(); }

    // The listeners of the model's events.
    void addListener(korr::GuardedObject* listener);
    void removeListener(const korr::GuardedObject* listener);

    // The events of the open logs, handed to the implementation.
    void handleEvent(const events::LogLoaded& event) override;
    void handleEvent(const events::LogClosed& event) override;
    void handleEvent(const events::CursorData& event) override;
    void handleEvent(const events::ChannelsChanged& event) override;
    void handleEvent(const events::DistanceScaleChanged& event) override;

    // ---- Called by the implementation ----

    void refreshLayerRows();
    void refreshChannelRows();
    void resetRows();
    // The points of the current track.
    void setTrackPoints(std::vector<TrackPoint> points);
    const std::vector<TrackPoint>& trackPoints() const { return trackPoints_; }

    // Raised by each refresh: true for the layer rows, false for the
    // channel rows (both for a reset).
    korr::Signal1<bool> rowsRefreshed;
    int layerRowRefreshes() const { return layerRefreshes_; }
    int channelRowRefreshes() const { return channelRefreshes_; }

private:
    struct OpenLog
    {
        LogFilePtr file;
        LayerPtr layer;
    };

    std::unique_ptr<LogFileModelImpl> impl_;
    std::vector<OpenLog> open_;
    std::vector<TrackPoint> trackPoints_;
    int layerRefreshes_ = 0;
    int channelRefreshes_ = 0;
};

} // namespace lumo
