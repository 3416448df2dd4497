#pragma once
// An open log file of the analysis: it loads its data source on a thread of
// its own (the "LogFile Thread"), acts as the source's host, serves range
// requests through its request pool on that thread, answers the track
// computations (TrackLog) and the layers (name, channels, laps), and tells
// its listeners on the main thread (lumo::events::LogLoaded, LogClosed,
// CursorData, ChannelsChanged) through its event sender.
//
// Loading. load() starts the loader: it finds the file's kind, creates the
// data source of that kind (or the global maths source for the global layer
// path) and opens the file; every exception of that work becomes the error
// text. The result reaches the main thread as lumo::events::LogLoaded. The
// loader then waits for range requests until the file is aborted.
//
// Shutdown, in this order: abort() clears the running flag, wakes the
// loader and marks every channel of the data source as removed;
// joinLoader() waits for the loader and frees it. The destructor does both.
//
// Threads: the main thread owns the object (it must be held by a counted
// pointer: its events carry one). The loader and the track computations
// read the published state (the data source's snapshots) on their threads;
// the loader's flags and the source pointer are guarded by the lock.
#include "analysis/logdata/LogDataRequest.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/TrackLog.h"
#include "analysis/logdata/XPosition.h"
#include "analysis/logs/LogFileKind.h"
#include "analysis/logs/MathInfo.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace lumo {

class Layer;

// The path that makes the loader build the global maths source instead of
// opening a file.
extern const wchar_t kGlobalLayerPath[];

// Creates the data source for a file kind (STF logs, PC logs and ITLog
// files); throws korr::Exception
// "Unrecognised file type for '%1'" (with the path) for a kind without one.
LogDataSourcePtr createLogDataSource(LogFileKind kind, const korr::String& path,
                                     LogDataSourceHost* host);

class LogFile : public TrackLog, public korr::RCObject, private LogDataSourceHost
{
public:
    // Makes the data source of a kind for a path (the loader's default is
    // createLogDataSource).
    using SourceFactory =
        std::function<LogDataSourcePtr(LogFileKind, const korr::String&, LogDataSourceHost*)>;

    explicit LogFile(korr::String path = korr::String());
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // ---- Loading and shutdown ----

    // The global-layer set-up: the path becomes the global layer's.
    void setUpGlobalLayer();
    // Starts the loader once; later calls do nothing.
    void load();
    // Replaces the loader's source factory; before load().
    void setSourceFactory(SourceFactory factory) { factory_ = std::move(factory); }
    // Clears the running flag, wakes the loader and marks every channel of
    // the data source as removed.
    void abort();
    // Waits for the loader and frees it.
    void joinLoader();
    // Aborts, joins, closes the data source and sends lumo::events::LogClosed.
    void close();

    bool isLoading() const override { return loading_.load(std::memory_order_acquire); }
    // Loading finished and the data source opened.
    bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }
    bool isClosed() const { return closed_.load(std::memory_order_acquire); }
    bool isGlobal() const;
    // The failure of the last load; empty on success.
    korr::String errorText() const;
    const korr::String& path() const { return path_; }
    // The file name without its folders ("Global" for the global layer).
    korr::String name() const override;

    // The whole-log layer shown for the file; carried by its events.
    void setLayer(Layer* layer);
    Layer* layer() const;

    // ---- Data ----

    // Null until loaded.
    LogDataSourcePtr dataSource() const;
    // Null when absent.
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
    // The math information the model hands its logs.
    void setMathInfo(MathInfoPtr info) { mathInfo_ = std::move(info); }
    const MathInfoPtr& mathInfo() const { return mathInfo_; }
    const XPosition& cursor() const { return cursor_; }

    // Where the file's events go.
    korr::EventSender& events() { return events_; }
    // Sends lumo::events::CursorData for a layer of this file.
    void sendCursorData(Layer* layer);

    // ---- Range requests ----

    // A request for the two values, worked on by the loader; the callback
    // runs on the main thread. An empty handle when the pool is exhausted.
    LogDataFutureHandle request(std::uint64_t first, std::uint64_t second,
                                const LogDataFuture::Callback& callback);
    LogDataFutureOwner& futureOwner() { return owner_; }
    const LogDataRequestPool& requestPool() const { return pool_; }

protected:
    ~LogFile() override;

private:
    class Loader;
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

    void loaderMain();
    void openSource();
    void onLoaded();
    void onChannelsChanged();
    const TrackLogChannel* readerFor(const LogChannelPtr& channel) const;

    // LogDataSourceHost
    void requestChannelRebuild() override;
    void channelChanged(LogChannel*) override {}
    void baseUnitsChanged() override {}
    void limitsChanged() override {}
    void peakDataChanged(LogChannel*) override {}
    LogDataLapInfoPtr lapInfo() override;
    void fileName(korr::String& name) override { name = path_; }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity&) override { return {}; }
    void markersChanged() override {}
    void channelsChanged() override;
    void sourceOpened() override {}
    void lapDataChanged() override;

    korr::String path_;
    SourceFactory factory_;
    korr::EventSender events_;
    korr::GuardedPtr<Layer> layer_;
    XPosition cursor_;
    MathInfoPtr mathInfo_;

    mutable korr::CriticalSection lock_;
    std::condition_variable_any wake_;
    FutureOwner owner_{*this};
    LogDataRequestPool pool_{owner_, lock_, wake_};
    LogDataSourcePtr source_;
    korr::String error_;
    std::atomic<bool> running_{false};
    std::atomic<bool> loading_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> closed_{false};
    std::unique_ptr<Loader> loader_;
    korr::Signal0 loadedSignal_;
    korr::Signal0 channelsSignal_;

    // Readers handed to the track computations; they live with the file.
    mutable std::mutex readersLock_;
    mutable std::map<const LogChannel*, std::unique_ptr<ChannelReader>> readers_;
};

using LogFilePtr = korr::RCPtr<LogFile>;

} // namespace lumo
