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
#include "analysis/logdata/LogFileSource.h"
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
                     public LogFileSource,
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
    // Aborts every row's loader, destroys the implementation (which stops
    // the global file and the track), then joins the rows' loaders.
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
    // Closes every log file: every loader is aborted before the first is
    // joined, so that they all stop together.
    void removeAllLogFiles();
    void closeAll() { removeAllLogFiles(); }
    std::size_t openCount() const { return open_.size(); }

    // ---- The rows: one per open log file, in the order of opening ----

    // The roles of text().
    static constexpr int kShortNameRole = 5;
    static constexpr int kFileNameRole = 6;
    std::size_t rowCount() const { return open_.size(); }
    // The row's short name (role 5) or file name (role 6); empty for any
    // other role or a row out of range.
    korr::String text(std::size_t row, int role) const;
    // Raised for each new row (first and last row), before the reset.
    korr::Signal2<std::size_t, std::size_t> rowsInserted;

    // ---- Finding log files and channels ----

    // Relative names are resolved against the base folder.
    void setBaseFolder(const korr::String& folder) { baseFolder_ = folder; }
    const korr::String& baseFolder() const { return baseFolder_; }
    // An absolute name unchanged, else the base folder joined with it.
    korr::String resolveName(const korr::String& name) const;
    // The global file or one of the rows.
    bool isOwnLogFile(const LogFile* file) const;
    // The first hit in the main layer's log, then in the log of each active
    // layer in order, then in each row's log, finally in the global file.
    LogChannelPtr findChannel(const korr::String& name) const;

    // LogFileSource. findLogFile resolves the name, then answers the first
    // row whose file is the same file on disk (never when either cannot be
    // opened), else the first row whose load name is, else the global file
    // when its file name equals `name` as text, else null.
    LogFile* findLogFile(const korr::String& name) override;
    void relativeName(korr::String& out, const korr::String& name) override;
    std::size_t logFileCount() const override { return open_.size(); }
    LogFile* logFileAt(std::size_t index) const override;

    // (0, end of the whole log) of the main layer's log; zero without a
    // main layer or before its log is loaded.
    TRange<TimeValue> currentTimeRange() const;

    // ---- Active logs ----

    // The most recently active logs kept active beside those of the layers.
    static constexpr std::size_t kRecentLogs = 3;
    // Keeps active the main layer's log, every active layer's log and, while
    // fewer than three are kept, the previously recent logs in order; every
    // other row's log is made inactive. The global file stays active.
    void updateActiveLogs();
    std::vector<LogFile*> recentLogs() const;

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
    // Only ever compared with the rows; a closed row leaves the list.
    std::vector<LogFile*> recent_;
    korr::String baseFolder_;
    int layerRefreshes_ = 0;
    int channelRefreshes_ = 0;
};

} // namespace lumo
