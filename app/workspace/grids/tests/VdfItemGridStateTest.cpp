/*
 * Tests the item grid's logic without a window: which rows need repainting, how names sort and
 * fold, column weights, the lock, Tab movement, the stored XML state and the choice of pasted
 * objects. NameListModel supplies rows that have names but no objects, and sortedNames runs the
 * sorting policy over it. save and load send a state through the same serializeItemGridState, once
 * with a writing and once with a reading archive, so a round trip checks both directions.
 * Table-driven tests stream their inputs into the failure message to show which case failed.
 */
#include "app/workspace/grids/VdfItemGridState.h"
#include "app/workspace/grids/VdfItemGridModel.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/proxies/ModelProxyFold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace txcore {
namespace {

using korr::ModelSortMode;
using korr::String;

// A list of names without objects (as a layout names items the definition
// does not know).
class NameListModel : public VdfItemGridModel
{
public:
    explicit NameListModel(std::vector<String> names) : names_(std::move(names)) {}
    void clearItems() override { names_.clear(); }
    void setItemAt(int, vellora::MetaObject*) override {}
    int itemCount() const override { return static_cast<int>(names_.size()); }
    vellora::MetaObject* itemAt(int) const override { return nullptr; }
    // No range check: row must lie in 0 to itemCount() - 1.
    String itemName(int row) const override { return names_[static_cast<std::size_t>(row)]; }
    bool insertItems(int, int) override { return false; }

private:
    std::vector<String> names_;
};

// The policy reorders row numbers, not names, so the rows start as 0, 1, 2 and so on and the
// sorted numbers are mapped back to names for comparison.
std::vector<String> sortedNames(const std::vector<String>& names, ModelSortMode mode)
{
    NameListModel model(names);
    VdfItemSortingPolicy policy(&model);
    std::vector<int> rows;
    for (int i = 0; i < model.itemCount(); ++i)
        rows.push_back(i);
    policy.sort(&model, rows, 0, mode);
    std::vector<String> result;
    for (int row : rows)
        result.push_back(names[static_cast<std::size_t>(row)]);
    return result;
}

// The first case is the one that hides the value: on line, state 1, in a region, not live. Each
// later case changes exactly one of those four inputs and expects the value to show, so a
// condition dropped from hidesValue makes one particular case fail.
TEST(VdfItemGridModel, ValueWaitsForTheSynchroniseOnlyInCalibrationMemory)
{
    struct Case
    {
        bool online;
        int state;
        bool inRegion;
        bool live;
        bool hidden;
    };
    for (const Case& c : {
             Case{true, 1, true, false, true},   // calibration value, image not in step
             Case{true, 2, true, false, false},  // synchronised
             Case{false, 1, true, false, false}, // off line
             Case{true, 1, true, true, false},   // live memory follows the unit anyway
             Case{true, 1, false, false, false}, // outside every region
             Case{true, 0, true, false, false},
         }) {
        EXPECT_EQ(VdfItemGridModel::hidesValue(c.online, c.state, c.inRegion, c.live), c.hidden)
            << c.online << c.state << c.inRegion << c.live;
    }
}

TEST(VdfItemGridModel, ChangedRowsAreKeptOnceUntilTheListIsLaidOutAgain)
{
    NameListModel model({String("a"), String("b"), String("c")});
    // The list has rows 0 to 2, so 7 and -1 are dropped. Row 2 is marked three times but keeps its
    // first place, which gives {2, 0} and not a sorted list. The second mark raises it to a
    // whole-row change, and the third, a partial one, must not lower it again.
    model.markRowChanged(2, false);
    model.markRowChanged(0, false);
    model.markRowChanged(2, true);
    model.markRowChanged(2, false);
    model.markRowChanged(7, false);
    model.markRowChanged(-1, true);
    EXPECT_TRUE(model.needsRepaint());
    EXPECT_FALSE(model.needsLayout());
    EXPECT_EQ(model.changedRows(), (std::vector<int>{2, 0})) << "each once, rows of the list only";
    EXPECT_TRUE(model.rowChangedWhole(2)) << "a whole row stays whole";
    EXPECT_FALSE(model.rowChangedWhole(0));
    // Clearing has to forget the whole-row marks along with the rows; otherwise a later partial
    // change of row 2 would count as whole.
    model.clearDirty();
    EXPECT_FALSE(model.needsRepaint());
    EXPECT_TRUE(model.changedRows().empty());
    EXPECT_FALSE(model.rowChangedWhole(2));

    // Once the whole list is to be laid out again, rows add nothing.
    model.markDirty();
    model.markRowChanged(1, false);
    EXPECT_TRUE(model.needsLayout());
    EXPECT_TRUE(model.changedRows().empty());
    // Clearing also ends the pending layout, so single rows are recorded again.
    model.clearDirty();
    model.markRowChanged(1, false);
    EXPECT_EQ(model.changedRows(), (std::vector<int>{1}));
}

TEST(VdfItemGridModel, NewModelHasNameValueUnitsAndUntitledIdentifierColumns)
{
    NameListModel model({});
    // An assertion that stops the test, because the titles below are asked for by column index.
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.columnTitle(0), String("Name"));
    EXPECT_EQ(model.columnTitle(1), String("Value"));
    EXPECT_EQ(model.columnTitle(2), String("Units"));
    EXPECT_EQ(VdfItemGridModel::kindTitle(8), String("Min"));
    EXPECT_EQ(VdfItemGridModel::kindTitle(11), String("Rate [ms]"));
    for (int kind = 13; kind <= 16; ++kind)
        EXPECT_TRUE(VdfItemGridModel::kindTitle(kind).empty()) << kind;
}

