/*
 * Checks the proxy base class and four proxies built on it: one column of a source, a list laid
 * out in several columns, a list with an extra row for appending, and a list of chosen indexes. A
 * recorder turns the signals of a proxy into text, so that their order and ranges can be compared
 * as a whole. In the base class calls go down to the source through mapToSource, and changes come
 * back up through mapFromSource. A subclass that overrides these two thus also decides which
 * signals reach the views.
 */
#include "core/models/proxies/ModelProxy.h"
#include "core/models/proxies/ModelProxyBackInserter.h"
#include "core/models/proxies/ModelProxyColumns.h"
#include "core/models/proxies/ModelProxyIndexList.h"
#include "core/models/proxies/ModelProxyReflow.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::ListModel;

namespace {

// Records what a model emits, as text.
struct Recorder : GuardedObject
{
    explicit Recorder(Model& m)
    {
        m.changed.connect(this, [this](const ModelSelection& s) {
            // Without cells the signal means a reset, otherwise the number of cells is logged.
            log.push_back(s.isEmpty() ? "reset" : "changed " + std::to_string(s.count()));
        });
        m.rowsInserted.connect(this, [this](const ModelIndex& p, int a, int b) {
            log.push_back("inserted " + std::to_string(p.row()) + " " + std::to_string(a) + " " +
                          std::to_string(b));
        });
        m.rowsRemoved.connect(this, [this](const ModelIndex& p, int a, int b) {
            log.push_back("removed " + std::to_string(p.row()) + " " + std::to_string(a) + " " +
                          std::to_string(b));
        });
        m.columnsInserted.connect(this, [this](const ModelIndex&, int a, int b) {
            log.push_back("columns inserted " + std::to_string(a) + " " + std::to_string(b));
        });
        m.reset.connect(this, [this] { log.push_back("structure reset"); });
        m.sourceModelChanged.connect(
            this, [this](Model*, Model* s) { log.push_back(s ? "source" : "no source"); });
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Shows every source row but the first.
struct SkipFirst : ModelProxy
{
    ModelIndex mapFromSource(const ModelIndex& i) const override
    {
        // Source row 0 has no place in the proxy, and source row 2 becomes row 1. The test for
        // zero or less also catches the row -1 of a default index.
        return i.row() <= 0 ? ModelIndex() : ModelIndex(i.row() - 1, i.column());
    }
    ModelIndex mapToSource(const ModelIndex& i) const override
    {
        // The root must pass unchanged: adding 1 to its row -1 would turn it into source row 0.
        return i.isRoot() ? i : ModelIndex(i.row() + 1, i.column());
    }
};

} // namespace

TEST(ModelProxy, DetachedAnswersAsAModelWithoutSource)
{
    ModelProxy proxy;
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)).bits(), 7u);
    EXPECT_EQ(proxy.sourceModel(), nullptr);
}

TEST(ModelProxy, AttachingAnnouncesTheSourceThenResets)
{
    ListModel source({"a", "b"});
    ModelProxy proxy;
    Recorder rec(proxy);
    proxy.setSourceModel(&source);
    proxy.setSourceModel(nullptr);
    // The new source is announced before the reset, both on attaching and on detaching.
    EXPECT_EQ(rec.log, (Log{"source", "reset", "no source", "reset"}));
}

TEST(ModelProxy, PassesThroughAndReattachingKeepsOneConnection)
{
    ListModel source({"a", "b", "c", "d"});
    ModelProxy proxy;
    proxy.setSourceModel(&source);
    // A second connection to the same source would put each signal into the log twice.
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(), 4);
    EXPECT_EQ(proxy.text(ModelIndex(2, 0), DisplayRole), "c");
    Recorder rec(proxy);
    // The range reaches row 5, but the source has rows 0 to 3, so nothing is passed on. The next
    // range ends at row 3 and comes through; the removal leaves no entry.
    source.emitRowsInserted(ModelIndex(), 3, 5);
    source.emitRowsInserted(ModelIndex(), 3, 3);
    source.emitRowsRemoved(ModelIndex(), 1, 1);
    source.emitReset();
    EXPECT_EQ(rec.log, (Log{"inserted -1 3 3", "reset"}));
}

