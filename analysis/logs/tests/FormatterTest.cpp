// Value formatters: the time and lap formatters; user value formats, the
// texts formats give for values, the errors of texts that do not compile,
// and the user formatter over them.
#include "analysis/logs/Formatter.h"
#include "analysis/logs/UserFormatEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace formattertest {

using korr::TypedNumber;

TypedNumber floatOf(float v)
{
    return TypedNumber::fromFloat(v);
}

std::string shown(const char* format, const TypedNumber& value)
{
    lumo::UserFormatEngine engine;
    engine.parse(format);
    return engine.format(value.value, value.type);
}

TEST(UserFormatEngineTest, TextsOfValues)
{
    struct Case
    {
        const char* format;
        TypedNumber value;
        const char* expected;
    };
    const Case cases[] = {
        {"##.##", floatOf(3.14159f), "3.14"},
        {"99.9", floatOf(3.14159f), "03.1"},
        {"-#.#", floatOf(2.0f), "+2.0"},
        {"#", floatOf(3.4f), "3.0"},
        {"#.#5", floatOf(1.37f), "1.35"},
        {"#.#", floatOf(-0.4f), "-0.4"},
        {"#.##", TypedNumber::fromDouble(2.006), "2.01"},
        {"#0", TypedNumber::fromInt64(1234), "1230"},
        {"#5", TypedNumber::fromInt64(1234), "1235"},
        {"##5#", TypedNumber::fromInt64(1234), "1250"},
        {"#0", TypedNumber::fromInt64(-1234), "-1230"},
        {"#0", TypedNumber::fromDouble(1236.7), "1240"}, // rounds as an integer
        {"#.##", TypedNumber::fromInt64(5), "5"},
        {"999", TypedNumber(7, 1), "007"},
        {"-#", TypedNumber(0, 1), "+0"},
        {"#", TypedNumber::fromUInt64(~0ull), "18446744073709551615"},
        {"x", TypedNumber(255, 1), "0xff"},
        {"x", TypedNumber::fromInt64(-1), "0xffffffffffffffff"},
        {"X", TypedNumber::fromDouble(26.9), "0x1a"},
        {"b", TypedNumber(5, 1), "00000101"},
        {"b", TypedNumber(0x8001, 0x82), "1000000000000001"},
        {"", TypedNumber::fromDouble(2.5), "3.0"}, // the empty text is one optional digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.format, c.value), c.expected) << c.format;
}

TEST(UserFormatEngineTest, TextsThatDoNotCompile)
{
    struct Case
    {
        const char* format;
        const char* error;
    };
    const Case cases[] = {
        {"#,##", "Error at column 2: Unexpected character ','."},
        {"##.#.#", "Error at column 5: '.': floating point already specified earlier in the "
                   "format text."},
        {"#-", "Error at column 2: '-' may only be placed at the start of the format text."},
        {"#x", "Error at column 2: 'x' may only be placed at the start of the format text."},
        {"#00", "Error at column 3: Rounding mode already specified before '0'."},
        {"#0.", "Error at column 3: Rounding mode already specified before '.'."},
        {"#.5#", "Error at column 4: Rounding mode already specified before '#'."},
        {"#.0", "Error at column 3: '0': floating point already specified earlier in the "
                "format text."},
    };
    for (const Case& c : cases) {
        lumo::UserFormatEngine engine;
        EXPECT_FALSE(engine.parse(c.format)) << c.format;
        EXPECT_FALSE(engine.valid());
        EXPECT_EQ(engine.errorText().toStdString(), c.error) << c.format;
        // The general form of seven digits.
        EXPECT_EQ(engine.format(TypedNumber::fromDouble(3.14159265).value, 0x48), "3.141593");
    }
    // Time and placeholder formats are not read yet: no message, the
    // general form.
    lumo::UserFormatEngine time;
    EXPECT_FALSE(time.parse("HMS"));
    EXPECT_TRUE(time.errorText().empty());
    EXPECT_EQ(time.format(TypedNumber::fromInt64(12).value, 0x88), "12");
}

TEST(UserFormatEngineTest, ValuesBeyondTheDecimalForm)
{
    // A scaled value beyond 32 bits, and values that are no numbers, show
    // in the general form.
    EXPECT_EQ(shown("#.##", TypedNumber::fromDouble(1e12)), "1e+12");
    EXPECT_EQ(shown("#.#", TypedNumber::fromDouble(std::nan(""))), "nan");
    EXPECT_EQ(shown("#0", TypedNumber::fromDouble(-1e300)), "-1e+300");
    // More decimals than a double's range of integers.
    EXPECT_EQ(shown("#.####################", TypedNumber::fromDouble(0.0)),
              "0.00000000000000000000");
    // Rounding units beyond a 64-bit value's digits stay defined.
    EXPECT_EQ(shown("#0###################", TypedNumber::fromInt64(7)), "0");
}

TEST(UserFormatterTest, FormatsThroughItsEngine)
{
    korr::RCPtr<lumo::Formatter> formatter(new lumo::UserFormatter(korr::String("-99.9")));
    korr::String text;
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