// Descending is not the reverse of ascending: reversing {"Alpha", "beta", "gamma", "", ""} would
// put the two empty names first. With None the rows keep their given order, empty names included.
TEST(VdfItemSortingPolicy, EmptyNamesComeLastInBothOrders)
{
    const std::vector<String> names{"", "beta", "Alpha", "", "gamma"};
    EXPECT_EQ(sortedNames(names, ModelSortMode::Ascending),
              (std::vector<String>{"Alpha", "beta", "gamma", "", ""}));
    EXPECT_EQ(sortedNames(names, ModelSortMode::Descending),
              (std::vector<String>{"gamma", "beta", "Alpha", "", ""}));
    EXPECT_EQ(sortedNames(names, ModelSortMode::None), names);
}

// "Boost target" is cut before the space, "BOOST2" before the 2 and "boost7 x" before the 7. The
// three keys differ in case alone, so rows 0, 2 and 3 share a group, named "Boost" after the
// spelling met first. "Fuel" has nothing to cut and stays alone.
TEST(VdfItemGridCondensed, KeysCutBeforeSpaceOrDigitGroupIgnoringCaseFirstSpelling)
{
    NameListModel model({"Boost target", "Fuel", "BOOST2", "boost7 x"});
    korr::ModelProxyFold fold;
    fold.setFoldColumn(0);
    fold.setEnabled(true);
    fold.setSourceModel(&model);
    fold.rebuild();
    // Stops here on a wrong count, since the lines below index groups 0 and 1.
    ASSERT_EQ(fold.groups().size(), 2u);
    EXPECT_EQ(fold.groups()[0].key, String("Boost"));
    EXPECT_EQ(fold.groups()[0].rows, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(fold.groups()[1].key, String("Fuel"));
}

// Kind 0 defaults to 2.0, kinds 1, 3 and 4 to 1.8, and the other kinds tried here to 1.0. A stored
// weight replaces the default until reset.
TEST(ColumnWeights, DefaultsStoredWeightsAndReset)
{
    ColumnWeights weights;
    EXPECT_DOUBLE_EQ(weights.weight(0), 2.0);
    for (int kind : {1, 3, 4})
        EXPECT_DOUBLE_EQ(weights.weight(kind), 1.8) << kind;
    for (int kind : {2, 5, 8, 9, 13, 16})
        EXPECT_DOUBLE_EQ(weights.weight(kind), 1.0) << kind;
    EXPECT_TRUE(weights.set(13, 0.25));
    EXPECT_DOUBLE_EQ(weights.weight(13), 0.25);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A weight must be finite and above zero. NaN needs its own case because every ordering
    // comparison with it is false, so a check for "not above zero" written as bad <= 0 would let
    // it through.
    for (double bad : {0.0, -1.0, nan, inf})
        EXPECT_FALSE(weights.set(0, bad)) << bad;
    // One step outside the range of kinds on either side.
    EXPECT_FALSE(weights.set(-1, 1.0));
    EXPECT_FALSE(weights.set(kMaxColumnKind + 1, 1.0));
    EXPECT_TRUE(weights.set(0, 5.0));
    EXPECT_TRUE(weights.set(3, 5.0));
    // Kinds 0, 3 and 13 hold stored weights here, one for each of the three default values, so
    // reset is checked against all of them.
    weights.reset();
    EXPECT_DOUBLE_EQ(weights.weight(0), 2.0);
    EXPECT_DOUBLE_EQ(weights.weight(3), 1.8);
    EXPECT_DOUBLE_EQ(weights.weight(13), 1.0);
}

// The argument of showsAddRow says whether the grid is sorted. The setters return whether the
// effective lock changed, not whether their own flag did.
TEST(ItemGridLock, AddRowOnlyUnlockedUnsortedAndNonEditableStaysLocked)
{
    ItemGridLock lock;
    EXPECT_TRUE(lock.showsAddRow(false));
    EXPECT_FALSE(lock.showsAddRow(true));
    EXPECT_TRUE(lock.setLocked(true));
    EXPECT_FALSE(lock.showsAddRow(false));
    EXPECT_TRUE(lock.setLocked(false));
    EXPECT_TRUE(lock.showsAddRow(false));

    // User lock and page lock are kept apart. The page locks first, so the user's lock changes
    // nothing visible and returns false, yet it is remembered: when the page lets go, the grid is
    // still locked.
    EXPECT_TRUE(lock.setPageLocked(true));
    EXPECT_FALSE(lock.setLocked(true)) << "already locked by the page";
    EXPECT_FALSE(lock.setPageLocked(false)) << "still locked by the user";
    EXPECT_TRUE(lock.isLocked());

    ItemGridLock readOnly;
    // A grid that is not editable counts as locked even after an explicit unlock.
    readOnly.setEditable(false);
    readOnly.setLocked(false);
    EXPECT_TRUE(readOnly.isLocked());
}

// The grid has 5 rows and 3 columns. Forward, column 0 leads to column 1 and a later column to
// column 0 of the next row, so (2, 2) gives (3, 0). Backward from column 0 leads to column 1 of
// the previous row. Rows are clamped to 0 to 4.
TEST(TabTarget, Walk)
{
    struct Case
    {
        int row, column;
        bool shift;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {0, 0, true, {0, 1}},   // Shift+Tab on the first name: clamped row, column 1
        {2, 0, true, {1, 1}},   // previous row's second column
        {2, 2, true, {2, 1}},   // to the left
        {2, 0, false, {2, 1}},  // name to the right
        {2, 2, false, {3, 0}},  // next row's name
        {4, 1, false, {4, 0}},  // last row stays
        {-1, -1, false, {0, 0}} // no current cell: the first row
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabTarget(c.row, c.column, c.shift, 5, 3), c.expected)
            << c.row << "," << c.column << " shift " << c.shift;
    // Without rows there is no cell to go to, which is reported as (-1, -1).
    EXPECT_EQ(tabTarget(0, 0, false, 0, 3), std::make_pair(-1, -1));
}

String save(ItemGridStoredState& state)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner scope destroys the element before the text is taken from the archive, so the
        // text holds the finished element.
        korr::ArchiveElement root(L"grid", out);
        serializeItemGridState(out, state, {});
    }
    String text;
    out.writeToString(text, false);
    return text;
}

