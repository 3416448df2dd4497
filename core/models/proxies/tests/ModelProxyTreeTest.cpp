/*
 * Checks two proxies over an editable in-memory tree: one lists the expanded rows as a flat model,
 * the other shows the children of one chosen row as a model of their own. A shape string sets up
 * the source, with + after an expanded row and its children in parentheses. The tests attach the
 * proxy, act on either side and compare names, index mappings and recorded signals with expected
 * values. Recorders and mirrors are created after the source is attached, so they see only what
 * follows.
 */
#include "core/models/proxies/ModelProxyTree.h"
#include "core/models/proxies/ModelProxySubTree.h"

#include "core/models/proxies/tests/ProxyTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::EditTree;
using korr::testing::Mirror;

namespace {

// Writes signals as lines of text, so a test can compare kind, range and order at once. Only the
// row of the parent is logged, -1 for top-level rows, so parents with the same row number at
// different depths read alike.
struct Signals : GuardedObject
{
    explicit Signals(Model& m)
    {
        m.rowsInserted.connect(this, [this](const ModelIndex& p, int a, int b) {
            log.push_back("inserted " + std::to_string(p.row()) + " " + std::to_string(a) + " " +
                          std::to_string(b));
        });
        m.rowsRemoved.connect(this, [this](const ModelIndex& p, int a, int b) {
            log.push_back("removed " + std::to_string(p.row()) + " " + std::to_string(a) + " " +
                          std::to_string(b));
        });
        // An empty selection stands for a change of the whole model. Changes that name cells are
        // dropped, so an empty log does not rule them out.
        m.changed.connect(this, [this](const ModelSelection& s) {
            if (s.isEmpty())
                log.push_back("reset");
        });
        m.columnsRemoved.connect(this, [this](const ModelIndex& p, int a, int b) {
            log.push_back("columns removed " + std::to_string(p.row()) + " " + std::to_string(a) +
                          " " + std::to_string(b));
        });
    }
    std::vector<std::string> log;
};
using Log = std::vector<std::string>;

std::string names(const Model& model)
{
    std::string out;
    for (int r = 0; r < model.rowCount(); ++r)
        out += (r ? " " : "") + model.text(model.index(r, 0), DisplayRole).toStdString();
    return out;
}

// The visible rows of a tree as the proxy should show them, built naively.
void flatten(const EditTree& tree, const ModelIndex& parent, std::vector<ModelIndex>& out)
{
    for (int r = 0; r < tree.rowCount(parent); ++r) {
        const ModelIndex i = tree.index(r, 0, parent);
        out.push_back(i);
        if (tree.expandedState(i) && tree.hasChildren(i))
            flatten(tree, i, out);
    }
}

} // namespace

TEST(ModelProxyTree, FlattensTheExpandedRows)
{
    EditTree source("r0 r1+(c0 c1 c2) r2 r3 r4");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(), 8);
    EXPECT_EQ(names(proxy), "r0 r1 c0 c1 c2 r2 r3 r4");
    // Visible row 6 is r3: source row 3 plus the three children shown under r1. The column passes
    // through, as the next check shows with column 1 of c1.
    EXPECT_EQ(proxy.mapToSource(ModelIndex(6, 0)), source.at({3}));
    EXPECT_EQ(proxy.mapToSource(ModelIndex(3, 1)), source.at({1, 1}, 1));
    EXPECT_EQ(proxy.mapFromSource(source.at({1, 1})), ModelIndex(3, 0));
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(8, 0)).isValid());
    EXPECT_FALSE(proxy.parent(ModelIndex(3, 0)).isValid());
    EXPECT_TRUE(proxy.isExpanded(ModelIndex(1, 0)));
    EXPECT_FALSE(proxy.isExpanded(ModelIndex(0, 0)));

    EXPECT_TRUE(proxy.collapse(ModelIndex(1, 0)));
    EXPECT_FALSE(proxy.collapse(ModelIndex(1, 0)));
    EXPECT_EQ(proxy.rowCount(), 5);
    // The proxy writes the new state back to the source item, and a child hidden by it no longer
    // has a proxy index.
    EXPECT_FALSE(source.item(source.at({1}))->expanded);
    EXPECT_FALSE(proxy.mapFromSource(source.at({1, 1})).isValid());
    EXPECT_TRUE(proxy.expandAndRefresh(ModelIndex(1, 0)));
    EXPECT_EQ(proxy.rowCount(), 8);
}

