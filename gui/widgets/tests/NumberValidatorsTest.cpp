/*
 * Checks the validators that judge number texts during typing and the functions that turn numbers
 * into text and back. A validator answers Acceptable, Invalid, or Intermediate for a text that may
 * still become a number or be mended at the commit. Most tests pass a table of texts to
 * expectStates(). Base, range, width and the empty-text option stay set on a validator, so each
 * table depends on the setters called before it.
 */
#include "gui/widgets/AnyIntValidator.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/IntValidator.h"
#include "gui/widgets/NumberText.h"
#include "gui/widgets/UIntValidator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace korr;
using namespace korr::gui::wx;

namespace {

struct Case
{
    const char* text;
    Validator::State expected;
};

// Takes the base class, so one loop serves all the validators. The caret starts at 0 for each text
// and is not checked afterwards.
void expectStates(Validator& validator, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int caret = 0;
        EXPECT_EQ(validator.validate(String(c.text), caret), c.expected);
    }
}

constexpr auto I = Validator::Invalid;
constexpr auto M = Validator::Intermediate;
constexpr auto A = Validator::Acceptable;

} // namespace

TEST(IntValidatorTest, JudgesTypedTexts)
{
    IntValidator decimal(10);
    // A letter as in "12a" is tolerated as Intermediate, while a space or a decimal point is
    // Invalid. Without a range of its own the validator keeps to 32 bits: 2147483647 passes and
    // 2147483648 does not, and the negative side reaches one further.
    expectStates(decimal, {{"", M},
                           {"-", M},
                           {"12", A},
                           {"-12", A},
                           {"+7", A},
                           {"12a", M},
                           {"1 2", I},
                           {" ", I},
                           {"1.5", I},
                           {"2147483647", A},
                           {"2147483648", I},
                           {"-2147483648", A},
                           {"-2147483649", I}});
    decimal.setAllowEmpty(true);
    expectStates(decimal, {{"", A}});
}

TEST(IntValidatorTest, OutOfRangeIsIntermediateOnlyFromTheSideTypingCanMend)
{
    IntValidator ranged(10);
    ranged.setRange(-50, 50);
    expectStates(ranged, {{"-5", A}, {"50", A}, {"51", I}, {"-51", I}, {"-", M}});
    // 5 is below the minimum but can grow to 50, whereas 60 only moves further away with more
    // digits. A lone minus stays Intermediate even in this positive range.
    ranged.setRange(10, 50);
    // Typing more digits makes 1 into 10..50; a minus sign can never fit.
    expectStates(ranged, {{"1", M}, {"5", M}, {"60", I}, {"-", M}, {"-1", I}});
}

TEST(IntValidatorTest, BaseSixteenTakesAPrefixAndHexDigits)
{
    IntValidator hex(16);
    // A prefix with no digits is unfinished. 80000000 is read as plus 2147483648, not as a
    // negative bit pattern, so it is one above the 32-bit maximum.
    expectStates(hex,
                 {{"1F", A}, {"0x1f", A}, {"0X", M}, {"1G", M}, {"7FFFFFFF", A}, {"80000000", I}});
}

TEST(UIntValidatorTest, JudgesTypedTexts)
{
    UIntValidator decimal(10);
    // Without a maximum the unsigned validator uses the full 64 bits, unlike the signed one. A
    // minus is Invalid at once.
    expectStates(decimal, {{"", M},
                           {"0", A},
                           {"18446744073709551615", A},
                           {"18446744073709551616", I},
                           {"-1", I},
                           {"12a", M},
                           {"1 ", I}});
    UIntValidator bounded(255, 10);
    expectStates(bounded, {{"255", A}, {"256", I}});
    // The maximum 255 stays in force; 2 is Intermediate because it can still become 20.
    bounded.setMinimum(10);
    expectStates(bounded, {{"2", M}, {"10", A}});
}

TEST(UIntValidatorTest, MinimumWidthIsIntermediateAndFixupPadsIt)
{
    UIntValidator hex(16);
    hex.setMinWidth(4);
    // "1F" is too short, while "0x1F", four characters with its prefix, passes. "FFFFF" shows that
    // the width is a minimum only.
    expectStates(hex, {{"1F", M}, {"001F", A}, {"0x1F", A}, {"FFFFF", A}});
    String text("1F");
    // fixup() changes the string in place, and its result has to pass the validator that found the
    // text too short. A text already wide enough stays as it is.
    hex.fixup(text);
    EXPECT_EQ(text, "001F");
    int caret = 0;
    EXPECT_EQ(hex.validate(text, caret), A);
    String wide("12345");
    hex.fixup(wide);
    EXPECT_EQ(wide, "12345");
}

TEST(UIntValidatorTest, ChangingTheBaseRecompilesThePatterns)
{
    UIntValidator validator(10);
    // In base 10 the letters of "FF" and "0xFF" count as Intermediate, not Invalid. The same texts
    // must turn Acceptable in base 16 and go back when the base does.
    expectStates(validator, {{"FF", M}, {"0xFF", M}});
    validator.setBase(16);
    expectStates(validator, {{"FF", A}, {"0xFF", A}});
    validator.setBase(10);
    expectStates(validator, {{"FF", M}, {"99", A}});
}