ItemGridStoredState load(const String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"grid", in);
    // Starts from the defaults, so whatever the text leaves out or gives in unusable form can be
    // compared with them.
    ItemGridStoredState state;
    serializeItemGridState(in, state, {});
    return state;
}

TEST(ItemGridStoredState, SavedAndLoadedKeepsCellWeightsAndLock)
{
    ItemGridStoredState state;
    state.row = 3;
    state.column = 1;
    state.locked = true;
    state.weights.set(0, 2.5);
    // Weights are written with eight decimals, so 0.123456789 becomes 0.12345679 and is compared
    // with a tolerance after loading, while 2.5 survives exactly.
    state.weights.set(13, 0.123456789);
    const String text = save(state);
    EXPECT_NE(text.toUtf8().find("v=\"0.12345679\""), std::string::npos) << text.toUtf8();
    EXPECT_NE(text.toUtf8().find("v=\"2.50000000\""), std::string::npos) << text.toUtf8();
    const ItemGridStoredState again = load(text);
    EXPECT_EQ(again.row, 3);
    EXPECT_EQ(again.column, 1);
    EXPECT_TRUE(again.locked);
    EXPECT_DOUBLE_EQ(again.weights.weight(0), 2.5);
    EXPECT_NEAR(again.weights.weight(13), 0.12345679, 1e-9);
}

