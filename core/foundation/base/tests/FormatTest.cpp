/*
 * Checks the placeholder substitution behind String::arg and the number texts it inserts. The
 * substitution exists for wide strings and for UTF-8 bytes, and the two are held to the same
 * results, first on fixed cases and then on random ones. The later tests cover integers,
 * pointer-sized hex and doubles, which must not depend on the process locale.
 */
#include "core/foundation/base/String.h"

#include <gtest/gtest.h>
#include <locale>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using korr::FormatArgs;
using korr::String;

// The numbers only rank the placeholders: the lowest present takes the first argument, the next
// lowest the second. In "%1 %3 %5" with a and b, 1 takes a, 3 takes b, and 5, left without an
// argument, loses only its percent sign. Numbers of more than one digit need braces: "%{10}-%{2}"
// gives "b-a", while "%12" is read as %1 followed by a plain 2.
TEST(Format, RelativePlaceholders)
{
    struct Case
    {
        const wchar_t* format;
        std::vector<String> args;
        const wchar_t* expected;
    } cases[] = {
        {L"Converting: \"%1\" to type: %2", {L"abc", L"int"}, L"Converting: \"abc\" to type: int"},
        {L"%2 before %1", {L"a", L"b"}, L"b before a"},
        {L"%1 and %1", {L"x"}, L"x and x"},
        {L"%0 %5", {L"a"}, L"a 5"},
        {L"100%% done", {L"x"}, L"100% done"},
        {L"100% done %0", {L"x"}, L"100 done 0"},
        {L"%{10}-%{2}", {L"a", L"b"}, L"b-a"},
        {L"ends in %", {L"x"}, L"ends in "},
        {L"%12", {L"a"}, L"a2"},
        {L"%1 %3 %5", {L"a", L"b"}, L"a b 5"},
        {L"no placeholders", {L"x", L"y"}, L"no placeholders"},
        {L"%{1", {L"a"}, L"a"},
        // Units below '0' make the number negative, which ends the substitution;
        // a long run of them must not overflow.
        {L"%{                              } %1", {L"a"}, L"{                              } 1"},
        {L"%{99999999999999999999999} %1", {L"a"}, L"{99999999999999999999999} a"},
    };
    for (const auto& c : cases) {
        std::vector<const String*> ptrs;
        for (const auto& a : c.args)
            ptrs.push_back(&a);
        EXPECT_EQ(FormatArgs::evaluate(c.format, ptrs.data(), static_cast<int>(ptrs.size())),
                  c.expected)
            << String(c.format);
        std::vector<std::string> utf8;
        for (const auto& a : c.args)
            utf8.push_back(a.toUtf8());
        // The views are taken only once utf8 is complete, because a later push_back could move the
        // strings they point into.
        const std::vector<std::string_view> views(utf8.begin(), utf8.end());
        EXPECT_EQ(FormatArgs::evaluateUtf8(String(c.format).toUtf8(), views.data(),
                                           static_cast<int>(views.size())),
                  String(c.expected).toUtf8())
            << String(c.format);
    }
}

TEST(Format, SubstitutionOnBytesAgreesWithTheWideOne)
{
    // Random formats of the characters the substitution reads ('%', braces,
    // digits, letters, blanks) and random ASCII arguments, two to five
    // placeholders' worth of either too few or too many arguments.
    std::mt19937 random(11);
    // The percent sign stands in three of the 19 places, so that random formats hold placeholders
    // often enough.
    const std::string alphabet = "%%%{}0123456789ab -";
    for (int round = 0; round < 3000; ++round) {
        std::string format;
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            format += alphabet[random() % alphabet.size()];
        std::vector<std::string> args(random() % 5);
        for (std::string& a : args)
            for (int i = int(random() % 4); i > 0; --i)
                a += char('A' + random() % 26);
        std::vector<String> wide;
        for (const std::string& a : args)
            wide.push_back(String::fromUtf8(a));
        std::vector<const String*> pointers;
        for (const String& w : wide)
            pointers.push_back(&w);
        const std::vector<std::string_view> views(args.begin(), args.end());
        const int count = static_cast<int>(args.size());
        // ASSERT ends the run at the first difference, and the message holds the format that
        // caused it. The generator's seed is fixed, so the same formats come up again in the next
        // run.
        ASSERT_EQ(FormatArgs::evaluateUtf8(format, views.data(), count),
                  FormatArgs::evaluate(String::fromUtf8(format), pointers.data(), count).toUtf8())
            << format << " with " << count << " arguments";
    }
}

TEST(Format, ChainOfMixedArguments)
{
    // Each call supplies the next argument, whatever its type; argHex8 pads to eight digits, so
    // 0xBEEF becomes 0000BEEF.
    String s = String(L"%1: %2 at 0x%3 (%4)").arg("file").arg(42).argHex8(0xBEEF).arg(2.5);
    EXPECT_EQ(s, L"file: 42 at 0x0000BEEF (2.5)");
    EXPECT_EQ(String(L"%0").arg(std::string("\xC3\xA9")).str(), L"\u00e9");
    EXPECT_EQ(String(L"%0").arg(L"w").str(), L"w");
    // The evaluations of chains of a given length.
    EXPECT_EQ(FormatArgs::format2(String(L"%1%2").arg("a").arg("b")), L"ab");
    EXPECT_EQ(FormatArgs::format3(String(L"%3%2%1").arg("a").arg("b").arg("c")), L"cba");
    EXPECT_EQ(FormatArgs::format4(String(L"%1-%2-%3-%4").arg(1).arg(2).arg(3).arg(4)), L"1-2-3-4");
}

