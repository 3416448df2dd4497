/*
 * Checks a proxy that shows the rows of a source in sorted order. The proxy holds a permutation in
 * which entry i is the source row shown at position i, and it maps indexes, selections and edits
 * through it. Each sort starts from the current permutation, so the order of earlier sorts
 * survives among equal keys. The tests also follow the permutation while the source grows, shrinks
 * or changes a cell, replace the sorting by a policy object, and carry column and mode over to
 * another proxy as text.
 */
#include "core/models/proxies/ModelProxySort.h"

#include "core/models/model/RandomAccessModel.h"
#include "core/models/model/testsupport/ModelTestSupport.h"
#include "core/runtime/settings/Settings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::ListModel;
using korr::testing::TreeModel;

namespace {

// Two key columns given as texts.
struct KeyModel : Model
{
    // Open to the tests, which can fill it before attaching without sending a signal.
    std::vector<std::pair<std::string, std::string>> rows;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() ? static_cast<int>(rows.size()) : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return String();
        const auto& r = rows[static_cast<std::size_t>(index.row())];
        // A column other than 0 gives the second key.
        return String::fromUtf8(index.column() == 0 ? r.first : r.second);
    }
    // Replaces all rows and announces a structure reset, without signals for single rows.
    void setRows(std::vector<std::pair<std::string, std::string>> r)
    {
        rows = std::move(r);
        emitAboutToReset();
        emitStructureReset();
    }
};

// Records the rows it is handed and leaves them as they are.
struct RecordingPolicy : ModelSortPolicy
{
    void sort(const Model*, std::vector<int>& rows, int, ModelSortMode) const override
    {
        // As the order is left alone, what is recorded here is also the permutation the proxy ends
        // up with. The member is mutable because sort() is const.
        seen = rows;
    }
    mutable std::vector<int> seen;
};

// Lists the source rows in the order the proxy shows them, going through its public mapping and
// not through permutation().
std::vector<int> shown(const ModelProxySort& proxy)
{
    std::vector<int> result;
    for (int r = 0; r < proxy.rowCount(); ++r)
        result.push_back(proxy.mapToSource(proxy.index(r, 0)).row());
    return result;
}

using Rows = std::vector<int>;

} // namespace

TEST(ModelProxySort, WithoutModeItPassesThrough)
{
    ListModel source({"b", "a", "c", "d"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(3, 1)), ModelIndex(3, 1));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(3, 1)), ModelIndex(3, 1));
    std::vector<int> inserted;
    proxy.rowsInserted.connect([&](const ModelIndex& p, int a, int b) {
        inserted = {p.row(), a, b};
    });
    // No row is really added; the test is about the range and the parent coming through unchanged.
    source.emitRowsInserted(ModelIndex(), 2, 3);
    EXPECT_EQ(inserted, (Rows{-1, 2, 3}));
}

TEST(ModelProxySort, SortsAndMapsBothWays)
{
    ListModel source({"b", "a", "c"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    // The texts b, a, c give the permutation {1, 0, 2}.
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), DisplayRole), "a");
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), DisplayRole), "b");
    EXPECT_EQ(proxy.text(ModelIndex(2, 0), DisplayRole), "c");
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(0, 0)), ModelIndex(1, 0));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(2, 1)), ModelIndex(2, 1));
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(3, 0)).isValid());
    // Rows outside the permutation map to source row -1.
    EXPECT_EQ(proxy.mapToSource(ModelIndex(7, 0)).row(), -1);
    // Flags and edits reach the right source row.
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)).bits(), 101u);
    proxy.setData(ModelIndex(2, 1), Variant(5), ValueRole);
    EXPECT_EQ(source.lastSet, ModelIndex(2, 1));

    ModelSelection s;
    s.select(ModelIndex(0, 0));
    s.select(ModelIndex(2, 0));
    // There is no row 9, so it disappears in the mapping and two of the three selected cells
    // remain.
    s.select(ModelIndex(9, 0));
    const ModelSelection inRoot = proxy.mapSelectionToRoot(s);
    ASSERT_EQ(inRoot.count(), 2);
    EXPECT_EQ(inRoot.at(0), ModelIndex(1, 0));
    EXPECT_EQ(inRoot.at(1), ModelIndex(2, 0));
    const ModelSelection back = proxy.mapSelectionFromRoot(inRoot);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.at(0), ModelIndex(0, 0));
    EXPECT_EQ(back.at(1), ModelIndex(2, 0));

    proxy.setSortMode(ModelSortMode::Descending);
    // Descending order is c, b, a, which are source rows 2, 0 and 1.
    EXPECT_EQ(shown(proxy), (Rows{2, 0, 1}));
}

