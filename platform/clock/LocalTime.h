#pragma once
// Stands in for FileTimeToLocalFileTime, FileTimeToSystemTime and the user
// locale's GetDateFormatW / GetTimeFormatW: local calendar fields through the
// C library's time zone rules, and date and time texts in the LC_TIME formats
// of a named locale ("" is the user's environment, as set by LANG and LC_*),
// never the locale the process happens to have set.
#include "platform/clock/Clock.h"

#include <cstdint>
#include <string>

namespace korr::platform {

// The local calendar fields of a POSIX time (seconds since 1970, UTC); false
// when the time cannot be converted.
bool localCalendarTime(std::int64_t unixSeconds, CalendarTime& out);

// The locale's short date (D_FMT) and its time without seconds (T_FMT with the
// seconds field and its separator removed). An unknown locale falls back to "C".
std::string localeShortDateText(const CalendarTime& t, const char* localeName = "");
std::string localeShortTimeText(const CalendarTime& t, const char* localeName = "");

} // namespace korr::platform
