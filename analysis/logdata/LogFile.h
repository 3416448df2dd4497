#pragma once
// An open log file of the analysis: it loads its data source on a thread of
// its own, acts as the source's host, keeps the source up to date on that
// thread, serves range requests there, answers the track computations
// (TrackLog) and the layers (name, channels, laps), and tells its listeners
// on the main thread what changed, through its events and signals.
//
// Loading. open() (load() is the same) starts the loader thread ("LogFile
// Thread", "Global Layer Thread" for the global layer). The loader finds the
// file's kind, creates the data source of that kind (the global maths source
// for kGlobalLayerPath), opens it, asks the main thread for the "view_log"
// right of a protected log, refreshes the source's channels, publishes the
// channel list and loads every channel's statistics cache (of this log and
// of the global layer). Every failure becomes the error text. Then the
// loader runs service steps until the file is aborted: it refreshes the
// channels and rebuilds the channel lists when asked, serves range requests
// and sleeps on its condition variable (at most kIdleWait) when nothing is
// pending.
//
// Notifications. Whatever the loader or a channel reports is collected under
// the state lock; postNotify posts one main-thread call at a time (none while
// busyCount is non-zero, so a whole load or job arrives as one batch), and
// the main-thread notification step delivers, in this order: LogLoaded,
// DistanceScaleChanged, CursorData, LapDataChanged, ChannelChanged (once per
// channel), PeakDataChanged (once per channel), BaseUnitsChanged,
// ChannelsChanged, the completed range requests, LimitsChanged; each with
// the signal of the same name.
//
// Main-thread handshakes. The loader asks the main thread for an ECU
// definition, a password and the math context through the message-delegate
// server and waits on the condition variable; every wait ends when the file
// is aborted. Each handshake keeps its answer in a shared record that the
// posted call holds, so a call that runs after the file is gone touches only
// that record.
//
// Shutdown: abort() clears the running flag, wakes every waiter and marks
// every channel of the data source as removed; joinLoader() waits for the
// loader and frees it; close() does both, shuts the source down and runs the
// notification step at once. The destructor stops the loader as well.
//
// Reading a closed log. The track computations read channels through the
// file; such a read throws LogFileAccessException once the file was aborted
// or closed (or the channel lost its source), which the views' workers take
// as the quiet end of their work. The data source's own reads of a closed
// source answer no samples instead.
//
// Threads: the main thread owns the object and drops its last reference (it
// must be held by a counted pointer: its events carry one); every public
// operation, signal and event belongs to it. The loader and the track
// computations read the published state (the data source's snapshots) on
// their threads; channels call the host operations from any thread, and
// those take only the state lock.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogDataRequest.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logdata/TimeSegments.h"
#include "analysis/logdata/TrackLog.h"
#include "analysis/logdata/XPosition.h"
#include "analysis/logs/LogFileKind.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumo {

class Layer;
class SetupAclInterface;

// The path that makes the loader build the global maths source instead of
// opening a file.
extern const wchar_t kGlobalLayerPath[];

// Creates the data source for a file kind, with the services: 2 and 3 STF
// logs, 4, 9 and 11 PC logs, 5 ITLog files; throws korr::Exception
// "Unrecognised file type for '%1'" (with the path) for any other kind.
LogDataSourcePtr createLogDataSource(LogFileKind kind, const korr::String& path,
                                     LogDataSourceHost* host, const AnalysisServicesPtr& services);

// The result of a load as the main thread receives it: whether it succeeded,
// and the message of a failure (empty on success).
struct LogFileError
{
    bool ok = false;
    korr::String message;
};

// A split point of the laps: a distance (metres) from the lap's start.
struct LogSplitPoint
{
    double distanceOffset = 0.0;
    korr::String name;

    friend bool operator==(const LogSplitPoint&, const LogSplitPoint&) = default;
};

class LogFile;

// A value the cursor computation reads for a layer: a channel of a log at
// the cursor, shifted by the layer's time offset. The target of kind
// Reference carries the time the cursor's distance counts from (the start
// of the layer's lap); its channel, when it has one, is read as well. Equal
// when every field is equal.
struct CursorTarget
{
    enum Kind : std::int32_t
    {
        Reference = 0,
        Value = 1,
    };

