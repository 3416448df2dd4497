/*
 * Checks how objects found in a definition, and the objects they depend on, become a four-column
 * tree of rows. Each test builds options in a local vector, wraps them in FindRecords and reads
 * them back from the records themselves or through the indexes and signals of a FindModel. The
 * vector is declared before the records and the model, so the options are destroyed last. The
 * later tests cover the limits: loops and shared branches, indexes kept past clear(), and
 * definitions that need a cap on the number of records.
 */
#include "app/calmodel/FindModel.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korr {
namespace {

// An option whose dependencies the test chooses.
class DependentOption : public vellora::Option
{
public:
    // Borrowed pointers. Entries may be null, repeat, or lead back to this option; the tests use
    // all three.
    std::vector<vellora::MetaObject*> dependencies;
    int dependencyCount() const override { return int(dependencies.size()); }
    vellora::MetaObject* getDependency(int index, vellora::ICalibration*) const override
    {
        // at() throws for an index outside the list, and a negative index becomes a huge size_t,
        // so a walk past dependencyCount() fails the test instead of reading stray memory.
        return dependencies.at(std::size_t(index));
    }
};

// The returned pointer stays good while the vector grows, because only the unique_ptrs move. The
// default address 0xFFFFFFFF marks an option without an address: setAddress() is then skipped, so
// this value cannot be given as a real address here.
DependentOption* makeOption(std::vector<std::unique_ptr<DependentOption>>& owner, const char* name,
                            std::uint32_t address = 0xFFFFFFFFu)
{
    owner.push_back(std::make_unique<DependentOption>());
    DependentOption* o = owner.back().get();
    o->setName(name);
    o->setDataType(11);
    if (address != 0xFFFFFFFFu)
        o->setAddress(address, 1);
    return o;
}

TEST(FindModelTest, AddressTextIsPaddedByMagnitude)
{
    struct Case
    {
        std::uint32_t address;
        const char* text;
    };
    // The pairs sit on both sides of each step in width: two digits up to 0xFF, four up to 0xFFFF,
    // eight above. 0x12345 therefore gains three leading zeros.
    const Case cases[] = {
        {0x0, "0x00"},      {0xFF, "0xFF"},          {0x100, "0x0100"},         {0x1F4, "0x01F4"},
        {0xFFFF, "0xFFFF"}, {0x12345, "0x00012345"}, {0xABCDEF01, "0xABCDEF01"}};
    std::vector<std::unique_ptr<DependentOption>> owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FindRecord r(*makeOption(owner, "o", c.address));
        EXPECT_EQ(r.addressText(), String(c.text));
        EXPECT_EQ(r.size(), 1);
    }
}

// Calls the formatter directly, since the options here take 32-bit addresses. Past 0xFFFFFFFF the
// width goes from eight digits straight to sixteen.
TEST(FindModelTest, AddressTextBeyondThirtyTwoBits)
{
    struct Case
    {
        std::uint64_t value;
        const char* text;
    };
    const Case cases[] = {{0x10000, "0x00010000"},
                          {0xFFFFFFFFull, "0xFFFFFFFF"},
                          {0x100000000ull, "0x0000000100000000"},
                          {0xFEDCBA9876543210ull, "0xFEDCBA9876543210"}};
    for (const Case& c : cases)
        EXPECT_EQ(korr::hexAddressText(c.value), String(c.text)) << c.text;
}

