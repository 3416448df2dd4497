/*
 * Checks a proxy that leaves out the source rows a filter function names. The filter is given the
 * source model and a row and returns true to hide it; the proxy keeps the list of visible source
 * rows and maps indexes through it. The tests follow that list through attaching, refreshing,
 * single changed rows, inserted rows and a filter that throws. They also watch which signals go
 * out, since a view must hear of a reset when the visible rows change but should be spared one
 * when they do not.
 */
#include "core/models/proxies/ModelProxyHide.h"

#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::ListModel;

namespace {

ListModel fiveRows()
{
    return ListModel({"r0", "r1", "r2", "r3", "r4"});
}

// Of the five rows this hides 1 and 3 and leaves 0, 2 and 4.
bool hidesOdd(const Model&, int row)
{
    return row % 2 == 1;
}

// Counts resets and changes but keeps just the latest inserted and removed range. An empty range
// means that no such signal has come.
struct Counts : GuardedObject
{
    explicit Counts(Model& m)
    {
        m.changed.connect(this,
                          [this](const ModelSelection& s) { s.isEmpty() ? ++resets : ++changes; });
        m.rowsInserted.connect(this, [this](const ModelIndex&, int a, int b) {
            inserted = {a, b};
        });
        m.rowsRemoved.connect(this, [this](const ModelIndex&, int a, int b) {
            removed = {a, b};
        });
    }
    int resets = 0;
    int changes = 0;
    std::vector<int> inserted;
    std::vector<int> removed;
};

} // namespace

TEST(ModelProxyHide, HidesRowsThePredicateNames)
{
    ListModel source = fiveRows();
    ModelProxyHide proxy;
    // Records the order of the questions: attaching the source asks about each row once, from the
    // top.
    std::vector<int> asked;
    proxy.setFilter([&](const Model& m, int row) {
        asked.push_back(row);
        return hidesOdd(m, row);
    });
    proxy.setSourceModel(&source);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(1, 0)), ModelIndex(2, 0));
    EXPECT_EQ(proxy.text(ModelIndex(2, 0), DisplayRole), "r4");
    // Source row 4 is the third visible row, hence row 2, and the column goes through unchanged.
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(4, 1)), ModelIndex(2, 1));
    // A hidden row loses its row number but keeps its column, so the test looks at both parts.
    const ModelIndex hidden = proxy.mapFromSource(ModelIndex(3, 0));
    EXPECT_EQ(hidden.row(), -1);
    EXPECT_EQ(hidden.column(), 0);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(3, 0)).row(), -1);
    // The selection spans proxy rows 0 to 4, but just three are visible. Rows 3 and 4 drop out and
    // the others become source rows 0, 2 and 4.
    const ModelSelection inRoot =
        proxy.mapSelectionToRoot(ModelSelection(ModelIndex(0, 0), ModelIndex(4, 0)));
    ASSERT_EQ(inRoot.count(), 3);
    EXPECT_EQ(inRoot.at(2), ModelIndex(4, 0));
    EXPECT_EQ(proxy.mapSelectionFromRoot(inRoot).at(2), ModelIndex(2, 0));
}

TEST(ModelProxyHide, ResetsOnlyWhenTheVisibleRowsChange)
{
    ListModel source = fiveRows();
    ModelProxyHide proxy;
    proxy.setFilter(hidesOdd);
    proxy.setSourceModel(&source);
    // Created after attaching, so the signals of the setup are not counted.
    Counts counts(proxy);
    // Row 2 is visible before and after, so the change is passed on as a change.
    source.emitChanged(ModelSelection(ModelIndex(2, 0)));
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.changes, 1);

    proxy.setFilter([](const Model&, int row) { return row == 0; });
    proxy.refresh();
    EXPECT_EQ(counts.resets, 1);
    // The filter gives the same rows 1 to 4 again, so the second refresh announces nothing.
    proxy.refresh();
    EXPECT_EQ(counts.resets, 1);
    EXPECT_EQ(proxy.rowCount(), 4);
}

