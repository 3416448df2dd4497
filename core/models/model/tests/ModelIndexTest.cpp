/*
 * Pins down ModelIndex as a value made of a row, a column stored in 31 bits and an optional
 * reference-counted payload. The payload tests count live ParentRow objects and references, so a
 * leak or a double release shows up as a wrong number. The setRow and offset tests add a
 * TreeModel, which supplies the row and column bounds and rebuilds child indexes under their
 * parent.
 */
#include "core/models/model/ModelIndex.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace korr;
using korr::testing::ParentRow;
using korr::testing::TreeModel;

TEST(ModelIndex, ColumnKeepsThirtyOneBits)
{
    // A stored column is the low 31 bits, sign-extended. 0x7FFFFFFF has all of them set and reads
    // back as -1; kMaxColumn + 1 is 0x40000000, whose one set bit is the stored sign, so it wraps
    // to kMinColumn.
    struct Case
    {
        int column;
        int readBack;
    } cases[] = {
        {-1, -1},
        {0x7FFFFFFF, -1},
        {ModelIndex::kMaxColumn, ModelIndex::kMaxColumn},
        {ModelIndex::kMaxColumn + 1, ModelIndex::kMinColumn},
        {ModelIndex::kMinColumn, ModelIndex::kMinColumn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelIndex(3, c.column).column(), c.readBack) << c.column;
    EXPECT_EQ(ModelIndex(3, -1), ModelIndex(3, 0x7FFFFFFF));
    EXPECT_EQ(ModelIndex(-1, 0x7FFFFFFF), ModelIndex::invalid());
}

TEST(ModelIndex, EqualityGoesThroughThePayload)
{
    int alive = 0;
    {
        const ModelIndex a(1, 2, new ParentRow(4, &alive));
        const ModelIndex b(1, 2, new ParentRow(4, &alive));
        const ModelIndex other(1, 2, new ParentRow(5, &alive));
        const ModelIndex plain(1, 2);
        // Separate payload objects holding the same 4 compare equal, so equality asks the payload
        // and does not compare addresses.
        EXPECT_EQ(a, b);
        EXPECT_NE(a, other);
        EXPECT_NE(a, plain);
        EXPECT_NE(plain, a);
        EXPECT_NE(a, ModelIndex(1, 3, a.privateData()));
        EXPECT_TRUE(a.isValid());
        EXPECT_FALSE(ModelIndex().isValid());
        // A single -1 does not make an index invalid: this one names a whole column.
        EXPECT_TRUE(ModelIndex(-1, 0).isValid());
        EXPECT_EQ(ModelIndex::invalid(), ModelIndex::root());
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ModelIndex, CopiesAndMovesShareOneReferenceEach)
{
    int alive = 0;
    // The indexes own the payload. This raw pointer is good for reading the count as long as one
    // of them still holds it, which copy does to the end of the block.
    auto* payload = new ParentRow(1, &alive);
    {
        ModelIndex a(0, 0, payload);
        ModelIndex copy = a;
        EXPECT_EQ(payload->refCount(), 2);
        ModelIndex moved = std::move(a);
        EXPECT_EQ(payload->refCount(), 2);
        EXPECT_EQ(a.privateData(), nullptr);
        EXPECT_FALSE(a.holdsReference());
        // Overwriting drops the reference taken over from a, leaving the one held by copy.
        moved = ModelIndex(7, 7);
        EXPECT_EQ(payload->refCount(), 1);
        const ModelIndex& same = copy;
        copy = same; // self-assignment keeps the reference
        EXPECT_EQ(payload->refCount(), 1);
        // The temporary briefly holds a second reference; the count is back to 1 once it is gone.
        copy = ModelIndex(copy); // assignment from a copy of itself
        EXPECT_EQ(payload->refCount(), 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ModelIndex, SetRow)
{
    ModelIndex plain(2, 3);
    plain.setRow(5);
    EXPECT_EQ(plain, ModelIndex(5, 3));

    ModelIndex withPayload(2, 3, new ParentRow(0));
    // Setting the row it already has passes without a model. A different row throws and leaves row
    // 2 in place.
    EXPECT_NO_THROW(withPayload.setRow(2));
    try {
        withPayload.setRow(4);
        FAIL() << "setRow without a model must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "ModelIndex::setRow suspicious state");
    }
    EXPECT_EQ(withPayload.row(), 2);

    // With a model the index is rebuilt under its parent.
    TreeModel tree(5, 3);
    ModelIndex child = tree.index(1, 2, ModelIndex(4, 0));
    child.setRow(0, &tree);
    EXPECT_EQ(child, tree.index(0, 2, ModelIndex(4, 0)));
}

TEST(ModelIndex, Offset)
{
    // Five top-level rows, three rows under (4, 0) and four columns, so from (1, 1) the furthest
    // valid move is +3 rows and +2 columns. A refused move leaves the index as it was.
    TreeModel tree(5, 3, 4);
    struct Case
    {
        ModelIndex start;
        int columnDelta;
        int rowDelta;
        bool ok;
        ModelIndex result;
    } cases[] = {
        {ModelIndex(1, 1), 2, 3, true, ModelIndex(4, 3)},
        {ModelIndex(1, 1), 0, -2, false, ModelIndex(1, 1)},  // below row 0
        {ModelIndex(1, 1), 3, 0, false, ModelIndex(1, 1)},   // beyond the last column
        {ModelIndex(1, 1), 0, 4, false, ModelIndex(1, 1)},   // beyond the last row
        {ModelIndex(2, -1), 5, 1, true, ModelIndex(3, -1)},  // a whole row keeps its column
        {ModelIndex(-1, 2), 1, -9, true, ModelIndex(-1, 3)}, // a whole column keeps its row
    };
    for (Case& c : cases) {
        ModelIndex index = c.start;
        EXPECT_EQ(index.offset(tree, c.columnDelta, c.rowDelta), c.ok)
            << c.start.row() << "," << c.start.column();
        EXPECT_EQ(index, c.result);
    }
    // Children are bounded by their parent's row count and stay under it.
    ModelIndex child = tree.index(0, 0, ModelIndex(4, 0));
    EXPECT_TRUE(child.offset(tree, 0, 2));
    EXPECT_EQ(child, tree.index(2, 0, ModelIndex(4, 0)));
    EXPECT_FALSE(child.offset(tree, 0, 1));
}
