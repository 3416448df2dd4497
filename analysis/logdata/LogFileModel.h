#pragma once
// The log file model: through it the analysis views see the open logs. It
// opens and closes log files (each shown by its whole-log layer), receives
// the events of those files and hands them to its implementation
// (LogFileModelImpl), which holds the layer sets, the shared cursor, the
// distance axis and the track; the views listen to the implementation's
// event sender through addListener.
//
// As an item model it has one row per open log file under the root; rows
// are announced through the row signals, then a reset. Every event of a log
// file is relayed to the model's listeners after the model has done its own
// part (see handleEvent below). The item rows of layers and channels are
// kept by the views built on the model; the refresh operations count and
// announce each refresh so that they can follow.
//
// It is also the math information every log's math channels compile
// against: the built-in functions, the functions of the first math set and
// the channels of every loaded row and of the global file.
//
// The model is handed the analysis services (AnalysisServices.h) at
// construction and gives them to every log file it opens and to the global
// file: their math channel factory makes the logs' math channels, their math
// functions give the built-ins. Without a factory a log whose channels need
// math channels fails to load with the factory's error, and handing a log a
// math set with definitions throws it.
//
// Threads: the main thread.
#include "analysis/logdata/AnalysisServices.h"
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/LogFileSource.h"
#include "analysis/logdata/Track.h"
#include "analysis/logs/MathInfoProvider.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"

#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class LogFileModelImpl;

