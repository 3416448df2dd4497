// Log playback into the simulated ECU's memory.
#include "app/simulator/EcuSimulation.h"

bool EcuSimulation::loadPlaybackLog(const korr::String&)
{
    return false;
}

bool EcuSimulation::startPlayback()
{
    std::lock_guard guard(lock_);
    // With no playback_, the flag and both times keep their earlier values.
    if (!playback_)
        return false;
    playing_.store(true);
    playbackStartMs_ = nowMs();
    playbackLastMs_ = -1;
    return true;
}

// Drops only the flag; playback_ stays, so startPlayback() can run again.
void EcuSimulation::stopPlayback()
{
    std::lock_guard guard(lock_);
    playing_.store(false);
}

void EcuSimulation::playbackStep() {}
