/*
 * Exercises ModelSelection as an ordered list of indexes with an anchor and a current index beside
 * it. Plain add leaves those two alone, while select and selectRange move them even if nothing new
 * is added. The text tests feed toText output and handwritten input to fromText, which replaces
 * the old content, applies the range first and then selects the listed indexes, so the last one
 * listed becomes the anchor. The archive tests make the same round trip through a binary stream.
 */
#include "core/models/model/ModelSelection.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/testsupport/ModelTestSupport.h"

#include "core/foundation/archive/Archive.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace korr;
using korr::testing::ParentRow;
using korr::testing::TreeModel;

namespace {

// Reduces a selection to (row, column) pairs in stored order. Payloads are dropped, so a child
// index and a top-level one with the same row and column look alike here; telling them apart takes
// a comparison of the indexes themselves.
std::vector<std::pair<int, int>> cells(const ModelSelection& s)
{
    std::vector<std::pair<int, int>> out;
    for (const ModelIndex& i : s)
        out.emplace_back(i.row(), i.column());
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

} // namespace

TEST(ModelSelection, AddSelectRemoveToggle)
{
    ModelSelection s;
    EXPECT_FALSE(s.add(ModelIndex()));
    EXPECT_TRUE(s.add(ModelIndex(1, 0)));
    EXPECT_FALSE(s.add(ModelIndex(1, 0)));
    EXPECT_TRUE(s.select(ModelIndex(2, 0)));
    EXPECT_EQ(s.anchor(), ModelIndex(2, 0));
    EXPECT_EQ(s.current(), ModelIndex(2, 0));
    EXPECT_FALSE(s.select(ModelIndex(1, 0))); // present: anchor and current still move
    EXPECT_EQ(s.current(), ModelIndex(1, 0));
    // (1, 0) is present and goes; (5, 5) is absent and is appended at the end.
    s.toggle(ModelIndex(1, 0));
    s.toggle(ModelIndex(5, 5));
    EXPECT_EQ(cells(s), (Cells{{2, 0}, {5, 5}}));
    EXPECT_TRUE(s.remove(ModelIndex(2, 0)));
    EXPECT_FALSE(s.remove(ModelIndex(2, 0)));
    EXPECT_EQ(s.at(0), ModelIndex(5, 5));
    // One entry is left, so position 1 is past the end. That and a negative position give an
    // invalid index instead of throwing.
    EXPECT_EQ(s.at(1), ModelIndex());
    EXPECT_EQ(s.at(-1), ModelIndex());
    EXPECT_EQ(ModelSelection().first(), ModelIndex());

    // Payload equality counts as presence.
    ModelSelection p;
    EXPECT_TRUE(p.add(ModelIndex(0, 0, new ParentRow(3))));
    EXPECT_FALSE(p.add(ModelIndex(0, 0, new ParentRow(3))));
    EXPECT_TRUE(p.contains(ModelIndex(0, 0, new ParentRow(3))));
    EXPECT_FALSE(p.contains(ModelIndex(0, 0)));
}

TEST(ModelSelection, MergeRemoveIfEqualityAndSwap)
{
    ModelSelection a(ModelIndex(0, 0));
    ModelSelection b;
    b.add(ModelIndex(3, 1));
    b.add(ModelIndex(0, 0));
    b.add(ModelIndex(4, 1));
    // Missing indexes are appended in b's order and (0, 0) is skipped. The anchor ends on the last
    // merged index; b was filled with add and has no anchor of its own to hand over.
    a.merge(b);
    EXPECT_EQ(cells(a), (Cells{{0, 0}, {3, 1}, {4, 1}}));
    EXPECT_EQ(a.anchor(), ModelIndex(4, 1));
    // Merging with itself reads the same list it would append to; nothing is missing, so the count
    // stays at 3.
    a.merge(a);
    EXPECT_EQ(a.count(), 3);

    // The result tells whether anything was removed, so the same predicate gives false the second
    // time.
    EXPECT_TRUE(a.removeIf([](const ModelIndex& i) { return i.column() == 1; }));
    EXPECT_FALSE(a.removeIf([](const ModelIndex& i) { return i.column() == 1; }));
    EXPECT_EQ(cells(a), (Cells{{0, 0}}));

    // Anchor and current take no part in equality; order does.
    ModelSelection c(ModelIndex(0, 0));
    c.setAnchorAndCurrent(ModelIndex(9, 9), ModelIndex(8, 8));
    EXPECT_EQ(a, c);
    ModelSelection d, e;
    d.add(ModelIndex(1, 0));
    d.add(ModelIndex(2, 0));
    e.add(ModelIndex(2, 0));
    e.add(ModelIndex(1, 0));
    EXPECT_NE(d, e);

    // The anchor and current index travel with the list: d had neither and now has those of c.
    d.swap(c);
    EXPECT_EQ(d.anchor(), ModelIndex(9, 9));
    EXPECT_EQ(cells(c), (Cells{{1, 0}, {2, 0}}));
    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_FALSE(c.anchor().isValid());
}

TEST(ModelSelection, SelectRange)
{
    // The corners may come in either order: (2, 1) and (0, 3) span rows 0 to 2 and columns 1 to 3,
    // added row by row. A -1 in one corner's column is enough to select whole rows, and the other
    // corner's column 2 is then ignored. (-1, -1) paired with a whole column selects nothing.
    struct Case
    {
        ModelIndex a, b;
        Cells expected;
    } cases[] = {
        {ModelIndex(2, 1),
         ModelIndex(0, 3),
         {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}},
        // Whole rows when a column is -1.
        {ModelIndex(3, -1), ModelIndex(1, 2), {{1, -1}, {2, -1}, {3, -1}}},
        // Whole columns when a row is -1, in either direction.
        {ModelIndex(-1, 1), ModelIndex(-1, 3), {{-1, 1}, {-1, 2}, {-1, 3}}},
        {ModelIndex(-1, 3), ModelIndex(-1, 1), {{-1, 1}, {-1, 2}, {-1, 3}}},
        {ModelIndex(-1, -1), ModelIndex(-1, 2), {}},
    };
    for (const Case& c : cases) {
        ModelSelection s;
        EXPECT_EQ(s.selectRange(c.a, c.b), !c.expected.empty());
        EXPECT_EQ(cells(s), c.expected) << c.a.row() << "," << c.a.column();
        // Anchor and current are the corners as passed, not the sorted ones, and are set even when
        // the range came out empty.
        EXPECT_EQ(s.anchor(), c.a);
        EXPECT_EQ(s.current(), c.b);
    }

    // Cells already present are not added twice; the range still moves the anchor.
    ModelSelection s(ModelIndex(1, 1));
    EXPECT_TRUE(s.selectRange(ModelIndex(0, 1), ModelIndex(1, 1)));
    // (1, 1) keeps its place at the front; (0, 1) goes behind it although its row is lower.
    EXPECT_EQ(cells(s), (Cells{{1, 1}, {0, 1}}));
    EXPECT_FALSE(s.selectRange(ModelIndex(0, 1), ModelIndex(1, 1)));

    // Through a model the indexes are the model's own; deselect removes them.
    TreeModel tree(5, 2);
    ModelSelection m;
    m.selectRange(ModelIndex(0, 0), ModelIndex(1, 1), &tree);
    EXPECT_EQ(m.count(), 4);
    EXPECT_TRUE(m.deselectRange(ModelIndex(1, 0), ModelIndex(1, 1), &tree));
    EXPECT_EQ(cells(m), (Cells{{0, 0}, {0, 1}}));
    EXPECT_FALSE(m.deselectRange(ModelIndex(3, 0), ModelIndex(3, 1), &tree));
}

TEST(ModelSelection, ShiftIsAllOrNothing)
{
    // Five rows, no children, three columns. shift takes the column delta first and then the row
    // delta, as ModelIndex::offset does.
    TreeModel tree(5, 0, 3);
    ModelSelection s;
    s.add(ModelIndex(1, 0));
    s.add(ModelIndex(0, 2));
    s.setAnchorAndCurrent(ModelIndex(1, 0), ModelIndex(0, 2));

    // (1, 0) comes first and could move up by itself, so the list would end up half moved if
    // entries were changed before all of them had been checked.
    EXPECT_FALSE(s.shift(tree, 0, -1)); // (0, 2) would leave the model
    EXPECT_EQ(cells(s), (Cells{{1, 0}, {0, 2}}));
    EXPECT_EQ(s.anchor(), ModelIndex(1, 0));
    EXPECT_FALSE(s.shift(tree, 1, 0));

    EXPECT_TRUE(s.shift(tree, 0, 2));
    EXPECT_EQ(cells(s), (Cells{{3, 0}, {2, 2}}));
    EXPECT_EQ(s.anchor(), ModelIndex(3, 0));
    EXPECT_EQ(s.current(), ModelIndex(2, 2));
}

TEST(ModelSelection, RowsAndWholeRowsOrColumns)
{
    ModelSelection s;
    for (auto [r, c] : Cells{{3, 0}, {3, 1}, {1, 0}, {-1, 2}, {3, 2}, {1, 1}})
        s.add(ModelIndex(r, c));
    std::vector<int> rows;
    s.rows(rows);
    // Only neighbouring repeats collapse: rows 3, 3, 1, -1, 3, 1 give 3, 1, 3, 1, with the -1 of
    // the whole column skipped. sortedRows removes the remaining repeats as well.
    EXPECT_EQ(rows, (std::vector<int>{3, 1, 3, 1}));
    EXPECT_EQ(s.sortedRows(), (std::vector<int>{1, 3}));

    ModelSelection wholeRows = s;
    wholeRows.setAnchorAndCurrent(ModelIndex(3, 0), ModelIndex(1, 1));
    wholeRows.toWholeRows();
    // The whole column (-1, 2) has no row and is dropped. The other five are converted one for
    // one, so repeats stay in the list, which add would have refused.
    EXPECT_EQ(cells(wholeRows), (Cells{{3, -1}, {3, -1}, {1, -1}, {3, -1}, {1, -1}}));
    EXPECT_EQ(wholeRows.anchor(), ModelIndex(3, -1));
    EXPECT_EQ(wholeRows.current(), ModelIndex(1, -1));

    ModelSelection wholeColumns = s;
    wholeColumns.add(ModelIndex(4, -1));
    wholeColumns.setAnchorAndCurrent(ModelIndex(3, 0), ModelIndex(1, 1));
    wholeColumns.toWholeColumns();
    // Here (4, -1) is dropped for want of a column, and (-1, 2), already a whole column, passes
    // through unchanged.
    EXPECT_EQ(cells(wholeColumns), (Cells{{-1, 0}, {-1, 1}, {-1, 0}, {-1, 2}, {-1, 2}, {-1, 1}}));
    EXPECT_EQ(wholeColumns.anchor(), ModelIndex(-1, 0));

    ModelSelection tree;
    tree.add(ModelIndex(2, 0, new ParentRow(1)));
    // An index with a payload cannot become a whole column, so the conversion throws.
    EXPECT_THROW(tree.toWholeColumns(), Exception);
}

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

TEST(ModelSelectionText, WritesExactly)
{
    TreeModel tree(5, 3);
    ModelSelection s;
    s.add(ModelIndex(2, 0));
    s.add(tree.index(1, 3, ModelIndex(4, 0)));
    // An index is written as a path of [row, column] pairs from the top level down, so (1, 3)
    // under (4, 0) becomes [[4,0],[1,3]]. The range key is absent because add set neither anchor
    // nor current.
    EXPECT_EQ(s.toText(&tree), R"({"indices":[[[2,0]],[[4,0],[1,3]]]})");

    s.setAnchorAndCurrent(ModelIndex(2, 1), tree.index(0, 2, ModelIndex(3, 0)));
    EXPECT_EQ(s.toText(&tree),
              R"({"range":[[[2,1]],[[3,0],[0,2]]],"indices":[[[2,0]],[[4,0],[1,3]]]})");

    // Without a model every index is top-level; a range alone; nothing at all.
    EXPECT_EQ(s.toText(nullptr), R"({"range":[[[2,1]],[[0,2]]],"indices":[[[2,0]],[[1,3]]]})");
    ModelSelection range;
    range.setAnchorAndCurrent(ModelIndex(0, -1), ModelIndex(-1, 0x3FFFFFFF));
    // Both ends are valid with just one -1 apiece, so the range is written; the empty index list
    // leaves its key out.
    EXPECT_EQ(range.toText(nullptr), R"({"range":[[[0,-1]],[[-1,1073741823]]]})");
    EXPECT_EQ(ModelSelection().toText(&tree), "{}");
}

TEST(ModelSelectionText, ReadsWhatItWrites)
{
    TreeModel tree(5, 3);
    ModelSelection s;
    s.add(ModelIndex(2, 0));
    s.add(tree.index(1, 3, ModelIndex(4, 0)));
    s.add(ModelIndex(-1, 2));
    ModelSelection back;
    const auto result = back.fromText(&tree, String(s.toText(&tree)));
    EXPECT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(back, s);
    // The payload shows that the child was rebuilt through the model and not read as a plain (1,
    // 3).
    EXPECT_NE(back.at(1).privateData(), nullptr);
    // Each index was selected: the last one is anchor and current.
    EXPECT_EQ(back.anchor(), ModelIndex(-1, 2));
}

TEST(ModelSelectionText, AcceptedForms)
{
    TreeModel tree(5, 3);
    struct Case
    {
        const char* text;
        Cells cells;
        ModelIndex anchor;
    } cases[] = {
        // A bare array of paths; a path may be a single pair, a pair's column optional.
        {"[[[1,2]],[3,4],[5]]", {{1, 2}, {3, 4}, {5, -1}}, ModelIndex(5, -1)},
        {" { \"other\" : {\"x\":[1,{}]}, \"indices\" : [ [ [0 , 1] ] ] } ",
         {{0, 1}},
         ModelIndex(0, 1)},
        // The range applies selectRange, the indices select each.
        {R"({"range":[[[0,0]],[[1,1]]]})", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, ModelIndex(0, 0)},
        {R"({"range":[[0,0],[1,0]],"indices":[[[4,0],[2,1]]]})",
         {{0, 0}, {1, 0}, {2, 1}},
         tree.index(2, 1, ModelIndex(4, 0))},
        {"{}", {}, ModelIndex()},
        {"[]", {}, ModelIndex()},
    };
    for (const Case& c : cases) {
        // Starts with an entry so that a leftover (9, 9) would show if fromText added to the old
        // content; even {} and [] must clear it.
        ModelSelection s(ModelIndex(9, 9));
        const auto result = s.fromText(&tree, String(c.text));
        EXPECT_TRUE(result.ok) << c.text << ": " << result.errorText;
        EXPECT_EQ(cells(s), c.cells) << c.text;
        EXPECT_EQ(s.anchor(), c.anchor) << c.text;
    }
    // Nested pairs are built under their parent, or plainly without a model.
    ModelSelection s;
    ASSERT_TRUE(s.fromText(&tree, String("[[[4,0],[1,3]]]")).ok);
    EXPECT_EQ(s.at(0), tree.index(1, 3, ModelIndex(4, 0)));
    ASSERT_TRUE(s.fromText(nullptr, String("[[[4,0],[1,3]]]")).ok);
    EXPECT_EQ(s.at(0), ModelIndex(1, 3));
}

TEST(ModelSelectionText, ErrorsLeaveTheSelectionEmpty)
{
    // Line and column count from 1 and point at the start of the offending token: in [[1,2,3]]
    // that is the third number at column 7, and for the open string its quote at column 17. Input
    // that ends too early is reported just past its last character. 1073741824 is kMaxColumn + 1
    // and is an error here, whereas the ModelIndex constructor would wrap it to kMinColumn.
    struct Case
    {
        const char* text;
        const char* message;
        int line;
        int column;
    } cases[] = {
        {"", "expect: unexpected symbol", 1, 1},
        {"{\"indices\":[[[1,2]]]", "expect: unexpected symbol", 1, 21},
        {"{\"indices\":[[[1,2]]]}\n x", "expect: unexpected symbol", 2, 2},
        {"[[]]", "expect: unexpected symbol", 1, 3},
        {"[[1,2,3]]", "expect: unexpected symbol", 1, 7},
        {"[[1.5,2]]", "expect: integer", 1, 3},
        {"[[1,\"a\"]]", "expect: integer", 1, 5},
        {"[[4294967296]]", "expect: integer", 1, 3},
        {"[[0,1073741824]]", "expect: integer", 1, 5},
        {"{\"range\":[[[0,0]]]}", "expect: unexpected symbol", 1, 18},
        {"{\"range\":[[[0,0]],[[0,0]],[[0,0]]]}", "expect: unexpected symbol", 1, 27},
        {"{\"indices\":[[[1,\"open", "unterminated string", 1, 17},
        {"[[-]]", "expect: integer", 1, 3},
        {"[[1e3]]", "expect: integer", 1, 3},
    };
    TreeModel tree(5, 3);
    for (const Case& c : cases) {
        ModelSelection s(ModelIndex(9, 9));
        const auto result = s.fromText(&tree, String(c.text));
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.errorText.ToStdString(), c.message) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_EQ(result.column, c.column) << c.text;
        EXPECT_TRUE(s.isEmpty()) << c.text;
        EXPECT_FALSE(s.anchor().isValid()) << c.text;
    }
}

