// Every proxy against one table of source edits: after each edit a view that
// followed the proxy only through its signals must show what the proxy shows,
// and the proxy must show what a proxy built afresh over the edited source
// shows.
#include "core/models/proxies/ModelProxyFold.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxyBackInserter.h"
#include "core/models/proxies/ModelProxyColumns.h"
#include "core/models/proxies/ModelProxyReflow.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/models/proxies/ModelProxySubTree.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/proxies/tests/ProxyTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::EditTree;
using korr::testing::Mirror;

namespace {

// A stack of proxies; the last one is shown.
using Stack = std::vector<std::unique_ptr<Model>>;

// Makes the next proxy of a stack and returns it for configuring. The stack owns each proxy on the
// heap and moves only the pointers, so the reference, and an address given to another proxy as its
// source, stay valid when the vector grows or is returned.
template <class P>
P& push(Stack& stack, Model& source)
{
    auto proxy = std::make_unique<P>();
    P& result = *proxy;
    stack.push_back(std::move(proxy));
    (void)source;
    return result;
}

// One configuration of proxies under test. make runs once for the stack that lives through the
// edits and again at every check for the comparison, so it must give the same set-up on each call.
struct ProxyCase
{
    const char* name;
    // Levels of rows the view shows.
    int depth;
    // Builds the configured stack over the source.
    std::function<Stack(Model& source)> make;
    // True when make casts the source to EditTree to look up an item. The cast is valid for that
    // type only, so the record list test skips these cases.
    bool needsTree = false;
};

// Reads the text through the model it is handed, so one function serves the tree, the record list
// and a proxy between. Any c in the first column matches: c2 does, a1 does not.
bool hidesC(const Model& source, int row)
{
    return source.text(source.index(row, 0), DisplayRole).Contains("c");
}

// The first item named `name`, searched depth first.
ModelIndex find(const EditTree& tree, const std::string& name, const ModelIndex& parent = {})
{
    // An item is tested before its children, and its whole branch before the next sibling, so the
    // first of several equal names in written order is found.
    for (int r = 0; r < tree.rowCount(parent); ++r) {
        const ModelIndex i = tree.index(r, 0, parent);
        if (tree.text(i, DisplayRole).toStdString() == name)
            return i;
        const ModelIndex below = find(tree, name, i);
        if (below.isValid())
            return below;
    }
    return ModelIndex();
}

const std::vector<ProxyCase>& proxyCases()
{
    // Other settings are made before setSourceModel; the sub-root is the exception, being an index
    // into a source that is attached first.
    static const std::vector<ProxyCase> cases = {
        {"sort none", 1,
         [](Model& s) {
             Stack st;
             push<ModelProxySort>(st, s).setSourceModel(&s);
             return st;
         }},
        {"sort ascending", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxySort>(st, s);
             p.setSort(0, ModelSortMode::Ascending);
             p.setSourceModel(&s);
             return st;
         }},
        {"sort descending by the second column", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxySort>(st, s);
             p.setSort(1, ModelSortMode::Descending);
             p.setSourceModel(&s);
             return st;
         }},
        {"hide", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxyHide>(st, s);
             p.setFilter(hidesC);
             p.setSourceModel(&s);
             return st;
         }},
        {"hide over sort", 1,
         [](Model& s) {
             Stack st;
             auto& sort = push<ModelProxySort>(st, s);
             sort.setSort(0, ModelSortMode::Descending);
             sort.setSourceModel(&s);
             // Pushed after the proxy it reads from, because the view and the comparison look at
             // the last element of the stack.
             auto& hide = push<ModelProxyHide>(st, s);
             hide.setFilter(hidesC);
             hide.setSourceModel(&sort);
             return st;
         }},
        {"fold", 2,
         [](Model& s) {
             Stack st;
             push<ModelProxyFold>(st, s).setSourceModel(&s);
             return st;
         }},
        {"fold disabled", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxyFold>(st, s);
             p.setEnabled(false);
             p.setSourceModel(&s);
             return st;
         }},
        {"second column", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxyColumns>(st, s);
             p.setSourceColumn(1);
             p.setSourceModel(&s);
             return st;
         }},
        {"reflow", 1,
         [](Model& s) {
             Stack st;
             auto& p = push<ModelProxyReflow>(st, s);
             p.setColumns(3);
             p.setSourceModel(&s);
             return st;
         }},
        {"append row", 1,
         [](Model& s) {
             Stack st;
             push<ModelProxyBackInserter>(st, s).setSourceModel(&s);
             return st;
         }},
        {"tree", 1,
         [](Model& s) {
             Stack st;
             push<ModelProxyTree>(st, s).setSourceModel(&s);
             return st;
         }},
        {"tree over sub-tree", 1,
         [](Model& s) {
             Stack st;
             auto& sub = push<ModelProxySubTree>(st, s);
             sub.setSourceModel(&s);
             // Looked up on every call, so a newly made stack finds d at whatever row the edits so
             // far have left it.
             sub.setSubRoot(find(static_cast<EditTree&>(s), "d"));
             push<ModelProxyTree>(st, s).setSourceModel(&sub);
             return st;
         },
         true},
        {"sub-tree", 3,
         [](Model& s) {
             Stack st;
             auto& sub = push<ModelProxySubTree>(st, s);
             sub.setSourceModel(&s);
             sub.setSubRoot(find(static_cast<EditTree&>(s), "d"));
             return st;
         },
         true},
    };
    return cases;
}