TEST(FindModelTest, RowsShowNameKindAddressAndSize)
{
    std::vector<std::unique_ptr<DependentOption>> owner;
    FindModel model;
    model.addRecord(makeRC<FindRecord>(*makeOption(owner, "Idle", 0x1F4)));
    model.addRecord(makeRC<FindRecord>(*makeOption(owner, "Unplaced")));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.columnTitle(2), String("Address"));

    const ModelIndex idle = model.index(0, 0);
    EXPECT_EQ(model.text(idle, DisplayRole), String("Idle"));
    // The kind only has to be present, so its wording can change without breaking this test.
    EXPECT_FALSE(model.text(model.index(0, 1), DisplayRole).empty());
    EXPECT_EQ(model.text(model.index(0, 2), DisplayRole), String("0x01F4"));
    EXPECT_EQ(model.text(model.index(0, 3), DisplayRole), String("1"));
    EXPECT_TRUE(model.text(idle, SecondTextRole).empty());
    EXPECT_EQ(model.flags(idle).bits(), 5u);
    EXPECT_EQ(model.columnSpan(idle), 1);
    // No address: empty cell, size 0.
    EXPECT_TRUE(model.text(model.index(1, 2), DisplayRole).empty());
    EXPECT_EQ(model.text(model.index(1, 3), DisplayRole), String("0"));
    // Two rows exist, so row 2 is one past the end and must give an invalid index.
    EXPECT_FALSE(model.index(2, 0).isValid());
}

TEST(FindModelTest, DependentsNestDepthFirst)
{
    std::vector<std::unique_ptr<DependentOption>> owner;
    DependentOption* a = makeOption(owner, "A");
    DependentOption* b = makeOption(owner, "B");
    DependentOption* c = makeOption(owner, "C");
    DependentOption* d = makeOption(owner, "D");
    // The null entry takes no row: D is third in this list but becomes row 1 under A.
    a->dependencies = {b, nullptr, d};
    b->dependencies = {c};
    d->dependencies = {c}; // C stands in two branches
    c->dependencies = {a}; // a loop back to the top is left out
    auto top = makeRC<FindRecord>(*a);
    top->addDependents(*a);
    FindModel model;
    model.addRecord(top);

    const ModelIndex ai = model.index(0, 0);
    ASSERT_TRUE(model.hasChildren(ai));
    ASSERT_EQ(model.rowCount(ai), 2);
    const ModelIndex bi = model.index(0, 0, ai);
    const ModelIndex di = model.index(1, 0, ai);
    EXPECT_EQ(model.text(bi, DisplayRole), String("B"));
    EXPECT_EQ(model.text(di, DisplayRole), String("D"));
    const ModelIndex ci = model.index(0, 0, bi);
    EXPECT_EQ(model.text(ci, DisplayRole), String("C"));
    EXPECT_EQ(model.text(model.index(0, 0, di), DisplayRole), String("C"));
    // C depends on A, which is already on the path A, B, C, so C ends as a leaf here.
    EXPECT_FALSE(model.hasChildren(ci));

    EXPECT_EQ(model.parent(ci), bi);
    EXPECT_EQ(model.parent(bi), ai);
    EXPECT_FALSE(model.parent(ai).isValid());
    // Each branch has a C of its own. The one under D must name D, row 1, as its parent and not B,
    // row 0.
    EXPECT_EQ(model.parent(model.index(0, 0, di)).row(), 1);
}

