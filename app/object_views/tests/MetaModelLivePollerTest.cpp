// The live polling of an object view's objects: the listeners a byte table
// and a word table get, the depth limit and hidden objects of the walk,
// objects in calibration memory, showing and hiding, a new source, and a
// listener the registry already holds.
#include "app/object_views/MetaModelLivePoller.h"

#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korr::live_poller_test {
namespace {

using vellora::EcuDataRef;

// An object of `sites` elements of `size` bytes at an address, depending on
// the objects it is given.
class Node final : public vellora::Parameter
{
public:
    // The address and element size go to the base, and the site count stays here. Node(0x8000, 1,
    // 5) therefore stands for five bytes, 0x8000 to 0x8004.
    Node(std::uint32_t address, std::uint32_t size, int sites) : sites_(sites)
    {
        setAddress(address, size);
    }
    int siteCount(vellora::ICalibration* = nullptr) const override { return sites_; }
    // The children decide the count, so a test wires the graph after construction by pushing into
    // them.
    int dependencyCount() const override { return int(children.size()); }
    vellora::MetaObject* getDependency(int index, vellora::ICalibration* = nullptr) const override
    {
        // An index outside the children throws std::out_of_range instead of giving null.
        return children.at(std::size_t(index));
    }
    // Plain pointers that own nothing. The nodes must outlive the walk, and a child may point back
    // to an ancestor.
    std::vector<vellora::MetaObject*> children;

private:
    int sites_;
};

// A definition and calibration in memory, the ECU (no connection) holding
// them, and the model of one object.
struct Fixture
{
    // The order of these members matters: the calibration takes the definition's address, the
    // session the ECU's, and the model points at the session. Destruction runs backwards, so the
    // model goes first.
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    calmodel_test::TestSession session{&ecu};
    std::unique_ptr<MetaObjectModel> model;

    Fixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
    }
    MetaObjectModel* modelOf(vellora::MetaObject* object)
    {
        // Replaces the model of an earlier call, whose pointer is then dangling. A test that needs
        // two models at once must build the second itself.
        model = std::make_unique<MetaObjectModel>(object, &session);
        return model.get();
    }
    vellora::DataListenerRegistry& registry() { return ecu.commsApi().dataListeners(); }
    bool watched(const EcuDataRef& ref)
    {
        // Asks for coverage by whatever listener is registered, not just the poller's. A range can
        // stay watched after the poller has let go of it.
        return registry().isCovered(ref.address, ref.size, ref.page);
    }
};