TEST(ModelProxyTree, ReExpandingShowsTheExpansionBelow)
{
    EditTree source("a+(b+(c d) e) f");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(names(proxy), "a b c d e f");
    proxy.collapse(ModelIndex(0, 0));
    EXPECT_EQ(names(proxy), "a f");
    proxy.toggle(ModelIndex(0, 0));
    EXPECT_EQ(names(proxy), "a b c d e f");
    proxy.toggle(ModelIndex(1, 0));
    EXPECT_EQ(names(proxy), "a b e f");
    EXPECT_FALSE(source.item(source.at({0, 0}))->expanded);
    // Rows without children do not toggle.
    proxy.toggle(ModelIndex(3, 0));
    EXPECT_EQ(names(proxy), "a b e f");
}

TEST(ModelProxyTree, SourceRowChangesAreMappedToVisibleRanges)
{
    struct Case
    {
        const char* name;
        std::function<void(EditTree&)> edit;
        Log expected;
    };
    // Before an edit the visible rows are r0 0, r1 1, c0 to c2 at 2 to 4, r2 5, r3 6 and r4 7.
    // Removing source rows 1 and 2 therefore takes out 1 to 5, children included. The parent is -1
    // throughout because the proxy is flat. A row inserted with its expanded flag set is announced
    // alone and followed by a reset.
    const Case cases[] = {
        {"remove an expanded row and the next",
         [](EditTree& t) { t.remove({}, 1, 2); },
         {"removed -1 1 5"}},
        {"insert a fourth child",
         [](EditTree& t) { t.insert(t.at({1}), 3, {"c3"}); },
         {"inserted -1 5 5"}},
        {"insert top-level rows after the expanded one",
         [](EditTree& t) {
             t.insert({}, 2, {"n0", "n1"});
         },
         {"inserted -1 5 6"}},
        {"insert an expanded row",
         [](EditTree& t) { t.insert({}, 0, {"n+(m0 m1)"}); },
         {"inserted -1 0 0", "reset"}},
        {"insert under a collapsed row", [](EditTree& t) { t.insert(t.at({3}), 0, {"x"}); }, {}},
        {"remove the children", [](EditTree& t) { t.remove(t.at({1}), 0, 2); }, {"removed -1 2 4"}},
        {"remove a column",
         [](EditTree& t) { t.emitColumnsRemoved(t.at({1}), 1, 1); },
         {"columns removed -1 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditTree source("r0 r1+(c0 c1 c2) r2 r3(d0) r4");
        ModelProxyTree proxy;
        proxy.setSourceModel(&source);
        // The view must exist before the edit: it starts from the rows of this moment and then
        // changes only when a signal arrives.
        Mirror view(proxy, 1);
        Signals signals(proxy);
        c.edit(source);
        EXPECT_EQ(signals.log, c.expected);
        EXPECT_EQ(view.dump(), Mirror::dump(Mirror::read(proxy, 1)));
    }
}

TEST(ModelProxyTree, ACollapsedBranchKeepsFollowingItsSource)
{
    EditTree source("r0 r1+(c0 c1 c2) r2");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    proxy.collapse(ModelIndex(1, 0));
    Signals signals(proxy);
    // Nothing visible changes here, so no signal is due, but expanding later must show c1 c2 c3
    // and not the rows from before these edits.
    source.insert(source.at({1}), 3, {"c3"});
    source.remove(source.at({1}), 0, 0);
    EXPECT_TRUE(signals.log.empty());
    proxy.expandAndRefresh(ModelIndex(1, 0));
    EXPECT_EQ(names(proxy), "r0 r1 c1 c2 c3 r2");
}

TEST(ModelProxyTree, ExpandsAndCollapsesEverything)
{
    EditTree source("a(b(c(d)) e(f)) g(h)");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(names(proxy), "a g");
    Signals signals(proxy);
    proxy.expandAll(true);
    EXPECT_EQ(names(proxy), "a b c d e f g h");
    EXPECT_EQ(source.dump(), "a+(b+(c+(d)) e+(f)) g+(h)");
    proxy.expandAll(false);
    EXPECT_EQ(names(proxy), "a g");
    EXPECT_EQ(signals.log, (Log{"reset", "reset"}));

    // Showing d opens its ancestors a, b and c and nothing else. That e stays closed also shows
    // that the collapse before reached nested rows, not just the top level.
    proxy.ensureVisible(source.at({0, 0, 0, 0}));
    EXPECT_EQ(names(proxy), "a b c d e g");
}

TEST(ModelProxyTree, RestoresTheStoredExpansion)
{
    EditTree source("a+(b+(c) d(e)) f+(g)");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(names(proxy), "a b c d f g");
    source.resetTo("x(y) z+(w)");
    EXPECT_EQ(names(proxy), "x z w");
    // A second proxy on the same source starts with the same rows, because the expansion is kept
    // in the source and not in the proxy.
    ModelProxyTree second;
    second.setSourceModel(&source);
    EXPECT_EQ(names(second), "x z w");
}

namespace {

// Gives rows whose name starts with G one flag bit more than the others: 0x17 against 7, a
// difference of 0x10.
struct GroupedTree : EditTree
{
    using EditTree::EditTree;
    ModelFlags flags(const ModelIndex& index) const override
    {
        const bool group = text(index, DisplayRole).StartsWith("G");
        return ModelFlags::fromBits(group ? 0x17 : 7);
    }
};

} // namespace

TEST(ModelProxyTree, GroupRowsDoNotIndent)
{
    GroupedTree source("G+(a+(b c)) d");
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(names(proxy), "G a b c d");
    // G and its child a share level 0 because the group row adds no indent. An ordinary row does,
    // so b and c under a are at level 1.
    const int expected[] = {0, 0, 1, 1, 0};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(proxy.indentLevel(ModelIndex(r, 0)), expected[r]) << r;
}

TEST(ModelProxyTree, PositionsMatchANaiveFlatteningOfALargeTree)
{
    // A tree wide and deep enough to exercise the prefix sums, edited and
    // expanded at random, checked row by row against a plain walk and against
    // a view that follows the signals.
    std::mt19937 random(7);
    std::string shape;
    int serial = 0;
    // Rows below a collapsed one are stored collapsed too: the proxy learns a
    // stored expansion only where it can see the row.
    std::function<void(int, int, bool)> grow = [&](int n, int depth, bool shown) {
        for (int i = 0; i < n; ++i) {
            shape += (i ? " " : "") + std::string("n") + std::to_string(serial++);
            const int children = depth < 3 ? static_cast<int>(random() % 6) : 0;
            if (children > 0) {
                const bool expanded = shown && random() % 2;
                shape += expanded ? "+(" : "(";
                grow(children, depth + 1, expanded);
                shape += ")";
            }
        }
    };
    grow(60, 0, true);
    EditTree source(shape);
    ModelProxyTree proxy;
    proxy.setSourceModel(&source);
    Mirror view(proxy, 1);
    for (int step = 0; step < 200; ++step) {
        // Rebuilt at each step, as edits move rows and make older indexes stale. Step 0 checks the
        // untouched tree, later steps the edit made just before them.
        std::vector<ModelIndex> expected;
        flatten(source, ModelIndex(), expected);
        ASSERT_EQ(proxy.rowCount(), static_cast<int>(expected.size())) << "step " << step;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            const ModelIndex s = expected[static_cast<std::size_t>(r)];
            ASSERT_EQ(proxy.mapToSource(ModelIndex(r, 0)), s) << "row " << r;
            ASSERT_EQ(proxy.mapFromSource(s), ModelIndex(r, 0)) << "row " << r;
        }
        EXPECT_TRUE(view.errors.empty()) << "step " << step;
        ASSERT_TRUE(view.matchesModel()) << "step " << step << ": the view has\n"
                                         << view.dump() << "the proxy shows\n"
                                         << Mirror::dump(Mirror::read(proxy, 1));
        // Toggle a row, or insert or remove source rows under one.
        const int row = static_cast<int>(random() % static_cast<unsigned>(proxy.rowCount()));
        const ModelIndex s = proxy.mapToSource(ModelIndex(row, 0));
        const unsigned kind = random() % 3;
        switch (kind) {
        case 0:
            proxy.toggle(ModelIndex(row, 0));
            break;
        case 1: {
            const int n = source.rowCount(s);
            source.insert(s, static_cast<int>(random() % static_cast<unsigned>(n + 1)),
                          {"i" + std::to_string(step), "j(k)"});
            break;
        }
        default: {
            const ModelIndex p = source.parent(s);
            const int last = std::min(source.rowCount(p) - 1, s.row() + 1);
            // With three top-level rows, removing two leaves one; with two or fewer the removal is
            // skipped. Rows further down have no such limit.
            if (source.rowCount() > 2 || p.isValid())
                source.remove(p, s.row(), last);
            break;
        }
        }
    }
}

TEST(ModelProxySubTree, ShowsOneBranch)
{
    EditTree source("r0 r1 r2(c0 c1(g0 g1) c2) r3(d0)");
    ModelProxySubTree proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(), 4);
    proxy.setSubRoot(source.at({2}));
    EXPECT_EQ(proxy.rowCount(), 3);
    // The proxy's index for c1 equals the source's own, and mapping it from the source returns it
    // unchanged.
    const ModelIndex c1 = proxy.index(1, 0);
    EXPECT_EQ(c1, source.at({2, 1}));
    EXPECT_EQ(proxy.text(c1, DisplayRole), "c1");
    EXPECT_EQ(proxy.rowCount(c1), 2);
    EXPECT_EQ(proxy.mapFromSource(source.at({2, 1})), source.at({2, 1}));
    // The sub-root stands for the proxy's root, and rows outside the branch have no place in it,
    // so these map to an invalid index.
    EXPECT_FALSE(proxy.mapFromSource(source.at({2})).isValid());
    EXPECT_FALSE(proxy.mapFromSource(source.at({3})).isValid());
    EXPECT_FALSE(proxy.mapFromSource(source.at({3, 0})).isValid());
    EXPECT_EQ(proxy.parent(source.at({2, 1, 0})), source.at({2, 1}));
    EXPECT_FALSE(proxy.parent(c1).isValid());
    EXPECT_EQ(proxy.mapToSource(ModelIndex()), source.at({2}));
    EXPECT_EQ(proxy.mapToRoot(ModelIndex(2, 0)), source.at({2, 2}));
}

