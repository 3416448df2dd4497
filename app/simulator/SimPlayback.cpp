// Log playback into the simulated ECU's memory (SimPlayback).
#include "app/simulator/SimPlayback.h"

#include "app/simulator/EcuSimulation.h"
#include "app/simulator/LogPlaybackFile.h"

SimPlayback::SimPlayback(EcuSimulation& engine, std::recursive_mutex& lock)
    : engine_(engine), lock_(lock)
{}

SimPlayback::~SimPlayback() = default;

bool SimPlayback::load(const korr::String& path)
{
    stop();
    auto reader = std::make_shared<txcore::LogPlaybackFile>();
    if (!reader->load(path))
        return false;
    if (vellora::Vdf* vdf = engine_.definition())
        reader->bind(*vdf);
    std::lock_guard guard(lock_);
    reader_ = std::move(reader);
    playing_.store(false);
    path_ = path;
    return true;
}

bool SimPlayback::start()
{
    std::lock_guard guard(lock_);
    if (!reader_)
        return false;
    startMs_ = engine_.nowMs();
    lastMs_ = -1;
    playing_.store(true);
    return true;
}

void SimPlayback::stop()
{
    std::lock_guard guard(lock_);
    playing_.store(false);
}

void SimPlayback::step()
{
    if (!playing_.load())
        return;
    std::lock_guard guard(lock_);
    if (!reader_ || !playing_.load())
        return;
    const std::int64_t elapsed = std::int64_t(engine_.nowMs() - startMs_);
    if (elapsed == lastMs_)
        return;
    lastMs_ = elapsed;
    for (std::size_t i = 0; i < reader_->outputCount(); ++i) {
        const txcore::LogPlaybackSample sample = reader_->sampleAt(i, std::uint64_t(elapsed));
        if (!sample.range.hasAddress() || sample.range.size == 0 || sample.range.size > 8)
            continue;
        const std::uint64_t all = sample.range.size >= 8
                                      ? ~std::uint64_t(0)
                                      : (std::uint64_t(1) << (8 * sample.range.size)) - 1;
        engine_.writeMemoryMasked(sample.range.address, sample.range.page, sample.range.size,
                                  sample.value.value, sample.mask ? sample.mask : all);
    }
}
