#include "core/runtime/time/DateTime.h"

#include "core/foundation/base/Exception.h"
#include "platform/clock/LocalTime.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <stdexcept>

namespace korr {
namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr std::int64_t kUsPerDay = 86400LL * 1000000;
constexpr std::int64_t kUnixEpochDay = 2440588; // 1970-01-01
constexpr std::int64_t kDay2000 = 2451545;      // 2000-01-01
// FILETIME counts 100 ns units from 1601-01-01; the Unix epoch lies this far on.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;
constexpr std::int64_t kFileTimeEpochDay = 2305814; // 1601-01-01
constexpr int kFirstYear = 1400;
constexpr int kLastYear = 9999;

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

std::int64_t jdnOf(std::int64_t y, std::int64_t m, std::int64_t d)
{
    std::int64_t a = (14 - m) / 12;
    std::int64_t yy = y + 4800 - a;
    std::int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

struct Civil
{
    int year, month, day;
};

// Only for days inside the calendar's range.
Civil civilOf(std::int64_t jdn)
{
    std::int64_t a = jdn + 32044;
    std::int64_t b = (4 * a + 3) / 146097;
    std::int64_t c = a - 146097 * b / 4;
    std::int64_t d = (4 * c + 3) / 1461;
    std::int64_t e = c - 1461 * d / 4;
    std::int64_t m = (5 * e + 2) / 153;
    Civil out;
    out.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    out.month = static_cast<int>(m + 3 - 12 * (m / 10));
    out.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return out;
}

bool dayInRange(std::int64_t jdn)
{
    static const std::int64_t first = jdnOf(kFirstYear, 1, 1);
    static const std::int64_t last = jdnOf(kLastYear, 12, 31);
    return jdn >= first && jdn <= last;
}

String decimal(std::int64_t value, int width = 0)
{
    return FormatArgs::signedText(value, width, 10, '0');
}

DateTime fromUnixMicroseconds(std::int64_t us)
{
    DateTime t;
    t.day = kUnixEpochDay + floorDiv(us, kUsPerDay);
    t.timeOfDay = (us - floorDiv(us, kUsPerDay) * kUsPerDay) * 1000;
    return t;
}

std::int64_t unixMicrosecondsNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// ASCII decimal digits only; false for anything else (also digits of other
// scripts that a regular expression's \d may accept) or an empty text.
bool readDecimal(const std::wstring& text, int& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
    }
    return true;
}

enum class Order
{
    DayMonthYear,
    MonthDayYear
};

DateTime parseHuman(const String& text, bool* ok, Order order)
{
    // A separator class reads ',' to '/' (so also '-' and '.'), '\' and blanks.
    static const boost::wregex dayFirst(
        LR"((\d{1,2})[,-\/\\\s]+(\w+)[,-\/\\\s]+(\d{4})(?:[,-\/\\\s]+(\d{1,2})[:\s]+(\d{1,2})(?:[:\s]+(\d{1,2}))?)?)");
    static const boost::wregex monthFirst(
        LR"((\w+)[,-\/\\\s]+(\d{1,2})[,-\/\\\s]+(\d{4})(?:[,-\/\\\s]+(\d{1,2})[:\s]+(\d{1,2})(?:[:\s]+(\d{1,2}))?)?)");

    DateTime result;
    bool good = false;
    try {
        std::wstring input = text.toStdWString();
        boost::wsmatch m;
        const boost::wregex& re = order == Order::DayMonthYear ? dayFirst : monthFirst;
        if (boost::regex_match(input, m, re)) {
            int dayGroup = order == Order::DayMonthYear ? 1 : 2;
            int monthGroup = order == Order::DayMonthYear ? 2 : 1;
            int day = 0, year = 0, fields[3] = {0, 0, 0};
            good = readDecimal(m[dayGroup].str(), day) && readDecimal(m[3].str(), year);
            for (int i = 0; i < 3 && good; ++i)
                if (m[4 + i].matched)
                    good = readDecimal(m[4 + i].str(), fields[i]);
            int month = good ? monthFromName(String(m[monthGroup].str())) : 0;
            if (month != 0) {
                result = makeDateTime(year, month, day, fields[0], fields[1], fields[2]);
                good = !result.isEmpty();
            } else {
                good = false;
            }
        }
    } catch (const std::exception&) {
        // The matcher gives up on texts too complex for it: no date either.
        good = false;
    }
    if (!good)
        result = DateTime();
    if (ok)
        *ok = good;
    return result;
}

// Reads 1..maxDigits ASCII digits at `pos`.
bool readField(const std::wstring& s, std::size_t& pos, std::size_t minDigits,
               std::size_t maxDigits, int& value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < maxDigits && s[pos] >= L'0' && s[pos] <= L'9')
        value = value * 10 + (s[pos++] - L'0');
    return pos - start >= minDigits;
}