TEST(ModelProxySubTree, ChangingTheBranchAnnouncesItsRows)
{
    EditTree source("r0(a b c) r1(d e) r2");
    ModelProxySubTree proxy;
    proxy.setSourceModel(&source);
    proxy.setSubRoot(source.at({0}));
    Signals signals(proxy);
    proxy.setSubRoot(source.at({1}));
    proxy.setSubRoot(source.at({2}));
    // r0 has three rows and r1 two, so the first switch removes 0 to 2 and inserts 0 to 1. r2 has
    // none, so the second switch announces no insertion. Both end with a reset.
    EXPECT_EQ(signals.log,
              (Log{"removed -1 0 2", "inserted -1 0 1", "reset", "removed -1 0 1", "reset"}));
}

TEST(ModelProxySubTree, PassesOnlyChangesInsideTheBranch)
{
    EditTree source("r0(a(x) b) r1(c(y))");
    ModelProxySubTree proxy;
    proxy.setSourceModel(&source);
    proxy.setSubRoot(source.at({0}));
    Signals signals(proxy);
    source.insert(source.at({1}), 0, {"n"});
    // c was row 0 of r1 and is row 1 since the insertion above. Neither change lies under r0, so
    // neither reaches the log.
    source.insert(source.at({1, 1}), 0, {"n"});
    source.insert(source.at({0}), 2, {"n"});
    source.insert(source.at({0, 0}), 1, {"n"});
    source.emitColumnsRemoved(source.at({0}), 0, 0);
    // Children of the sub-root are reported under parent -1, while the row added below a is
    // reported under a, which is row 0.
    EXPECT_EQ(signals.log, (Log{"inserted -1 2 2", "inserted 0 1 1", "columns removed -1 0 0"}));
    // Rows inserted before the sub-root move it along.
    source.insert({}, 0, {"p", "q"});
    EXPECT_EQ(proxy.subRoot(), source.at({2}));
    EXPECT_EQ(names(proxy), "a b n");
}