TEST(ModelProxySort, EachSortStartsFromThePreviousOrder)
{
    KeyModel source;
    source.rows = {{"x", "3"}, {"y", "1"}, {"x", "1"}, {"y", "2"}};
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(1, ModelSortMode::Ascending);
    // The keys in column 1 are 3, 1, 1, 2. Rows 1 and 2 tie and stay in source order, followed by
    // row 3 and row 0.
    EXPECT_EQ(shown(proxy), (Rows{1, 2, 3, 0}));
    // Ties in column 0 keep the order column 1 gave them, not the source order.
    proxy.setSort(0, ModelSortMode::Ascending);
    // Rows 2 and 0 share "x" and stand in that order after the first sort; sorting from the source
    // order would give 0 before 2.
    EXPECT_EQ(shown(proxy), (Rows{2, 0, 1, 3}));
    proxy.setSortMode(ModelSortMode::Descending);
    // Descending swaps the groups but keeps the order within each one. Simply reversing the list
    // would give 3, 1, 0, 2.
    EXPECT_EQ(shown(proxy), (Rows{1, 3, 2, 0}));
    // A structural reset of the source does not reset the permutation.
    source.setRows({{"x", "0"}, {"x", "0"}, {"x", "0"}, {"x", "0"}});
    // With all keys equal the sort moves nothing, so the old order shows through. A permutation
    // built anew would read 0, 1, 2, 3.
    EXPECT_EQ(shown(proxy), (Rows{1, 3, 2, 0}));
}