TEST(DoubleValidatorTest, JudgesTypedTextsWithARangeCheck)
{
    DoubleValidator ranged(0, 100);
    // "1e" and "1." are unfinished. The range is checked on the value, not on the length: 1e2 is
    // exactly 100 and passes, 1e3 does not. Letters alone are Invalid here, while the integer
    // validators tolerate them.
    expectStates(ranged, {{"150", I},
                          {"-5", I},
                          {"5", A},
                          {"1e", M},
                          {"1.", M},
                          {"100", A},
                          {"1e2", A},
                          {"1e3", I},
                          {"0.5", A},
                          {"1 ", I},
                          {"abc", I},
                          {"", M}});
    DoubleValidator negative(-10, 10);
    expectStates(negative, {{"-", M}, {"-10", A}, {"-11", I}, {"11", I}, {"-1.5e", M}});
    DoubleValidator above(5, 10);
    // Further digits can bring 1 into range; 20 can never come back.
    expectStates(above, {{"1", M}, {"20", I}});
}

TEST(DoubleValidatorTest, WithoutRangeEveryNumberPasses)
{
    DoubleValidator plain;
    // A leading digit is not needed, as ".5" shows, and a comma is not a decimal sign.
    expectStates(plain,
                 {{"-1e300", A}, {"123456.5", A}, {".5", A}, {"-.", M}, {"1e+", M}, {"1,5", I}});
    plain.setAllowEmpty(true);
    expectStates(plain, {{"", A}});
}

TEST(AnyIntValidatorTest, CountsBitsInFourNotations)
{
    struct BitsCase
    {
        const char* text;
        int bits;
    };
    // Decimal texts count the bits of the magnitude, plus one for a minus: -1 takes 2 and -128
    // takes 9. Prefixed texts drop leading zeros and then count whole digits, 4 bits in hex, 3 in
    // octal, 1 in binary: 0x1 takes 4, 0x00FF takes 8, 0o17 takes 6. A malformed text, or a
    // decimal beyond 64 bits, gives -1.
    const BitsCase cases[] = {
        {"0", 0},     {"1", 1},      {"255", 8},    {"256", 9},
        {"-1", 2},    {"-128", 9},   {"0x00FF", 8}, {"0x1", 4},
        {"0b101", 3}, {"0o17", 6},   {"+0x10", 8},  {"18446744073709551615", 64},
        {"0xG", -1},  {"0b102", -1}, {"0o8", -1},   {"18446744073709551616", -1},
    };
    for (const BitsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AnyIntValidator::bitsOf(String(c.text)), c.bits);
    }
}

TEST(AnyIntValidatorTest, JudgesAgainstTheMaximumWidth)
{
    AnyIntValidator byte(8);
    // The counting of bits decides, not the value alone: 0o377 is 255 but has three octal digits,
    // so 9 bits, and fails. -128 needs 8 + 1 bits and fails, while -127 needs 7 + 1 and passes.
    expectStates(byte, {{"", M},
                        {"-", M},
                        {"0x", M},
                        {"0b", M},
                        {"255", A},
                        {"256", I},
                        {"0xFF", A},
                        {"0x1FF", I},
                        {"0x00FF", A},
                        {"0b11111111", A},
                        {"0o377", I},
                        {"-128", I},
                        {"-127", A},
                        {"1 2", I},
                        {"12a", I}});
    // A width of 0 lifts the limit, so even a hex text of more than 64 bits passes.
    AnyIntValidator unlimited(0);
    expectStates(unlimited, {{"0xFFFFFFFFFFFFFFFFFF", A}, {"-9223372036854775808", A}});
}

TEST(NumberTextTest, FormatsIntegersInTheirBase)
{
    EXPECT_EQ(integerText(-42, 10), "-42");
    EXPECT_EQ(integerText(255, 16), "FF");
    EXPECT_EQ(integerText(5, 2), "101");
    // The magnitude of the smallest value does not fit into std::int64_t, so formatting must not
    // simply negate it.
    EXPECT_EQ(integerText(std::numeric_limits<std::int64_t>::min(), 10), "-9223372036854775808");
    EXPECT_EQ(unsignedText(std::numeric_limits<std::uint64_t>::max(), 16), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(unsignedText(0, 16), "0");
}

TEST(NumberTextTest, ParsesWholeTextsOnly)
{
    struct SignedCase
    {
        const char* text;
        int base;
        bool ok;
        std::int64_t value;
    };
    // Base 0 takes the base from the text: 0x means 16, a leading 0 means 8, so "017" is 1 * 8 + 7
    // = 15 while "17" stays 17. The whole text has to be a number; a leading space, which strtoll
    // would skip, is refused.
    const SignedCase cases[] = {
        {"-5", 10, true, -5},
        {"+5", 10, true, 5},
        {"0x1F", 16, true, 31},
        {"1F", 16, true, 31},
        {"0x1F", 0, true, 31},
        {"017", 0, true, 15},
        {"17", 0, true, 17},
        {"-0x10", 0, true, -16},
        {"12a", 10, false, 0},
        {"", 10, false, 0},
        {"-", 10, false, 0},
        {" 5", 10, false, 0},
        {"9223372036854775808", 10, false, 0},
        {"-9223372036854775808", 10, true, std::numeric_limits<std::int64_t>::min()},
    };
    for (const SignedCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = 0;
        EXPECT_EQ(parseSigned(String(c.text), c.base, value), c.ok);
        // The value is compared only after a success; nothing is expected of it after a failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    std::uint64_t u = 0;
    // strtoull would accept "-1" and wrap it to the largest value; parseUnsigned() has to refuse
    // it.
    EXPECT_FALSE(parseUnsigned("-1", 10, u));
    double d = 0;
    EXPECT_TRUE(parseDouble("+1.5e2", d));
    EXPECT_EQ(d, 150);
    // strtod would read "nan" and "inf", but here they are no numbers. "1e999" is well formed and
    // fails because it overflows a double.
    for (const char* bad : {"", "1e", "nan", "inf", "1,5", "+-1", "1e999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseDouble(String(bad), d));
    }
}