// The numbers after the value are width and base. A positive width pads on the left, a negative
// one on the right, and a longer text is cut to the width: 123456 in width 3 gives "123". In base
// 16 a negative value shows its two's complement in the given number of bits. INT64_MIN is a case
// of its own because its magnitude does not fit a signed 64-bit integer.
TEST(Format, Integers)
{
    struct Case
    {
        String text;
        const wchar_t* expected;
    } cases[] = {
        {FormatArgs::unsignedText(255, 4, 16, '0'), L"00FF"},
        {FormatArgs::unsignedText(255, -5, 10, '*'), L"255**"},
        {FormatArgs::unsignedText(123456, 3, 10, ' '), L"123"},
        {FormatArgs::unsignedText(5, 0, 7, ' '), L"???5"},
        {FormatArgs::unsignedText(5, 0, 2, ' '), L"101"},
        {FormatArgs::unsignedText(0, 0, 2, ' '), L"0"},
        {FormatArgs::unsignedText(8, 0, 8, ' '), L"10"},
        {FormatArgs::signedText(-12, 0, 10, ' ', 32), L"-12"},
        {FormatArgs::signedText(-1, 0, 16, ' ', 32), L"FFFFFFFF"},
        {FormatArgs::signedText(-1, 0, 16, ' ', 64), L"FFFFFFFFFFFFFFFF"},
        {FormatArgs::signedText(INT64_MIN, 0, 10, ' ', 64), L"-9223372036854775808"},
        {FormatArgs::unsignedText(0xFEDCBA9876543210ull, 0, 16, ' '), L"FEDCBA9876543210"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
    // The argument's type sets the number of bits: -1 as an int gives eight F, as a long long
    // sixteen.
    EXPECT_EQ(String(L"%0").arg(-1, 0, 16).str(), L"FFFFFFFF");
    EXPECT_EQ(String(L"%0").arg(-1LL, 0, 16).str(), L"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(String(L"%0").arg(std::uint16_t(0xABC), 6, 16, '0').str(), L"000ABC");
    EXPECT_EQ(String(L"%0").argDecimal(7, 3, '0').str(), L"007");
}

// The text is padded to 2, 4, 8 or 16 digits. The step to 16 comes at 0x80000000, although that
// value has only eight digits; 0x7FFFFFFF is the last to be written with eight.
TEST(Format, PointerSizedHex)
{
    struct Case
    {
        std::uintptr_t value;
        const wchar_t* expected;
    } cases[] = {
        {0, L"00"},
        {0x1F, L"1F"},
        {0x1FF, L"01FF"},
        {0xFFFF, L"FFFF"},
        {0x10000, L"00010000"},
        {0x1234, L"1234"},
        {0x12345, L"00012345"},
        {0x80000000, L"0000000080000000"},
        {0x7FFFFFFF, L"7FFFFFFF"},
        {0x100000000, L"0000000100000000"},
        {0x55E1EACCD728, L"000055E1EACCD728"},
        {static_cast<std::uintptr_t>(-1), L"FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatArgs::hexText(c.value), c.expected);
}

// A precision of -1 leaves out trailing zeros, so 3.0 gives "3", and stops 1/3 after ten digits. A
// precision that is given keeps the zeros: 2.5 with 3 gives "2.500".
TEST(Format, Doubles)
{
    struct Case
    {
        double value;
        char mode;
        int precision;
        // Null where only the length is checked: the digit 1, the point and 128 decimals make 130
        // characters.
        const wchar_t* expected;
    } cases[] = {
        {2.5, 'g', -1, L"2.5"},
        {3.0, 'f', -1, L"3"},
        {2.5, 'f', 3, L"2.500"},
        {100000, 'E', 2, L"1.00E+05"},
        {0.000123, 'e', 1, L"1.2e-04"},
        {2.5, 'e', -1, L"2.5e+00"},
        {1e20, 'g', -1, L"1e+20"},
        {1.5e20, 'g', -1, L"1.5e+20"},
        {1.0 / 3.0, 'g', -1, L"0.3333333333"},
        {1.0, 'f', 500, nullptr}, // precision is capped at 128
    };
    for (const auto& c : cases) {
        String t = FormatArgs::doubleText(c.value, c.mode, c.precision);
        if (c.expected)
            EXPECT_EQ(t, c.expected) << c.value;
        else
            EXPECT_EQ(t.length(), 130u);
    }
}

namespace {
// A locale that writes a comma as the decimal point, as many users' locales do.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};
// Narrow and wide number output consult separate facets, so both have to be replaced.
struct WideCommaPoint : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
};
} // namespace

TEST(Format, NumbersIgnoreTheProcessLocale)
{
    // The locale owns the facets passed to it and deletes them, so the two new expressions need no
    // delete.
    std::locale comma(std::locale(std::locale::classic(), new CommaPoint), new WideCommaPoint);
    std::locale old = std::locale::global(comma);
    EXPECT_EQ(FormatArgs::doubleText(2.5, 'f', 1), L"2.5");
    EXPECT_EQ(FormatArgs::doubleText(2.5, 'g', -1), L"2.5");
    EXPECT_EQ(korr::toString(0.5), L"0.5");
    // The checks above are EXPECT, which carry on after a failure, so this line is still reached;
    // otherwise the comma would stay in force for later tests in the process.
    std::locale::global(old);
}