TEST(ModelProxySort, GrowingAppendsNewRowsAndShrinkingDropsTheHighOnes)
{
    ListModel source({"e", "d", "c", "b", "a"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(proxy.permutation(), (Rows{4, 3, 2, 1, 0}));

    RecordingPolicy policy;
    proxy.setSortPolicy(&policy);
    struct Step
    {
        std::vector<String> texts;
        // Serves for two checks: the rows the policy was given and the permutation afterwards,
        // which are the same because the policy moves nothing.
        Rows handedToThePolicy;
    };
    // The steps build on each other, each starting from the permutation the one before it left
    // behind.
    const Step steps[] = {
        // Shrinking to 3: 3 and 4 leave wherever they stood.
        {{"e", "d", "c"}, {2, 1, 0}},
        // Growing: new rows are appended in source order.
        {{"e", "d", "c", "x", "y"}, {2, 1, 0, 3, 4}},
        {{"e"}, {0}},
        {{}, {}},
        {{"p", "q"}, {0, 1}},
    };
    for (const Step& step : steps) {
        source.texts = step.texts;
        // The range given here does not match the real change, and a removal is announced even
        // when the list has grown. The proxy has to go by the source's row count.
        source.emitRowsRemoved(ModelIndex(), 0, 0);
        EXPECT_EQ(proxy.rowCount(), static_cast<int>(step.texts.size()));
        EXPECT_EQ(proxy.permutation(), step.handedToThePolicy);
        EXPECT_EQ(policy.seen, step.handedToThePolicy);
    }
}

TEST(ModelProxySort, LosingTheLastRowsOfASortedSourceDropsExactlyTheirEntries)
{
    // Ten rows whose order puts 7, 8 and 9 among the others.
    ListModel source({"h", "d", "j", "b", "f", "a", "i", "c", "g", "e"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    // Sorted from a to j, the rows that will go stand at positions 2, 4 and 6.
    EXPECT_EQ(proxy.permutation(), (Rows{5, 3, 7, 1, 9, 4, 8, 0, 6, 2}));
    source.texts.resize(7);
    source.emitRowsRemoved(ModelIndex(), 7, 9);
    // Rows 7, 9 and 8 are taken out and the others close up in their old order. Cutting three
    // entries off the end would instead lose rows 0, 6 and 2, which still exist.
    EXPECT_EQ(proxy.permutation(), (Rows{5, 3, 1, 4, 0, 6, 2}));
    EXPECT_EQ(proxy.rowCount(), 7);
}

TEST(ModelProxySort, SourceRowChangesResetTheViewsWhileSorting)
{
    ListModel source({"b", "a"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    int structureResets = 0;
    proxy.reset.connect([&] { ++structureResets; });
    source.texts.push_back("0");
    source.emitRowsInserted(ModelIndex(), 2, 2);
    EXPECT_EQ(structureResets, 1);
    // "0" sorts before "a" and "b", so the row added last is shown first. An insertion at the end
    // would have told the views the wrong position, which is why they get a reset.
    EXPECT_EQ(shown(proxy), (Rows{2, 1, 0}));
    std::vector<int> columns;
    proxy.columnsInserted.connect([&](const ModelIndex&, int a, int b) { columns = {a, b}; });
    source.emitColumnsInserted(ModelIndex(), 1, 2);
    // Sorting moves rows alone, so inserted columns keep their range.
    EXPECT_EQ(columns, (Rows{1, 2}));
}

TEST(ModelProxySort, AChangedCellResetsOnlyWhenRowsMove)
{
    ListModel source({"b", "a", "c"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(shown(proxy), (Rows{1, 0, 2}));
    std::vector<std::string> log;
    proxy.changed.connect([&](const ModelSelection& s) {
        // The row logged is the proxy's, so a change of source row 0 is expected as "row 1".
        log.push_back(s.isEmpty() ? "reset" : "row " + std::to_string(s.first().row()));
    });
    // "bb" still lies between "a" and "c", so the change is passed on; "z" moves the row to the
    // end and forces a reset.
    source.texts[0] = "bb";
    source.emitChanged(ModelSelection(ModelIndex(0, 0)));
    source.texts[0] = "z";
    source.emitChanged(ModelSelection(ModelIndex(0, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"row 1", "reset"}));
    EXPECT_EQ(shown(proxy), (Rows{1, 2, 0}));
}

TEST(ModelProxySort, OnlyTopLevelRowsAreSorted)
{
    TreeModel source(3, 2);
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Descending);
    // Source row 0 is the first of three and comes last in descending order.
    EXPECT_EQ(proxy.mapFromSource(source.index(0, 0, ModelIndex())), ModelIndex(2, 0));
    EXPECT_FALSE(
        proxy.mapFromSource(source.index(1, 0, source.index(0, 0, ModelIndex()))).isValid());
    // The proxy offers no children of its own either, even for a row that has some in the source.
    EXPECT_FALSE(proxy.index(0, 0, ModelIndex(1, 0)).isValid());
}

namespace {

struct Item
{
    String name;
};
struct ItemTraits : FieldTraits<Item>
{
    ItemTraits()
    {
        // The record's single field shows its name.
        addField("Name").displayTextFunction = [](const Item& i) { return i.name; };
    }
};

} // namespace

TEST(ModelProxySort, ARecordListSortsItsOwnRows)
{
    DequeModel<Item, ItemTraits> list;
    for (const char* name : {"pear", "Apple", "fig"})
        list.append(Item{name});
    ModelProxySort proxy;
    proxy.setSourceModel(&list);
    // The list is both the source and the policy, so it orders its own records.
    proxy.setSortPolicy(&list);
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(shown(proxy), (Rows{1, 2, 0}));
    // The mode can also be given as a plain number; 2 has the effect of Descending and turns 1, 2,
    // 0 into 0, 2, 1.
    proxy.setSortMode(static_cast<std::uint8_t>(2));
    EXPECT_EQ(shown(proxy), (Rows{0, 2, 1}));
}

TEST(ModelProxySort, WithoutSourceNothingMaps)
{
    ModelProxySort proxy;
    // A sort may be set before there is a source; the proxy stays empty.
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromRoot(ModelIndex(0, 0)).isValid());
}

TEST(ModelProxySort, RemembersTheSortAsText)
{
    ListModel source({"b", "a", "c"});
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(1, ModelSortMode::Descending);
    const String state = proxy.stateText();
    // Column 1 and the descending mode are written as numbers. The text is left open at the end,
    // so further attributes would not break the test.
    EXPECT_TRUE(state.Contains("<sorting col=\"1\" mode=\"2\"")) << state;

    int resets = 0;
    ModelProxySort other;
    other.setSourceModel(&source);
    // Adds 1 for a reset and 0 for another change.
    other.changed.connect([&](const ModelSelection& s) { resets += s.isEmpty(); });
    struct Case
    {
        const char* name;
        String text;
        int column;
        ModelSortMode mode;
        // A running total over the cases, not the number for one case.
        int resets;
    };
    // The order matters, since each case starts from the sort the previous one left. Applying the
    // current sort again causes no reset, and unusable text changes nothing. A bad column also
    // stops the valid mode next to it from being taken, while a missing column keeps column 1 and
    // applies the mode.
    const Case cases[] = {
        {"another sort", state, 1, ModelSortMode::Descending, 1},
        {"the current sort", state, 1, ModelSortMode::Descending, 1},
        {"not XML", "col=0 mode=1", 1, ModelSortMode::Descending, 1},
        {"no sorting element", "<other col=\"0\" mode=\"1\"/>", 1, ModelSortMode::Descending, 1},
        {"a bad number", "<sorting col=\"x\" mode=\"1\"/>", 1, ModelSortMode::Descending, 1},
        {"mode only", "<sorting mode=\"1\"/>", 1, ModelSortMode::Ascending, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.applyStateText(c.text);
        EXPECT_EQ(other.sortColumn(), c.column);
        EXPECT_EQ(other.sortMode(), c.mode);
        EXPECT_EQ(resets, c.resets);
    }
    EXPECT_EQ(shown(other), (Rows{1, 0, 2}));
}

TEST(ModelProxySort, TheStateSettingCarriesTheSortThroughASettingsStore)
{
    ListModel source({"b", "a", "c"});
    Settings settings;
    ModelProxySort first;
    first.setSourceModel(&source);
    first.setSort(0, ModelSortMode::Descending);
    first.stateSetting("grid/sorting")->save(settings);

    // Shares nothing with the first proxy but the source and the settings, so its order must come
    // from the stored value.
    ModelProxySort second;
    second.setSourceModel(&source);
    const auto setting = second.stateSetting("grid/sorting");
    setting->load(settings);
    EXPECT_EQ(second.sortMode(), ModelSortMode::Descending);
    EXPECT_EQ(shown(second), (Rows{2, 0, 1}));
    EXPECT_EQ(setting->current(), settings.value("grid/sorting"));
}