TEST(ModelProxy, ChangesThatMapToNothingAreNotPassedOn)
{
    ListModel source({"a", "b", "c"});
    SkipFirst proxy;
    proxy.setSourceModel(&source);
    Recorder rec(proxy);
    // Source row 0 maps to nothing and its change and insertion are dropped, while an insertion at
    // source row 2 arrives as 1 to 1.
    source.emitChanged(ModelSelection(ModelIndex(0, 0)));
    source.emitChanged(ModelSelection(ModelIndex(2, 0)));
    source.emitRowsInserted(ModelIndex(), 0, 0);
    source.emitRowsInserted(ModelIndex(), 2, 2);
    EXPECT_EQ(rec.log, (Log{"changed 1", "inserted -1 1 1"}));
}

TEST(ModelProxy, ADeadSourceLeavesTheProxyDetachedSilently)
{
    ModelProxy proxy;
    Recorder rec(proxy);
    {
        ListModel source({"a"});
        proxy.setSourceModel(&source);
        // Drops the entries from attaching, so that what is left would come from the death of the
        // source.
        rec.log.clear();
    }
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_TRUE(rec.log.empty());
}

TEST(ModelProxyColumns, MapsOneColumn)
{
    ListModel source({"a", "b", "c"});
    ModelProxyColumns proxy;
    proxy.setSourceModel(&source);
    proxy.setSourceColumn(3);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(2, 3)), ModelIndex(2, 0));
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(2, 1)).isValid());
    // Column -1 names no column, and it is kept instead of being compared with the chosen one.
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(2, -1)), ModelIndex(2, -1));
    EXPECT_EQ(proxy.mapToSource(ModelIndex(1, 0)), ModelIndex(1, 3));
    EXPECT_EQ(proxy.index(1, 0), ModelIndex(1, 0));
    // Every index is selected in order, also one that maps to nothing.
    ModelSelection s;
    // The first index maps to row 0, column 0. The second is in another column and maps to an
    // invalid index, which adds no cell but still becomes the current one.
    s.select(ModelIndex(0, 3));
    s.select(ModelIndex(1, 1));
    const ModelSelection mapped = proxy.mapSelectionFromSource(s);
    EXPECT_EQ(mapped.count(), 1);
    EXPECT_FALSE(mapped.current().isValid());

    Recorder rec(proxy);
    proxy.setSourceColumn(3);
    proxy.setSourceColumn(1);
    source.emitColumnsInserted(ModelIndex(), 0, 0);
    source.emitRowsRemoved(ModelIndex(), 1, 2);
    // Setting column 3 again adds nothing. The new column and the inserted source column cause a
    // reset each, and removed rows keep their range.
    EXPECT_EQ(rec.log, (Log{"reset", "reset", "removed -1 1 2"}));
}

TEST(ModelProxyReflow, LaysRowsOutRowByRow)
{
    ListModel source(std::vector<String>(10, "x"));
    ModelProxyReflow proxy;
    proxy.setSourceModel(&source);
    Recorder rec(proxy);
    proxy.setColumns(4);
    // The same number again must not cause a second reset.
    proxy.setColumns(4);
    EXPECT_EQ(rec.log, (Log{"reset"}));
    // Ten cells in rows of four need three rows, the last one holding cells 8 and 9.
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.columnCount(), 4);
    // Row 2, column 1 is 2 * 4 + 1 = 9. The cell after it would be 10, past the end, so it is
    // empty.
    EXPECT_EQ(proxy.mapToSource(ModelIndex(2, 1)), ModelIndex(9, 0));
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(2, 2)).isValid());
    // Without a check of the column, 0 * 4 + 4 would lead to source row 4, which is shown at the
    // start of the next line.
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 4)).isValid());
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(5, 0)), ModelIndex(1, 1));
    EXPECT_EQ(proxy.flags(ModelIndex(2, 2)).bits(), 0u);

    source.texts.resize(8);
    // No signal was sent, so the row count is worked out from the source when asked: 8 / 4 = 2.
    EXPECT_EQ(proxy.rowCount(), 2);
    proxy.setColumns(1);
    EXPECT_EQ(proxy.rowCount(), 8);
}

