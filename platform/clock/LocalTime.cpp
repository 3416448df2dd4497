/*
 * Converts POSIX times to local fields and formats them by a named locale's own patterns. The two
 * text functions each build a short-lived TimeLocale, ask it for a pattern and format with it, so
 * the process locale is neither read nor changed. The time text first passes its pattern through
 * timeWithoutSeconds().
 */
#include "platform/clock/LocalTime.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

namespace korr::platform {
namespace {

// A locale object for LC_TIME, freed at the end of the scope.
class TimeLocale
{
public:
    explicit TimeLocale(const char* name)
    {
        // A null name is treated like "", the user's environment. If "C" cannot be created either,
        // locale_ stays null and the methods return empty strings.
        locale_ = newlocale(LC_TIME_MASK, name ? name : "", nullptr);
        if (!locale_)
            locale_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~TimeLocale()
    {
        if (locale_)
            freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    std::string info(nl_item item) const
    {
        const char* text = locale_ ? nl_langinfo_l(item, locale_) : nullptr;
        return text ? std::string(text) : std::string();
    }

    std::string format(const std::string& pattern, const CalendarTime& t) const
    {
        std::tm tm{};
        tm.tm_year = t.year - 1900;
        tm.tm_mon = t.month - 1;
        tm.tm_mday = t.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        tm.tm_sec = t.second;
        tm.tm_wday = t.dayOfWeek;
        // Negative means that it is unknown whether daylight saving time applies.
        tm.tm_isdst = -1;
        char buffer[256];
        // strftime_l returns 0 when the text does not fit, and the buffer is then unspecified;
        // building the string from n gives an empty one.
        std::size_t n =
            locale_ ? strftime_l(buffer, sizeof buffer, pattern.c_str(), &tm, locale_) : 0;
        return std::string(buffer, n);
    }

private:
    locale_t locale_ = nullptr;
};

// The time format with its seconds removed: the composite conversions are
// expanded first, then "%S" (or "%OS") goes together with the separator
// before it.
std::string timeWithoutSeconds(const TimeLocale& locale)
{
    // For example, "%T" expands to "%H:%M:%S" and leaves as "%H:%M", while "%I:%M:%S %p" becomes
    // "%I:%M %p".
    std::string in = locale.info(T_FMT);
    std::string expanded;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 1 < in.size()) {
            char c = in[i + 1];
            if (c == 'T' || c == 'X') {
                expanded += "%H:%M:%S";
                ++i;
                continue;
            }
            if (c == 'r') {
                std::string ampm = locale.info(T_FMT_AMPM);
                // Expanded text is not scanned again, so a 12-hour format that itself uses "%r"
                // would keep its seconds hidden; a fixed pattern replaces it.
                expanded += ampm.find("%r") == std::string::npos ? ampm : "%I:%M:%S %p";
                ++i;
                continue;
            }
            // Other conversions are copied as a pair, so the second character of "%%" is not taken
            // for the start of a new one.
            expanded += in.substr(i, 2);
            ++i;
            continue;
        }
        expanded += in[i];
    }
    std::string out;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        std::size_t length = 0;
        if (expanded.compare(i, 2, "%S") == 0)
            length = 2;
        else if (expanded.compare(i, 3, "%OS") == 0)
            length = 3;
        if (length == 0) {
            out += expanded[i];
            continue;
        }
        // Only a colon or a dot directly before the seconds is dropped; other text, such as a
        // space, stays.
        if (!out.empty() && (out.back() == ':' || out.back() == '.'))
            out.pop_back();
        // The loop's own increment skips the last character of the conversion.
        i += length - 1;
    }
    return out;
}

} // namespace

bool localCalendarTime(std::int64_t unixSeconds, CalendarTime& out)
{
    time_t t = static_cast<time_t>(unixSeconds);
    std::tm tm{};
    // Fails when the year does not fit in std::tm, and out is then untouched.
    if (!localtime_r(&t, &tm))
        return false;
    // Clears the milliseconds as well, which whole seconds cannot supply.
    out = CalendarTime{};
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.dayOfWeek = tm.tm_wday;
    return true;
}

std::string localeShortDateText(const CalendarTime& t, const char* localeName)
{
    TimeLocale locale(localeName);
    return locale.format(locale.info(D_FMT), t);
}

std::string localeShortTimeText(const CalendarTime& t, const char* localeName)
{
    TimeLocale locale(localeName);
    return locale.format(timeWithoutSeconds(locale), t);
}

} // namespace korr::platform