bool expect(const std::wstring& s, std::size_t& pos, wchar_t c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::int64_t julianDay(int year, int month, int day)
{
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return 0;
    return jdnOf(year, month, day);
}

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second,
                      std::int64_t nanoseconds)
{
    std::int64_t jdn = julianDay(year, month, day);
    if (jdn == 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || nanoseconds < 0 || nanoseconds >= kNsPerSecond)
        return DateTime();
    DateTime t;
    t.day = jdn;
    t.timeOfDay = ((hour * 60LL + minute) * 60 + second) * kNsPerSecond + nanoseconds;
    return t;
}

DateTime utcNow()
{
    std::int64_t us = unixMicrosecondsNow();
    return fromUnixMicroseconds(floorDiv(us, 1000000) * 1000000);
}

DateTime localNow()
{
    platform::CalendarTime c;
    if (!platform::localCalendarTime(floorDiv(unixMicrosecondsNow(), 1000000), c))
        throw std::runtime_error("could not convert calendar time to local time");
    DateTime t = makeDateTime(c.year, c.month, c.day, c.hour, c.minute, std::min(c.second, 59));
    if (t.isEmpty())
        throw std::runtime_error("could not convert calendar time to local time");
    return t;
}

DateTime utcNowPrecise()
{
    std::int64_t fileTime = unixMicrosecondsNow() * 10 + kFileTimeUnixEpoch;
    if (fileTime == 0)
        return DateTime();
    std::int64_t us = fileTime / 10;
    DateTime t;
    t.day = kFileTimeEpochDay + us / kUsPerDay;
    t.timeOfDay = (us % kUsPerDay) * 1000;
    return t;
}

std::uint64_t fileTimeNow()
{
    std::int64_t ms = floorDiv(unixMicrosecondsNow(), 1000);
    return static_cast<std::uint64_t>(ms * 10000 + kFileTimeUnixEpoch);
}