    // The log the target belongs to, compared by address only.
    const LogFile* log = nullptr;
    // The channel read; a target without one gets an empty value.
    LogChannelPtr channel;
    std::int32_t kind = Value;
    // The producer's layer index.
    std::int32_t layer = -1;
    TimeValue referenceTime = 0;
    TimeValue timeOffset = 0;
    // The producer's own identification of the target.
    std::int64_t id = 0;

    friend bool operator==(const CursorTarget&, const CursorTarget&) = default;
};

class LogFile : public TrackLog, public korr::RCObject, private LogDataSourceHost
{
public:
    // Makes the data source of a kind for a path, with the log file's
    // services (the loader's default is createLogDataSource). The source
    // must take those services: the file refuses math requests by its own
    // record, and the loader hands what it accepts to the source.
    using SourceFactory = std::function<LogDataSourcePtr(
        LogFileKind, const korr::String&, LogDataSourceHost*, const AnalysisServicesPtr&)>;
    // Looks up the installed ECU definition of an identity on the main thread
    // (null without a match); may throw. The process-wide look-up is the one
    // a guard of VdfLookupHook holds (the layers above install it); without
    // one no definition is found. (The password prompt is the services
    // record's access prompt, AccessPrompt.h.)
    struct VdfLookupTag;
    using VdfLookupHook =
        korr::GlobalHook<VdfLookupTag,
                         std::shared_ptr<vellora::Vdf>(const vellora::EcuIdentity& identity)>;
    using VdfLookup = VdfLookupHook::Value;

    // The longest the loader sleeps with nothing pending; it then checks the
    // laps and the limit state again.
    static constexpr std::chrono::milliseconds kIdleWait{2000};
    // The further rebuilds one service step absorbs when rebuilds are asked
    // for while it rebuilds.
    static constexpr int kExtraRebuilds = 100;

    // `services` go to the data source and its math channels (null: none,
    // see AnalysisServices.h). `globalLayer` is the global layer's file,
    // where channel look-ups that fail here continue; null for the global
    // layer itself.
    explicit LogFile(AnalysisServicesPtr services, korr::String path = korr::String(),
                     LogFile* globalLayer = nullptr);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The services the file was made with (the shared empty record when it
    // was given none).
    const AnalysisServicesPtr& analysisServices() const { return services_; }

    // ---- Loading and shutdown ----

    // Starts loading the file name set before: korr::Exception
    // "LogFile::open: thread is already running" while a loader thread
    // exists (also one that has ended: close() first), "LogFile::open:
    // filename not set" without a file name.
    void open();
    // Stops any loader, makes this the global layer (file, short and load
    // name kGlobalLayerPath) and starts loading it.
    void openGlobal();
    // The global-layer set-up without starting: the path becomes the global
    // layer's.
    void setUpGlobalLayer();
    // Starts the loader once; later calls (and calls after close) do nothing.
    void load();
    // Replaces the loader's source factory; before loading.
    void setSourceFactory(SourceFactory factory) { factory_ = std::move(factory); }
    // Clears the running flag, wakes every waiter and marks every channel of
    // the data source as removed.
    void abort();
    // Waits for the loader and frees it.
    void joinLoader();
    // Aborts, joins, takes the data source out and shuts it down, runs the
    // notification step on the calling thread and sends
    // lumo::events::LogClosed.
    void close();
    // Loads the file again in place (main thread), once a load has
    // succeeded and its LogLoaded was sent: the loader stops, the data
    // source is shut down (every channel of it loses its source), and a new
    // loader loads the file name; its LogLoaded says it is no first load.
    // False, with nothing done, for the global layer, a closed file, one
    // still loading or one whose last load failed.
    bool reload();

    // Stores the name and its short name; a different non-empty previous
    // name sends lumo::events::LogFileRenamed.
    void setFileName(const korr::String& name);
    korr::String fileName() const;
    // The file name the last open loaded (empty before any).
    korr::String loadName() const;
    // The file-name part of the path.
    korr::String shortName() const;
    // The failure of the last load; empty on success.
    korr::String errorMessage() const;
    korr::String errorText() const { return errorMessage(); }

    bool isLoading() const override { return loading_.load(std::memory_order_acquire); }
    // A data source is present and the last load succeeded.
    bool isLoaded() const;
    // Whether the last service step did work.
    bool isBusy() const { return busyResult_.load(std::memory_order_acquire); }
    bool isClosed() const { return closed_.load(std::memory_order_acquire); }
    bool isGlobal() const;
    const korr::String& path() const { return path_; }
    // The file name without its folders ("Global" for the global layer).
    korr::String name() const override;
    // The loader's idle waits so far (each at most kIdleWait).
    long idleWaits() const { return idleWaits_.load(std::memory_order_acquire); }

    // Hands the flag to the source (an inactive source may release its sample
    // memory) and wakes the loader, which works only while the log is live.
    void setActive(bool active);
    bool isLive() const;
    // (0, duration) when loaded, else (0, 1 s).
    TRange<TimeValue> logTimeRange() const;
    // Sends lumo::events::OffsetsChanged.
    void notifyOffsetsChanged();

    // The whole-log layer shown for the file; carried by its events.
    void setLayer(Layer* layer);
    Layer* layer() const;

    // ---- Data ----

    // Null until loaded and after close.
    LogDataSourcePtr dataSource() const;
    // The log information read when the source was stored.
    LogInfo logInfo() const;
    // The source's base sample period (ns); 1 without a source.
    TimeValue basePeriod() const;
    // The source's lap and marker snapshots when loaded, else null.
    LogDataLapInfoPtr lapInfo() override;
    LogDataMarkerInfoPtr markerInfo() const;
    // The lap record at the index; a zero record when not loaded or outside.
    LogDataLap lapAt(std::int64_t index) const;

    // The channel of that name or key text in this log, else in the global
    // layer; null when neither has it.
    LogChannelPtr findChannel(const korr::String& key) const;
    // The description of that channel when loaded, else empty.
    LogChannelInfoPtr channelInfo(const korr::String& key) const;
    // The channel list as last published to the main thread.
    std::vector<LogChannelPtr> channels() const;
    // Hands the layers and their alignment (1 by distance, anything else by
    // time) to the data source, which gives them to every channel; nothing
    // without a source.
    void setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment);

