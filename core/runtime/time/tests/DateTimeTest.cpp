#include "core/runtime/time/DateTime.h"

#include "core/foundation/base/Exception.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <locale>

using korr::DateTime;
using korr::String;

namespace {

const DateTime kSample = korr::makeDateTime(2024, 3, 5, 14, 7, 6, 250000000);

// A process locale that groups digits and uses a decimal comma.
struct GroupingPunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
struct WideGroupingPunct : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
};

class EnvScope
{
public:
    EnvScope(const char* name, const char* value) : name_(name)
    {
        if (const char* v = std::getenv(name))
            old_ = v, had_ = true;
        setenv(name, value, 1);
        tzset();
    }
    ~EnvScope()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

TEST(DateTime, CalendarDays)
{
    EXPECT_EQ(korr::julianDay(2000, 1, 1), 2451545);
    EXPECT_EQ(korr::julianDay(1970, 1, 1), 2440588);
    EXPECT_EQ(korr::julianDay(2024, 2, 29), korr::julianDay(2024, 3, 1) - 1);
    struct Bad
    {
        int y, m, d;
    } rejected[] = {{2023, 2, 29}, {2024, 2, 30}, {1900, 2, 29},  {2024, 4, 31}, {2024, 0, 1},
                    {2024, 13, 1}, {2024, 1, 0},  {1399, 12, 31}, {10000, 1, 1}};
    for (const Bad& b : rejected)
        EXPECT_EQ(korr::julianDay(b.y, b.m, b.d), 0) << b.y << "-" << b.m << "-" << b.d;
    EXPECT_NE(korr::julianDay(2000, 2, 29), 0);
    EXPECT_TRUE(korr::makeDateTime(2024, 3, 5, 24, 0, 0).isEmpty());
    EXPECT_TRUE(korr::makeDateTime(2024, 3, 5, 0, 60, 0).isEmpty());
    EXPECT_EQ(kSample.timeOfDay, (14 * 3600 + 7 * 60 + 6) * 1000000000LL + 250000000);
}

TEST(DateTime, PatternFields)
{
    struct Case
    {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyyMMddThhmmss", "20240305T140706"},
        {"d MMM yyyy hh:mm:ss.f", "5 Mar 2024 14:07:06.25"},
        {"dd/MM/yy", "05/03/2024"},
        {"y|yyy|yyyyy", "2024|2024|"},
        {"M|MM|MMM|MMMM|MMMMM", "3|03|Mar|March|"},
        {"d|dd|ddd", "5|05|"},
        {"h|hh|hhh|m|mm|mmm|s|ss|sss", "14|14||7|07||6|06|"},
        {"f|ff|ffffff|fffffffff", "25|250000|250000|250000"},
        {"'T' - [at] %1 \\ x", "'T' - [at] %1 \\ x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::formatDateTime(kSample, c.pattern), c.text) << c.pattern;
    EXPECT_EQ(korr::formatDateTime(kSample, String(L"yyyy\u00e9MM")), L"2024\u00e903");
}

TEST(DateTime, FractionKeepsItsLeadingZeros)
{
    struct Case
    {
        std::int64_t ns;
        const char* f;
    } cases[] = {{0, "0"}, {5000, "000005"}, {50000000, "05"}, {999999999, "999999"}, {999, "0"}};
    for (const Case& c : cases) {
        DateTime t = korr::makeDateTime(2024, 3, 5, 0, 0, 0, c.ns);
        EXPECT_EQ(korr::formatDateTime(t, "f"), c.f) << c.ns;
    }
}

TEST(DateTime, DefaultFormEmptyValueAndRange)
{
    EXPECT_EQ(korr::formatDateTime(kSample), "5 Mar 2024, 14:07");
    EXPECT_EQ(korr::formatDateTime(korr::makeDateTime(2024, 12, 25, 9, 5)), "25 Dec 2024, 9:05");
    EXPECT_EQ(korr::formatDateTime(DateTime(), "yyyy-MM-dd"), "2000-01-01");
    EXPECT_EQ(korr::formatDateTime(DateTime()), "1 Jan 2000, 0:00");
    // A null or empty pattern, of either width, is the default form.
    const wchar_t* const noWide = nullptr;
    const char* const noNarrow = nullptr;
    for (const String& pattern : {String(noWide), String(noNarrow), String(L""), String("")})
        EXPECT_EQ(korr::formatDateTime(kSample, pattern), "5 Mar 2024, 14:07");
    EXPECT_EQ(korr::formatDateTime(kSample, noWide), "5 Mar 2024, 14:07");
    EXPECT_EQ(korr::formatDateTime(kSample, noNarrow), "5 Mar 2024, 14:07");
    EXPECT_EQ(korr::timestampText(kSample), "20240305T140706");

    DateTime late{korr::julianDay(9999, 12, 31) + 1, 0};
    DateTime negative{-5, 0};
    DateTime huge{std::numeric_limits<std::int64_t>::max(),
                  std::numeric_limits<std::int64_t>::max()};
    for (const DateTime& t : {late, negative, huge})
        EXPECT_EQ(korr::formatDateTime(t, "yyyy"), "") << t.day;

    // A time of day past midnight runs into the next day.
    DateTime overflow{korr::julianDay(2024, 2, 28), 25 * 3600 * 1000000000LL};
    EXPECT_EQ(korr::formatDateTime(overflow, "yyyy-MM-dd hh:mm"), "2024-02-29 01:00");
    DateTime before{korr::julianDay(2024, 3, 1), -3600 * 1000000000LL};
    EXPECT_EQ(korr::formatDateTime(before, "yyyy-MM-dd hh:mm"), "2024-02-29 23:00");
}

TEST(DateTime, NumbersIgnoreTheProcessLocale)
{
    std::locale old = std::locale::global(
        std::locale(std::locale(std::locale::classic(), new GroupingPunct), new WideGroupingPunct));
    String text = korr::formatDateTime(korr::makeDateTime(2024, 3, 5, 14, 7, 6), "yyyy ss");
    String duration = korr::durationText(86400000000LL * 1234);
    std::locale::global(old);
    EXPECT_EQ(text, "2024 06");
    EXPECT_EQ(duration, "1234d0h0m0s");
}

TEST(DateTime, DurationText)
{
    struct Case
    {
        std::int64_t us;
        const char* text;
    } cases[] = {
        {0, "0s"},
        {999999, "0s"},
        {59000000, "59s"},
        {60000000, "1m0s"},
        {-61000000, "-1m1s"},
        {3600000000LL, "1h0m0s"},
        {86400000000LL, "1d0h0m0s"},
        {86400000000LL + 61000000, "1d0h1m1s"},
        {-(2 * 86400000000LL + 3 * 3600000000LL + 4 * 60000000LL + 5999999), "-2d3h4m5s"},
        {std::numeric_limits<std::int64_t>::min(), "-106751991d4h0m54s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::durationText(c.us), c.text) << c.us;
}

TEST(DateTime, ClockDurationText)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00.000"},         {42000, "00:00:42.000"},      {3723004, "01:02:03.004"},
        {359999999, "99:59:59.999"}, {360000000, "100:00:00.000"}, {-5, "00:00:00.000"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(korr::clockDurationText(ms), text) << ms;
}

TEST(DateTime, MonthNames)
{
    struct Case
    {
        const char* name;
        int month;
    } cases[] = {{"jan", 1},  {"January", 1}, {"FEB", 2},       {"february", 2}, {"May", 5},
                 {"june", 6}, {"Sep", 9},     {"September", 9}, {"DEC", 12},     {"sept", 0},
                 {"", 0},     {"janu", 0},    {"mar ", 0},      {"m\u00e4r", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(korr::monthFromName(String::fromUtf8(c.name)), c.month) << c.name;
}

TEST(DateTime, HumanDates)
{
    struct Case
    {
        bool dayFirst;
        const char* text;
        const char* expected; // nullptr: the parse fails
    } cases[] = {
        {true, "5 March 2024", "2024-03-05 00:00:00"},
        {true, "05-mar-2024 14:07", "2024-03-05 14:07:00"},
        {true, "5/Mar/2024 14 07 09", "2024-03-05 14:07:09"},
        {true, "5\\Mar\\2024, 14:07:09", "2024-03-05 14:07:09"},
        {true, "5.March.2024", "2024-03-05 00:00:00"},
        {true, "29 Feb 2024 23:59:59", "2024-02-29 23:59:59"},
        {true, "31 Feb 2024", nullptr},
        {true, "5 Sept 2024", nullptr},
        {true, "Tuesday 5 March 2024", nullptr},
        {true, "5 March 2024 ", nullptr},
        {true, "5 March 24", nullptr},
        {true, "5 March 2024 24:00", nullptr},
        {true, "5 March 2024 14:60", nullptr},
        {true, "5 March 2024 14", nullptr},
        {true, "Mar 5, 2024", nullptr},
        {true, "", nullptr},
        {false, "Mar 5, 2024 14:07", "2024-03-05 14:07:00"},
        {false, "December 31 1999", "1999-12-31 00:00:00"},
        {false, "5 Mar 2024", nullptr},
        {false, "Mar 5 1399", nullptr},
    };
    for (const Case& c : cases) {
        bool ok = !c.expected;
        String text = String::fromUtf8(c.text);
        DateTime t =
            c.dayFirst ? korr::parseDayMonthYear(text, &ok) : korr::parseMonthDayYear(text, &ok);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_EQ(korr::formatDateTime(t, "yyyy-MM-dd hh:mm:ss"), c.expected) << c.text;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_TRUE(t.isEmpty()) << c.text;
        }
    }
    // Without `ok` a failure is still only the empty value.
    EXPECT_TRUE(korr::parseDayMonthYear("31 Feb 2024").isEmpty());
    // Digits of other scripts are no numbers.
    EXPECT_TRUE(korr::parseDayMonthYear(String(L"\u0665 March 2024")).isEmpty());
}

TEST(DateTime, IsoDates)
{
    bool ok = false;
    DateTime t = korr::parseIsoDateTime("2024-03-05 14:07:06.25", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(t, kSample);
    EXPECT_EQ(korr::parseIsoDateTime("2024-03-05 14:07:06"),
              korr::makeDateTime(2024, 3, 5, 14, 7, 6));
    EXPECT_EQ(korr::parseIsoDateTime("2024-03-05 14:07:06.1234567891").timeOfDay % 1000000000,
              123456789);

    for (const char* bad : {"2024-03-05T14:07:06", "2024-13-01 00:00:00", "2024-03-05 14:07",
                            "2024-03-05 14:07:06.", "2024-03-05 14:07:06 ", "24-03-05 14:07:06",
                            "2024-02-30 00:00:00", "2024-03-05 24:00:00", ""}) {
        ok = true;
        EXPECT_TRUE(korr::parseIsoDateTime(bad, &ok).isEmpty()) << bad;
        EXPECT_FALSE(ok) << bad;
        EXPECT_THROW(korr::parseIsoDateTime(bad), korr::BadStringConversion) << bad;
    }
}

TEST(DateTime, ClockReadings)
{
    DateTime now = korr::utcNow();
    EXPECT_GE(now.day, korr::julianDay(2024, 1, 1));
    EXPECT_EQ(now.timeOfDay % 1000000000, 0);
    EXPECT_EQ(korr::localNow().timeOfDay % 1000000000, 0);
    EXPECT_EQ(korr::utcNowPrecise().timeOfDay % 1000, 0);
    EXPECT_EQ(korr::fileTimeNow() % 10000, 0u);
    String stamp = korr::timestampNow();
    EXPECT_EQ(stamp.length(), 15u);
    EXPECT_EQ(stamp[8], L'T');
}

TEST(DateTime, FileTimeTextIsTheLocalShortForm)
{
    EnvScope zone("TZ", "CET-1");
    EnvScope locale("LC_ALL", "C");
    // 2024-03-05 14:07:06 UTC as a FILETIME.
    EXPECT_EQ(korr::formatFileTime(133541212262500000ULL), "03/05/24 15:07");
}
