// Value formatters: the time and lap formatters; user value formats, the
// texts formats give for values, the errors of texts that do not compile,
// and the user formatter over them.
#include "analysis/logs/Formatter.h"
#include "analysis/logs/UserFormatEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace formattertest {

using korr::TypedNumber;

TypedNumber floatOf(float v)
{
    return TypedNumber::fromFloat(v);
}

// A text that fails to parse still yields an output here, the general form of the number, so
// failing texts can be shown as well.
std::string shown(const char* format, const TypedNumber& value)
{
    lumo::UserFormatEngine engine;
    engine.parse(format);
    return engine.format(value.value, value.type);
}

// A time value: its eight payload bytes, lowest first.
TypedNumber timeOf(unsigned hours, unsigned minutes, unsigned seconds, unsigned hundredths = 0,
                   unsigned day = 0, unsigned month = 0, unsigned year = 0, unsigned further = 0)
{
    // The payload keeps minutes below hours and hundredths below seconds, so this order is not
    // that of the parameters.
    const unsigned bytes[] = {minutes, hours, hundredths, seconds, day, month, year, further};
    std::uint64_t payload = 0;
    // Runs from the highest byte down, so bytes[0] ends lowest: 13:05:07 becomes 0x07000D05.
    for (int i = 7; i >= 0; --i)
        payload = (payload << 8) | (bytes[i] & 0xFF);
    return TypedNumber(payload, 0x08);
}