TEST(ModelProxyHide, AChangedRowMovesInOrOutAloneWithoutAReset)
{
    ListModel source = fiveRows();
    // The filter reads this by reference, so a test step can change its answer without setting a
    // new filter.
    std::vector<bool> hide{false, true, false, true, false};
    std::vector<int> asked;
    ModelProxyHide proxy;
    proxy.setFilter([&](const Model&, int row) {
        asked.push_back(row);
        return hide[std::size_t(row)];
    });
    proxy.setSourceModel(&source);
    // Turns on the handling of single rows that the next steps rely on.
    proxy.setRowLocalChanges(true);
    Counts counts(proxy);

    // Row 3 shows: it goes in between rows 2 and 4; only it is asked.
    asked.clear();
    hide[3] = false;
    source.emitChanged(ModelSelection(ModelIndex(3, 0)));
    EXPECT_EQ(asked, std::vector<int>{3});
    // The range is in proxy rows: with 0, 2 and 4 visible, source row 3 goes in at position 2.
    EXPECT_EQ(counts.inserted, (std::vector<int>{2, 2}));
    EXPECT_EQ(proxy.visibleRows(), (std::vector<int>{0, 2, 3, 4}));
    // Row 0 hides: it leaves the top.
    hide[0] = true;
    // The cell is in column 1, yet the whole row is filtered again.
    source.emitChanged(ModelSelection(ModelIndex(0, 1)));
    EXPECT_EQ(counts.removed, (std::vector<int>{0, 0}));
    EXPECT_EQ(proxy.visibleRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), DisplayRole), "r3");

    // A change of every row is filtered whole again.
    hide.assign(5, false);
    ModelSelection all;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 20; ++column)
            all.add(ModelIndex(row, column));
    source.emitChanged(all);
    EXPECT_EQ(proxy.rowCount(), 5);
    // The selection of 5 by 20 cells leads to one reset, not to an insertion for each row that
    // appears.
    EXPECT_EQ(counts.resets, 1);
}

TEST(ModelProxyHide, SourceRowsRebuildTheListWhileActive)
{
    ListModel source = fiveRows();
    ModelProxyHide proxy;
    proxy.setFilter(hidesOdd);
    proxy.setSourceModel(&source);
    Counts counts(proxy);
    int about = 0;
    proxy.aboutToReset.connect([&] { about += 1; });
    source.texts.push_back("r5");
    source.texts.push_back("r6");
    source.emitRowsInserted(ModelIndex(), 5, 6);
    EXPECT_EQ(about, 1);
    EXPECT_TRUE(counts.inserted.empty());
    // Of the source rows 0 to 6 the even ones stay: 0, 2, 4 and 6.
    EXPECT_EQ(proxy.rowCount(), 4);

    // Frozen: the list stays, source rows pass through unchanged.
    proxy.setAutoUpdate(false);
    source.emitRowsInserted(ModelIndex(), 2, 4);
    EXPECT_EQ(counts.inserted, (std::vector<int>{2, 4}));
    EXPECT_EQ(proxy.rowCount(), 7);
    // With the filter applied, proxy row 3 would be source row 6.
    EXPECT_EQ(proxy.mapToSource(ModelIndex(3, 0)), ModelIndex(3, 0));
}

TEST(ModelProxyHide, WithoutFilterItPassesThrough)
{
    ListModel source = fiveRows();
    ModelProxyHide proxy;
    proxy.setFilter(hidesOdd);
    proxy.setSourceModel(&source);
    // Taking the filter away works at once, without a call to refresh().
    proxy.setFilter(nullptr);
    EXPECT_FALSE(proxy.isActive());
    EXPECT_EQ(proxy.mapToSource(ModelIndex(3, 1)), ModelIndex(3, 1));
    EXPECT_EQ(proxy.rowCount(), 5);
    std::vector<int> columns;
    proxy.columnsInserted.connect([&](const ModelIndex& p, int a, int b) {
        columns = {p.row(), a, b};
    });
    source.emitColumnsInserted(ModelIndex(), 1, 1);
    // The first number is the row of the parent, -1 for a default index.
    EXPECT_EQ(columns, (std::vector<int>{-1, 1, 1}));

    // Updating is still on: source row changes reset the structure rather than
    // passing through as row changes.
    Counts counts(proxy);
    int about = 0;
    proxy.aboutToReset.connect([&] { about += 1; });
    std::vector<int> removed;
    proxy.rowsRemoved.connect([&](const ModelIndex&, int a, int b) { removed = {a, b}; });
    source.texts.push_back("r5");
    source.emitRowsInserted(ModelIndex(), 5, 5);
    EXPECT_EQ(about, 1);
    EXPECT_TRUE(counts.inserted.empty());
    source.texts.pop_back();
    source.emitRowsRemoved(ModelIndex(), 5, 5);
    EXPECT_EQ(about, 2);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(proxy.rowCount(), 5);
}

TEST(ModelProxyHide, AThrowingFilterLeavesTheRowsAsTheyWere)
{
    ListModel source = fiveRows();
    ModelProxyHide proxy;
    proxy.setFilter(hidesOdd);
    proxy.setSourceModel(&source);
    // Setting the filter does not run it, so the exception comes from refresh(). Rows 0 to 2 have
    // been accepted by then, and that half-built list must not replace the old one.
    proxy.setFilter([](const Model&, int row) -> bool {
        if (row == 3)
            throw std::runtime_error("filter");
        return false;
    });
    EXPECT_THROW(proxy.refresh(), std::runtime_error);
    EXPECT_EQ(proxy.visibleRows(), (std::vector<int>{0, 2, 4}));
}
