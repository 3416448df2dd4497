#pragma once
// Stands in for timeGetTime, GetLocalTime and the C library's clock(): the
// monotonic clock in milliseconds cut to 32 bits (so it wraps after 49.7 days,
// as on Windows), wall-clock times, and the milliseconds since process start.
// Tests can pin the millisecond tick to make the 32-bit wrap reproducible.
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace korr::platform {

// Milliseconds of the monotonic clock, cut to 32 bits.
std::uint32_t timeGetTime();

// Tests only: while a guard holds a tick, timeGetTime() returns its value.
struct TickOverrideTag;
using TickOverrideHook = korr::GlobalHook<TickOverrideTag, const std::atomic<std::uint32_t>*>;

// A test's pinned tick: the first set() pins timeGetTime() to the value (a
// TickOverrideHook guard), later ones move it; release() or the end of its
// life returns to the clock below. Other threads may read the tick while it
// lives.
class PinnedTick
{
public:
    PinnedTick() = default;
    explicit PinnedTick(std::uint32_t value) { set(value); }
    PinnedTick(const PinnedTick&) = delete;
    PinnedTick& operator=(const PinnedTick&) = delete;

    void set(std::uint32_t value)
    {
        tick_.store(value, std::memory_order_release);
        if (!pin_)
            pin_.emplace(&tick_);
    }
    void release() { pin_.reset(); }

private:
    std::atomic<std::uint32_t> tick_{0};
    std::optional<TickOverrideHook::Scope> pin_;
};

// Milliseconds since the process started (what clock() reports on Windows).
long processClockMs();

struct CalendarTime
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0; // 0 = Sunday
};

CalendarTime localTime();
CalendarTime utcTime();

// ctime()'s text for a time, without its final line break (24 characters).
std::string ctimeText(std::time_t t);

// The current absolute real time, as seconds and nanoseconds.
void realTime(std::int64_t& seconds, std::int32_t& nanoseconds);

} // namespace korr::platform
