/*
 * Checks how a log file name is built from a pattern with placeholders for date, time, ECU texts
 * and a counter. A fixed clock, a session stub and a logger that collects its lines make the
 * results repeatable; the last test alone formats with the real clock. Most checks go through a
 * small subclass that supplies the clock and the extension. The remaining tests cover what a
 * failing replacement or clock leaves behind, and the component list that offers the placeholders
 * as a model.
 */
#include "app/logging/LogFileNameFormatter.h"

#include "app/calmodel/ISession.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using txcore::LogFileNameFormatter;

namespace {

// 5 March 2026, 09:07:03 local time.
bool fifthOfMarchClock(std::tm& tm)
{
    // Zeroes the fields not set below, such as the weekday and the daylight saving flag, so they
    // hold no leftover values.
    tm = {};
    // std::tm counts years from 1900 and months from zero, so 126 is 2026 and the 2 below is
    // March.
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    tm.tm_sec = 3;
    // True tells the formatter that the time was read; a clock returning false makes the whole
    // name empty.
    return true;
}

// Offers a definition and nothing else. The other getters return null or a zero mode, so code
// under test must not depend on them.
struct NameTestSession : korr::ISession
{
    // Not owned: the test keeps the definition alive and sets the pointer before formatting.
    vellora::Vdf* definition = nullptr;
    vellora::Ecu* ecu() const override { return nullptr; }
    vellora::Vdf* vdf() const override { return definition; }
    korr::ModelManager* modelManager() const override { return nullptr; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode(0); }
};

// Appends each log line to a vector owned by the test, which must outlive the logger that holds
// this policy.
struct NameLogLines : korr::logging::LoggerPolicy
{
    std::vector<std::string>* lines;
    explicit NameLogLines(std::vector<std::string>* l) : lines(l) {}
    void write(const std::string& l) override { lines->push_back(l); }
    void flush() override {}
};

struct PatternFormatter : LogFileNameFormatter
{
    PatternFormatter() { setClock(fifthOfMarchClock); }
    std::wstring name(const char* pattern, std::int32_t counter = 0,
                      const korr::ISession* session = nullptr)
    {
        // The extension is fixed here, which is why the expected names in the tests end in ".qlo".
        return format(session, counter, L".qlo", korr::String(pattern)).ToStdWstring();
    }
};

} // namespace

TEST(LogFileNameFormatter, ExtensionIsAppendedUnlessPresentInAnyCase)
{
    // Only the end of the whole path is compared: ".qlo" on a folder does not count, a name that
    // is nothing but the extension does. An empty pattern falls back to "log", and a trailing dot
    // is kept, giving "a..qlo".
    const struct
    {
        const char* pattern;
        const wchar_t* expected;
    } cases[] = {
        {"", L"log.qlo"},
        {"run", L"run.qlo"},
        {"a.QLO", L"a.QLO"},
        {"a.txt", L"a.txt.qlo"},
        {".qlo", L".qlo"},
        {"a.", L"a..qlo"},
        {"x.qlo/run", L"x.qlo/run.qlo"},
        {"dir/..", L"dir/...qlo"},
    };
    PatternFormatter f;
    for (const auto& c : cases)
        EXPECT_EQ(f.name(c.pattern), c.expected) << c.pattern;
}

TEST(LogFileNameFormatter, PlaceholdersShowTheOneCapturedInstant)
{
    // Placeholders are case-sensitive: %M% is the month and %m% the minute, and %YYYY% stays as
    // typed. Each "%%" becomes one percent sign, while single ones and unknown names pass through
    // unchanged.
    const struct
    {
        const char* pattern;
        const wchar_t* expected;
    } cases[] = {
        {"%yyyy%", L"2026"},
        {"%d%", L"5"},
        {"%dd%", L"05"},
        {"%M%", L"3"},
        {"%MM%", L"03"},
        {"%MMM%", L"Mar"},
        {"%MMMM%", L"March"},
        {"%h%", L"9"},
        {"%hh%", L"09"},
        {"%m%", L"7"},
        {"%mm%", L"07"},
        {"%s%", L"3"},
        {"%ss%", L"03"},
        {"%date%", L"2026-03-05"},
        {"%time%", L"09-07-03"},
        {"%datetime%", L"2026-03-05-09-07-03"},
        {"%yyyy%-%MM%-%dd%-%hh%-%mm%-%ss%", L"2026-03-05-09-07-03"},
        {"%%%%", L"%%"},
        {"50% %run%", L"50% %run%"},
        {"%YYYY%", L"%YYYY%"},
        {"%name%_%serial%", L"_"},
    };
    PatternFormatter f;
    for (const auto& c : cases)
        EXPECT_EQ(f.name(c.pattern), std::wstring(c.expected) + L".qlo") << c.pattern;
    // 56 years of 365 days plus 14 leap days make 20454 for 1 January 2026; 31 + 28 + 4 more days
    // reach 5 March.
    EXPECT_EQ(f.dayNumber(), 20517); // 2026-03-05 counted from 1970-01-01
}

