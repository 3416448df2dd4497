// Log playback into the simulated ECU's memory: while playing, every host
// read (beforeRead) places each bound output's sample at the elapsed time
// into the image.
#include "app/simulator/EcuSimulation.h"

#include "app/simulator/LogPlaybackFile.h"

bool EcuSimulation::loadPlaybackLog(const korr::String& path)
{
    stopPlayback();
    auto reader = std::make_shared<LogPlaybackFile>();
    if (!reader->load(path))
        return false;
    if (vellora::Vdf* vdf = definition())
        reader->bind(*vdf);
    std::lock_guard guard(lock_);
    playback_ = std::move(reader);
    playing_.store(false);
    playbackPath_ = path;
    return true;
}

bool EcuSimulation::startPlayback()
{
    std::lock_guard guard(lock_);
    if (!playback_)
        return false;
    playbackStartMs_ = nowMs();
    playbackLastMs_ = -1;
    playing_.store(true);
    return true;
}

void EcuSimulation::stopPlayback()
{
    std::lock_guard guard(lock_);
    playing_.store(false);
}

void EcuSimulation::playbackStep()
{
    if (!playing_.load())
        return;
    std::lock_guard guard(lock_);
    if (!playback_ || !playing_.load())
        return;
    const std::int64_t elapsed = std::int64_t(nowMs() - playbackStartMs_);
    if (elapsed == playbackLastMs_)
        return;
    playbackLastMs_ = elapsed;
    for (std::size_t i = 0; i < playback_->outputCount(); ++i) {
        const txcore::LogPlaybackSample sample = playback_->sampleAt(i, std::uint64_t(elapsed));
        if (!sample.range.hasAddress() || sample.range.size == 0 || sample.range.size > 8)
            continue;
        const std::uint64_t all = sample.range.size >= 8
                                      ? ~std::uint64_t(0)
                                      : (std::uint64_t(1) << (8 * sample.range.size)) - 1;
        writeMemoryMasked(sample.range.address, sample.range.page, sample.range.size,
                          sample.value.value, sample.mask ? sample.mask : all);
    }
}
