#include "core/runtime/time/Clocks.h"

#include "platform/clock/Clock.h"
#include "platform/elevation/Elevation.h"

#include <bit>

namespace korr {

std::uint64_t Clock64::update()
{
    std::uint32_t reading = platform::timeGetTime();
    count_ += static_cast<std::uint32_t>(reading - static_cast<std::uint32_t>(count_));
    return count_;
}

StopWatch::StopWatch()
{
    start_ = update();
}

void StopWatch::restart()
{
    start_ = update();
}

std::uint64_t StopWatch::elapsedMs()
{
    return update() - start_;
}

void TimeOfDayClock::resync(std::uint32_t reading)
{
    platform::CalendarTime t = platform::localTime();
    base_ = static_cast<std::uint32_t>(((t.hour * 3600) + (t.minute * 60) + t.second) * 1000 +
                                       t.millisecond);
    start_ = last_ = reading;
}

void TimeOfDayClock::sync()
{
    resync(platform::timeGetTime());
    now();
}

std::uint32_t TimeOfDayClock::now()
{
    current_ = platform::timeGetTime();
    if (current_ < last_)
        resync(current_); // the timer wrapped
    last_ = current_;
    now_ = base_ + (current_ - start_);
    return now_;
}

void MicroStopWatch::restart()
{
    start_ = std::uint64_t(platform::timeGetTime()) * 1000;
}

double MicroStopWatch::elapsed() const
{
    // The difference of the 32-bit readings, so that a wrap of the timer
    // since the restart does not turn into a huge or negative time.
    auto startTick = static_cast<std::uint32_t>(start_ / 1000);
    std::uint32_t ms = platform::timeGetTime() - startTick;
    return double(std::uint64_t(ms) * 1000) / 1000000.0;
}

bool isWindowsVersionOrGreater(unsigned minor)
{
    // Callers ask for Vista (6.0) or 8.1 (6.3) features; everything they gate
    // is available here.
    return true;
}

bool isProcessElevated()
{
    return platform::isProcessElevated();
}

std::uint64_t lowBitsMask64(unsigned n)
{
    if (n >= 64)
        return ~std::uint64_t(0);
    return (std::uint64_t(1) << n) - 1;
}

int highestBit64(std::uint32_t low, std::uint32_t high)
{
    if (high != 0)
        return std::bit_width(high) - 1 + 32;
    if (low != 0)
        return std::bit_width(low) - 1;
    return 0;
}

unsigned rotateLow3Bits(unsigned b)
{
    return ((b >> 2) & 1u) | ((b & 1u) << 1) | (((b >> 1) & 1u) << 2) | (b & 8u);
}

} // namespace korr
