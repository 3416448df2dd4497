/*
 * Checks the answers the base model gives by itself, the signals it emits, and the forwarding it
 * does when it sits on a source model. The first tests use a model that overrides nothing, a small
 * list and a small tree; the forwarding tests put a proxy that hides leading rows on top of a
 * list, or on top of another proxy. Queries travel down with the index mapped into the source, and
 * a move's result travels back up. The list remembers the last index it was handed, which is how
 * the tests see what arrived there.
 */
#include "core/models/model/Model.h"

#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace korr;
using korr::testing::ListModel;
using korr::testing::SkipProxy;
using korr::testing::TreeModel;

namespace {

// Overrides nothing, so whatever a test reads from it is the base class's own answer.
struct PlainModel : Model
{};

} // namespace

TEST(Model, AnswersWithoutSource)
{
    PlainModel m, other;
    const ModelIndex cell(0, 0);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 1);
    EXPECT_EQ(m.flags(cell), kDefaultModelFlags);
    EXPECT_EQ(m.flags(cell).bits(), 7u);
    EXPECT_EQ(m.columnSpan(cell), 1);
    EXPECT_EQ(m.rowSpan(cell), 1);
    EXPECT_FALSE(m.canExpand(cell));
    EXPECT_TRUE(m.isRooted(ModelIndex::root()));
    EXPECT_FALSE(m.isRooted(cell));
    EXPECT_TRUE(m.expandedState(ModelIndex::root()));
    EXPECT_FALSE(m.expandedState(cell));
    EXPECT_FALSE(m.setExpandedState(cell, true));
    EXPECT_EQ(m.rootModel(), &m);
    EXPECT_EQ(m.sourceModel(), nullptr);
    // A model that is not below this one can't be mapped to or from, so the answer is an invalid
    // index or an empty selection. Mapping to the model itself hands the index back.
    EXPECT_FALSE(m.mapIndexTo(cell, &other).isValid());
    EXPECT_EQ(m.mapIndexTo(cell, &m), cell);
    EXPECT_FALSE(m.mapIndexFrom(&other, cell).isValid());
    EXPECT_TRUE(m.mapSelectionTo(ModelSelection(cell), &other).isEmpty());
    // The parent (1, 1) has no influence: the base builds a flat index from row and column alone,
    // and parent() accordingly answers an invalid index.
    EXPECT_EQ(m.index(3, 4, ModelIndex(1, 1)), ModelIndex(3, 4));
    EXPECT_FALSE(m.parent(cell).isValid());
    EXPECT_TRUE(m.data(cell, DisplayRole).isEmpty());
    EXPECT_FALSE(m.setData(cell, Variant(1), ValueRole));
    EXPECT_FALSE(m.insertRow(-1));
    EXPECT_FALSE(m.removeRows(ModelSelection(cell)));
    EXPECT_FALSE(m.moveItems(1, cell, ModelSelection(cell), nullptr));
    RgbaColour c;
    EXPECT_FALSE(m.colour(cell, BackgroundColourRole, c));
}

TEST(Model, HeaderDataFallsBackToTitles)
{
    struct Titled : PlainModel
    {
        String columnTitle(int column, const ModelIndex&) const override
        {
            return String("C%1").arg(column);
        }
        String rowTitle(int row, const ModelIndex&) const override
        {
            return String("R%1").arg(row);
        }
    } m;
    // A column header is addressed with row -1 and a row header with column -1. The title
    // functions serve DisplayRole; the other roles asked for here stay empty.
    EXPECT_EQ(m.columnHeaderData(ModelIndex(-1, 2), DisplayRole), Variant(String("C2")));
    EXPECT_TRUE(m.columnHeaderData(ModelIndex(-1, 2), SecondTextRole).isEmpty());
    EXPECT_EQ(m.rowHeaderData(ModelIndex(4, -1), DisplayRole), Variant(String("R4")));
    EXPECT_TRUE(m.rowHeaderData(ModelIndex(4, -1), ValueRole).isEmpty());
}

