#include "core/foundation/parsers/FormulaEvaluator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using korr::evaluateFormula;

TEST(FormulaEvaluator, WellFormedFormulas)
{
    const struct
    {
        const char* text;
        double x;
        double expected;
    } cases[] = {
        {"2 + 3 * x", 4, 14},
        {"-2 * 3", 0, -6},
        {"2 * -3", 0, -6},
        {"10 - 4 - 3", 0, 3},
        {"24 / 4 / 2", 0, 3},
        {"-x * x", 3, -9},
        {"x * 0.5 + 10", 7, 13.5},
        {"3 - -2", 0, 5},
        {"+5", 0, 5},
        {"2 + +3", 0, 5},
        {"$FF", 0, 255},
        {"$ff + 1", 0, 256},
        {"3 mult 4", 0, 12},
        {"x; anything * (", 6, 6},
        {"voltage_1 * 2", 1.5, 3},
        {"(1 + 2) * 3", 0, 9},
        {"{1 + 2} * 3", 0, 9},
        {"-(2 + 3)", 0, -5},
        {"((x))", 8, 8},
        {"1 + 2)", 0, 3},
        {"(1 + 2", 0, 3},
        {"\t1\n+\r2\v*\f3 ", 0, 7},
        {"5.", 0, 5},
        {"0.25", 0, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double result = 0;
        ASSERT_TRUE(evaluateFormula(c.text, c.x, result));
        EXPECT_DOUBLE_EQ(result, c.expected);
    }
}

TEST(FormulaEvaluator, MalformedFormulas)
{
    for (const char* text : {"",      "  ", "; 1", "2 3", "x x",   "* 2",        "mult 2", "2 +",
                             "2 *",   "-",  "()",  "(-)", "2 (3)", "1 + 2) * 3", "2 % 3",  ".5",
                             "1.2.3", "$",  "$G",  "2x",  "1 @",   "\xC3\xA9"}) {
        SCOPED_TRACE(text);
        double result = 0;
        EXPECT_FALSE(evaluateFormula(text, 1, result));
    }
}

// Hexadecimal numbers keep every digit: a single-precision sum would give
// 4294967296 for the first.
TEST(FormulaEvaluator, HexadecimalNumbersAreExact)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"$FFFFFFFF", 4294967295.0},
        {"$1000001", 16777217.0},
        {"$FFFFFFFF - $FFFFFFFE", 1.0},
        {"$FFFFFFFFFFFFFFFF", 18446744073709551615.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double result = 0;
        ASSERT_TRUE(evaluateFormula(c.text, 0, result));
        EXPECT_EQ(result, c.expected);
    }
    double result = 0;
    EXPECT_FALSE(evaluateFormula("$10000000000000000", 0, result)) << "more than 64 bits";
}

TEST(FormulaEvaluator, DivisionFollowsFloatingPointRules)
{
    double result = 0;
    ASSERT_TRUE(evaluateFormula("1 / 0", 0, result));
    EXPECT_TRUE(std::isinf(result));
    ASSERT_TRUE(evaluateFormula("x / x", 0, result));
    EXPECT_TRUE(std::isnan(result));
    ASSERT_TRUE(evaluateFormula(std::string(400, '9'), 0, result));
    EXPECT_TRUE(std::isinf(result));
}

TEST(FormulaEvaluator, NestingIsBounded)
{
    const int inside = korr::kMaxFormulaDepth - 1;
    std::string nested(inside, '(');
    nested += 'x';
    nested.append(inside, ')');
    double result = 0;
    ASSERT_TRUE(evaluateFormula(nested, 2, result));
    EXPECT_EQ(result, 2);

    std::string deep(100000, '(');
    deep += '1';
    EXPECT_FALSE(evaluateFormula(deep, 0, result));
    std::string values;
    for (int i = 0; i < 100000; ++i)
        values += "1 ";
    EXPECT_FALSE(evaluateFormula(values, 0, result));
}

TEST(FormulaEvaluator, DecimalPointDoesNotFollowTheLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    double result = 0;
    const bool ok = evaluateFormula("x * 0.5", 3, result);
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(result, 1.5);
}