TEST(LogFileNameFormatter, CounterHasFourDigits)
{
    const struct
    {
        std::int32_t counter;
        const wchar_t* expected;
    } cases[] = {{0, L"0000.qlo"}, {7, L"0007.qlo"}, {12345, L"1234.qlo"}};
    // Shorter numbers are padded with zeros and longer ones are cut after the fourth digit, so
    // 12345 shows as 1234.
    PatternFormatter f;
    for (const auto& c : cases)
        EXPECT_EQ(f.name("%counter%", c.counter), c.expected) << c.counter;
}

TEST(LogFileNameFormatter, EcuTextsAreReplacedInOrderAndMadeSafeForPaths)
{
    vellora::Vdf vdf;
    NameTestSession session;
    session.definition = &vdf;
    PatternFormatter f;
    // Separators and control characters in an ECU name become underscores, so the name cannot add
    // folders, whereas slashes typed in the pattern remain. The literal with \x01 is split because
    // a hex escape takes every hex digit that follows, and the "c" would become part of it.
    const struct
    {
        const wchar_t* ecuName;
        const char* pattern;
        const wchar_t* expected;
    } cases[] = {
        {L"100%% sure", "%name%", L"100% sure.qlo"},  // "%%" in a name ends as "%"
        {L"A %yyyy% B", "%name%", L"A %yyyy% B.qlo"}, // a date placeholder in it stays
        {L"../../etc/x", "logs/%name%", L"logs/_._.._etc_x.qlo"},
        {L"..", "logs/%name%/run", L"logs/__/run.qlo"},
        {L".", "logs/%name%./run", L"logs/_./run.qlo"},
        {L"a\tb\x01"
         L"c",
         "%name%", L"a_b_c.qlo"},
        {L"ECU", "sub/dir/%name%-%dd%", L"sub/dir/ECU-05.qlo"}, // the user's folders stay
    };
    for (const auto& c : cases) {
        // The session points at this same definition, so the new name is picked up by the next
        // format call.
        vdf.setName(c.ecuName);
        EXPECT_EQ(f.name(c.pattern, 0, &session), c.expected) << c.pattern;
    }
    // Without a session the ECU texts are empty.
    EXPECT_EQ(f.name("x%name%%version%%serial%"), L"x.qlo");
}

TEST(LogFileNameFormatter, FailuresGiveErrorOrAnEmptyName)
{
    std::vector<std::string> lines;
    // Replaces the global logger for this scope. The vector is declared first and so is destroyed
    // after the logger writing to it.
    korr::logging::ScopedGlobalLogger logger(
        std::make_unique<korr::logging::Logger>(std::make_unique<NameLogLines>(&lines)));
    PatternFormatter f;
    // Entry 1 is %yyyy%, since entry 0 is "%%". The exception is caught for that placeholder
    // alone: it becomes ERROR and %dd% is still replaced.
    f.items()[1].replacement = []() -> korr::String { throw std::runtime_error("no year"); };
    EXPECT_EQ(f.name("a%yyyy%b%dd%"), L"aERRORb05.qlo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<Error> :LogFileNameFormatter::getReplacement %yyyy% error: no year"),
              std::string::npos)
        << lines[0];

    f.setClock([](std::tm&) { return false; });
    // The pattern has no date in it, yet the failed clock still empties the result, extension
    // included.
    EXPECT_EQ(f.name("run"), L"");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("LogFileNameFormatter::captureDateTime error: "), std::string::npos);
}

TEST(LogFileNameFormatter, TheComponentListFindsPlaceholdersWhole)
{
    LogFileNameFormatter f;
    ASSERT_EQ(f.count(), 21);
    EXPECT_EQ(f.text(f.index(0, 0, korr::ModelIndex::root()), korr::DisplayRole), L"%%");
    // Row 20 is the last of the 21 components, and column 1 holds the description instead of the
    // placeholder.
    EXPECT_EQ(f.text(f.index(20, 1, korr::ModelIndex::root()), korr::DisplayRole),
              L"4 Digit Incrementing Counter (since program start)");
    // The last argument asks for matching case. Without it "%YYYY%" finds %yyyy% in row 1, but a
    // mere beginning such as "%yy" finds nothing either way.
    EXPECT_EQ(f.findText(L"%YYYY%", korr::DisplayRole, false).row(), 1);
    EXPECT_FALSE(f.findText(L"%YYYY%", korr::DisplayRole, true).isValid());
    EXPECT_FALSE(f.findText(L"%yy", korr::DisplayRole, false).isValid());
}

TEST(LogFileNameFormatter, TheOneShotFunctionUsesTheLocalTime)
{
    // This call reads the real clock, so the pattern uses the counter alone to keep the expected
    // name constant.
    const std::wstring name =
        txcore::formatLogFileName(nullptr, 3, L".stf", L"%counter%").ToStdWstring();
    EXPECT_EQ(name, L"0003.stf");
}
