#pragma once
// Stands in for timeGetTime, GetLocalTime and the C library's clock(): the
// monotonic clock in milliseconds cut to 32 bits (so it wraps after 49.7 days,
// as on Windows), wall-clock times, and the milliseconds since process start.
// Tests can pin the millisecond tick to make the 32-bit wrap reproducible.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace korr::platform {

// Milliseconds of the monotonic clock, cut to 32 bits.
std::uint32_t timeGetTime();

// Pins timeGetTime() to a value (tests only); nullopt returns to the real clock.
void setTickOverride(std::optional<std::uint32_t> value);

// Milliseconds since the process started (what clock() reports on Windows).
long processClockMs();

struct CalendarTime
{
    int year = 0;
    int month = 0;        // 1..12
    int day = 0;          // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0;    // 0 = Sunday
};

CalendarTime localTime();
CalendarTime utcTime();

// ctime()'s text for a time, without its final line break (24 characters).
std::string ctimeText(std::time_t t);

// The current absolute real time, as seconds and nanoseconds.
void realTime(std::int64_t& seconds, std::int32_t& nanoseconds);

} // namespace korr::platform