    // Null when absent (this log only).
    LogChannelPtr channelByName(const korr::String& name) const;
    // The data source's distance channel, else its channel "Distance".
    LogChannelPtr distanceLogChannel() const;
    // The end of the log (0 until loaded).
    TimeValue duration() const;

    const TrackLogChannel* channel(const korr::String& name) const override;
    const TrackLogChannel* distanceChannel() const override;

    // Laps: the count, a lap's range (the whole log for -1, (0, 0) for an
    // index outside the table) and a lap's entry (none outside the table).
    std::int64_t lapCount() const;
    TRange<TimeValue> lapRange(std::int64_t index) const;
    const LogDataLap* lapEntry(std::int64_t index, LogDataLapInfoPtr& holder) const;
    LogDataLapInfoPtr laps() const;

    // ---- Layers and cursor ----

    // Emits layerChanged for the layer.
    void requestLayerChanged(Layer* layer);
    korr::Signal1<Layer*> layerChanged;

    void setCursor(const XPosition& position) { cursor_ = position; }
    const XPosition& cursor() const { return cursor_; }

    // ---- Jobs of the loader ----

    // Stores the cursor request for the loader's cursor computation; when it
    // differs from the stored one (kind, flags, time and distance) or with
    // `force`, asks for the computation and wakes the loader. True when it
    // asked.
    bool setCursor(const XPosition& request, bool force);
    // The published cursor result: the request's point with both its time
    // and its distance from the log's reference time (see
    // setCursorReferenceTime). `current` is whether no computation is asked
    // for or running.
    XPosition cursorData(bool* current = nullptr) const;
    // The time the cursor's distance counts from (the start of the shown
    // lap); asks for a cursor computation and wakes the loader.
    void setCursorReferenceTime(TimeValue time);
    // Keeps the targets of the list that belong to this log (in list
    // order); the reference time becomes that of the first kept target of
    // kind Reference. Asks for a cursor computation and wakes the loader.
    void setCursorTargets(const std::vector<CursorTarget>& targets);
    std::vector<CursorTarget> cursorTargets() const;
    // The published cursor result with the values of the kept targets, one
    // per target in their order (the channel's name and its value at the
    // cursor time plus the target's time offset; `outside` when that time
    // lies before the channel's first or after its last sample). `current`
    // as for cursorData.
    LayerCursorData cursorValues(bool* current = nullptr) const;
    // A reader of the lap-distance channel in blocks of 256 samples; false
    // (the reader untouched) when the log is not loaded.
    bool distanceReader(SampleCursor& reader) const;
    // The lap-distance channel when loaded (the relinked one, else the
    // source's distance channel), else null.
    LogChannelPtr lapDistanceChannel() const;
    // Converts both ends of a range relative to a reference time: a time
    // range into the distances covered since the reference time, a distance
    // range (counted from the reference time's distance) into the times at
    // which they are reached. Through the log's own copy of the lap
    // distance data, replaced at every relink; safe on any thread.
    RangeVariant convertRange(const RangeVariant& range, TimeValue referenceTime) const;
    // A request that has the loader convert the range (convertRange); the
    // result is the future's first range, and the callback runs on the main
    // thread. An empty handle when the pool is exhausted.
    LogDataFutureHandle requestRangeConversion(const LogDataFuture::Callback& callback,
                                               const RangeVariant& range, TimeValue referenceTime);
    // The value range of the lap-distance channel in metres (its statistics
    // range through the channel unit's conversion into the distance unit
    // "m"); the zero range without a distance channel.
    TRange<double> distanceRange() const;
    // Stores a copy of a math definition set for the loader, which hands it
    // to the data source as its math set B (set 1) or C (set 2). Without the
    // right to maths on the file, every definition of set 1 keeps its name
    // but loses its script and the flag that allows maths on it. A set with
    // definitions throws korr::Exception kNoMathChannelFactoryText when the
    // services have no factory.
    void setMathSet1(const MathLibrary& set);
    void setMathSet2(const MathLibrary& set);
    // Stores the distance configuration and has the loader relink the
    // lap-distance channel: the source's distance channel for the
    // configuration; a new channel or a new data version of it raises
    // DistanceScaleChanged, rebuilds the channel lists and recomputes the
    // cursor and the split points. A configuration that may make the
    // channel (from speed or GPS) throws korr::Exception
    // kNoMathChannelFactoryText when the services have no factory.
    void setDistanceConfig(const DistanceChannelOptions& config);
    // When the list differs from the stored one, stores it and has the
    // loader place the split points: every lap derived from the source's
    // markers gets, per point, the time at which the lap-distance channel
    // reaches the distance at the lap's start plus the point's offset; the
    // laps then go to the source.
    void setSplitPoints(const std::vector<LogSplitPoint>& points);
    // Marker edits for the loader: each edit gives the source's marker with
    // the same identifier, time and kind its enabled, shown and split bytes;
    // a whole list replaces the source's markers (and the edits waiting
    // with it). Edits arriving before the loader applied earlier ones join
    // them.
    void editMarkers(const LogMarkerList& edits);
    void replaceMarkers(const LogMarkerList& markers);
    // Withdraws a range request: it completes without its work and its
    // callback never runs (LogDataRequestPool::cancel).
    bool cancelRequest(const LogDataFutureHandle& request);
    // The segment boundaries of a view's request (TimeSegments.h), through
    // the log's time-segment cache; on the view's worker thread.
    void computeTimeSegments(TimeSegmentRequest& request, TaskProgress* progress = nullptr);
    TimeSegmentCache& timeSegmentCache() { return *segments_; }
    // How often the loader was woken for a job (setters that asked).
    long jobWakes() const { return jobWakes_.load(std::memory_order_acquire); }