// Makes two comparisons that catch different mistakes. The followed view against the live proxy
// shows a missing or wrong signal; the live proxy against a newly made stack shows stale state. A
// proxy that is wrong but signals its wrong rows consistently passes the first and fails the
// second.
void expectFollows(const ProxyCase& proxyCase, Model& source, Stack& live, Mirror& view,
                   const std::string& edit)
{
    SCOPED_TRACE(std::string(proxyCase.name) + ", after " + edit);
    Model& shown = *live.back();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    // Cleared so that an error is reported for the edit that caused it and not again for the later
    // ones.
    view.errors.clear();
    const std::string now = Mirror::dump(Mirror::read(shown, proxyCase.depth));
    EXPECT_EQ(view.dump(), now);
    // Attached to the same source beside the live stack, and gone when the function returns. A new
    // tree proxy can show the same expanded rows because the expansion is stored in the source.
    Stack fresh = proxyCase.make(source);
    EXPECT_EQ(now, Mirror::dump(Mirror::read(*fresh.back(), proxyCase.depth)));
}

struct TreeEdit
{
    const char* name;
    std::function<void(EditTree&)> apply;
};

// The edits run in this order on one source, each starting from what the previous ones left, so
// adding, removing or reordering an entry changes the rows and names that later entries meet.
const std::vector<TreeEdit>& treeEdits()
{
    // The text set by the reset edit has d at row 4, the row where the edits before it leave d, so
    // the row of the sub-root is the same on both sides of the reset.
    static const std::vector<TreeEdit> edits = {
        {"insert two top-level rows at the front",
         [](EditTree& t) {
             // The second row arrives with children and already marked as expanded, so a tree
             // proxy has to show q1 and q2 at once. The former first row, a1, moves from row 0 to
             // row 2.
             t.insert({}, 0, {"f0", "a3+(q1 q2)"});
         }},
        {"insert a child under an expanded row",
         [](EditTree& t) { t.insert(find(t, "a1"), 1, {"x4"}); }},
        {"insert a child under a collapsed row",
         [](EditTree& t) { t.insert(find(t, "c2"), 0, {"z2"}); }},
        {"insert a grandchild", [](EditTree& t) { t.insert(find(t, "x2"), 2, {"y3"}); }},
        {"insert into the sub-tree", [](EditTree& t) { t.insert(find(t, "d"), 0, {"w0+(v1)"}); }},
        {"rename a top-level row", [](EditTree& t) { t.rename(find(t, "b"), "zz"); }},
        {"rename a child", [](EditTree& t) { t.rename(find(t, "x1"), "x9"); }},
        {"rename inside the sub-tree", [](EditTree& t) { t.rename(find(t, "w1"), "w7"); }},
        {"remove a child", [](EditTree& t) { t.remove(find(t, "a1"), 0, 0); }},
        {"remove top-level rows with an expanded one",
         [](EditTree& t) {
             // a3 came in with the first edit and stands at row 1 here. The range includes its
             // last row, so rows 1 and 2 go, together with their visible descendants.
             const int row = find(t, "a3").row();
             t.remove({}, row, row + 1);
         }},
        {"remove inside the sub-tree",
         [](EditTree& t) {
             const ModelIndex d = find(t, "d");
             // The children of d are w0 w7 w2 w3 by now; rows 1 to 2 are w7 and w2, which leaves
             // w0 and w3.
             t.remove(d, 1, 2);
         }},
        {"move a top-level row to the end", [](EditTree& t) { t.move({}, 0, t.rowCount() - 1); }},
        {"move a top-level row to the front", [](EditTree& t) { t.move({}, t.rowCount() - 2, 0); }},
        {"move a child", [](EditTree& t) { t.move(find(t, "a1"), 0, 1); }},
        {"reset", [](EditTree& t) { t.resetTo("c1 a1+(x1 x2) e5 a2 d+(w1 w2(u1)) b4"); }},
        {"remove every row before the sub-tree",
         [](EditTree& t) { t.remove({}, 0, find(t, "d").row() - 1); }},
    };
    return edits;
}

} // namespace