TEST(FindModelTest, ClearAnnouncesRemovalOnlyOfRowsThatWere)
{
    std::vector<std::unique_ptr<DependentOption>> owner;
    FindModel model;
    std::vector<std::pair<int, int>> removed;
    int inserted = 0, resets = 0;
    model.rowsRemoved.connect(
        [&](const ModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    // Keeps the first row of the latest insertion, not a count: 1 after two additions means that
    // the second record went in at row 1.
    model.rowsInserted.connect([&](const ModelIndex&, int first, int) { inserted = first; });
    model.reset.connect([&] { ++resets; });

    // An empty model has no valid range of rows to announce, but listeners still get the reset.
    model.clear();
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(resets, 1);

    model.addRecord(makeRC<FindRecord>(*makeOption(owner, "A")));
    model.addRecord(makeRC<FindRecord>(*makeOption(owner, "B")));
    EXPECT_EQ(inserted, 1);
    const ModelIndex held = model.index(1, 0);
    model.clear();
    // Both rows leave in one announcement, and its bounds are inclusive.
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(model.rowCount(), 0);
    // An index from before the clear reaches nothing.
    EXPECT_TRUE(model.text(held, DisplayRole).empty());
}

// Indexes of nested rows keep their parent records alive after clear(),
// but not the tree above them: they must reach nothing and walk nowhere.
TEST(FindModelTest, NestedIndexesHeldAcrossClearReachNothing)
{
    std::vector<std::unique_ptr<DependentOption>> owner;
    DependentOption* a = makeOption(owner, "A");
    DependentOption* b = makeOption(owner, "B");
    b->dependencies = {makeOption(owner, "C")};
    a->dependencies = {b};
    FindModel model;
    // Declared outside the block so that they outlive `top`. Once the block ends, the test holds
    // no record directly, only these indexes.
    ModelIndex bi, ci;
    {
        auto top = makeRC<FindRecord>(*a);
        top->addDependents(*a);
        model.addRecord(top);
        bi = model.index(0, 0, model.index(0, 0));
        ci = model.index(0, 0, bi);
    }
    // Proves that the index did reach C before the clear; otherwise the empty results below would
    // show nothing.
    ASSERT_EQ(model.text(ci, DisplayRole), String("C"));
    model.clear();
    for (const ModelIndex& held : {bi, ci}) {
        EXPECT_TRUE(model.text(held, DisplayRole).empty());
        EXPECT_EQ(model.rowCount(held), 0);
        EXPECT_FALSE(model.hasChildren(held));
        EXPECT_FALSE(model.parent(held).isValid());
        EXPECT_FALSE(model.index(0, 0, held).isValid());
    }
}

// The number of records below `record` and the depth of the deepest.
int recordsUnder(const FindRecord& record, int& depth)
{
    int total = 0;
    depth = 0;
    // An explicit stack, because a chain may be as deep as the cap on records and recursion would
    // go equally deep.
    std::vector<std::pair<const FindRecord*, int>> open{{&record, 0}};
    while (!open.empty()) {
        const auto [r, d] = open.back();
        open.pop_back();
        depth = std::max(depth, d);
        // Children are counted when their parent is visited, so the starting record is left out: a
        // top with two leaves gives a total of 2 and a depth of 1.
        total += r->childCount();
        for (int i = 0; i < r->childCount(); ++i)
            open.emplace_back(r->child(i), d + 1);
    }
    return total;
}

// Dependencies come from the definition file: a very long chain, or a chain
// in which each object depends twice on the next (a tree doubling at each
// level), must neither exhaust the stack nor grow without bound.
TEST(FindModelTest, DependentsOfADefinitionAreBounded)
{
    struct Case
    {
        const char* what;
        int objects;
        int dependenciesOnNext;
    };
    // The long chain offers 19999 dependents. The doubling chain offers 2 + 4 + ... + 2^39, about
    // 10^12. The check for an exact total needs both to exceed the cap, so raising the cap above
    // 19999 means lengthening the first chain.
    const Case cases[] = {{"long chain", 20000, 1}, {"doubling chain", 40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<DependentOption>> owner;
        for (int i = 0; i < c.objects; ++i)
            makeOption(owner, "o");
        // The last object keeps an empty list, which ends the chain. With two dependencies the
        // same pointer is entered twice.
        for (int i = 0; i + 1 < c.objects; ++i)
            owner[std::size_t(i)]->dependencies.assign(std::size_t(c.dependenciesOnNext),
                                                       owner[std::size_t(i) + 1].get());
        FindRecord top(*owner.front());
        top.addDependents(*owner.front());
        int depth = 0;
        EXPECT_EQ(recordsUnder(top, depth), FindRecord::kMaxDependentRecords);
        // Depth first: the first branch is followed to its end.
        EXPECT_EQ(depth, std::min(c.objects - 1, FindRecord::kMaxDependentRecords));
    }
}

} // namespace
} // namespace korr