    // ---- Math context ----

    // Installs the math information the model hands its logs: it becomes
    // the cached context.
    void setMathInfo(MathInfoPtr info);
    MathInfoPtr mathInfo() const;
    // On the main thread: the cached context, built when it is stale (from
    // the installed information, else one with the built-ins of the
    // services' math functions, with the channels of this log and of the
    // global layer). On another thread: the cached
    // context, else one main-thread build waited for; null when the log is
    // aborted meanwhile.
    // Also what the log's data source and its math channels are given.
    MathInfoPtr getMathInfo() override;
    // The installed context changed: the next getMathInfo builds again, and
    // every channel of this log and of its global layer refreshes its math
    // context.
    void markMathInfoDirty();

    // ---- Events and signals (main thread) ----

    // Where the file's events go.
    korr::EventSender& events() { return events_; }
    // Registers a guarded handler of the file's events.
    void addEventHandler(korr::GuardedObject* handler) { events_.addListener(handler); }
    // Sends lumo::events::CursorData for a layer of this file.
    void sendCursorData(Layer* layer);

    korr::Signal2<LogFileError, korr::RCPtr<LogFile>> error;
    korr::Signal1<LogFile*> distanceScaleChanged;
    korr::Signal1<LogFile*> cursorDataChanged;
    korr::Signal1<LogFile*> lapDataChangedSignal;
    korr::Signal1<LogChannel*> channelChangedSignal;
    korr::Signal1<LogChannel*> peakDataChangedSignal;
    korr::Signal1<LogFile*> baseUnitsChangedSignal;
    korr::Signal1<LogFile*> channelsChangedSignal;
    korr::Signal0 limitsChangedSignal;
    korr::Signal0 mathInfoChanged;