TEST(ModelSelectionText, RefusesRangesTooLargeToHold)
{
    ModelSelection s;
    // About 2 * 10^15 cells, more than 32 bits can count, so the size has to be worked out in a
    // wider type and checked before the first index is added.
    auto result = s.fromText(nullptr, String("{\"range\":[[0,0],[2000000000,1000000]]}"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, "selection range too large");
    EXPECT_TRUE(s.isEmpty());
    // Whole columns count towards the limit too: 0 to 1073741823 is 2^30 indexes.
    result = s.fromText(nullptr, String("{\"range\":[[-1,0],[-1,1073741823]]}"));
    EXPECT_FALSE(result.ok);
    // The largest one allowed is applied.
    result = s.fromText(nullptr, String("{\"range\":[[0,0],[255,255]]}"));
    EXPECT_TRUE(result.ok);
    // 256 rows by 256 columns make 65536, exactly the limit, so the bound is inclusive.
    EXPECT_EQ(static_cast<std::uint64_t>(s.count()), ModelSelection::kMaxTextRangeCount);
}

TEST(ModelSelectionArchive, RoundTripsThroughABinaryArchive)
{
    korr::ModelSelection written;
    written.add(korr::ModelIndex(2, 1));
    written.add(korr::ModelIndex(5, -1));
    written.setAnchorAndCurrent(korr::ModelIndex(2, 1), korr::ModelIndex(5, -1));
    std::stringstream stream;
    {
        // A stringstream is both an input and an output stream; the cast settles which side the
        // archive is given.
        korr::Archive out(static_cast<std::ostream&>(stream), korr::ArchiveWrite);
        written.serialize(out);
    }
    // The entry put in here must be gone after reading, since serialize replaces the content when
    // loading.
    korr::ModelSelection read(korr::ModelIndex(9, 9));
    korr::Archive in(static_cast<std::istream&>(stream), korr::ArchiveRead);
    read.serialize(in);
    EXPECT_EQ(read, written);
    // Equality ignores anchor and current, so they need checks of their own.
    EXPECT_EQ(read.anchor(), written.anchor());
    EXPECT_EQ(read.current(), written.current());
}

TEST(ModelSelectionArchive, AHugeCountEndsInAReadErrorNotAnAllocation)
{
    // Announces 2147483647 entries with just four more bytes behind the count. Reading has to fail
    // when the stream runs out; room reserved from the count up front would take gigabytes.
    std::int32_t words[2] = {0x7FFFFFFF, 1};
    // The length is passed explicitly because the second word contains zero bytes, which would end
    // a C string early.
    std::stringstream stream(std::string(reinterpret_cast<const char*>(words), sizeof words));
    korr::Archive in(static_cast<std::istream&>(stream), korr::ArchiveRead);
    korr::ModelSelection read;
    EXPECT_ANY_THROW(read.serialize(in));
}

TEST(ModelSelectionText, ALargeSelectionReadsBackWhole)
{
    // Written as a range plus every index: reading it back finds each index
    // already present, which must not cost a walk of the whole selection.
    korr::ModelSelection written;
    // 5 rows by 13001 columns make 65005 cells; the whole-row index selected next is one more.
    written.selectRange(korr::ModelIndex(0, 0), korr::ModelIndex(4, 13000));
    written.select(korr::ModelIndex(2, -1));
    korr::ModelSelection read;
    ASSERT_TRUE(read.fromText(nullptr, korr::String(written.toText(nullptr))).ok);
    // select left anchor and current on (2, -1), and the range is applied before the list, so that
    // index comes back at the front and not at the end. Equality depends on order and would not
    // hold; the count and the contents do.
    EXPECT_EQ(read.count(), written.count());
    EXPECT_TRUE(read.contains(korr::ModelIndex(4, 13000)));
    EXPECT_FALSE(read.contains(korr::ModelIndex(5, 0)));
}