class LogFileModel : public korr::Model,
                     public MathInfoProvider,
                     public LogFileSource,
                     public korr::EventHandler<events::LogLoaded>,
                     public korr::EventHandler<events::LogClosed>,
                     public korr::EventHandler<events::DistanceScaleChanged>,
                     public korr::EventHandler<events::CursorData>,
                     public korr::EventHandler<events::LapDataChanged>,
                     public korr::EventHandler<events::ChannelChanged>,
                     public korr::EventHandler<events::ChannelsChanged>,
                     public korr::EventHandler<events::PeakDataChanged>,
                     public korr::EventHandler<events::BaseUnitsChanged>,
                     public korr::EventHandler<events::LimitsChanged>,
                     public korr::EventHandler<events::OffsetsChanged>,
                     public korr::EventHandler<events::LogFileRenamed>
{
public:
    // `services` go to every log file (null: none). Unit conversions go
    // through `units` (the program's unit system when null).
    explicit LogFileModel(AnalysisServicesPtr services,
                          std::shared_ptr<const korr::units::UnitsModel> units = nullptr);
    LogFileModel(const LogFileModel&) = delete;
    LogFileModel& operator=(const LogFileModel&) = delete;
    // Aborts every row's loader, destroys the implementation (which stops
    // the global file and the track), then joins the rows' loaders.
    ~LogFileModel() override;

    // The services the model was made with (the shared empty record when it
    // was given none).
    const AnalysisServicesPtr& analysisServices() const { return services_; }

    LogFileModelImpl& impl() { return *impl_; }
    const LogFileModelImpl& impl() const { return *impl_; }

    // Opens a file: its whole-log layer, whose load starts in the
    // background; lumo::events::LogLoaded follows. A factory replaces the
    // loader's choice of data source.
    LayerPtr openFile(const korr::String& path, LogFile::SourceFactory factory = nullptr);
    // Closes the layer's log file (lumo::events::LogClosed follows), then
    // announces the removal of its row and the reset; false when the model
    // did not open it.
    bool closeLayer(Layer* layer);
    // Closes every log file: every loader is aborted before the first is
    // joined, so that they all stop together. The rows leave first (removal
    // of all rows, then the reset); the logs are closed after that, and the
    // math information changes.
    void removeAllLogFiles();
    void closeAll() { removeAllLogFiles(); }
    std::size_t openCount() const { return open_.size(); }

    // ---- The rows: one per open log file, in the order of opening ----

    // The roles of text().
    static constexpr int kShortNameRole = korr::DisplayRole;
    static constexpr int kFileNameRole = korr::SecondTextRole;
    // The rows under the root; none under a row.
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    // The row's short name (role 5) or file name (role 6); empty for any
    // other role or a row out of range.
    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::String text(int row, int role) const { return text(index(row, 0), role); }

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
    void addEventHandler(korr::GuardedObject* handler) { addListener(handler); }

    // Sends lumo::events::ChannelSelected with the channel to the listeners.
    void selectChannel(const LogChannelPtr& channel);

    // ---- Math ----

    // MathInfoProvider: the math information, made anew when it is stale.
    MathInfoPtr mathInfo() const override;
    MathInfoPtr getMathInfo() const { return mathInfo(); }
    // Appends the log files of the active layers (each once, in order).
    void appendLogFiles(std::vector<LogFile*>& files) const;
    // Replaces the definition of the same identity in the second math set
    // (nothing changes when the set has none); the math information becomes
    // stale, every loaded row and the global file get the second set again
    // and the layer context is rebuilt.
    void updateMathDefinition(const LogChannelInfo& description);
    // The layers the global file's math channels refer to: an entry for
    // every active layer whose log is loaded (its data source, its time
    // offset and its reference start), with the layer alignment.
    void updateLayerContext();

    // The split points of the laps, handed to the global file and every
    // row, and to every log that loads later.
    void setSplitPoints(const std::vector<LogSplitPoint>& points);
    const std::vector<LogSplitPoint>& splitPoints() const { return splitPoints_; }

    // The cursor targets of the layer set, as the views lay them out: kept,
    // and handed to the global file and every row log (each keeps the
    // targets that belong to it); handed again when the offsets or the
    // layers change and to every log that loads later.
    void setCursorTargets(const std::vector<CursorTarget>& targets);
    const std::vector<CursorTarget>& cursorTargets() const { return cursorTargets_; }
    void updateCursorTargets();
    // Hands the kept targets to one log (one that has just loaded).
    void updateCursorTargets(LogFile& file);

    // The events of the open logs. The model does its own part, then relays
    // the event to its listeners:
    // - LogLoaded: ignored for the global file; else the math information
    //   becomes stale and the implementation does the rest (a failed load
    //   gets no cursor, split points or math sets);
    // - LogClosed, CursorData: the implementation's bookkeeping;
    // - DistanceScaleChanged: the distance range, unit and track;
    // - LapDataChanged: relayed, then the math information changes;
    // - ChannelChanged: the math information becomes stale;
    // - ChannelsChanged: the track, the rows, the math information changes;
    // - BaseUnitsChanged: the math information changes;
    // - OffsetsChanged: the layer context, then the math information
    //   changes;
    // - LogFileRenamed: the pending main layer and the track's layer follow
    //   the new name;
    // - PeakDataChanged, LimitsChanged: nothing.
    // "Changes" raises mathInfoChanged after making the information stale.
    void handleEvent(const events::LogLoaded& event) override;
    void handleEvent(const events::LogClosed& event) override;
    void handleEvent(const events::DistanceScaleChanged& event) override;
    void handleEvent(const events::CursorData& event) override;
    void handleEvent(const events::LapDataChanged& event) override;
    void handleEvent(const events::ChannelChanged& event) override;
    void handleEvent(const events::ChannelsChanged& event) override;
    void handleEvent(const events::PeakDataChanged& event) override;
    void handleEvent(const events::BaseUnitsChanged& event) override;
    void handleEvent(const events::LimitsChanged& event) override;
    void handleEvent(const events::OffsetsChanged& event) override;
    void handleEvent(const events::LogFileRenamed& event) override;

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

    // Stale math information, then mathInfoChanged.
    void mathInfoChangedNow();
    // Takes the row of the file out; false when it is none of the rows.
    bool takeRow(const LogFile* file, OpenLog& taken);

    const AnalysisServicesPtr services_;
    std::unique_ptr<LogFileModelImpl> impl_;
    std::vector<OpenLog> open_;
    std::vector<LogSplitPoint> splitPoints_;
    std::vector<CursorTarget> cursorTargets_;
    bool cursorTargetsSet_ = false;
    std::vector<TrackPoint> trackPoints_;
    // Only ever compared with the rows; a closed row leaves the list.
    std::vector<LogFile*> recent_;
    korr::String baseFolder_;
    int layerRefreshes_ = 0;
    int channelRefreshes_ = 0;
};

} // namespace lumo