// A # is an optional digit and a 9 a required one, so 99.9 pads 3.14159 to 03.1. A leading - asks
// for a plus sign on values not below zero; negative values show their minus without it. Integers
// take no decimals from the format, while a floating value under a bare # still shows one.
TEST(UserFormatEngineTest, TextsOfValues)
{
    struct Case
    {
        // A 0 or 5 sets the rounding step by its place. With #.#5 the step is 0.05, so 1.37
        // becomes 1.35; with ##5# it is 50, so 1234 becomes 1250.
        const char* format;
        // The low digit of an integer type code is the byte count, which fixes the width of b:
        // type 1 gives 8 digits, 0x82 gives 16 and 0x03 gives 24. For x a floating value is first
        // truncated toward zero: -2.5 becomes -2, shown as 0xfffffffffffffffe.
        TypedNumber value;
        const char* expected;
    };
    const Case cases[] = {
        {"##.##", floatOf(3.14159f), "3.14"},
        {"99.9", floatOf(3.14159f), "03.1"},
        {"-#.#", floatOf(2.0f), "+2.0"},
        {"#", floatOf(3.4f), "3.0"},
        {"#.#5", floatOf(1.37f), "1.35"},
        {"#0", TypedNumber::fromInt64(1234), "1230"},
        {"#5", TypedNumber::fromInt64(1234), "1235"},
        {"##5#", TypedNumber::fromInt64(1234), "1250"},
        {"#0", TypedNumber::fromInt64(-1234), "-1230"},
        {"#.##", TypedNumber::fromInt64(5), "5"},
        {"#.#", floatOf(-0.4f), "-0.4"},
        {"x", TypedNumber(255, 1), "0xff"},
        {"b", TypedNumber(5, 1), "00000101"},
        {"HMS", timeOf(13, 5, 7), "13: 5: 7"},
        {"vS", TypedNumber::fromDouble(42.0), "Serial number 25xxx"},
        // Beyond the table above.
        {"#.##", TypedNumber::fromDouble(2.006), "2.01"},
        {"#.##5", TypedNumber::fromDouble(1.2345), "1.235"},
        {"#0", TypedNumber::fromDouble(1236.7), "1240"}, // rounds as an integer
        {"#0", TypedNumber::fromDouble(-0.4), "-0"},
        {"999", TypedNumber(7, 1), "007"},
        {"-#", TypedNumber(0, 1), "+0"},
        {"-#.#", TypedNumber::fromDouble(-0.0), "+0.0"}, // -0 is not below zero
        {"#", TypedNumber::fromUInt64(~0ull), "18446744073709551615"},
        {"x", TypedNumber::fromInt64(-1), "0xffffffffffffffff"},
        {"X", TypedNumber::fromDouble(26.9), "0x1a"},
        {"x", TypedNumber::fromDouble(-2.5), "0xfffffffffffffffe"},
        {"b", TypedNumber(0x8001, 0x82), "1000000000000001"},
        {"b", TypedNumber(0x5, 0x03), "000000000000000000000101"},
        {"", TypedNumber::fromDouble(2.5), "3.0"}, // the empty text is one optional digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.format, c.value), c.expected) << c.format;
}

TEST(UserFormatEngineTest, TimesAndDates)
{
    // 13:05:07.89 on 3 March 2026, further fraction 4.
    const TypedNumber value = timeOf(13, 5, 7, 89, 3, 3, 26, 4);
    struct Case
    {
        const char* format;
        TypedNumber value;
        const char* expected;
    };
    const Case cases[] = {
        {"H", value, "13: 5"},
        {"SMH", value, "13: 5: 7"}, // the letters' order does not matter
        {"MSF", value, " 5: 7.8"},
        {"MSFF", value, " 5: 7.89"},
        {"SFFF", value, " 7.894"},
        {"FFFF", value, "894"},
        {"S", value, " 7"},
        {"Y", value, "03-03-26"},
        {"Z", value, "03 Mar 26"},
        {"YZ", value, "03-03-2603 Mar 26"},
        {"HY", value, "13: 5 03-03-26"},
        {"mz", value, " 5 03 Mar 26"},
        {"Z", timeOf(0, 0, 0, 0, 1, 13, 0), "01 ??? 00"},
        {"Z", timeOf(0, 0, 0, 0, 1, 0, 0), "01 ??? 00"},
        {"Z", timeOf(0, 0, 0, 0, 31, 12, 99), "31 Dec 99"},
        // The 12-hour dial.
        {"h", timeOf(0, 1, 0), "12: 1"},
        {"h", timeOf(12, 1, 0), "12: 1"},
        {"h", timeOf(13, 1, 0), " 1: 1"},
        {"h", timeOf(11, 1, 0), "11: 1"},
        {"hH", timeOf(13, 1, 0), "13: 1"}, // 24 hours win
        // Floating values are read as their bytes too.
        {"Y", TypedNumber::fromDouble(0.0), "00-00-00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.format, c.value), c.expected) << c.format;
}

// A leading v switches to fixed texts that ignore the value, which is why the cases can share the
// value 12. The letter that picks the text may be upper or lower case. Without such a letter the
// value is formatted as usual, so v alone gives 12.
TEST(UserFormatEngineTest, Placeholders)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // In v#S#, the comma is never reached, though #, alone would be an error. In vHS the H is no
    // placeholder letter, so reading goes on to the S.
    const Case cases[] = {
        {"vV", "Version x.xx"},
        {"VS", "Serial number 25xxx"},
        {"vl", "Logging status"},
        {"vD", "CANDrv x.xx"},
        {"vN", "Network 255.255.255.255"},
        {"vf", "FRAM OK"},
        {"vU", "Used: 0 Hrs"},
        {"vR", "Reset Count: XXXXXX"},
        {"vC", "Current File Name"},
        {"vA", "fps:20"},
        {"vP", "CPU: 132, BUS: 396 MHz"},
        // The first placeholder letter ends the text; before it other
        // characters keep their meaning.
        {"v#S#,", "Serial number 25xxx"},
        {"vHS", "Serial number 25xxx"},
        {"v#", "12"},
        {"v", "12"},
        // A later "v" outside placeholder mode means nothing.
        {"#v#", "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.format, TypedNumber::fromInt64(12)), c.expected) << c.format;
    EXPECT_EQ(shown("Sv", timeOf(0, 0, 9)), " 9");
    // Indexes without a text give an empty string and not null; this comparison of contents would
    // fail on a null pointer.
    EXPECT_STREQ(lumo::UserFormatEngine::placeholderText(0), "");
    EXPECT_STREQ(lumo::UserFormatEngine::placeholderText(12), "");
}

// Columns start at 1 and point at the first offending character: the second point of ##.#.# stands
// in column 5. After a failed parse the engine still formats numbers, without using the broken
// text.
TEST(UserFormatEngineTest, TextsThatDoNotCompile)
{
    struct Case
    {
        const char* format;
        const char* error;
    };
    // After a rounding digit, another one or a point is refused. A # may still follow it before
    // the point, as in ##5#, but not behind the point, as in #.5#. In vB the B is no placeholder
    // letter and keeps its binary meaning, which is bound to the start.
    const Case cases[] = {
        {"#,##", "Error at column 2: Unexpected character ','."},
        {"##.#.#", "Error at column 5: '.': floating point already specified earlier in the "
                   "format text."},
        {"#-", "Error at column 2: '-' may only be placed at the start of the format text."},
        {"#00", "Error at column 3: Rounding mode already specified before '0'."},
        {"#x", "Error at column 2: 'x' may only be placed at the start of the format text."},
        {"vB", "Error at column 2: 'B' may only be placed at the start of the format text."},
        {"#0.", "Error at column 3: Rounding mode already specified before '.'."},
        {"#.5#", "Error at column 4: Rounding mode already specified before '#'."},
        {"#.0", "Error at column 3: '0': floating point already specified earlier in the "
                "format text."},
        // Placeholder letters outside placeholder mode.
        {"#A", "Error at column 2: Unexpected character 'A'."},
        {"HH:MM", "Error at column 3: Unexpected character ':'."},
        // Columns count characters, not bytes.
        {"\xc3\xa9#\xe2\x82\xac", "Error at column 1: Unexpected character '\xc3\xa9'."},
        {"#\xe2\x82\xac", "Error at column 2: Unexpected character '\xe2\x82\xac'."},
    };
    for (const Case& c : cases) {
        lumo::UserFormatEngine engine;
        EXPECT_FALSE(engine.parse(c.format)) << c.format;
        EXPECT_FALSE(engine.valid());
        EXPECT_EQ(engine.errorText().toUtf8(), c.error) << c.format;
        // The general form of seven digits.
        EXPECT_EQ(engine.format(TypedNumber::fromDouble(3.14159265).value, 0x48), "3.141593");
    }
}

TEST(UserFormatEngineTest, ValuesBeyondTheDecimalForm)
{
    // A scaled value beyond 32 bits, and values that are no numbers, show
    // in the general form.
    EXPECT_EQ(shown("#.##", TypedNumber::fromDouble(1e12)), "1e+12");
    // The limit applies to the scaled value. Two decimals scale by 100: 21474836.48 becomes
    // 2147483648, one more than 32 signed bits hold, while 21474836.47 just fits.
    EXPECT_EQ(shown("#.##", TypedNumber::fromDouble(21474836.48)), "2.147484e+07");
    EXPECT_EQ(shown("#.##", TypedNumber::fromDouble(21474836.47)), "21474836.47");
    EXPECT_EQ(shown("#.#", TypedNumber::fromDouble(std::nan(""))), "nan");
    EXPECT_EQ(shown("#.#", TypedNumber::fromDouble(-INFINITY)), "-inf");
    EXPECT_EQ(shown("#0", TypedNumber::fromDouble(-1e300)), "-1e+300");
    // More decimals than a double's range of integers.
    EXPECT_EQ(shown("#.####################", TypedNumber::fromDouble(0.0)),
              "0.00000000000000000000");
    // Ten to the power of 400 is infinite as a double, and zero times infinity is not a number, so
    // scaling plainly would lose the zero.
    EXPECT_EQ(shown(("#." + std::string(400, '#')).c_str(), TypedNumber::fromDouble(0.0)),
              "0." + std::string(400, '0'));
    // Rounding of the largest magnitudes neither overflows nor wraps.
    EXPECT_EQ(shown("#0", TypedNumber::fromUInt64(~0ull)), "18446744073709551620");
    // The lowest 64-bit value ends in 808; rounded to tens its magnitude is 9223372036854775810,
    // which no longer fits in a signed 64-bit integer.
    EXPECT_EQ(shown("-#0", TypedNumber::fromInt64(INT64_MIN)), "-9223372036854775810");
    EXPECT_EQ(shown("9999999999999999999990", TypedNumber::fromUInt64(~0ull)),
              "0018446744073709551620");
    // Rounding units beyond a 64-bit value's digits round everything to 0.
    EXPECT_EQ(shown("#0###################", TypedNumber::fromInt64(7)), "0");
    EXPECT_EQ(shown(("#0" + std::string(100, '#')).c_str(), TypedNumber::fromUInt64(~0ull)), "0");
}

TEST(UserFormatEngineTest, NumbersIgnoreTheLocale)
{
    // A null locale just asks for the present one. The answer is copied at once, because a later
    // setlocale may overwrite the string it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale";
    // Both texts are made under the German locale, with its decimal comma, and compared after the
    // old one is back.
    const std::string failed = shown("#,#", TypedNumber::fromDouble(3.14159265));
    const std::string decimal = shown("#.##", floatOf(3.14159f));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(failed, "3.141593");
    EXPECT_EQ(decimal, "3.14");
}

TEST(UserFormatterTest, FormatsThroughItsEngine)
{
    korr::RCPtr<lumo::Formatter> formatter(new lumo::UserFormatter(korr::String("-99.9")));
    korr::String text;
    // 1.25 scales to 12.5 and rounds up to 13; rounding half to even would give 01.2. The text
    // comes back both as the result and in the argument.
    EXPECT_EQ(formatter->format(text, floatOf(1.25f)).toStdString(), "+01.3");
    EXPECT_EQ(text.toStdString(), "+01.3");
    lumo::UserFormatter failed(korr::String("#,#"));
    EXPECT_FALSE(failed.engine().valid());
    EXPECT_EQ(failed.format(text, floatOf(2.5f)).toStdString(), "2.5");
}

std::string formatted(const lumo::Formatter& formatter, const TypedNumber& value)
{
    korr::String out;
    return formatter.format(out, value).toStdString();
}

// Times are cut to milliseconds, with hours and days put in front as needed. Values too large are
// held at the limits of a signed 64-bit count of nanoseconds: 9223372036.854 seconds are 106751
// days and 23:47:16.854. Infinities land there too, and a value that is no number counts as zero.
TEST(TimeFormatterTest, SecondsAsLogTimes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        TypedNumber value;
        const char* text;
    } cases[] = {
        {TypedNumber::fromDouble(1.5), "00:01.500"},
        {floatOf(0.25f), "00:00.250"},
        {TypedNumber::fromDouble(-65.0019), "-01:05.001"}, // truncated, not rounded
        {TypedNumber::fromDouble(3725.0), "1:02:05.000"},
        {TypedNumber::fromInt64(-2), "-00:02.000"},
        {TypedNumber(0xFFFFFFFFFFFFFFFEull, 0x08), "106751d23:47:16.854"}, // unsigned: huge
        {TypedNumber(std::uint64_t(-2), 0x81), "-00:02.000"},              // a signed byte
        {TypedNumber::fromDouble(nan), "00:00.000"},
        {TypedNumber::fromDouble(inf), "106751d23:47:16.854"},
        {TypedNumber::fromDouble(-inf), "-106751d23:47:16.854"},
    };
    const lumo::TimeFormatter formatter;
    for (const auto& c : cases)
        EXPECT_EQ(formatted(formatter, c.value), c.text) << c.text;
}

// Numbers are truncated first, so -0.5 is lap 0 and -1.5 is lap -1. The range has to be checked
// before narrowing: 0x100000000 cut to 32 bits would be 0 and pass for the out lap.
TEST(LapFormatterTest, LapTexts)
{
    const struct
    {
        TypedNumber value;
        const char* text;
    } cases[] = {
        {TypedNumber::fromInt64(-1), "Lap ?"},
        {TypedNumber::fromInt64(0), "Out Lap"},
        {TypedNumber::fromInt64(3), "Lap 3"},
        {TypedNumber::fromDouble(2.9), "Lap 2"},
        {floatOf(-0.5f), "Out Lap"}, // truncated toward zero
        {TypedNumber::fromDouble(-1.5), "Lap ?"},
        {TypedNumber(0x7FFFFFFF, 0x04), "Lap 2147483647"},
        // Values that are no 32-bit lap number are no known lap.
        {TypedNumber(0x100000000ull, 0x08), "Lap ?"},
        {TypedNumber(0xFFFFFFFFull, 0x04), "Lap ?"},
        {TypedNumber::fromDouble(std::nan("")), "Lap ?"},
        {TypedNumber::fromDouble(1e10), "Lap ?"},
    };
    const lumo::LapFormatter formatter;
    for (const auto& c : cases)
        EXPECT_EQ(formatted(formatter, c.value), c.text) << c.text;
}

} // namespace formattertest