TEST(Model, IsValidIndexUsesTheParentsCounts)
{
    // By the checks below, the tree has top rows 0 to 2, columns 0 and 1, and child rows 0 and 1
    // under row 2. Child row 2 is refused although a top row 2 exists, because the count of its
    // own parent decides.
    TreeModel tree(3, 2, 2);
    EXPECT_TRUE(tree.isValidIndex(ModelIndex(2, 1)));
    EXPECT_FALSE(tree.isValidIndex(ModelIndex(3, 0)));
    EXPECT_FALSE(tree.isValidIndex(ModelIndex(0, 2)));
    EXPECT_FALSE(tree.isValidIndex(ModelIndex(0, -1)));
    EXPECT_TRUE(tree.isValidIndex(tree.index(1, 0, ModelIndex(2, 0))));
    EXPECT_FALSE(tree.isValidIndex(tree.index(2, 0, ModelIndex(2, 0))));
}

TEST(Model, CompareAndFindText)
{
    ListModel m({"abc", "ABC", "abd", "b"});
    EXPECT_EQ(m.compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0);
    EXPECT_LT(m.compare(ModelIndex(1, 0), ModelIndex(2, 0)), 0);
    EXPECT_GT(m.compare(ModelIndex(3, 0), ModelIndex(0, 0)), 0);

    // A sort value orders instead of the text, when the first row has one.
    m.sortValues = {Variant(5), Variant(2), Variant(), Variant()};
    // The texts abc and ABC compare equal, so a positive result can only come from the sort values
    // 5 and 2.
    EXPECT_GT(m.compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0);
    EXPECT_EQ(m.compare(ModelIndex(2, 0), ModelIndex(3, 0)), String("abd").CmpNoCase(String("b")));
    m.sortValues = {Variant(Variant::null), Variant(1)};
    EXPECT_EQ(m.compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0); // Null: texts abc, ABC

    EXPECT_EQ(m.findText("ABC", DisplayRole, true), ModelIndex(1, 0));
    EXPECT_EQ(m.findText("ABC", DisplayRole, false), ModelIndex(0, 0));
    // The whole text has to match: ab is the start of rows 0 to 2 and still finds nothing.
    EXPECT_EQ(m.findText("ab", DisplayRole, false), ModelIndex());
    EXPECT_EQ(m.findText("abc", SecondTextRole, false), ModelIndex());
}

// The slot emits again on each delivery and has no stop condition of its own, so only the model's
// depth limit ends the recursion. Without that limit the test would exhaust the stack.
TEST(Model, NestedEmissionsStopAfterTheLimit)
{
    PlainModel m;
    int delivered = 0;
    int deepest = 0;
    m.changed.connect([&](const ModelSelection&, const Model* sender) {
        EXPECT_EQ(sender, &m);
        ++delivered;
        deepest = std::max(deepest, static_cast<int>(m.emitDepth()));
        m.emitChanged(ModelSelection(ModelIndex(0, 0)));
    });
    m.emitReset();
    // The first delivery runs at depth 1 and each nested one adds 1. The delivery at depth 101 is
    // the last; the emission it makes reaches no slot. As the calls return, the depth goes back to
    // 0.
    EXPECT_EQ(delivered, 101);
    EXPECT_EQ(deepest, 101);
    EXPECT_EQ(m.emitDepth(), 0);
}

TEST(Model, EmissionDepthSurvivesThrowingAndDestroyingSlots)
{
    PlainModel m;
    auto c = m.changed.connect([](const ModelSelection&) { throw std::runtime_error("slot"); });
    EXPECT_THROW(m.emitReset(), std::runtime_error);
    // The depth has to be undone while the exception unwinds. A count left behind by each throw
    // would use up the limit until later emissions were no longer delivered.
    EXPECT_EQ(m.emitDepth(), 0);
    c.disconnect();

    // A slot that destroys the model while it emits.
    auto* doomed = new PlainModel;
    bool destroyed = false;
    doomed->changed.connect([&] {
        delete doomed;
        destroyed = true;
    });
    // Once the slot returns, the emitting function must not touch the model's members, its depth
    // count included, because they have been freed.
    doomed->emitStructureReset();
    EXPECT_TRUE(destroyed);
}

