// The differences models on two small definitions held in memory: their
// texts, the script columns (with the engine of this program), sorting,
// conversion and the rules they share.
#include "app/file_operations/DifferencesModels.h"

#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace txcore {
namespace differences_models_test {

using vellora::Var;

// Starts the script engine before the first test and shuts it down after the last. SetUp() leaves
// an engine alone that already has its main isolate, so it is not started twice.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!mainJavaScriptIsolate())
            initJavaScriptPlatform();
    }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

// Registered while the program's statics are set up, and so before the tests run. The variable
// exists for the sake of that call; GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// One side: a definition "CMP" with three options at 0x10.., a 4-entry
// table at 0x100 and a 3 x 2 map at 0x200, on a calibration in memory.
struct Side
{
    // The table's length comes from the number of its breakpoints: 4 gives 0, 10, 20, 30. Two
    // sides with different lengths make tables that cannot be compared entry by entry.
    explicit Side(int tableLength = 4)
    {
        vdf.setName("CMP");
        vdf.setVersion("1");
        for (int i = 0; i < 3; ++i) {
            vellora::Option* o = vdf.createOption();
            o->setName(korr::String("opt") + korr::String(std::to_string(i)));
            o->setDataType(11);
            o->setAddress(0x10 + std::uint32_t(i), 1);
            options.push_back(o);
        }
        table = vdf.createTable();
        table->setName("tab");
        table->setDataType(11);
        table->setAddress(0x100, 1);
        std::vector<Var> breakpoints;
        for (int i = 0; i < tableLength; ++i)
            breakpoints.push_back(Var::ofDouble(i * 10));
        table->xAxis().setExplicitValues(breakpoints);
        map = vdf.createMap();
        map->setName("map");
        map->setDataType(11);
        map->setAddress(0x200, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(1).setCount(2);
        vdf.attachCalibration(&cal);
    }
    vellora::Vdf vdf;
    // Needs the definition's address, and so has to stay declared after it.
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    std::vector<vellora::Option*> options;
    vellora::Table* table = nullptr;
    vellora::Map* map = nullptr;
};

// Two sides and the context that the models share. The context points into both sides and is
// declared last, so it is destroyed before them.
struct Compared
{
    Compared(int sourceTable = 4, int destinationTable = 4)
        : source(sourceTable), destination(destinationTable)
    {
        context.source = &source.cal;
        context.destination = &destination.cal;
    }
    // Appending is enough: the context follows its column list and compiles the new script, as the
    // counts read right after show.
    void addColumn(const char* name, const char* script)
    {
        context.columns().append({korr::String(name), customColumnScriptName(),
                                  korr::String(script)});
    }
    Side source;
    Side destination;
    DifferencesContext context;
};

std::string cell(const korr::Model& model, int row, int column)
{
    return model.text(korr::ModelIndex(row, column), korr::DisplayRole).toStdString();
}

// Reads the rows in the order given, so that a sorted list of row numbers can be checked by its
// texts.
std::vector<std::string> columnTexts(const korr::Model& model, int column,
                                     const std::vector<int>& rows)
{
    std::vector<std::string> out;
    for (int row : rows)
        out.push_back(cell(model, row, column));
    return out;
}

TEST(ColumnScriptTest, CellTexts)
{
    struct Case
    {
        const char* script;
        const char* text;
    };
    // With 5 in the source and 3 in the destination the fourth script gives 100 * (2 / 5) = 40. A
    // script that does not compile keeps its column and shows the error there. The last one fails
    // at run time, since reading a field of undefined throws.
    const Case cases[] = {
        {"(src.real - dst.real)", "2"},
        {"src.raw + \", \" + dst.raw", "5, 3"},
        {"src.string + '|' + dst.string", "5|3"},
        {"100.0 * ((src.real - dst.real) / src.real)", "40"},
        {"(src.real -", "Compile Error"},
        {"throw new Error('no')", "Runtime Error"},
        {"src.missing.field", "Runtime Error"},
    };
    Compared c;
    for (const Case& row : cases)
        c.addColumn("c", row.script);
    c.source.cal.poke(0x10, {5});
    c.destination.cal.poke(0x10, {3});
    SingleDifferencesModel model("Options", &c.context);
    // A pair names the destination first and the source second, the reverse of the order in which
    // the two value columns are shown.
    model.addPair({c.destination.options[0], c.source.options[0]});
    // Three fixed columns come before the scripts, so script i is column 3 + i. The one that does
    // not compile is counted too.
    ASSERT_EQ(model.columnCount(), 3 + int(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cell(model, 0, 3 + int(i)), cases[i].text) << cases[i].script;
    // An entry index without a compiled context.
    korr::String text;
    // The index is one past the last script. The call returns false and still sets a text that can
    // be shown.
    EXPECT_FALSE(c.context.evaluate(int(std::size(cases)), {}, {}, text));
    EXPECT_EQ(text, korr::String("Bad column"));
}

// A context stays with its position: removing the first of two entries
// leaves one, compiled from the former second's script.
TEST(ColumnScriptTest, RemovingAnEntryRecompilesTheRest)
{
    Compared c;
    c.addColumn("first", "'one'");
    c.addColumn("second", "'two'");
    ASSERT_EQ(c.context.compiledCount(), 2);
    const ColumnScriptContext* kept = c.context.compiled(0);
    c.context.columns().removeRow(0);
    ASSERT_EQ(c.context.compiledCount(), 1);
    // The same object as before the removal, now holding the second script: entry and context are
    // matched by position.
    EXPECT_EQ(c.context.compiled(0), kept);
    SingleDifferencesModel model("Options", &c.context);
    model.addPair({c.destination.options[0], c.source.options[0]});
    EXPECT_EQ(model.columnTitle(3).toStdString(), "second");
    EXPECT_EQ(cell(model, 0, 3), "two");
}

// A column whose script runs into the time limit reads "Runtime Error"
// without running again until the column list changes.
TEST(ColumnScriptTest, TimeLimitStopsTheColumnUntilTheListChanges)
{
    // The limit is shared by the whole program. It is shortened here so that the loop ends soon,
    // and put back at the end for the tests that follow.
    const std::chrono::milliseconds before = ScriptTimeLimit::limit();
    ScriptTimeLimit::setLimit(std::chrono::milliseconds(50));
    Compared c;
    // The last expression is the script's value, so a source value of 0 skips the loop and gives
    // 'ran'.
    c.addColumn("loop", "while (src.real > 0) {} 'ran'");
    c.source.cal.poke(0x10, {1}); // opt0 loops, opt1 would not
    SingleDifferencesModel model("Options", &c.context);
    model.addPair({c.destination.options[0], c.source.options[0]});
    model.addPair({c.destination.options[1], c.source.options[1]});
    EXPECT_EQ(cell(model, 0, 3), "Runtime Error");
    EXPECT_TRUE(c.context.compiled(0)->isStopped());
    // The second option's value is 0 and its script would finish. It reads as an error because the
    // column was stopped by the row before.
    EXPECT_EQ(cell(model, 1, 3), "Runtime Error");
    // Any change of the list compiles again.
    assignColumnScripts(c.context.columns(), std::deque<ColumnScriptEntry>(
                                                 c.context.columns().items()));
    EXPECT_FALSE(c.context.compiled(0)->isStopped());
    // Row 0 is not read again, as it would run into the limit once more.
    EXPECT_EQ(cell(model, 1, 3), "ran");
    ScriptTimeLimit::setLimit(before);
}

TEST(DifferencesModelTest, SingleTexts)
{
    Compared c;
    c.source.cal.poke(0x11, {9});
    SingleDifferencesModel model("Options", &c.context);
    model.addPair({c.destination.options[1], c.source.options[1]});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(columnTexts(model, 0, {0}), std::vector<std::string>{"opt1"});
    EXPECT_EQ(cell(model, 0, 1), "9");
    EXPECT_EQ(cell(model, 0, 2), "0");
    // Column 2 is the destination's value and can be edited; column 1 is the source's and cannot.
    EXPECT_TRUE(model.flags(korr::ModelIndex(0, 2)).test(korr::ModelFlag::Editable));
    EXPECT_FALSE(model.flags(korr::ModelIndex(0, 1)).test(korr::ModelFlag::Editable));
    // Row 1 does not exist yet: a row out of range gives an empty text, not an error.
    EXPECT_EQ(cell(model, 1, 0), "");
    EXPECT_EQ(model.text(korr::ModelIndex(0, 1), korr::SecondTextRole).toStdString(), "");
    // A missing side gives empty texts.
    model.addPair({nullptr, c.source.options[2]});
    EXPECT_EQ(cell(model, 1, 2), "");
    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DifferencesModelTest, DifferentDimensionsSpanEveryColumn)
{
    Compared c(4, 5);
    c.addColumn("d", "(src.real - dst.real)");
    MultiDifferencesModel model("tab Table", &c.context, {c.destination.table, c.source.table});
    ASSERT_TRUE(model.dimensionsDiffer());
    // A single row carries the message over the full width, in place of one row per entry.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 0), "Different Dimensions");
    EXPECT_EQ(model.columnSpan(korr::ModelIndex(0, 0)), model.columnCount());
    // One axis, the two values and one script column.
    EXPECT_EQ(model.columnCount(), 1 + 2 + 1);
    EXPECT_EQ(cell(model, 0, 2), "");
    // Nothing converts.
    vellora::CalibrationConverter converter;
    model.convertAll(converter, false);
    EXPECT_EQ(c.destination.cal.peek(0x100, 4), c.source.cal.peek(0x100, 4));
}

TEST(DifferencesModelTest, MultiCellsAxesAndTitles)
{
    Compared c;
    // The map has 3 x 2 cells and the second index runs fastest, so element 4 is (4 / 2, 4 % 2) =
    // (2, 0).
    c.source.cal.poke(0x200 + 1, {7});
    c.source.cal.poke(0x200 + 4, {8});
    c.source.map->axisObject(1).setName("Load");
    MultiDifferencesModel model("map Map", &c.context, {c.destination.map, c.source.map});
    // The other four cells are equal and get no row.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnTitle(0).toStdString(), "X");
    // The axis is named on the source and not on the destination, so the title gives both names,
    // the source's first. The first axis has the same name on both sides and shows it once.
    EXPECT_EQ(model.columnTitle(1).toStdString(), "Load vs Y");
    EXPECT_EQ(model.columnTitle(2).toStdString(), "Source");
    EXPECT_EQ(model.columnTitle(3).toStdString(), "Current ECU");
    // The first index outermost: element 1 is (0, 1), element 4 is (2, 0).
    EXPECT_EQ(cell(model, 0, 2), "7");
    EXPECT_EQ(cell(model, 1, 2), "8");
    EXPECT_EQ(cell(model, 1, 3), "0");
    EXPECT_TRUE(model.flags(korr::ModelIndex(0, 3)).test(korr::ModelFlag::Editable));
    // Sorting by the first axis, descending, is the reverse.
    std::vector<int> rows = {0, 1};
    // The two rows lie at index 0 and index 2 of the first axis, so descending puts the second row
    // first.
    model.sort(&model, rows, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{1, 0}));
    // Without a pair every title is "-".
    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnTitle(0).toStdString(), "-");
}