// A row of -7 and a column too large for a 32-bit int both read as -1. Of the column entries, only
// id 5 is stored: the others have a weight that is not finite, negative, beyond double's range
// (1e400), followed by stray text (3x) or absent, or an id that is negative or not a number.
TEST(ItemGridStoredState, UnusableWeightsAndCellsReadAsDefaults)
{
    const ItemGridStoredState state =
        load("<grid><selection row=\"-7\" col=\"99999999999\"/><column_stretch>"
             "<col id=\"0\" v=\"nan\"/><col id=\"1\" v=\"-2\"/><col id=\"2\" v=\"inf\"/>"
             "<col id=\"3\" v=\"1e400\"/><col id=\"4\" v=\"3x\"/><col id=\"-5\" v=\"1\"/><col "
             "id=\"x\" v=\"1\"/><col id=\"6\"/>"
             "<col id=\"5\" v=\"0.5\"/></column_stretch></grid>");
    EXPECT_EQ(state.row, -1);
    EXPECT_EQ(state.column, -1);
    EXPECT_EQ(state.weights.stored().size(), 1u);
    EXPECT_DOUBLE_EQ(state.weights.weight(5), 0.5);
    EXPECT_DOUBLE_EQ(state.weights.weight(0), 2.0);
    EXPECT_DOUBLE_EQ(state.weights.weight(1), 1.8);
}

} // namespace
} // namespace txcore

TEST(PastedNames, EachObjectOnceUnknownAndOverlongNamesSkipped)
{
    // Stand-in objects: only their addresses are compared.
    alignas(8) static char storage[3];
    auto* a = reinterpret_cast<vellora::MetaObject*>(&storage[0]);
    auto* b = reinterpret_cast<vellora::MetaObject*>(&storage[1]);
    // Made once: the huge list below asks for a name 100,000 times.
    const korr::String shortA("a"), longA(std::string(1024, 'a'));
    const korr::String shortB("b"), longB(std::string(1025, 'b'));
    // Knows both long names, so a missing b for the 1025-character name must come from the length
    // limit and not from a failed lookup. The 1024-character name is still accepted.
    const auto find = [&](const korr::String& name) -> vellora::MetaObject* {
        if (name == shortA || name == longA)
            return a;
        if (name == shortB || name == longB)
            return b;
        return nullptr;
    };
    using Objects = std::vector<vellora::MetaObject*>;
    struct Case
    {
        std::vector<std::string> names;
        Objects listed;
        bool skipExisting;
        Objects expected;
    };
    // Results follow the first mention of each object: b, x, a, b gives {b, a}. Objects already
    // listed are returned too, unless skipExisting is set.
    const Case cases[] = {
        {{"b", "x", "a", "b"}, {}, false, {b, a}},
        {{"a", "b"}, {a}, false, {a, b}},
        {{"a", "b"}, {a}, true, {b}},
        {{std::string(1024, 'a'), std::string(1025, 'b')}, {}, false, {a}},
        {{"", "x"}, {}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<korr::String> names;
        for (const std::string& name : c.names)
            names.emplace_back(name);
        EXPECT_EQ(txcore::objectsToPaste(names, find, c.listed, c.skipExisting), c.expected)
            << c.names.size();
    }
    // Only the first names of a huge list are looked at.
    std::vector<korr::String> many(txcore::kMaxPastedNames, korr::String("x"));
    // Sits just past the limit: find would return an object for it, so an empty result shows that
    // the name was not looked up.
    many.emplace_back("a");
    EXPECT_TRUE(txcore::objectsToPaste(many, find, {}, false).empty());
}
