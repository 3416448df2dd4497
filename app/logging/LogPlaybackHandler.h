#pragma once
// LogPlaybackHandler: plays a loaded log into an ECU's live-data path. It is
// a comms handler of the session's ECU: registered with the ECU's comms API
// it gets the API's data-listener registry and, in each comms notification
// pass, hands the registry the values of the logged channels that its
// channel mappings name, at the memory of the mapped ECU parameters, so that
// every listener of those parameters sees the log as live data. While it
// plays and is not paused it is active, and the ECU then counts as live.
//
// A worker thread reads the log's channels in time order and paces them in
// real time at the chosen rate (pause, seek, rate change, looping). Each
// cycle (every 20 ms, at least every 40 ms) it reads every channel up to the first sample
// not yet due and hands the due ones to the main thread under the lock:
// samples the main thread has not collected since the last hand-over are
// dropped (the newest win), and at most the newest 8 of a channel reach the
// registry per delivery. At most one dataReady is in flight.
//
// Sample values: a cursor's value (its stored typed number with the
// identity conversion), NaN (double) once the channel is exhausted. Through
// a mapping: value x multiplier + offset is the parameter's physical value;
// the parameter's scaled-to-raw conversion and its raw encoding give the
// bytes; fewer bytes than the parameter's element size deliver nothing.
// Times handed to the registry are the log time plus the time of day at the
// start (ms since local midnight), in microseconds.
//
// Errors inside the thread end playback: finished (then stopped) carries the
// text, empty when the log simply ended. A rate of 0 or below is 1.0.
//
// Threads: every public operation and the signals on the main thread; the
// playback loop on its own thread. The main thread's hand-off is a poster
// (the message delegate server unless a test gives another) and the clock a
// millisecond tick source (the system timer unless given).
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/TimeValue.h"
#include "app/logging/LogChannelMapping.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/commsapi/ICommsHandler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace korr {
class ISession;
}

namespace txcore {

struct PlaybackSample
{
    lumo::TimeValue time = 0;
    korr::TypedNumber value;
};

struct LogPlaybackChannel
{
    std::vector<PlaybackSample> ready;     // locked
    std::vector<PlaybackSample> readAhead; // playback thread
    std::vector<PlaybackSample> delivery;  // main thread
    lumo::LogSampleCursor cursor;          // playback thread
    lumo::LogChannelPtr channel;
    korr::String name;
    int index = 0;
};

// The session playback runs for: what it offers (definition, ECU) and the
// object whose life it is (held weakly).
struct PlaybackSession
{
    korr::ISession* session = nullptr;
    korr::GuardedPtr<korr::GuardedObject> life;

    korr::ISession* get() const { return life ? session : nullptr; }
};

class LogPlaybackHandler : public vellora::CommsHandlerBase, public korr::Thread
{
public:
    using Poster = std::function<void(std::function<void()>)>;
    using TickSource = std::function<std::uint32_t()>;

    // Per channel and delivery, the newest samples that reach the registry.
    static constexpr std::size_t kDeliveredPerChannel = 8;
    // The longest wait between cycles, ms.
    static constexpr int kWakeMs = 40;
    // The wait between cycles, ms: half the longest, so that a sample
    // reaches the listeners well within one longest wait of its time.
    static constexpr int kCycleMs = kWakeMs / 2;

    explicit LogPlaybackHandler(Poster poster = {}, TickSource ticks = {});
    ~LogPlaybackHandler() override;

    // Stops a running thread; with a definition in the session, plays the
    // source (not owned; it stays loaded while it plays) from its start.
    void start(lumo::LogDataSource* source, const PlaybackSession& session);
    // Stops the thread; drops the source, the channels, the pause and the
    // mappings.
    void stop();
    void setPaused(bool paused);
    bool isPaused() const { return paused_.load() != 0; }
    void seek(lumo::TimeValue time);
    void setRate(double rate);
    double rate() const;
    void setLoop(bool loop) { loop_.store(loop ? 1 : 0); }
    bool loop() const { return loop_.load() != 0; }
    void setMappings(const LogChannelMappingList& mappings)
    {
        mappings_ = mappings;
        routesValid_ = false;
    }
    const LogChannelMappingList& mappings() const { return mappings_; }
    // Resolves every mapping's output in the session's definition.
    void resolveMappings(const PlaybackSession& session);
    lumo::LogDataSource* source() const { return source_.get(); }
    const std::vector<LogPlaybackChannel>& channels() const { return channels_; }
    // The position the thread published last.
    lumo::TimeValue position() const;

    // ---- The comms handler ----
    void process() override;
    bool isActive() const override { return isRunning() && !isPaused(); }

    // ---- Signals (main thread) ----
    korr::Signal<> started;
    korr::Signal<const korr::String&> finished;
    korr::Signal<const korr::String&> stopped;
    korr::Signal<lumo::TimeValue> positionChanged;
    korr::Signal<> dataReady;

protected:
    void run() override;
    void requestStop() override;

private:
    using korr::Thread::start;

    void playLoop();
    // The cursor's sample now.
    static PlaybackSample sampleOf(const lumo::LogSampleCursor& cursor);
    // Appends samples while the queue is empty or its newest is earlier
    // than `until`, and the cursor is not exhausted.
    static void readAhead(lumo::LogSampleCursor& cursor, std::vector<PlaybackSample>& queue,
                          lumo::TimeValue until);
    std::int64_t nowUs() const;
    lumo::TimeValue playTime(std::int64_t startUs) const;
    void announceStatus();
    void post(std::function<void()> call);
    void onDataReady();
    void deliver(LogPlaybackChannel& channel, const LogChannelMapping& mapping);
    // For each channel, the mappings (indexes, in list order) whose target
    // is set and whose source is the channel's name; rebuilt when the
    // mappings or the channels changed.
    void buildRoutes();

    Poster poster_;
    TickSource ticks_;
    korr::RCPtr<lumo::LogDataSource> source_;
    PlaybackSession session_;
    std::vector<LogPlaybackChannel> channels_;
    LogChannelMappingList mappings_;
    std::vector<std::vector<std::size_t>> routes_;
    bool routesValid_ = false;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<int> reposition_{0};
    std::atomic<int> rateChanged_{0};
    std::atomic<int> paused_{0};
    std::atomic<int> loop_{0};
    std::atomic<int> notifyPending_{0};
    lumo::TimeValue position_ = 0; // locked
    lumo::TimeValue announced_ = 0;
    bool announcedAny_ = false;
    double requestedRate_ = 1.0; // locked
    double currentRate_ = 1.0;   // playback thread (and locked re-anchoring)
    lumo::TimeValue dispatchOffset_ = 0;
    korr::GuardedPtr<LogPlaybackHandler> self_;
    // Counts the starts, so that the notices of an earlier run are ignored.
    int run_ = 0;
};

} // namespace txcore