TEST(ModelProxyEditTable, EveryProxyFollowsTreeEdits)
{
    for (const ProxyCase& proxyCase : proxyCases()) {
        // Brackets hold the children of an item and + marks it as expanded: a1, x2 and d start
        // open, while c2 has the child z1 but starts collapsed. Each case gets its own source, so
        // no case sees the edits of another.
        EditTree source("a1+(x1 x2+(y1 y2) x3) b c2(z1) a2 d+(w1 w2 w3) e3");
        // The source is declared before the stack and the stack before the view, so they are
        // destroyed in the reverse order and nothing outlives the model it reads.
        Stack live = proxyCase.make(source);
        Mirror view(*live.back(), proxyCase.depth);
        // Checks the starting state first, so that a fault in attaching is not put down to the
        // first edit.
        expectFollows(proxyCase, source, live, view, "attaching");
        for (const TreeEdit& edit : treeEdits()) {
            edit.apply(source);
            expectFollows(proxyCase, source, live, view, edit.name);
        }
    }
}

namespace {

struct Entry
{
    String name;
    int value = 0;
};

// Name is added first and is column 0, the column that the edits write to and that most sorting
// cases use; Value is column 1.
struct EntryTraits : FieldTraits<Entry>
{
    EntryTraits()
    {
        Field& name = addField("Name");
        name.displayTextFunction = [](const Entry& e) { return e.name; };
        // Returns false and leaves the entry alone when the text is the same, and true only for a
        // real change.
        name.setFunctions[DisplayRole] = [](Entry& e, const Variant& v) {
            if (v.toString() == e.name)
                return false;
            e.name = v.toString();
            return true;
        };
        // Padding to three digits makes text order agree with number order from 0 to 999: 9
        // becomes 009 and comes before 010.
        addField("Value").displayTextFunction = [](const Entry& e) {
            return String::Format("%03d", e.value);
        };
    }
};

using EntryList = DequeModel<Entry, EntryTraits>;

struct ListEdit
{
    const char* name;
    std::function<void(EntryList&)> apply;
};

ModelSelection rows(std::initializer_list<int> list)
{
    ModelSelection s;
    for (int r : list)
        s.select(ModelIndex(r, 0));
    return s;
}

// Cumulative like the tree edits: the row numbers below are meant for the list as the previous
// entries left it.
const std::vector<ListEdit>& listEdits()
{
    static const std::vector<ListEdit> edits = {
        {"insert in the middle",
         [](EntryList& m) {
             m.insertItem(2, Entry{"a7", 5});
         }},
        {"append",
         [](EntryList& m) {
             m.append(Entry{"b2", 1});
         }},
        {"remove one row without a reset", [](EntryList& m) { m.removeAt(1); }},
        {"remove the last row without a reset", [](EntryList& m) { m.removeAt(m.count() - 1); }},
        {"remove several rows",
         [](EntryList& m) {
             // The list is a1 a7 c2 a2 d e3 here. Rows 0 and 3 are not adjacent, so one call
             // removes two separate ranges and leaves a7 c2 d e3.
             m.removeRows(rows({0, 3}));
         }},
        {"move rows up",
         [](EntryList& m) {
             m.moveRows(rows({2, 3}), -1);
         }},
        {"drag rows to the end",
         [](EntryList& m) {
             // Here -1 is a target that means the end of the list, unlike in the edit before,
             // where it is a step of one row up.
             m.moveRowsTo(rows({0, 1}), -1);
         }},
        {"change a cell",
         [](EntryList& m) { m.setData(ModelIndex(1, 0), Variant(String("zz")), DisplayRole); }},
        {"change a cell to another group",
         [](EntryList& m) { m.setData(ModelIndex(0, 0), Variant(String("c9")), DisplayRole); }},
        {"reset",
         [](EntryList& m) {
             // The rows are replaced directly between the two signals. The first must come before
             // the assignment, while the proxies and the view can still rely on the old rows.
             m.emitAboutToReset();
             m.items() = {Entry{"d1", 4}, Entry{"a1", 8}, Entry{"d2", 2}, Entry{"c5", 6}};
             m.emitStructureReset();
         }},
        {"clear", [](EntryList& m) { m.clear(); }},
        {"fill again",
         [](EntryList& m) {
             // Starts from the empty list that clear left. The names repeat as e0 e1 e0 e1 e0
             // while the values fall from 9 to 5, so sorting by name has ties to keep in a stable
             // order.
             for (int i = 0; i < 5; ++i)
                 m.append(Entry{String::Format("e%d", i % 2), 9 - i});
         }},
    };
    return edits;
}

} // namespace

// Runs the cases over a source without child rows, which makes its changes through the calls of
// DequeModel instead of those of EditTree.
TEST(ModelProxyEditTable, EveryFlatProxyFollowsRecordListEdits)
{
    for (const ProxyCase& proxyCase : proxyCases()) {
        if (proxyCase.needsTree)
            continue;
        EntryList source;
        for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{
                 {"a1", 3}, {"b", 7}, {"c2", 2}, {"a2", 9}, {"d", 4}, {"e3", 1}})
            source.append(Entry{name, value});
        Stack live = proxyCase.make(source);
        Mirror view(*live.back(), proxyCase.depth);
        expectFollows(proxyCase, source, live, view, "attaching");
        for (const ListEdit& edit : listEdits()) {
            edit.apply(source);
            expectFollows(proxyCase, source, live, view, edit.name);
        }
    }
}
