#pragma once
// Dates, times and durations: reading the clock, formatting by a small pattern
// language, parsing dates typed by people, and file times for display.
//
// Calendar arithmetic is the proleptic Gregorian calendar over the years 1400
// to 9999; days are Julian Day Numbers (2000-01-01 is day 2,451,545). Numbers
// are read and written in ASCII decimal whatever the process locale.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

struct DateTime
{
    std::int64_t day = 0;       // Julian Day Number; 0 means no date
    std::int64_t timeOfDay = 0; // nanoseconds since midnight

    // The all-zero value, which parsers return on failure.
    bool isEmpty() const { return day == 0 && timeOfDay == 0; }
    bool operator==(const DateTime& other) const = default;
};

// Durations are signed counts of microseconds.
using Duration = std::int64_t;

// The Julian Day Number of a date, or 0 when the calendar rejects it.
std::int64_t julianDay(int year, int month, int day);
// A date-time from its fields; the empty value when the date is rejected or a
// time field is out of range.
DateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      std::int64_t nanoseconds = 0);

DateTime utcNow();           // to the second
DateTime localNow();         // to the second; std::runtime_error when the local conversion fails
DateTime utcNowPrecise();    // to the microsecond
std::uint64_t fileTimeNow(); // 100 ns units since 1601-01-01 UTC, to the millisecond

// The value as text by pattern. Runs of y, M, d, h, m, s and f are fields
// (y..yyyy the full year; M, MM, MMM "Mar", MMMM "March"; d, dd; h, hh (0-23);
// m, mm; s, ss; f the fraction of the second without trailing zeros, ff and
// longer six digits); other characters are copied. An empty pattern (a null
// text pointer makes one) gives "5 Mar 2024, 14:07". An empty date stands for
// 2000-01-01; a date outside the calendar gives the empty text.
String formatDateTime(const DateTime& value, const String& pattern = String());

String nowText();      // formatDateTime(utcNow())
String localNowText(); // formatDateTime(localNow())
// The file-name stamp "yyyyMMddThhmmss".
String timestampText(const DateTime& value);
String timestampNow(); // of utcNowPrecise()

// Today (UTC) as days since 2000-01-01, clamped to 0..65535.
std::uint16_t dayStamp();

// 1..12 for an English month name or its three-letter form (any case), else 0.
int monthFromName(const String& text);

// "5 March 2024", "05-Mar-2024 14:07", "Mar 5, 2024 14:07:06"...: the whole text
// must be a date, optionally followed by hours and minutes and optionally
// seconds. On failure the empty value, and *ok false; never an exception.
DateTime parseDayMonthYear(const String& text, bool* ok = nullptr);
DateTime parseMonthDayYear(const String& text, bool* ok = nullptr);

// "2024-03-05 14:07:06.25". Without `ok` a bad text raises
// korr::BadStringConversion; with it the empty value is returned.
DateTime parseIsoDateTime(const String& text, bool* ok = nullptr);

// "1d0h0m0s", "59s", "-1m1s": days, hours and minutes from the largest that
// the magnitude reaches, always seconds (truncated).
String durationText(Duration microseconds);

// "01:02:03.004": milliseconds as "%1:%2:%3.%4" of hours (two digits or
// more), minutes and seconds (two digits) and milliseconds (three digits),
// zero-filled. A negative duration is written as 0.
String clockDurationText(std::int64_t milliseconds);

// A file time (UTC) as the user's local short date and time without seconds.
String formatFileTime(std::uint64_t fileTime);

} // namespace korr
