/*
 * Checks the text form of a function table in both directions, and the editor that changes a table
 * row by row. Writing gives a header line and one tab-separated line per entry; reading skips a
 * limited number of header lines, then takes a whole-number input and a floating-point output from
 * each line. The editor tests share one table between the fixture, the model and the editor, so an
 * edit is checked directly in the table while a counter follows the model's change signal.
 */
#include "analysis/math/FunctionTableText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumo {
namespace {

using vellora::FunctionTable;
using vellora::Var;

// The entries as (input, output) pairs, with their type codes checked.
std::vector<std::pair<std::int32_t, double>> pairs(const FunctionTable& table)
{
    std::vector<std::pair<std::int32_t, double>> out;
    for (const FunctionTable::Entry& e : table.entries()) {
        EXPECT_EQ(e.raw.code(), 132u);
        EXPECT_EQ(e.real.code(), 72u);
        // Going through the signed 64-bit type before narrowing brings a negative input such as -2
        // back as -2.
        out.emplace_back(std::int32_t(std::int64_t(e.raw.payload())), e.real.asDouble());
    }
    return out;
}

using Pairs = std::vector<std::pair<std::int32_t, double>>;

TEST(FunctionTableTextTest, CopyFormWritesTheHeaderAndTenSignificantDigits)
{
    FunctionTable table;
    table.append(Var::ofInt32(-5), Var::ofDouble(1.0 / 3.0));
    table.append(Var::ofDouble(2.5), Var::ofFloat(0.5f));
    // Large integers are shortened to ten digits like any other number: 18446744073709551615
    // becomes 1.844674407e+19.
    table.append(Var::ofUInt64(~0ull), Var::ofDouble(1e20));
    table.append(Var::ofUInt32(12), Var::ofDouble(100.0));
    EXPECT_EQ(functionTableText(table), "Raw\tReal\n"
                                        "-5\t0.3333333333\n"
                                        "2.5\t0.5\n"
                                        "1.844674407e+19\t1e+20\n"
                                        "12\t100\n");
    EXPECT_EQ(functionTableText(FunctionTable()), "Raw\tReal\n");
}

TEST(FunctionTableTextTest, ReadsWhatTheCopyFormWrites)
{
    FunctionTable table;
    table.append(Var::ofInt32(0), Var::ofDouble(-1.25));
    table.append(Var::ofInt32(100), Var::ofDouble(3.5));
    // The header is passed over as an unreadable first line. Whole inputs survive the trip,
    // whereas 2.5 would come back as 2, since the default reader cuts the fraction off.
    EXPECT_EQ(pairs(parseFunctionTableText(functionTableText(table))),
              (Pairs{{0, -1.25}, {100, 3.5}}));
}

TEST(FunctionTableTextTest, Reading)
{
    struct Case
    {
        const char* text;
        Pairs expected;
    };
    // Up to four unreadable lines may come before the first entry; a fifth empties the result.
    // After the first entry one bad line discards everything, as "1,2" followed by "x,2" shows.
    // Blank lines do not matter, runs of separators count as one, and further fields are ignored.
    // Inputs must fit 32 bits, so 2147483648 is refused, while outputs may overflow to infinity.
    const Case cases[] = {
        {"", {}},
        {"1\t2\n", {{1, 2.0}}},
        {"a\nb\nc\nd\n1 2\n", {{1, 2.0}}},
        {"a\nb\nc\nd\ne\n1 2\n", {}},
        {"1.5,2.5\n", {{1, 2.5}}},
        {"x,2\n", {}},
        {"1,2\nx,2\n", {}},
        {"1,2\n3\n", {}},
        {"1,2,3,4\n", {{1, 2.0}}},
        {"1,, 2\r\n3\t \t4.5\r5 ,-6e1\n", {{1, 2.0}, {3, 4.5}, {5, -60.0}}},
        {"\r\n\r\n7 8\r\n\r\n", {{7, 8.0}}},
        {"-1 2\n3 4\n", {{3, 4.0}}},
        {"Raw\tReal\n1 2\nmore 3\n", {}},
        {"2147483647 1\n", {{2147483647, 1.0}}},
        {"2147483648 1\n", {}},
        {"1 -2147483649\n", {{1, -2147483649.0}}},
        {"1 2x\n", {{1, 2.0}}},
        {"1 +2\n", {{1, 2.0}}},
        {"1 ++2\n", {}},
        {"1 .\n", {}},
        {"1 1e400\n", {{1, std::numeric_limits<double>::infinity()}}},
        {"1 -1e-400\n", {{1, -0.0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs(parseFunctionTableText(c.text)), c.expected) << c.text;
}

// A reader that allows more header lines, and one that wants whole-number
// inputs to the end of their field.
TEST(FunctionTableTextTest, ReadingWithOtherRules)
{
    struct Case
    {
        const char* text;
        int headers;
        bool whole;
        Pairs expected;
    };
    // The second argument moves the limit on header lines, here from four to five. With the third
    // set, "1.5" and "1x" no longer read as 1; such a first line counts as a header, which leaves
    // the table empty.
    const Case cases[] = {
        {"a\nb\nc\nd\ne\n1 2\n", 5, false, {{1, 2.0}}},
        {"a\nb\nc\nd\ne\nf\n1 2\n", 5, false, {}},
        {"1.5,2.5\n", 4, true, {}},
        {"1x,2.5\n", 4, true, {}},
        {"1,2.5\n-2 3\n", 4, true, {{1, 2.5}, {-2, 3.0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs(parseFunctionTableText(c.text, c.headers, c.whole)), c.expected) << c.text;
}

TEST(FunctionTableTextTest, ReadsOneLine)
{
    EXPECT_FALSE(parseFunctionTableLine("").has_value());
    EXPECT_FALSE(parseFunctionTableLine("1").has_value());
    EXPECT_FALSE(parseFunctionTableLine("1 x").has_value());
    // Both fields are needed for an entry, and a negative input is accepted here.
    const auto entry = parseFunctionTableLine("-12 0.25");
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->raw.isIdentical(Var::ofInt32(-12)));
    EXPECT_TRUE(entry->real.isIdentical(Var::ofDouble(0.25)));
}

struct FunctionTableEditorTest : ::testing::Test
{
    std::shared_ptr<FunctionTable> table = std::make_shared<FunctionTable>();
    // Order matters: the model is built on the table and the editor on the model, so the three
    // must be declared this way round.
    FunctionTableModel model{table};
    FunctionTableEditor editor{model};
    int changes = 0;

    void SetUp() override
    {
        // Goes straight into the table before the handler is connected, so the count starts at 0.
        table->append(Var::ofInt32(1), Var::ofDouble(10.0));
        model.changed.connect([this] { ++changes; });
    }
};

TEST_F(FunctionTableEditorTest, SettingARowReplacesItsValueAndAnnounces)
{
    editor.setInput(0, korr::String("5"));
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(table->size(), 1u);
    EXPECT_EQ(table->entries()[0].raw.toDouble(), 5.0);
    // The table's upper bound has to follow the replaced input, from 1 to 5.
    EXPECT_EQ(table->highRaw().toDouble(), 5.0);

    editor.setOutput(0, korr::String("7"));
    EXPECT_TRUE(table->entries()[0].real.isIdentical(Var::ofDouble(7.0)));
    EXPECT_EQ(changes, 2);
}

TEST_F(FunctionTableEditorTest, TheRowAfterTheLastAppends)
{
    // The row number equals the table size, which means append. The half that was not typed is
    // filled with zero, as a double for an output and as a 32-bit integer for an input.
    editor.setInput(1, korr::String("3"));
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ(table->entries()[1].raw.toDouble(), 3.0);
    EXPECT_TRUE(table->entries()[1].real.isIdentical(Var::ofDouble(0.0)));

    editor.setOutput(2, korr::String("2.5"));
    ASSERT_EQ(table->size(), 3u);
    EXPECT_TRUE(table->entries()[2].raw.isIdentical(Var::ofInt32(0)));
    EXPECT_TRUE(table->entries()[2].real.isIdentical(Var::ofDouble(2.5)));
}

TEST_F(FunctionTableEditorTest, RowsBeyondTheAppendingRowChangeNothing)
{
    editor.setInput(5, korr::String("3"));
    editor.setOutput(-1, korr::String("3"));
    EXPECT_EQ(table->size(), 1u);
    // The entries stay as they were, but both calls still announce a change, so a listener cannot
    // take the signal as proof of one.
    EXPECT_EQ(changes, 2);
}

TEST_F(FunctionTableEditorTest, FinishEditClosesTheGridEditor)
{
    int closed = 0;
    // No callback is set yet, so this call must do nothing; the one after setFinishEdit() is
    // counted.
    editor.finishEdit();
    editor.setFinishEdit([&] { ++closed; });
    editor.finishEdit();
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace lumo