TEST(Model, StructureResetOrder)
{
    PlainModel m;
    std::vector<std::string> log;
    m.aboutToReset.connect([&] { log.push_back("about"); });
    m.reset.connect([&] { log.push_back("reset"); });
    m.changed.connect(
        [&](const ModelSelection& s) { log.push_back(s.isEmpty() ? "changed:all" : "changed"); });
    m.rowsInserted.connect([&](const ModelIndex&, int first, int last) {
        log.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    m.emitAboutToReset();
    m.emitRowsInserted(ModelIndex::root(), 2, 4);
    m.emitStructureReset();
    // The insertion sends only its own signal here. emitStructureReset sends reset first and then
    // changed with an empty selection, but not aboutToReset, which the caller has to emit before
    // it alters the structure.
    EXPECT_EQ(log, (std::vector<std::string>{"about", "inserted 2-4", "reset", "changed:all"}));
}

TEST(Model, CopyTakesTheConnections)
{
    PlainModel m;
    int calls = 0;
    m.changed.connect([&] { ++calls; });
    // Copy construction carries the slot over, so the copy's emission raises calls to 1.
    // Assignment does not, so calls is still 1 after the assigned model has emitted.
    PlainModel copy(m);
    copy.emitReset();
    EXPECT_EQ(calls, 1);
    PlainModel assigned;
    assigned = m;
    assigned.emitReset();
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Forwarding through a source
// ---------------------------------------------------------------------------

TEST(ModelForwarding, QueriesGoToTheMappedIndex)
{
    ListModel source({"zero", "one", "two", "three"});
    // The proxy hides the first row, so proxy row r stands for source row r + 1: four source rows
    // leave three, and proxy row 0 reads "one".
    SkipProxy proxy(&source);
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.columnCount(), 2);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), DisplayRole), "one");
    EXPECT_EQ(proxy.flags(ModelIndex(1, 0)).bits(), 102u);
    // An index that maps to nothing has no flags.
    EXPECT_EQ(proxy.flags(ModelIndex()).bits(), 0u);
    EXPECT_EQ(proxy.rootModel(), &source);
    // findText answers in the source's terms.
    EXPECT_EQ(proxy.findText("two", DisplayRole, true), ModelIndex(2, 0));
    EXPECT_EQ(proxy.compare(ModelIndex(0, 0), ModelIndex(1, 0)),
              String("one").CmpNoCase(String("two")));

    EXPECT_TRUE(proxy.setData(ModelIndex(2, 1), Variant(7), ValueRole));
    EXPECT_EQ(source.lastSet, ModelIndex(3, 1));
    // Header setters restore the caller's row or column in the source.
    EXPECT_TRUE(proxy.setColumnHeaderData(ModelIndex(-1, 1), Variant(1), DisplayRole));
    // Shifting row -1 like an ordinary row would turn it into 0 and address a cell instead of the
    // header.
    EXPECT_EQ(source.lastSet, ModelIndex(-1, 1));
    EXPECT_TRUE(proxy.setRowHeaderData(ModelIndex(0, -1), Variant(1), DisplayRole));
    EXPECT_EQ(source.lastSet, ModelIndex(1, -1));

    // Expanded state: forwarded for mapped indexes; the root answers itself.
    EXPECT_TRUE(proxy.expandedState(ModelIndex(0, 0)));  // source row 1
    EXPECT_FALSE(proxy.expandedState(ModelIndex(1, 0))); // source row 2
    EXPECT_TRUE(proxy.expandedState(ModelIndex::root()));
    EXPECT_TRUE(proxy.setExpandedState(ModelIndex::root(), false));
    // The false is the source's own answer: lastTarget shows that the request did arrive there, as
    // row 1.
    EXPECT_FALSE(proxy.setExpandedState(ModelIndex(0, 0), false));
    EXPECT_EQ(source.lastTarget, ModelIndex(1, 0));
}

TEST(ModelForwarding, MoveItemsMapsBothWays)
{
    ListModel source({"a", "b", "c", "d"});
    SkipProxy proxy(&source);
    ModelSelection items(ModelIndex(0, 0));
    ModelSelection result;
    // On the way down the target, proxy row 1, becomes source row 2 and the item in proxy row 0
    // becomes source row 1.
    EXPECT_TRUE(proxy.moveItems(1, ModelIndex(1, 0), items, &result));
    EXPECT_EQ(source.lastTarget, ModelIndex(2, 0));
    EXPECT_EQ(source.lastItems, ModelSelection(ModelIndex(1, 0)));
    // The source answered its row 3, which is proxy row 2.
    EXPECT_EQ(result, ModelSelection(ModelIndex(2, 0)));
    // The move also fails when the target maps to nothing or when there are no items.
    EXPECT_FALSE(proxy.moveItems(1, ModelIndex(), items, &result));
    EXPECT_FALSE(proxy.moveItems(1, ModelIndex(1, 0), ModelSelection(), &result));
}

