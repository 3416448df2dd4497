/*
 * Reads the system clocks for ticks, elapsed time and calendar fields. Ticks and elapsed time use
 * monotonic clocks, so setting the wall clock does not disturb them; the calendar functions and
 * realTime() read CLOCK_REALTIME.
 */
#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <sys/time.h>
#include <time.h>

namespace korr::platform {
namespace {

// Taken during static initialization, so processClockMs() counts from then.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

CalendarTime fromTm(const std::tm& tm, long nanoseconds)
{
    // std::tm counts years from 1900 and months from 0: 124 and 0 become January 2024.
    CalendarTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(nanoseconds / 1000000);
    t.dayOfWeek = tm.tm_wday;
    return t;
}

} // namespace

std::uint32_t timeGetTime()
{
    if (const std::atomic<std::uint32_t>* pinned = TickOverrideHook::get())
        return pinned->load(std::memory_order_acquire);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits so that only the final cast wraps: 4294967300 ms comes back as 4.
    std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

long processClockMs()
{
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

CalendarTime localTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    return fromTm(tm, ts.tv_nsec);
}

CalendarTime utcTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    return fromTm(tm, ts.tv_nsec);
}

std::string ctimeText(std::time_t t)
{
    char buffer[32] = {};
    if (!ctime_r(&t, buffer))
        return std::string(24, '?');
    // ctime_r ends its text with a line break; the failure text above has the same 24 characters
    // as a trimmed one.
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void realTime(std::int64_t& seconds, std::int32_t& nanoseconds)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    seconds = ts.tv_sec;
    nanoseconds = static_cast<std::int32_t>(ts.tv_nsec);
}

} // namespace korr::platform