namespace {

String formatImpl(const DateTime& value, const String& pattern)
{
    std::int64_t day = value.day == 0 ? kDay2000 : value.day;
    if (!dayInRange(day))
        return String();
    std::int64_t us = value.timeOfDay / 1000;
    day += floorDiv(us, kUsPerDay);
    us -= floorDiv(us, kUsPerDay) * kUsPerDay;
    if (!dayInRange(day))
        return String();
    Civil date = civilOf(day);
    std::int64_t seconds = us / 1000000;
    int hour = static_cast<int>(seconds / 3600);
    int minute = static_cast<int>(seconds / 60 % 60);
    int second = static_cast<int>(seconds % 60);
    std::int64_t fraction = us % 1000000;

    if (pattern.empty())
        return String("%1 %2 %3, %4:%5")
            .arg(date.day)
            .arg(kShortMonths[date.month - 1])
            .arg(date.year)
            .arg(hour)
            .arg(minute, 2, 10, '0');

    String out;
    const std::size_t n = pattern.length();
    for (std::size_t i = 0; i < n;) {
        wchar_t c = pattern[i];
        if (c == 0 || !std::wcschr(L"yMdhmsf", c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < n && pattern[i + run] == c)
            ++run;
        i += run;
        auto twoField = [&](int v) {
            if (run == 1)
                out += decimal(v);
            else if (run == 2)
                out += decimal(v, 2);
        };
        switch (c) {
        case L'y':
            if (run <= 4)
                out += decimal(date.year);
            break;
        case L'M':
            if (run <= 2)
                twoField(date.month);
            else if (run == 3)
                out += kShortMonths[date.month - 1];
            else if (run == 4)
                out += kLongMonths[date.month - 1];
            break;
        case L'd':
            twoField(date.day);
            break;
        case L'h':
            twoField(hour);
            break;
        case L'm':
            twoField(minute);
            break;
        case L's':
            twoField(second);
            break;
        case L'f': {
            String digits = decimal(fraction, 6);
            if (run == 1) {
                std::size_t keep = digits.length();
                while (keep > 1 && digits[keep - 1] == L'0')
                    --keep;
                digits = digits.mid(0, static_cast<std::ptrdiff_t>(keep));
            }
            out += digits;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace

String formatDateTime(const DateTime& value, const String& pattern)
{
    return formatImpl(value, pattern);
}

String nowText()
{
    return formatDateTime(utcNow());
}

String localNowText()
{
    return formatDateTime(localNow());
}

String timestampText(const DateTime& value)
{
    return formatDateTime(value, "yyyyMMddThhmmss");
}

String timestampNow()
{
    return timestampText(utcNowPrecise());
}

std::uint16_t dayStamp()
{
    std::int64_t days = utcNow().day - kDay2000;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(days, 0, 65535));
}

int monthFromName(const String& text)
{
    String name = text.lower();
    for (int i = 0; i < 12; ++i) {
        if (name == String(kLongMonths[i]).lower() || name == String(kShortMonths[i]).lower())
            return i + 1;
    }
    return 0;
}

DateTime parseDayMonthYear(const String& text, bool* ok)
{
    return parseHuman(text, ok, Order::DayMonthYear);
}

DateTime parseMonthDayYear(const String& text, bool* ok)
{
    return parseHuman(text, ok, Order::MonthDayYear);
}

DateTime parseIsoDateTime(const String& text, bool* ok)
{
    const std::wstring s = text.toStdWString();
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t ns = 0;
    bool good =
        readField(s, pos, 4, 4, year) && expect(s, pos, L'-') && readField(s, pos, 1, 2, month) &&
        expect(s, pos, L'-') && readField(s, pos, 1, 2, day) && expect(s, pos, L' ') &&
        readField(s, pos, 1, 2, hour) && expect(s, pos, L':') && readField(s, pos, 1, 2, minute) &&
        expect(s, pos, L':') && readField(s, pos, 1, 2, second);
    if (good && expect(s, pos, L'.')) {
        // Digits past the nanosecond are read and dropped.
        std::size_t start = pos;
        std::int64_t scale = kNsPerSecond;
        while (pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9') {
            if (scale > 1) {
                scale /= 10;
                ns += (s[pos] - L'0') * scale;
            }
            ++pos;
        }
        good = pos > start;
    }
    DateTime result;
    if (good && pos == s.size()) {
        result = makeDateTime(year, month, day, hour, minute, second, ns);
        good = !result.isEmpty();
    } else {
        good = false;
    }
    if (ok) {
        *ok = good;
        return good ? result : DateTime();
    }
    if (!good)
        throw BadStringConversion(String(translate("Invalid date and time \"%1\"")).arg(text));
    return result;
}

String clockDurationText(std::int64_t milliseconds)
{
    const std::uint64_t ms = milliseconds < 0 ? 0 : static_cast<std::uint64_t>(milliseconds);
    // A width also cuts: hours of three digits or more are written whole.
    const std::uint64_t hours = ms / 3600000;
    return String("%1:%2:%3.%4")
        .arg(static_cast<unsigned long long>(hours), hours < 100 ? 2 : 0, 10, '0')
        .arg(static_cast<unsigned>(ms / 60000 % 60), 2, 10, '0')
        .arg(static_cast<unsigned>(ms / 1000 % 60), 2, 10, '0')
        .arg(static_cast<unsigned>(ms % 1000), 3, 10, '0');
}

String durationText(Duration microseconds)
{
    const bool negative = microseconds < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(microseconds)
                                       : static_cast<std::uint64_t>(microseconds);
    constexpr std::uint64_t day = 86400000000ULL, hour = 3600000000ULL, minute = 60000000ULL;
    const std::uint64_t total = magnitude;
    String out = negative ? String("-") : String();
    if (total >= day) {
        out += FormatArgs::unsignedText(magnitude / day, 0, 10, ' ') + "d";
        magnitude %= day;
    }
    if (total >= hour) {
        out += FormatArgs::unsignedText(magnitude / hour, 0, 10, ' ') + "h";
        magnitude %= hour;
    }
    if (total >= minute) {
        out += FormatArgs::unsignedText(magnitude / minute, 0, 10, ' ') + "m";
        magnitude %= minute;
    }
    out += FormatArgs::unsignedText(magnitude / 1000000, 0, 10, ' ') + "s";
    return out;
}

String formatFileTime(std::uint64_t fileTime)
{
    const auto epoch = static_cast<std::uint64_t>(kFileTimeUnixEpoch);
    std::int64_t unixSeconds =
        fileTime >= epoch ? static_cast<std::int64_t>((fileTime - epoch) / 10000000)
                          : -static_cast<std::int64_t>((epoch - fileTime + 9999999) / 10000000);
    platform::CalendarTime local;
    if (!platform::localCalendarTime(unixSeconds, local))
        return String();
    return String("%0 %1")
        .arg(String(platform::localeShortDateText(local)))
        .arg(String(platform::localeShortTimeText(local)));
}

} // namespace korr