TEST(ModelForwarding, MappingThroughAStack)
{
    ListModel root({"a", "b", "c", "d", "e", "f"});
    SkipProxy lower(&root, 1);
    // Upper hides two rows of lower, which hides one of root, so upper row r is lower row r + 2
    // and root row r + 3.
    SkipProxy upper(&lower, 2);
    PlainModel stranger;

    EXPECT_EQ(upper.mapToRoot(ModelIndex(0, 1)), ModelIndex(3, 1));
    EXPECT_EQ(upper.mapFromRoot(ModelIndex(3, 1)), ModelIndex(0, 1));
    EXPECT_FALSE(upper.mapFromRoot(ModelIndex(2, 1)).isValid()); // hidden by upper
    EXPECT_EQ(upper.indexInRoot(1, 0), ModelIndex(4, 0));

    // The mapping stops at the model it is given: one step yields row 2 in lower, two steps yield
    // row 3 in root.
    EXPECT_EQ(upper.mapIndexTo(ModelIndex(0, 0), &lower), ModelIndex(2, 0));
    EXPECT_EQ(upper.mapIndexTo(ModelIndex(0, 0), &root), ModelIndex(3, 0));
    EXPECT_FALSE(upper.mapIndexTo(ModelIndex(0, 0), &stranger).isValid());
    EXPECT_EQ(upper.mapIndexFrom(&root, ModelIndex(5, 0)), ModelIndex(2, 0));
    EXPECT_EQ(upper.mapIndexFrom(&lower, ModelIndex(4, 0)), ModelIndex(2, 0));
    // Root row 1 is lower row 0, which upper hides, so the second step ends the mapping.
    EXPECT_FALSE(upper.mapIndexFrom(&root, ModelIndex(1, 0)).isValid());
    EXPECT_FALSE(upper.mapIndexFrom(&stranger, ModelIndex(4, 0)).isValid());

    // Selections: indexes that map to nothing are left out; anchor and
    // current are mapped on their own by the one-step mappings.
    ModelSelection rootRows;
    rootRows.add(ModelIndex(1, 0));
    rootRows.add(ModelIndex(4, 0));
    rootRows.add(ModelIndex(5, 0));
    rootRows.setAnchorAndCurrent(ModelIndex(4, 0), ModelIndex(2, 0));
    const ModelSelection fromRoot = upper.mapSelectionFromRoot(rootRows);
    // Root row 1 is hidden, while rows 4 and 5 become 1 and 2. The current index, root row 2, is
    // not carried through the two steps, so the last row added takes its place.
    EXPECT_EQ(fromRoot.count(), 2);
    EXPECT_EQ(fromRoot.at(0), ModelIndex(1, 0));
    EXPECT_EQ(fromRoot.current(), ModelIndex(2, 0)); // the last one selected
    EXPECT_EQ(upper.mapSelectionFrom(&root, rootRows), fromRoot);
    EXPECT_EQ(upper.mapSelectionToRoot(fromRoot).at(1), ModelIndex(5, 0));
    EXPECT_EQ(upper.mapSelectionTo(fromRoot, &root).at(0), ModelIndex(4, 0));
    EXPECT_TRUE(upper.mapSelectionTo(fromRoot, &stranger).isEmpty());

    // One step through lower subtracts 1 and hides none of these rows. Current goes from 2 to 1
    // even though that row is not selected.
    const ModelSelection fromSource = lower.mapSelectionFromSource(rootRows);
    EXPECT_EQ(fromSource.count(), 3);
    EXPECT_EQ(fromSource.anchor(), ModelIndex(3, 0));
    EXPECT_EQ(fromSource.current(), ModelIndex(1, 0));
}

TEST(ModelForwarding, ASourceThatDiedLeavesTheDefaults)
{
    auto* source = new ListModel({"a", "b"});
    SkipProxy proxy(source, 0);
    EXPECT_EQ(proxy.rowCount(), 2);
    // The proxy does not own its source. It has to notice the deletion by itself, so that later
    // queries answer as if no source had been set instead of following a dangling pointer.
    delete source;
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)), kDefaultModelFlags);
    EXPECT_EQ(proxy.rootModel(), &proxy);
}