    // The main-thread notification step (posted by postNotify; close runs
    // it directly).
    void notifyMainThread();

    // ---- Range requests ----

    // A request for the two values, worked on by the loader; the callback
    // runs on the main thread. An empty handle when the pool is exhausted.
    LogDataFutureHandle request(std::uint64_t first, std::uint64_t second,
                                const LogDataFuture::Callback& callback);
    LogDataFutureOwner& futureOwner() { return owner_; }
    const LogDataRequestPool& requestPool() const { return pool_; }

    // ---- Main-thread handshakes of the loader ----

    // The ECU definition of the identity, looked up on the main thread;
    // korr::OperationAbortedException when the log is aborted meanwhile. A
    // look-up that throws gives null, its message the error text.
    std::shared_ptr<vellora::Vdf> threadOpenVdf(const vellora::EcuIdentity& identity);
    // Whether the right is granted: at once when the interface grants it
    // without asking, else the services record's access prompt on the main
    // thread with "A password is required to open %0" (short name); refused
    // when the log is aborted meanwhile or there is no prompt.
    bool syncMainThreadGrantAccess(SetupAclInterface& access, const korr::String& fileName,
                                   const std::string& right);

protected:
    ~LogFile() override;

private:
    class ChannelReader;
    // The futures' owner: the pool's side of them.
    class FutureOwner : public LogDataFutureOwner
    {
    public:
        explicit FutureOwner(LogFile& file) : file_(file) {}
        void futureReleased(LogDataFuture& future) override;
        bool futureResult(const LogDataFuture& future, LogDataRanges& ranges) override;

    private:
        LogFile& file_;
    };
    // The posted calls reach the file through this link; the destructor
    // clears it, so a call that runs later finds the file gone.
    struct Link
    {
        std::atomic<LogFile*> file{nullptr};
    };
    struct Handshake;

    void startThread();
    void stop();
    void run();
    void loadSource();
    bool serviceStep();
    // Refreshes the source's channels, then rebuilds the channel lists.
    void refreshAndRebuild();
    void rebuildChannelLists();
    // The jobs of a service step; each true when it did work.
    bool applyMathSets();
    bool computeCursor();
    // The work of a range request the loader holds (none for a cancelled
    // one): its result as the request's first range.
    void runRequest(LogDataRequest& request);
    bool applyMarkerEdits();
    bool placeSplitPoints();
    bool relink();
    void wakeForJob();
    // Loads the statistics cache of every channel of this log and of the
    // global layer (stops once the file is aborted).
    void loadStatisticsCaches();
    void postNotify();
    // Posts the call on the main thread's message-delegate server.
    void postToMainThread(std::function<void(LogFile&)> call);
    // Waits on the condition variable until the handshake is answered or the
    // log is aborted; true when answered.
    bool waitFor(std::unique_lock<korr::CriticalSection>& lock, const Handshake& handshake);
    MathInfoPtr buildMathInfo();
    const TrackLogChannel* readerFor(const LogChannelPtr& channel) const;

