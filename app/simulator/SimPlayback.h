#pragma once
// SimPlayback: log playback into the simulated ECU's memory. A loaded log
// (txcore::LogPlaybackFile, bound to the definition) plays from the moment
// start is called: each step places every bound output's sample at the
// elapsed time into the memory image as a masked write (write flags 31).
// The engine runs a step at the start of every host read
// (EcuSimulation::beforeRead), so the log advances while a host polls.
//
// Threads: load, start and stop on the main thread, step on the host's comms
// thread. The reader, the clock marks and the path are guarded by the
// engine's lock (which also guards the engine's own state), the playing
// flag is an atomic.
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class EcuSimulation;

namespace txcore {
class LogPlaybackFile;
} // namespace txcore

class SimPlayback
{
public:
    SimPlayback(EcuSimulation& engine, std::recursive_mutex& lock);
    ~SimPlayback();
    SimPlayback(const SimPlayback&) = delete;
    SimPlayback& operator=(const SimPlayback&) = delete;

    // Stops playback and loads a log, bound to the engine's definition;
    // false (the old log kept) when it does not load.
    bool load(const korr::String& path);
    // False without a loaded log; otherwise plays from now.
    bool start();
    void stop();
    bool isPlaying() const { return playing_.load(); }
    // Clears the playing flag alone, without the lock (the ISP reload, with
    // the simulator thread stopped).
    void clearPlayingFlag() { playing_.store(false); }
    // One step of playback (host's comms thread).
    void step();

private:
    EcuSimulation& engine_;
    std::recursive_mutex& lock_;
    std::shared_ptr<txcore::LogPlaybackFile> reader_;
    std::atomic<bool> playing_{false};
    std::uint64_t startMs_ = 0;
    std::int64_t lastMs_ = -1;
    korr::String path_;
};
