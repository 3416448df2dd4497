#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>
#include <limits>
#include <locale>

using korr::String;

namespace {

// The message of the BadStringConversion that `convert` raises, or "no exception".
template <class F>
std::string failureMessage(F convert)
{
    try {
        convert();
    } catch (const korr::BadStringConversion& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

// A global locale that writes 1.234,5: numbers must not follow it.
struct CommaDecimals : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    void TearDown() override { std::locale::global(previous_); }

private:
    std::locale previous_;
};

} // namespace

TEST(StringToInt, BasesAndBaseDetection)
{
    struct Case
    {
        const wchar_t* text;
        int base;
        bool ok;
        std::int32_t value;
    } cases[] = {
        // Detected bases.
        {L"$1F", -1, true, 31},
        {L"0x1F", -1, true, 31},
        {L"0X1F", -1, true, 31},
        {L"1Fh", -1, true, 31},
        {L"1FH", -1, true, 1}, // an upper-case suffix is no marker: decimal up to the 'F'
        {L"b101", -1, true, 5},
        {L"B101", -1, true, 5},
        {L"0b101", -1, true, 5},
        {L"0B11", -1, true, 3},
        {L"0b", -1, true, 0}, // too short for a prefix: decimal 0
        {L"-12", -1, true, -12},
        {L"017", -1, true, 17}, // a leading zero does not mean octal
        {L"b2", -1, false, 0},  // not binary, and not a number at all
        {L"abc", -1, false, 0},
        {L" 12", -1, false, 0}, // detection looks at the first unit only
        {L"$", -1, false, 0},   // a marker without digits
        {L"h", -1, false, 0},
        {L"$zz", -1, false, 0},
        // Explicit bases follow the stream's rules.
        {L"12abc", 10, true, 12},
        {L"  \t42", 10, true, 42},
        {L"+7", 10, true, 7},
        {L"-2147483648", 10, true, std::numeric_limits<std::int32_t>::min()},
        {L"2147483648", 10, false, 0},
        {L"x1", 10, false, 0},
        {L"-", 10, false, 0},
        {L"17", 8, true, 15},
        {L"8", 8, false, 0},
        {L"ff", 16, true, 255},
        {L"7FFFFFFF", 16, true, std::numeric_limits<std::int32_t>::max()},
        {L"80000000", 16, false, 0},
        {L"12\u00e9", 10, true, 12}, // non-ASCII text ends the number like any other unit
        // Binary.
        {L"101 1", 2, true, 5},
        {L"101\u3000", 2, true, 5}, // wide white space ends it too
        {L"1012", 2, false, 0},
        {L" 101", 2, true, 0}, // white space ends the number before any digit
        // Bases that do not exist.
        {L"12", 7, false, 0},
        {L"12", 0, false, 0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(String(c.text).toInt(&ok, c.base), c.value) << String(c.text) << " " << c.base;
        EXPECT_EQ(ok, c.ok) << String(c.text) << " " << c.base;
    }
}

TEST(StringToInt, WidthsAndRanges)
{
    const String ones32(32, L'1');
    const String ones64(64, L'1');
    bool ok = false;
    // Binary reads at most the digits the type holds without a sign bit;
    // anything after them is ignored, even a unit that is no digit.
    EXPECT_EQ(ones32.toUInt(&ok, 2), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ones32.toInt(nullptr, 2), 2147483647);
    EXPECT_EQ((ones32 + L"x").toUInt(nullptr, 2), 4294967295u);
    EXPECT_EQ(ones64.toUInt64(nullptr, 2), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ones64.toInt64(nullptr, 2), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(String(L"0b1000").toUInt64(nullptr, -1), 8u);

    struct Case
    {
        const char* text;
        bool ok;
        std::uint64_t value;
    } unsigned64[] = {
        {"18446744073709551615", true, std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : unsigned64) {
        ok = !c.ok;
        EXPECT_EQ(String(c.text).toUInt64(&ok, -1), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }

    EXPECT_EQ(String("9223372036854775807").toInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(String("-9223372036854775808").toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(String("9223372036854775808").toInt64(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(String("4294967296").toUInt(&ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(String("$FFFFFFFF").toUInt(&ok, -1), 4294967295u);
    EXPECT_TRUE(ok);
    // The stream reads a minus sign on unsigned types the way strtoul does.
    EXPECT_EQ(String("-1").toUInt(&ok), 4294967295u);
    EXPECT_TRUE(ok);
}

TEST(StringToNumber, EmptyTextIsZeroAndLeavesTheFlagAlone)
{
    const String empty;
    for (bool initial : {true, false}) {
        bool ok = initial;
        EXPECT_EQ(empty.toInt(&ok, -1), 0);
        EXPECT_EQ(empty.toUInt(&ok, 2), 0u);
        EXPECT_EQ(empty.toInt64(&ok, 7), 0); // even an unknown base is not looked at
        EXPECT_EQ(empty.toUInt64(&ok, 16), 0u);
        EXPECT_EQ(empty.toFloat(&ok), 0.0f);
        EXPECT_EQ(empty.toDouble(&ok), 0.0);
        EXPECT_EQ(ok, initial);
    }
    EXPECT_NO_THROW(empty.toInt());
    EXPECT_NO_THROW(empty.toDouble());
}

TEST(StringToNumber, FailuresWithoutFlagRaiseWithTextAndTypeName)
{
    struct Case
    {
        std::string message;
        std::string expected;
    } cases[] = {
        {failureMessage([] { String("abc").toInt(nullptr, -1); }),
         "Unknown base (0) for conversion of \"\""},
        {failureMessage([] { String("12").toUInt(nullptr, 7); }),
         "Unknown base (7) for conversion of \"12\""},
        {failureMessage([] { String("x").toInt(); }), "Converting: \"x\" to type: int"},
        // The text named is the one read after base detection.
        {failureMessage([] { String("$zz").toInt(nullptr, -1); }),
         "Converting: \"zz\" to type: int"},
        {failureMessage([] { String("0b12").toUInt(nullptr, -1); }),
         "Converting: \"12\" to type: unsigned int"},
        {failureMessage([] { String("x").toInt64(); }), "Converting: \"x\" to type: long"},
        {failureMessage([] { String("x").toUInt64(); }),
         "Converting: \"x\" to type: unsigned long"},
        {failureMessage([] { String("x").toFloat(); }), "Converting: \"x\" to type: float"},
        {failureMessage([] { String("x").toDouble(); }), "Converting: \"x\" to type: double"},
        {failureMessage([] { korr::parseBool(String("maybe")); }),
         "Converting: \"maybe\" to type: bool"},
        {failureMessage([] { String("-12").toInt(nullptr, -1); }), "no exception"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, c.expected);
}

TEST(StringToFloat, ReadsDecimalAndRejectsValuesOutsideTheType)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {" -2.5e3xyz", true, -2500.0},
        {".25", true, 0.25},
        {"3.4028234e38", true, 3.4028234e38},
        // Beyond float's range: a failure, never a double narrowed out of range.
        {"1e39", false, 0.0},
        {"-1e39", false, 0.0},
        {"1e", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"abc", false, 0.0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(String(c.text).toFloat(&ok), static_cast<float>(c.value)) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    EXPECT_EQ(String("1e39").toDouble(&ok), 1e39);
    EXPECT_TRUE(ok);
    EXPECT_EQ(String("1e400").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(String("0.1").toDouble(), 0.1);
}

TEST_F(GlobalLocale, NumbersIgnoreTheProcessLocale)
{
    EXPECT_EQ(String("1.5").toDouble(), 1.5);
    EXPECT_EQ(String("1,5").toFloat(), 1.0f);
    EXPECT_EQ(String("1.000").toInt(), 1);
    EXPECT_EQ(String("1,000").toUInt64(), 1u);
}

TEST(ParseBool, WordsAndNumbers)
{
    struct Case
    {
        const wchar_t* text;
        bool ok;
        bool value;
    } cases[] = {
        {L" Yes ", true, true}, {L"TRUE", true, true},         {L"t", true, true},
        {L"y", true, true},     {L"\tNo\u00a0", true, false},  {L"false", true, false},
        {L"F", true, false},    {L"n", true, false},           {L"0", true, false},
        {L"1", true, true},     {L" 1 ", true, true},          {L"2", true, true},
        {L"-3", true, true},    {L"00", true, false},          {L"maybe", false, false},
        {L"", false, false},    {L"yes please", false, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(korr::parseBool(String(c.text), &ok), c.value) << String(c.text);
        EXPECT_EQ(ok, c.ok) << String(c.text);
    }
    EXPECT_TRUE(korr::parseBool(String("yes")));
    EXPECT_THROW(korr::parseBool(String("")), korr::BadStringConversion);
}