    // LogDataSourceHost
    void requestChannelRebuild() override;
    void channelChanged(LogChannel* channel) override;
    void baseUnitsChanged() override;
    void limitsChanged() override;
    void peakDataChanged(LogChannel* channel) override;
    void fileName(korr::String& name) override;
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity& identity) override;
    void markersChanged() override {}
    void channelsChanged() override;
    void sourceOpened() override {}
    void lapDataChanged() override;

    // Set once at construction.
    const AnalysisServicesPtr services_;
    korr::String path_;
    korr::RCPtr<LogFile> globalLayer_;
    SourceFactory factory_;
    std::shared_ptr<Link> link_;
    korr::EventSender events_;
    korr::GuardedPtr<Layer> layer_;
    XPosition cursor_;

    // The state lock (recursive) and the one condition variable of every
    // wait of the file.
    mutable korr::CriticalSection lock_;
    std::condition_variable_any wake_;
    FutureOwner owner_{*this};
    LogDataRequestPool pool_{owner_, lock_, wake_};

    // Under the lock.
    korr::String fileName_;
    korr::String shortName_;
    korr::String loadName_;
    bool isGlobalLayer_ = false;
    LogDataSourcePtr source_;
    bool live_ = true;
    bool mathsAllowed_ = true;
    LogInfo logInfo_;
    korr::String error_;
    bool rebuildRequested_ = false;
    std::vector<LogChannelPtr> builtChannels_;
    std::vector<LogChannelPtr> publishedChannels_;
    std::vector<LogChannelPtr> changedChannels_;
    std::vector<LogChannelPtr> peakChannels_;
    bool baseUnitsChanged_ = false;
    bool limitsChanged_ = false;
    bool distanceScaleChanged_ = false;
    bool loadFinished_ = false;
    // The load running is a reload (its LogLoaded is no first load).
    bool reloading_ = false;
    bool lapDataChanged_ = true;
    // A cursor result waits for the main thread; set by the cursor
    // computation of the views, so nothing is owed before it runs.
    bool cursorReady_ = false;
    bool notifyPosted_ = false;
    // The math definition sets waiting for the loader.
    // Deep copies of the definitions, taken on the caller's thread: the
    // loader shares nothing with the model's definitions, which the main
    // thread edits.
    struct PendingMathSet
    {
        std::vector<LogChannelInfoPtr> descriptions;
        bool changed = false;
    };
    // Stores deep copies of the set's definitions and wakes the loader.
    void storeMathSet(PendingMathSet& pending, const MathLibrary& set);
    PendingMathSet mathSet1_;
    PendingMathSet mathSet2_;
    std::unique_ptr<DistanceChannelOptions> distanceConfig_;
    bool lapsChanged_ = false;
    LogChannelPtr lapDistance_;
    int lapDistanceVersion_ = 0;
    std::vector<LogSplitPoint> splitPoints_;
    bool splitsRequested_ = false;
    // Marker edits waiting for the loader, and a whole list.
    LogMarkerList markerEdits_;
    std::unique_ptr<LogMarkerList> pendingMarkers_;
    // The cursor request, its computation and its published result.
    XPosition cursorRequest_;
    TimeValue cursorReferenceTime_ = 0;
    bool cursorRequested_ = false;
    bool cursorRunning_ = false;
    XPosition cursorResult_;
    // Whether a cursor computation was ever asked for: before that, a
    // rebuild of the channel lists owes no cursor result.
    bool cursorWanted_ = false;
    std::vector<CursorTarget> cursorTargets_;
    LayerCursorData cursorValues_;
    // The loader drops its sample cursors before the next computation.
    bool dropCursors_ = false;
    MathInfoPtr mathInfo_;
    MathInfoPtr installedMathInfo_;
    bool mathInfoDirty_ = true;
    bool mathInfoRequested_ = false;
    std::shared_ptr<Handshake> mathHandshake_;

    // Main thread only: the copy of the error text and the lists swapped in
    // by the notification step.
    korr::String mainError_;
    std::vector<LogChannelPtr> mainChanged_;
    std::vector<LogChannelPtr> mainPeak_;

    std::unique_ptr<std::thread> thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> busyResult_{true};
    std::atomic<int> busyCount_{0};
    std::atomic<bool> loading_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> closed_{false};
    std::atomic<int> channelsDirty_{0};
    std::atomic<bool> publishChannels_{false};
    std::atomic<long> idleWaits_{0};
    std::atomic<long> jobWakes_{0};

    std::unique_ptr<TimeSegmentCache> segments_;

    // Loader only: one sample cursor per channel read for the cursor
    // targets, kept between computations.
    struct TargetCursor
    {
        SampleCursor cursor;
        // The sample count the last sample's time was taken at.
        std::int64_t count = -1;
        TimeValue last = 0;
    };
    std::map<const LogChannel*, TargetCursor> targetCursors_;
    // The copy of the lap distance data for convertRange; replaced at every
    // relink.
    mutable std::mutex convertLock_;
    mutable TimeDistanceMap convertMap_;

    // Readers handed to the track computations; they live with the file.
    mutable std::mutex readersLock_;
    mutable std::map<const LogChannel*, std::unique_ptr<ChannelReader>> readers_;
};

using LogFilePtr = korr::RCPtr<LogFile>;

// Adds to the math context the description of each channel of the log's
// list whose name it does not hold yet, in list order.
void addChannelDescriptions(MathInfo& info, const LogFile& file);

} // namespace lumo
