#pragma once
// Track creation on a worker thread. The log file model hands the creator a
// job whenever the track settings or the log change; the creator computes it
// (GPS positions projected onto a plane, or headings integrated from a yaw
// rate or a lateral acceleration laid out along the distance), stores the
// finished track and raises trackReady on the main thread. A newer request
// cancels a running computation, whose track is then dropped: only the track
// of the latest request is ever stored and signalled.
//
// Threads: request, lastTrack and stopping run on the main thread, and so do
// the slots of trackReady; the computations run on the creator's thread. The
// critical section guards the pending job, the pending flag and the last
// track; the cancel test reads the pending and running flags without it.
#include "analysis/logdata/ProgressTask.h"
#include "analysis/logdata/Track.h"
#include "analysis/logdata/TrackLog.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>

namespace lumo {

// One computation: its settings, the log, the cancel test and the progress.
class TrackJob
{
public:
    TrackJob(const TrackParams& params, TrackLog* log) : params(params), log(log) {}
    TrackJob(const TrackJob&) = delete;
    TrackJob& operator=(const TrackJob&) = delete;
    virtual ~TrackJob() = default;

    // A new track with its points, or with the failure as its error text
    // (and no points); null when the job has no log. Virtual so that a job
    // can be wrapped.
    virtual korr::RCPtr<Track> createTrack();

    TrackParams params;
    korr::GuardedPtr<TrackLog> log;
    // True when the computation must stop; none = never.
    std::function<bool()> cancelTest;
    // Where progress goes; may be null.
    ProgressTask* progress = nullptr;

private:
    bool cancelled() const { return cancelTest && cancelTest(); }
    void report(double fraction) const;
    korr::String createGps(Track& track, const TrackLog& log);
    korr::String createDeadReckoning(Track& track, const TrackLog& log);
};

class TrackCreator : public korr::Thread
{
public:
    TrackCreator() = default;
    ~TrackCreator() override;

    // Replaces the pending job, clears the last track and wakes the thread
    // (starting it the first time).
    void request(std::unique_ptr<TrackJob> job);
    // The last finished track, or null.
    korr::RCPtr<Track> lastTrack() const;

    // Clears the pending flag and wakes the thread so that it can end.
    void requestStop() override;

    // Raised on the main thread when a new track has been stored.
    korr::Signal0 trackReady;

protected:
    void run() override;
    // Runs the current job and stores its track unless a newer request came.
    void doCreate();

private:
    mutable korr::CriticalSection lock_;
    std::condition_variable_any wake_;
    std::unique_ptr<TrackJob> pending_;
    // The creator's thread's own.
    std::unique_ptr<TrackJob> current_;
    std::atomic<bool> pendingFlag_{false};
    korr::RCPtr<Track> lastTrack_;
};

} // namespace lumo