TEST(ModelProxyReflow, RefusesColumnCountsBelowOne)
{
    ModelProxyReflow proxy;
    proxy.setColumns(3);
    for (int n : {0, -2}) {
        EXPECT_THROW(proxy.setColumns(n), Exception);
        // The refused value must not be stored before the exception.
        EXPECT_EQ(proxy.columns(), 3);
    }
}

namespace {

// A list that appends a row on insertRow(-1).
struct GrowingList : ListModel
{
    using ListModel::ListModel;
    bool insertRow(int row, const ModelIndex&) override
    {
        // The row asked for is kept for the test; the new row goes to the end whatever it is.
        insertedAt = row;
        texts.push_back("new");
        return true;
    }
    // Starts at -2 for "not called", because -1 is a value the proxy really passes.
    int insertedAt = -2;
};

} // namespace

TEST(ModelProxyBackInserter, EditingTheAppendRowAppendsToTheSource)
{
    GrowingList source({"a", "b", "c", "d", "e"});
    ModelProxyBackInserter proxy;
    proxy.setSourceModel(&source);
    // Five source rows and the append row, which is row 5.
    EXPECT_EQ(proxy.rowCount(), 6);
    EXPECT_EQ(proxy.flags(ModelIndex(5, 0)).bits(), 7u);
    EXPECT_EQ(proxy.flags(ModelIndex(2, 0)).bits(), 102u);
    EXPECT_EQ(proxy.index(5, 1), ModelIndex(5, 1));

    EXPECT_TRUE(proxy.setData(ModelIndex(5, 0), Variant(String("v")), DisplayRole));
    // The proxy first has the source append a row and then writes the value to it, which is now
    // source row 5. A fresh append row follows, so the count goes from 6 to 7.
    EXPECT_EQ(source.insertedAt, -1);
    EXPECT_EQ(source.texts.size(), 6u);
    EXPECT_EQ(source.lastSet, ModelIndex(5, 0));
    EXPECT_EQ(proxy.rowCount(), 7);

    // An ordinary row is edited in place.
    source.insertedAt = -2;
    proxy.setData(ModelIndex(1, 1), Variant(1), ValueRole);
    EXPECT_EQ(source.insertedAt, -2);
    EXPECT_EQ(source.lastSet, ModelIndex(1, 1));

    proxy.setAppendRow(false);
    EXPECT_EQ(proxy.rowCount(), 6);
    // Row 6 was the append row with flags of its own; with that row switched off, the question
    // goes to the source.
    EXPECT_EQ(proxy.flags(ModelIndex(6, 0)).bits(), 106u);
}

TEST(ModelProxyIndexList, ShowsTheListedIndexes)
{
    ListModel source({"a", "b", "c", "d", "e"});
    ModelProxyIndexList proxy;
    proxy.setSource(&source);
    // The list is filled directly, after setSource(), which empties it. Its order is the order of
    // the rows.
    proxy.indexes() = {ModelIndex(4, 0), ModelIndex(1, 0)};
    EXPECT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), DisplayRole), "e");
    // Source row 1 stands second in the list, so both numbers happen to be 1. Source row 2 is not
    // listed, and the list has no row 2 either.
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(1, 0)), ModelIndex(1, 0));
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(2, 0)).isValid());
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(2, 0)).isValid());
    EXPECT_EQ(proxy.mapToRoot(ModelIndex(1, 0)), ModelIndex(1, 0));
    // A snapshot: source changes do not reach it.
    Recorder rec(proxy);
    source.emitRowsInserted(ModelIndex(), 0, 0);
    EXPECT_TRUE(rec.log.empty());
    proxy.setSource(&source);
    EXPECT_TRUE(proxy.isEmpty());
}