// The cell walk does not snap: cells that differ only by rounding are
// listed.
TEST(DifferencesModelTest, RoundingDifferencesAreListed)
{
    Compared c;
    c.source.table->setFactor(5);
    c.destination.table->setFactor(3);
    c.source.cal.poke(0x100, {1, 0, 0, 0});      // 5, nearest to raw 2 in steps of 3
    c.destination.cal.poke(0x100, {2, 0, 0, 0}); // 6
    MultiDifferencesModel model("tab Table", &c.context, {c.destination.table, c.source.table});
    const vellora::SiteIndex first{1, {0, 0, 0}};
    // Snapped, the source's 5 is brought to the destination's steps of 3: 5 / 3 is about 1.67, the
    // nearest raw value is 2, and that is the 6 already there. Exact, 5 and 6 differ.
    const bool snapped = equalElements(*c.destination.table, c.destination.cal, *c.source.table,
                                       c.source.cal, first, true);
    const bool exact = equalElements(*c.destination.table, c.destination.cal, *c.source.table,
                                     c.source.cal, first, false);
    EXPECT_TRUE(snapped);
    EXPECT_FALSE(exact);
    // One row means that the model compares exactly. The other three entries are 0 under either
    // factor.
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(DifferencesModelTest, ChecksumText)
{
    struct Case
    {
        std::uint64_t value;
        int bytes;
        const char* text;
    };
    // Two digits per byte, filled with zeros on the left. A value too large for its size loses its
    // upper digits: 0x12345 in 2 bytes keeps 0x2345.
    const Case cases[] = {
        {0x1A2, 2, "0x01A2"},
        {0xAB, 1, "0xAB"},
        {0x12345, 2, "0x2345"},
        {0xDEADBEEF, 4, "0xDEADBEEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checksumText(c.value, c.bytes).toStdString(), c.text);
}

TEST(DifferencesModelTest, ReadOnlyDestinationIsReportedOnce)
{
    Compared c;
    c.source.cal.poke(0x10, {4});
    c.source.cal.poke(0x11, {5});
    c.destination.options[0]->setFlag(vellora::EcuObject::kReadOnly, true);
    SingleDifferencesModel model("Options", &c.context);
    model.addPair({c.destination.options[0], c.source.options[0]});
    model.addPair({c.destination.options[1], c.source.options[1]});
    vellora::CalibrationConverter converter;
    std::vector<std::string> messages;
    converter.message.connect(
        [&](const korr::String& text) { messages.push_back(text.toStdString()); });
    model.convertAll(converter, false);
    // The refused option keeps its 0, and the one after it is still converted: a read-only object
    // does not end the run.
    EXPECT_EQ(c.destination.cal.byteAt(0x10), 0);
    EXPECT_EQ(c.destination.cal.byteAt(0x11), 5);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot convert read only Option: \"opt0\""});

    c.destination.map->setFlag(vellora::EcuObject::kReadOnly, true);
    c.source.cal.poke(0x200, {1, 2, 3});
    MultiDifferencesModel multi("map Map", &c.context, {c.destination.map, c.source.map});
    messages.clear();
    // Three rows of the same read-only map give one message, not three, and none of the cells is
    // written.
    multi.convertRows({0, 1, 2}, converter, false);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(c.destination.cal.peek(0x200, 3), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(DifferencesModelTest, ConvertSelectedCells)
{
    Compared c;
    c.source.cal.poke(0x200, {1, 2, 3, 4, 5, 6});
    MultiDifferencesModel model("map Map", &c.context, {c.destination.map, c.source.map});
    ASSERT_EQ(model.rowCount(), 6);
    vellora::CalibrationConverter converter;
    // Row numbers match cell numbers here because all six cells differ. Rows 1 and 4 hold 2 and 5.
    model.convertRows({1, 4}, converter, false);
    EXPECT_EQ(c.destination.cal.peek(0x200, 6), (std::vector<std::uint8_t>{0, 2, 0, 0, 5, 0}));
    // The model keeps its six rows after a conversion, so the two cells already copied are written
    // again with the same values. The same rows serve once more after the destination is cleared
    // below.
    model.convertAll(converter, false);
    EXPECT_EQ(c.destination.cal.peek(0x200, 6), c.source.cal.peek(0x200, 6));
    c.destination.cal.poke(0x200, {0, 0, 0, 0, 0, 0});
    // The other setting of the last argument gives the same bytes here, as both maps are defined
    // alike.
    model.convertAll(converter, true);
    EXPECT_EQ(c.destination.cal.peek(0x200, 6), c.source.cal.peek(0x200, 6));
}

TEST(DifferencesModelTest, SiteConverterChoice)
{
    struct Case
    {
        const char* what;
        bool raw;
        bool destinationEnumeration;
        bool commCode;
        bool sameIdentity;
        SiteConverterKind kind;
    };
    // The order of precedence: the raw flag wins even with an enumeration on the destination. A
    // comm code is copied raw between matching identities and needs its own converter otherwise. A
    // matching identity alone does not make a plain value raw, as the third case shows.
    const Case cases[] = {
        {"raw flag", true, true, false, true, SiteConverterKind::Raw},
        {"enumeration", false, true, false, true, SiteConverterKind::Enumeration},
        {"real to real", false, false, false, true, SiteConverterKind::Interpolated},
        {"comm code, same build", false, false, true, true, SiteConverterKind::Raw},
        {"comm code, other build", false, false, true, false, SiteConverterKind::CommCode},
    };
    for (const Case& row : cases) {
        // Made anew for each case, so that identities, enumerations and comm codes do not carry
        // over.
        Compared c;
        // Both sides are named "CMP" with version "1" in every case; that alone does not make them
        // the same build, as the last case expects.
        if (row.sameIdentity) {
            vellora::EcuIdentity same;
            same.setBool("ForceMatch", true);
            c.source.vdf.setIdentity(same);
            c.destination.vdf.setIdentity(same);
        }
        vellora::Option* d = c.destination.options[0];
        vellora::Option* s = c.source.options[0];
        if (row.destinationEnumeration) {
            c.destination.vdf.createEnumeration()->addEntry("on", Var::ofInt32(1));
            // Index 0 is the enumeration created on the line before, the first of this definition.
            d->setEnumeration(0);
        }
        d->setCommCode(row.commCode);
        s->setCommCode(row.commCode);
        EXPECT_EQ(siteConverterFor(*d, c.destination.cal, *s, c.source.cal, row.raw), row.kind)
            << row.what;
    }
}

// Ascending: enumerations first by text, then numbers by value; descending
// is the exact reverse.
TEST(DifferencesModelTest, SortingValueColumns)
{
    Compared c;
    vellora::Enumeration* modes = c.source.vdf.createEnumeration();
    modes->addEntry("Beta", Var::ofInt32(0));
    modes->addEntry("alpha", Var::ofInt32(1));
    c.source.options[0]->setEnumeration(0);
    c.source.options[1]->setEnumeration(0);
    // The first two options read "Beta" and "alpha" through the enumeration; the third has none
    // and stays the number 7.
    c.source.cal.poke(0x10, {0, 1, 7});
    SingleDifferencesModel model("Options", &c.context);
    for (int i = 0; i < 3; ++i)
        model.addPair({c.destination.options[std::size_t(i)], c.source.options[std::size_t(i)]});
    std::vector<int> rows = {2, 0, 1};
    model.sort(&model, rows, 1, korr::ModelSortMode::Ascending);
    // Case is ignored: by character code "Beta" would come before "alpha".
    EXPECT_EQ(columnTexts(model, 1, rows), (std::vector<std::string>{"alpha", "Beta", "7"}));
    model.sort(&model, rows, 1, korr::ModelSortMode::Descending);
    EXPECT_EQ(columnTexts(model, 1, rows), (std::vector<std::string>{"7", "Beta", "alpha"}));
}

TEST(DifferencesModelTest, SortingScriptColumns)
{
    Compared c;
    c.addColumn("s", "src.raw == 1 ? 'abc' : src.raw");
    // The script turns these into 10, 'abc' and 7, a text among numbers.
    c.source.cal.poke(0x10, {10, 1, 7});
    SingleDifferencesModel model("Options", &c.context);
    for (int i = 0; i < 3; ++i)
        model.addPair({c.destination.options[std::size_t(i)], c.source.options[std::size_t(i)]});
    std::vector<int> rows = {0, 1, 2};
    model.sort(&model, rows, 3, korr::ModelSortMode::Ascending);
    // Texts come before numbers, and the numbers go by value: compared as texts, "10" would come
    // before "7".
    EXPECT_EQ(columnTexts(model, 3, rows), (std::vector<std::string>{"abc", "7", "10"}));
    model.sort(&model, rows, 3, korr::ModelSortMode::Descending);
    EXPECT_EQ(columnTexts(model, 3, rows), (std::vector<std::string>{"10", "7", "abc"}));
}

TEST(DifferencesModelTest, EmptyModelSpansItsColumns)
{
    EmptyDifferencesModel model("No Selection");
    // The message takes up a row of its own, so the grid has something to show where there are no
    // differences to list.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    model.setColumnCount(5);
    // The span follows the column count, so the message covers the full width after a change too.
    // The cells it covers are blank.
    EXPECT_EQ(model.columnSpan(korr::ModelIndex(0, 0)), 5);
    EXPECT_EQ(cell(model, 0, 0), "No Selection");
    EXPECT_EQ(cell(model, 0, 1), "");
}

} // namespace differences_models_test
} // namespace txcore
