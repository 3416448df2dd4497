/*
 * Checks the helpers that turn numbers into text and tidy the result: cutting trailing zeros, byte
 * sizes, integers in a base and two-digit fields. Some of them depend on a decimal point, and the
 * tests separate those that follow the locale of std::cout from those that keep to '.'. The
 * locales changed here outlive a single test, so each change has to be undone, or tests that run
 * later would see the comma.
 */
#include "core/foundation/base/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <locale>
#include <sstream>
#include <utility>

namespace {

// A decimal comma for the standard output stream while it lives.
struct DecimalComma : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

// Gives std::cout the comma for the length of a scope. The destructor puts the earlier locale
// back, so leaving a test early restores it too.
class CommaOnStdout
{
public:
    // imbue() returns the locale that was in force, so one expression sets the new one and saves
    // the old. The facet made with new belongs to the std::locale, which deletes it together with
    // its last copy.
    CommaOnStdout() : previous_(std::cout.imbue(std::locale(std::cout.getloc(), new DecimalComma)))
    {}
    ~CommaOnStdout() { std::cout.imbue(previous_); }

private:
    std::locale previous_;
};

} // namespace

TEST(NumberText, TrimsDecimalsOnly)
{
    // Zeros are cut only behind a decimal point, and a point left bare goes with them: "3.000"
    // gives "3", while "100" has no point and stays.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2.500", "2.5"},
        {"3.000", "3"},
        {"0.0", "0"},
        {"1.2300", "1.23"},
        {"5.", "5"},
        {"10", "10"},
        {"100", "100"},
        {"-0.50", "-0.5"},
        {"", ""},
        {"0", "0"},
        {"1e10", "1e10"},
        // An exponent's zeros are no decimals.
        {"1.5e100", "1.5e100"},
        {"2.50E+20", "2.50E+20"},
        {"1.0e-10", "1.0e-10"},
    };
    for (const auto& c : cases) {
        korr::String text(c.text);
        korr::trimNumberText(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(NumberText, DecimalPointIsThatOfStandardOutput)
{
    CommaOnStdout comma;
    // With the comma in force a '.' is no decimal point, so "2.500" stays whole while "2,500" is
    // cut to "2,5".
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"2,500", "2,5"}, {"3,000", "3"}, {"2.500", "2.500"}, {"100", "100"}};
    for (const auto& c : cases) {
        korr::String text(c.text);
        korr::trimNumberText(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(NumberText, FixedDecimalsKeepTheirPointWhateverTheLocale)
{
    CommaOnStdout comma;
    // trimFixedDecimals() looks for '.' even while std::cout has a comma. It also drops the sign
    // of a number that is zero after trimming, so "-0.00" gives "0", whereas "-0.25" keeps its
    // own.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"2.50", "2.5"}, {"3.00", "3"}, {"100", "100"}, {"-0.00", "0"},
                 {"-0.25", "-0.25"}, {"0.", "0"}, {"", ""}};
    for (const auto& c : cases) {
        std::string text(c.text);
        korr::trimFixedDecimals(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(NumberText, FloatsAsAStreamWritesThemInTheClassicForm)
{
    // A global locale with a decimal comma: new streams take it, the text
    // must not.
    const std::locale before = std::locale::global(std::locale(std::locale(), new DecimalComma));
    // The expected texts have six significant digits, the default of a stream: 1234567 is rounded
    // to 1.23457e+06. The exponent form starts below 0.0001, so 0.00001 becomes 1e-05.
    const struct
    {
        float value;
        const char* expected;
    } cases[] = {{0.5f, "0.5"},         {1234567.0f, "1.23457e+06"}, {0.0001f, "0.0001"},
                 {0.00001f, "1e-05"},   {-2.25f, "-2.25"},           {0.0f, "0"},
                 {100.0f, "100"}};
    for (const auto& c : cases)
        EXPECT_EQ(korr::floatToText(c.value), c.expected) << c.expected;
    // The loop uses EXPECT, which goes on after a failure, so this line is reached then as well;
    // an ASSERT would return first and leave the comma in force.
    std::locale::global(before);
}

TEST(NumberText, LocaleDecimalPointFollowsTheStream)
{
    std::ostringstream stream;
    EXPECT_EQ(korr::localeDecimalPoint(stream), '.');
    stream.imbue(std::locale(stream.getloc(), new DecimalComma));
    EXPECT_EQ(korr::localeDecimalPoint(stream), ',');
    // A locale imbued into one stream leaves the others alone, so std::cout keeps its point until
    // CommaOnStdout changes it.
    EXPECT_EQ(korr::localeDecimalPoint(std::cout), '.');
    CommaOnStdout comma;
    EXPECT_EQ(korr::localeDecimalPoint(std::cout), ',');
}

TEST(NumberText, TrimTrailingChar)
{
    korr::String text("x--");
    korr::trimTrailingChar(text, '-');
    EXPECT_EQ(text, "x");
    text = "000";
    // Unlike trimNumberText(), which leaves "100" as it is, this cuts zeros without regard to a
    // decimal point, down to an empty text.
    korr::trimTrailingZeros(text);
    EXPECT_EQ(text, "");
}

// A byte with the high bit set is a character only where the process's
// locale makes one of it alone; in a UTF-8 locale it matches nothing, and
// above all not the '?' that a failed conversion would give.
TEST(NumberText, HighBitCharacterThatTheLocaleCannotWiden)
{
    // Had '\xB0' been converted to '?', both question marks would be cut and "5" would remain.
    korr::String text("5??");
    korr::trimTrailingChar(text, '\xB0');
    EXPECT_EQ(text, "5??");
}

TEST(NumberText, ByteSizes)
{
    // The unit is chosen from the exact size, before rounding: 1048575 is still below 1 MiB and
    // therefore shows as 1024.00 KiB. 2048 TiB is not raised to a larger unit.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {1048575, "1024.00 KiB"},
        {1048576, "1.00 MiB"},
        {std::uint64_t(3) << 30, "3.00 GiB"},
        {std::uint64_t(5) << 40, "5.00 TiB"},
        {std::uint64_t(2048) << 40, "2048.00 TiB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(korr::byteSizeText(bytes).toUtf8(), text) << bytes;
}

TEST(NumberText, IntegersInABase)
{
    // In a base other than 2, 8, 10 and 16, as 3 and 7 here, the text is three question marks and
    // the decimal number. Negative numbers in base 2, 8 and 16 appear as their 32-bit two's
    // complement, so -1 is FFFFFFFF; base 10 keeps the minus sign.
    struct Case
    {
        korr::String text;
        const wchar_t* expected;
    } cases[] = {
        {korr::numberToString(0u, 2), L"0"},
        {korr::numberToString(0u, 10), L"0"},
        {korr::numberToString(0u, 16), L"0"},
        {korr::numberToString(255u, 16), L"FF"},
        {korr::numberToString(5u, 2), L"101"},
        {korr::numberToString(8u, 8), L"10"},
        {korr::numberToString(7u, 3), L"???7"},
        {korr::numberToString(4294967295u, 10), L"4294967295"},
        {korr::numberToString(0xDEADBEEFu, 16), L"DEADBEEF"},
        {korr::numberToString(-2147483647 - 1, 10), L"-2147483648"},
        {korr::numberToString(2147483647, 10), L"2147483647"},
        {korr::numberToString(-1, 16), L"FFFFFFFF"},
        {korr::numberToString(-1, 2), L"11111111111111111111111111111111"},
        {korr::numberToString(-1, 8), L"37777777777"},
        {korr::numberToString(-5, 7), L"?\?\?-5"},
        {korr::numberToString(0, 10), L"0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// The number placeholders of messages write 32-bit values as these texts.
TEST(NumberText, PlaceholdersWriteTheSameTexts)
{
    // Base 3 covers the form with question marks, in which the two ways of writing must agree as
    // well.
    const int bases[] = {2, 8, 10, 16, 3};
    const int values[] = {0, 7, 255, -1, -5, 2147483647, -2147483647 - 1};
    for (int base : bases) {
        for (int value : values) {
            EXPECT_EQ(korr::String(L"%0").arg(value, 0, base, ' ').str(),
                      korr::numberToString(value, base))
                << value << " in base " << base;
            // The same bits read as unsigned: -1 becomes 4294967295, which has a different text in
            // base 10.
            auto u = static_cast<unsigned>(value);
            EXPECT_EQ(korr::String(L"%0").arg(u, 0, base, ' ').str(), korr::numberToString(u, base))
                << u << " in base " << base;
        }
    }
}

TEST(NumberText, ReplacesWhatTheTargetHeld)
{
    korr::String target(L"stale text");
    korr::numberToString(target, 42u, 10);
    EXPECT_EQ(target, L"42");
    korr::numberToString(target, -3, 3);
    EXPECT_EQ(target, L"?\?\?-3");
}

TEST(NumberText, TwoDigitsForDatesAndTimes)
{
    // Two digits are a minimum: 7 gets a leading zero, while 123 is written in full and not cut to
    // its last two digits.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "00"}, {7, "07"}, {12, "12"}, {59, "59"}, {123, "123"}, {4294967295u, "4294967295"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(korr::twoDigits(value), text);
    }
}