TEST(MetaModelLivePollerTest, ElementsArePolledOneByOneAndBytesInPairs)
{
    struct Case
    {
        const char* name;
        std::uint32_t size;
        int sites;
        std::vector<EcuDataRef> expected;
    };
    // Single bytes are joined in twos, and an odd last byte stands alone: five bytes give 0x8000
    // and 0x8002 with size 2, then 0x8004 with size 1. Words get one listener per element.
    const Case cases[] = {
        {"five bytes", 1, 5, {{0x8000, 2}, {0x8002, 2}, {0x8004, 1}}},
        {"four bytes", 1, 4, {{0x8000, 2}, {0x8002, 2}}},
        {"one byte", 1, 1, {{0x8000, 1}}},
        {"three words", 2, 3, {{0x8000, 2}, {0x8002, 2}, {0x8004, 2}}},
        {"no sites", 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node table(0x8000, c.size, c.sites);
        // A new fixture per case keeps the entry count to this case's listeners. The table is
        // declared before it and the poller after it, so the poller is destroyed first, while the
        // registry still exists.
        Fixture f;
        MetaModelLivePoller poller;
        poller.setSource(f.modelOf(&table));
        EXPECT_TRUE(poller.registrations().empty()) << "nothing while hidden";
        poller.setShown(true);
        EXPECT_EQ(poller.registrations(), c.expected);
        // Compares the registry itself, so an entry that the poller added without recording it
        // would show up here.
        EXPECT_EQ(f.registry().entryCount(), c.expected.size());
        for (const EcuDataRef& ref : c.expected)
            EXPECT_TRUE(f.watched(ref));
        std::vector<vellora::DataReadRequest> requests;
        vellora::DataRequestListBuilder constraints;
        constraints.sizeLimit = 64;
        f.registry().buildRequests(requests, constraints);
        // The class is read from the built requests, which shows that it gets from the poller's
        // listeners through the registry to the reads.
        for (const vellora::DataReadRequest& request : requests)
            EXPECT_EQ(request.requestClass, MetaModelLivePoller::kRequestClass);
    }
}

TEST(MetaModelLivePollerTest, TheWalkStopsBelowDepth64AndSkipsHiddenBranches)
{
    // A chain of 70 one-word objects, the root at depth 0; a hidden object
    // beside it hides its own dependency too.
    std::vector<std::unique_ptr<Node>> chain;
    // The address tells the depth: depth 64 lies at 0x9000 + 128 = 0x9080 and depth 65 at 0x9082.
    for (int depth = 0; depth < 70; ++depth)
        chain.push_back(std::make_unique<Node>(0x9000 + 2 * depth, 2, 1));
    for (int depth = 0; depth + 1 < 70; ++depth)
        chain[std::size_t(depth)]->children.push_back(chain[std::size_t(depth) + 1].get());
    // Only the first of the two gets the hidden flag. The second can be left out only because the
    // walk does not go through its parent.
    Node hidden(0xA000, 2, 1), behindHidden(0xA002, 2, 1);
    hidden.setFlags(vellora::EcuObject::kHidden);
    hidden.children.push_back(&behindHidden);
    chain[0]->children.push_back(&hidden);
    // A dependency back to the root ends the branch.
    chain[3]->children.push_back(chain[0].get());

    Fixture f;
    MetaModelLivePoller poller;
    poller.setSource(f.modelOf(chain[0].get()));
    poller.setShown(true);
    // The root, reached again from depth 3, must not add a 66th registration.
    ASSERT_EQ(poller.registrations().size(), 65u) << "depths 0 to 64";
    // The two sides of the limit: the last depth that is polled and the first that is not.
    EXPECT_TRUE(f.watched({0x9000 + 2 * 64, 2}));
    EXPECT_FALSE(f.watched({0x9000 + 2 * 65, 2}));
    EXPECT_FALSE(f.watched({0xA000, 2}));
    EXPECT_FALSE(f.watched({0xA002, 2}));
}

TEST(MetaModelLivePollerTest, CalibrationMemoryIsNotPolled)
{
    // The two runs differ only in the table's address. The second shows that the empty result of
    // the first comes from the region and not from a table that is never polled.
    for (const bool calibrationMemory : {true, false}) {
        Fixture f;
        vellora::Region* region = f.vdf.createRegion();
        region->setRange(0x1000, 0x100);
        vellora::Table* table = f.vdf.createTable();
        table->setAddress(calibrationMemory ? 0x1000 : 0x8000, 1);
        table->xAxis().setCount(4);
        // A table without sites would register nothing anywhere, and the calibration case would
        // then pass for the wrong reason.
        ASSERT_GT(table->siteCount(), 0);
        MetaModelLivePoller poller;
        poller.setSource(f.modelOf(table));
        poller.setShown(true);
        EXPECT_EQ(poller.registrations().empty(), calibrationMemory);
    }
}

TEST(MetaModelLivePollerTest, ShowingTwiceRegistersOnceAndHidingRemovesEverything)
{
    Node table(0x8000, 1, 5);
    Fixture f;
    IMetaObjectModel* model = f.modelOf(&table);
    // A listener of someone else at the same memory stays.
    vellora::DataListener other;
    // Same address and size as the poller's first pair, but the callback and the other fields keep
    // their defaults, so the registry takes both.
    other.address = 0x8000;
    other.size = 2;
    f.registry().add(other);

    MetaModelLivePoller poller;
    poller.setSource(model);
    poller.setShown(true);
    poller.setShown(true);
    EXPECT_EQ(poller.registrations().size(), 3u);
    // Taken after showing, so the difference below counts the removals alone.
    const std::uint32_t changes = f.registry().changeCount();
    poller.setShown(false);
    EXPECT_TRUE(poller.registrations().empty());
    EXPECT_EQ(f.registry().changeCount(), changes + 3) << "one removal each";
    EXPECT_FALSE(f.watched({0x8002, 2}));
    // Still covered, but now only by the other listener. 0x8002 had none besides the poller's and
    // is free.
    EXPECT_TRUE(f.watched({0x8000, 2}));

    // Shown again, then dropped with the poller.
    poller.setShown(true);
    EXPECT_TRUE(f.watched({0x8004, 1}));
    {
        // Registers the same three ranges for itself. Its destructor runs at the end of this block
        // and may remove only its own entries.
        MetaModelLivePoller second;
        second.setSource(model);
        second.setShown(true);
        EXPECT_EQ(second.registrations().size(), 3u) << "another view of the same object";
    }
    EXPECT_TRUE(f.watched({0x8004, 1})) << "the first view's listeners stay";
}

TEST(MetaModelLivePollerTest, ANewSourceMovesTheListeners)
{
    Node first(0x8000, 2, 1), second(0x8100, 2, 1);
    Fixture f;
    MetaObjectModel* firstModel = f.modelOf(&first);
    // Built here because a second modelOf call would destroy the first model while the poller
    // still uses it.
    MetaObjectModel other(&second, &f.session);

    MetaModelLivePoller poller;
    // Shown before there is a source, the reverse of the other tests: setSource must then register
    // at once.
    poller.setShown(true);
    poller.setSource(firstModel);
    EXPECT_TRUE(f.watched({0x8000, 2}));
    poller.setSource(firstModel);
    EXPECT_EQ(poller.registrations().size(), 1u) << "the same source again changes nothing";
    poller.setSource(&other);
    EXPECT_FALSE(f.watched({0x8000, 2}));
    EXPECT_TRUE(f.watched({0x8100, 2}));
    poller.setSource(nullptr);
    EXPECT_EQ(f.registry().entryCount(), 0u);
}

TEST(MetaModelLivePollerTest, ADuplicateListenerPassesTheRegistrysError)
{
    Node table(0x8000, 2, 2);
    Fixture f;
    MetaModelLivePoller poller;
    poller.setSource(f.modelOf(&table));
    // The second listener the poller will add, already there.
    vellora::DataListener clash;
    // The entry must match in all these fields to count as a duplicate. The table's words are at
    // 0x8000 and 0x8002, so the second has serial 1, counted from 0. The callback holds the
    // poller's address, which is why the poller is made first.
    clash.callback = {&poller, nullptr};
    clash.address = 0x8002;
    clash.size = 2;
    clash.serial = 1;
    clash.requestClass = MetaModelLivePoller::kRequestClass;
    clash.flag = 1;
    f.registry().add(clash);
    try {
        poller.setShown(true);
        FAIL() << "no error";
    } catch (const vellora::DuplicateDataListenerException& error) {
        EXPECT_EQ(error.message(), String("Duplicate Data Listener Entry"));
    }
    // The error comes between the two additions. The first must already be recorded by then, or
    // hiding could not remove it.
    EXPECT_EQ(poller.registrations().size(), 1u) << "the first stays registered";
    poller.setShown(false);
    EXPECT_FALSE(f.watched({0x8000, 2}));
}

} // namespace
} // namespace korr::live_poller_test
