// The Ecu as the calibration holder: forwarding to the attached image, the
// relay of the image's signals across attaches, element writes through the
// definition (limits, undo list, sending on line) and the holder's own
// services.
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/ICommsHandler.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/tests/CalXferFixture.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vellora::txntest {
namespace {

constexpr std::uint32_t kIdle = 0x4000;

// The host's ECU on line (status 0x03) with the small definition and an
// image of it attached; "Idle" is a two-byte value at 0x4000.
struct HolderFixture
{
    // The definition is set before the image is attached, and the history comes last, so a test
    // starts with an empty undo list. A test that wants another state changes it from here, for
    // example by attaching a null image.
    HolderFixture()
    {
        ecu.setDefinition(definition.get());
        ecu.attachCalibration(image);
        ecu.setCommandHistory(&history);
        idle = definition->findParameter("Idle");
    }

    std::uint16_t idleIn(const ICalibration& calibration) const
    {
        // The low byte comes first in memory: 0x34 at 0x4000 and 0x12 at 0x4001 give 0x1234.
        return std::uint16_t(byteAt(calibration, kIdle) | byteAt(calibration, kIdle + 1) << 8);
    }
    // The memory writes the engine was asked for, as (address, bytes).
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sent() const
    {
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
        // Other kinds of request are skipped, so the tests can compare the whole list, in the
        // order of queuing, with the writes they expect.
        for (const FakeComms::Queued& q : host.engine->requests)
            if (q.kind == "write")
                out.emplace_back(
                    q.command.address,
                    std::vector<std::uint8_t>(q.command.data.begin(), q.command.data.end()));
        return out;
    }
    // The last argument is the state code that the written bytes take on. The result tells whether
    // the write was accepted.
    bool writeIdle(double raw) { return idle->writeRaw(Var::ofDouble(raw), SiteIndex{}, 2); }

    // The order of the members matters: ecu refers to an object obtained from host, and image is
    // built from definition, so host and definition must be initialised first.
    FakeHost host;
    Ecu& ecu = *host.ecu();
    std::shared_ptr<Vdf> definition = makeDefinition();
    std::shared_ptr<Calibration> image = std::make_shared<Calibration>(definition);
    korr::CommandHistory history;
    // Looked up in the definition by the constructor, so it is valid as long as the definition
    // lives.
    Parameter* idle = nullptr;
};

// With no image the Ecu must still answer every call made here: reads report failure or the
// no-data state, writes return false, and neither the undo list nor the engine sees anything.
TEST(EcuHolder, WithoutImageAnswersNoDataAndRefusesWrites)
{
    HolderFixture f;
    f.ecu.attachCalibration(nullptr);
    ICalibration& holder = f.ecu;

    std::uint8_t byte = 0;
    // Starts at 0 so that the check below proves readValue filled it in. The value 0 alone could
    // not tell missing data from a stored zero.
    std::uint8_t state = 0;
    EXPECT_FALSE(holder.readBytes(EcuDataRef{kIdle, 1, 0}, &byte));
    EXPECT_EQ(holder.readValue(EcuDataRef{kIdle, 2, 0}, &state), 0u);
    EXPECT_EQ(state, ICalibration::kNoDataState);
    EXPECT_FALSE(holder.writeBytes(EcuDataRef{kIdle, 1, 0}, &byte, 0, 0));
    EXPECT_FALSE(holder.setValue(korr::String("note"), korr::Variant(korr::String("x"))));
    EXPECT_TRUE(holder.value(korr::String("note")).isEmpty());
    // Has no result to check; removing a property with no image attached just has to return.
    holder.remove(korr::String("note"));
    EXPECT_TRUE(holder.getCalDataHash().empty());
    EXPECT_EQ(holder.dataSize(), 0u);

    // The definition's objects read and write through the Ecu.
    EXPECT_FALSE(f.writeIdle(1000));
    std::uint8_t status = 0;
    // A missing value comes back as an undefined Var and not as 0, with the reason in the status.
    EXPECT_TRUE(f.idle->readRaw(SiteIndex{}, nullptr, &status).isUndefined());
    EXPECT_EQ(status, ICalibration::kNoDataState);
    EXPECT_EQ(f.history.stepCount(), 0);
    EXPECT_TRUE(f.sent().empty());
}

TEST(EcuHolder, ForwardsToTheAttachedImage)
{
    HolderFixture f;
    ICalibration& holder = f.ecu;
    // Setting the definition made the Ecu its calibration, which is why the definition's objects
    // read and write through the Ecu and not directly through the image.
    EXPECT_EQ(f.definition->calibration(), &holder);

    const std::uint8_t bytes[2] = {0x34, 0x12};
    ASSERT_TRUE(holder.writeBytes(EcuDataRef{kIdle, 2, 0}, bytes, 0, 0));
    // Written through the holder and read back by three ways: from the image, through the holder
    // and through the definition's object. All must agree on 0x1234, since there is one set of
    // bytes behind them.
    EXPECT_EQ(f.idleIn(*f.image), 0x1234);
    EXPECT_EQ(holder.readValue(EcuDataRef{kIdle, 2, 0}), 0x1234u);
    EXPECT_EQ(f.idle->readRaw(SiteIndex{}).toDouble(), double(0x1234));

    EXPECT_TRUE(holder.setValue(korr::String("note"), korr::Variant(korr::String("x"))));
    EXPECT_EQ(f.image->value(korr::String("note")).toString(), korr::String("x"));
    EXPECT_EQ(holder.getCalDataHash(), f.image->getCalDataHash());
    EXPECT_EQ(holder.dataSize(), f.image->dataSize());

    // The Ecu is the holder, never a file image (so it carries no aspect).
    EXPECT_EQ(asEcu(holder), &f.ecu);
    EXPECT_EQ(asEcu(*f.image), nullptr);
    EXPECT_EQ(asCalibration(holder), nullptr);
}

// The Ecu names the pins of pin-coded options as a calibration does: the
// editors and grids bound to it show and read an output pin's name.
TEST(EcuHolder, NamesThePinsOfPinCodedOptions)
{
    HolderFixture f;
    Option* fan = f.definition->createOption();
    fan->setName(korr::String("Fan"));
    fan->setDataType(10);
    fan->setAddress(0x4020, 1);
    // This attribute makes the option pin-coded, so raw 3 is shown as "O3" and the text "O7" is
    // read as raw 7.
    fan->setAttribute(korr::String("out_pin"), korr::String("1"));
    f.definition->objectsChanged();
    const std::uint8_t three = 3;
    ASSERT_TRUE(f.ecu.writeBytes(EcuDataRef{0x4020, 1, 0}, &three, 0, 0));

    EXPECT_EQ(fan->getText(0, &f.ecu), korr::String("O3"));
    // Starts false, so the check below proves that textToRaw reported success itself.
    bool read = false;
    EXPECT_EQ(fan->textToRaw(korr::String("O7"), read, &f.ecu).toInt32(), 7);
    EXPECT_TRUE(read);
}

TEST(EcuHolder, RelaysOnlyTheAttachedImagesChanges)
{
    HolderFixture f;
    int calChanges = 0;
    int changes = 0;
    int resets = 0;
    // A change of calibration bytes is announced on both calChanged and changed, so the two
    // counters are expected to move together in this test.
    f.ecu.calChanged.connect([&](const std::vector<ChangeDetail>&) { ++calChanges; });
    f.ecu.changed.connect([&](const std::vector<ChangeDetail>&) { ++changes; });
    f.ecu.calibrationReset.connect([&] { ++resets; });
    const std::uint8_t one = 1;

    f.image->writeBytes(EcuDataRef{kIdle, 1, 0}, &one, 0, 0);
    EXPECT_EQ(calChanges, 1);
    EXPECT_EQ(changes, 1);

    // Taken before the attach. The count must grow although no byte was written through the Ecu,
    // or an object that cached a value under the old count would go on showing the old image's
    // data.
    const std::uint32_t before = f.ecu.changeCount();
    auto second = std::make_shared<Calibration>(f.definition);
    f.ecu.attachCalibration(second);
    EXPECT_EQ(resets, 1);
    // A new image never gives a count an object cache has seen already.
    EXPECT_GT(f.ecu.changeCount(), before);

    const std::uint8_t two = 2;
    // The fixture still owns the first image, so it can go on signalling. A connection left over
    // from the first attach would raise the counters here.
    f.image->writeBytes(EcuDataRef{kIdle, 1, 0}, &two, 0, 0);
    EXPECT_EQ(calChanges, 1) << "the image let go of still reaches the Ecu";
    EXPECT_EQ(changes, 1);
    const std::uint32_t counted = f.ecu.changeCount();
    second->writeBytes(EcuDataRef{kIdle, 1, 0}, &two, 0, 0);
    EXPECT_EQ(calChanges, 2);
    EXPECT_EQ(changes, 2);
    // A write made directly on the attached image moves the Ecu's count too, so caches notice
    // changes that did not pass through the Ecu.
    EXPECT_GT(f.ecu.changeCount(), counted);
}

TEST(EcuHolder, LetsGoOfAnImageThatIsDestroyed)
{
    HolderFixture f;
    auto elsewhere = std::make_unique<Calibration>(f.definition);
    // Passes a plain pointer, so the Ecu does not share ownership and the image can be destroyed
    // while it is still attached.
    f.ecu.setCalibration(elsewhere.get());
    int resets = 0;
    // Connected after the attach, so the one reset counted below comes from the destruction of the
    // image.
    f.ecu.calibrationReset.connect([&] { ++resets; });
    elsewhere.reset();
    EXPECT_EQ(f.ecu.calibration(), nullptr);
    EXPECT_EQ(resets, 1);
    // After the image has gone the Ecu behaves as if none had been attached, so the write is
    // refused.
    EXPECT_FALSE(f.writeIdle(1000));
}

TEST(EcuHolder, AnImageThatGoesUnannouncedIsNeverTouchedAgain)
{
    // Under ASan: attaching the next image and the Ecu's end must not reach
    // the image that is gone.
    auto ecu = std::make_unique<Ecu>(nullptr);
    auto gone = std::make_unique<test::MemoryCalibration>();
    ecu->setCalibration(gone.get());
    ecu->retain();
    // The Ecu still has the pointer here. The next setCalibration replaces it and must do so
    // without a call on the old object.
    gone.reset();
    test::MemoryCalibration next;
    ecu->setCalibration(&next);
    // Detaches an image that is still alive, the ordinary case, between the two where the image
    // has already gone.
    ecu->setCalibration(nullptr);
    auto last = std::make_unique<test::MemoryCalibration>();
    ecu->setCalibration(last.get());
    // Destroyed while attached, so that the Ecu's own destructor is the one that meets an image
    // that is gone.
    last.reset();
    ecu.reset();
}

TEST(EcuHolder, OnlineWriteIsSentAndUndoneAsOneStep)
{
    HolderFixture f;
    ASSERT_TRUE(f.ecu.isOnline());
    const std::uint8_t old[2] = {0x84, 0x03}; // 900
    // Written straight into the image, past the element write of the definition. This gives undo a
    // value to return to, and the counts below show that it is neither sent nor recorded.
    f.image->writeBytes(EcuDataRef{kIdle, 2, 0}, old, 0, 0);

    ASSERT_TRUE(f.writeIdle(1000)); // 0x03E8
    EXPECT_EQ(f.idleIn(*f.image), 1000);
    ASSERT_EQ(f.history.stepCount(), 1);
    // The entry has other text before the colon, so only its end is compared.
    const std::string entry = f.history.text(f.history.index(1, 0), korr::DisplayRole).toUtf8();
    EXPECT_TRUE(entry.ends_with(": Modified \"Idle\"")) << entry;
    using Sent = std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
    EXPECT_EQ(f.sent(), (Sent{{kIdle, {0xE8, 0x03}}}));

    f.history.undo();
    EXPECT_EQ(f.idleIn(*f.image), 900);
    // Undo does not withdraw the first request. It queues a second one with the old bytes, 0x84
    // 0x03 for 900, so the engine receives the values in the order the image took them.
    EXPECT_EQ(f.sent(), (Sent{{kIdle, {0xE8, 0x03}}, {kIdle, {0x84, 0x03}}}));
    f.history.redo();
    EXPECT_EQ(f.idleIn(*f.image), 1000);
    EXPECT_EQ(f.sent().size(), 3u);
    EXPECT_EQ(f.sent().back(),
              (std::pair<std::uint32_t, std::vector<std::uint8_t>>{kIdle, {0xE8, 0x03}}));

    // Each write is a step of its own; an unchanged value records nothing.
    ASSERT_TRUE(f.writeIdle(1100));
    ASSERT_TRUE(f.writeIdle(1100));
    // The second write of 1100 returns true but adds no step and no request: two steps for 1000
    // and 1100, and four requests counting the undo and the redo.
    EXPECT_EQ(f.history.stepCount(), 2);
    EXPECT_EQ(f.sent().size(), 4u);
}

// A sent write stays in flight until its request completes, even while the
// engine's write cache looks idle; a request the engine forgot counts as done.
TEST(EcuHolder, SentWritesStayInFlightUntilTheirRequestCompletes)
{
    HolderFixture f;
    ASSERT_TRUE(f.ecu.isOnline());
    EXPECT_FALSE(f.ecu.writesInFlight());
    ASSERT_TRUE(f.writeIdle(1000));
    ASSERT_TRUE(f.writeIdle(1100));
    ASSERT_EQ(f.host.engine->count("write"), 2);
    EXPECT_TRUE(f.ecu.writesInFlight());
    // The first request ends with result 0, and the pump that follows lets its end be noticed. The
    // two writes are tracked by their own request ids, so one ending does not clear the other.
    f.host.engine->finish(f.host.engine->requests[0].id, 0);
    f.host.engine->pump();
    EXPECT_TRUE(f.ecu.writesInFlight()) << "the second write is still queued";
    // A result other than 0 is a failure. It must end the wait as success does, or anything
    // waiting for the writes to finish would wait forever.
    f.host.engine->finish(f.host.engine->requests[1].id, 0x11);
    f.host.engine->pump();
    EXPECT_FALSE(f.ecu.writesInFlight()) << "a failed write has ended too";

    ASSERT_TRUE(f.writeIdle(1200));
    EXPECT_TRUE(f.ecu.writesInFlight());
    // Drops the request without finishing it, so no completion will ever be reported for its id.
    f.host.engine->requests.clear();
    EXPECT_FALSE(f.ecu.writesInFlight()) << "the engine no longer knows the request";
}

TEST(EcuHolder, NeverReadsTheCalibrationIntoItself)
{
    HolderFixture f;
    EXPECT_EQ(f.ecu.readCalibration(&f.ecu), 0u);
    // The attached image is refused as well as the Ecu itself, because it is the very memory the
    // Ecu stands for. Both calls return 0 and no request is queued.
    EXPECT_EQ(f.ecu.readCalibration(f.image.get()), 0u);
    EXPECT_EQ(f.host.engine->count("readCal"), 0);
}

// An axis keeps no bytes of its own: a breakpoint written through the Ecu
// lands in the option it is computed from, and that write is sent and undone
// like any other.
TEST(EcuHolder, AxisWriteReachesTheEcuThroughItsOption)
{
    HolderFixture f;
    Option* start = f.definition->createOption();
    start->setName(korr::String("Start"));
    start->setDataType(11);
    start->setAddress(0x4012, 1);
    Option* step = f.definition->createOption();
    step->setName(korr::String("Step"));
    step->setDataType(11);
    step->setAddress(0x4013, 1);
    Table* table = f.definition->createTable();
    Axis& axis = table->xAxis();
    axis.setKind(Axis::kCodeOptions);
    // The four breakpoints follow from the two options, Start and Step, which are single bytes at
    // 0x4012 and 0x4013.
    axis.setCount(4);
    for (int i = 0; i < f.definition->valueObjectCount(); ++i) {
        // The axis refers to its options by their place in the definition's list of value objects,
        // so the index has to be searched for.
        if (f.definition->valueObjectAt(i) == start)
            axis.setStartOptionIndex(i);
        if (f.definition->valueObjectAt(i) == step)
            axis.setStepOptionIndex(i);
    }
    // Stops here if the index was not resolved, since the writes below would then have no option
    // to land in.
    ASSERT_EQ(axis.startOption(), start);

    // The index is left at its default, which means the first breakpoint. That one is the start
    // value itself, so writing 7 stores 7 at 0x4012 and leaves the step alone.
    SiteIndex first;
    first.count = 1;
    ASSERT_TRUE(axis.writeRaw(Var::ofDouble(7.0), first, 2));
    EXPECT_EQ(byteAt(*f.image, 0x4012), 7);
    using Sent = std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
    EXPECT_EQ(f.sent(), (Sent{{0x4012, {7}}}));
    ASSERT_EQ(f.history.stepCount(), 1);
    f.history.undo();
    EXPECT_EQ(byteAt(*f.image, 0x4012), 0);
    // The undo is sent to the option's address as well, with the 0 the byte held before.
    EXPECT_EQ(f.sent().back(), (Sent::value_type{0x4012, {0}}));
    // Typed text takes the same way.
    ASSERT_TRUE(axis.writeText(korr::String("9"), first, 2));
    EXPECT_EQ(byteAt(*f.image, 0x4012), 9);
    EXPECT_EQ(f.sent().back(), (Sent::value_type{0x4012, {9}}));
    // Still one step: the new write takes the place of the undone one.
    EXPECT_EQ(f.history.stepCount(), 1);
}

// An indirect axis takes its breakpoints from another table: a breakpoint
// written through the Ecu lands in that table's element and is sent and
// undone like any other write.
TEST(EcuHolder, IndirectAxisWriteReachesTheEcuThroughItsTable)
{
    HolderFixture f;
    Table* source = f.definition->createTable();
    source->setName(korr::String("Breakpoints"));
    source->setDataType(11);
    // Elements of one byte from 0x4014 on, so the one with index 2 lies at 0x4014 + 2 = 0x4016.
    source->setAddress(0x4014, 1);
    source->xAxis().setCount(4);
    Table* table = f.definition->createTable();
    Axis& axis = table->xAxis();
    axis.setKind(Axis::kCodeIndirect);
    axis.setCount(4);
    // The axis names its source table by the table's index in the definition. The check after it
    // proves that the link resolves before anything is written.
    axis.setChannelIndex(source->vdfIndex());
    ASSERT_EQ(axis.indirectTable(), source);

    SiteIndex third;
    third.count = 1;
    // Indexes count from 0, so 2 is the third breakpoint.
    third.index[0] = 2;
    ASSERT_TRUE(axis.writeRaw(Var::ofDouble(33.0), third, 2));
    EXPECT_EQ(byteAt(*f.image, 0x4016), 33);
    using Sent = std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
    EXPECT_EQ(f.sent(), (Sent{{0x4016, {33}}}));
    ASSERT_EQ(f.history.stepCount(), 1);
    f.history.undo();
    // The undo has to reach the source table's byte, as the axis holds no value to restore.
    EXPECT_EQ(byteAt(*f.image, 0x4016), 0);
    EXPECT_EQ(f.sent().back(), (Sent::value_type{0x4016, {0}}));
}

// An element write a listener of the image's change makes while another one
// stores its bytes belongs to that one: both are sent, and one step undoes
// both.
TEST(EcuHolder, AWriteMadeWhileAnotherRunsJoinsIt)
{
    HolderFixture f;
    Parameter* limit = f.definition->findParameter("Limit");
    ASSERT_NE(limit, nullptr);
    bool joined = false;
    f.image->calChanged.connect([&](const std::vector<ChangeDetail>&) {
        // Writing "Limit" changes the image again and so calls this listener again. The flag is
        // set before that write, or the listener would call itself without end.
        if (joined)
            return;
        joined = true;
        EXPECT_TRUE(limit->writeRaw(Var::ofDouble(9.0), SiteIndex{}, 2));
    });
    ASSERT_TRUE(f.writeIdle(1000));
    ASSERT_TRUE(joined);
    using Sent = std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
    // The outer write comes first and the joined one second, each with its own address and bytes.
    // They share an undo step, not a request.
    EXPECT_EQ(f.sent(), (Sent{{kIdle, {0xE8, 0x03}}, {0x4010, {9}}}));
    ASSERT_EQ(f.history.stepCount(), 1);
    f.history.undo();
    EXPECT_EQ(f.idleIn(*f.image), 0);
    // One undo has taken back both values. With two steps, "Idle" or "Limit" would still hold its
    // new value here.
    EXPECT_EQ(byteAt(*f.image, 0x4010), 0);
}

TEST(EcuHolder, AWriteTheEngineRefusesLeavesTheImageAsItWas)
{
    HolderFixture f;
    f.host.engine->refuseRequests = true;
    // A refusal must show in three places: the write returns false, the bytes stay as they were
    // and no step is recorded. Otherwise the image would differ from the ECU, or undo would take
    // back a write that never happened.
    EXPECT_FALSE(f.writeIdle(1000));
    EXPECT_EQ(f.idleIn(*f.image), 0);
    EXPECT_EQ(f.history.stepCount(), 0);
}

TEST(EcuHolder, UndoRestoresTheStatesOfTheBytes)
{
    HolderFixture f;
    std::uint8_t states[2] = {};
    std::uint8_t data[2] = {};
    f.image->readBytes(EcuDataRef{kIdle, 2, 0}, data, states);
    // The whole state byte is kept, not just its code, because undo has to bring back all of it.
    const std::uint8_t original = states[0];
    // Uses state code 3 where the other tests use 2, so that the code read back can be traced to
    // this write.
    ASSERT_TRUE(f.idle->writeRaw(Var::ofDouble(7), SiteIndex{}, 3));
    f.image->readBytes(EcuDataRef{kIdle, 2, 0}, data, states);
    // The state byte can hold more than the code, so the code is masked out for this comparison.
    EXPECT_EQ(states[0] & ICalibration::kStateCodeMask, 3);
    f.history.undo();
    f.image->readBytes(EcuDataRef{kIdle, 2, 0}, data, states);
    EXPECT_EQ(states[0], original);
}

TEST(EcuHolder, OfflineWriteChangesOnlyTheImageAndStaysUndoable)
{
    HolderFixture f;
    // Taken off line after the fixture is set up, with image and definition still attached.
    f.host.engine->setStatus(0x00);
    ASSERT_FALSE(f.ecu.isOnline());
    ASSERT_TRUE(f.writeIdle(1000));
    EXPECT_EQ(f.idleIn(*f.image), 1000);
    EXPECT_TRUE(f.sent().empty());
    f.history.undo();
    EXPECT_EQ(f.idleIn(*f.image), 0);
    // Undo follows the same rule as the write: off line it restores the image and queues nothing.
    EXPECT_TRUE(f.sent().empty());
}

TEST(EcuHolder, ConnectionStateTellsOffLineFromNotYetSynchronised)
{
    HolderFixture f;
    struct Case
    {
        std::uint32_t status;
        bool synchronised;
        int state;
    };
    // The states are 0 off line, 1 on line but not synchronised and 2 on line and synchronised.
    // Being off line wins over the synchronised flag. Status 0x11 shares its lowest bit with 0x03
    // and still counts as off line, so testing that bit alone would not do.
    for (const Case& c : {Case{0x03, false, 1}, Case{0x03, true, 2}, Case{0x11, false, 0},
                          Case{0x11, true, 0}, Case{0x00, true, 0}}) {
        f.host.engine->setStatus(c.status);
        f.ecu.setSynchronised(c.synchronised);
        EXPECT_EQ(f.ecu.connectionState(), c.state) << c.status << " " << c.synchronised;
    }
}

TEST(EcuHolder, UndoNeverWritesIntoAnotherImage)
{
    HolderFixture f;
    ASSERT_TRUE(f.writeIdle(1000));
    auto second = std::make_shared<Calibration>(f.definition);
    // A value that is neither the 1000 written nor the 0 before it, so the check below would
    // notice an undo or a redo that reached this image.
    const std::uint8_t mine[2] = {0x11, 0x00};
    second->writeBytes(EcuDataRef{kIdle, 2, 0}, mine, 0, 0);
    f.ecu.attachCalibration(second);
    const std::size_t sentBefore = f.sent().size();
    // The step belongs to the first image, which is no longer attached. Undoing it must not store
    // its old bytes in the second image, nor send them, although the Ecu is still on line.
    f.history.undo();
    EXPECT_EQ(f.idleIn(*second), 0x11);
    EXPECT_EQ(f.sent().size(), sentBefore);
}

TEST(EcuHolder, LimitsValidatorDecidesTheRawValueWritten)
{
    HolderFixture f;
    std::vector<std::string> seen;
    // The validator sees the raw value before anything is stored or sent. It can pass the value
    // on, replace it, or refuse it by returning a result without a value.
    f.ecu.setLimitsValidator([&](const Var& raw, ComType& object, const SiteIndex&) {
        seen.push_back(object.name().toUtf8());
        LimitsValidatorResult result;
        if (raw.toDouble() > 2000)
            return result; // no value: refused
        result.value = raw.toDouble() > 1500 ? Var::ofDouble(1500) : raw;
        result.limited = raw.toDouble() > 1500;
        return result;
    });

    struct Case
    {
        double requested;
        bool accepted;
        int stored;
    };
    // 1000 passes unchanged and 1800 is cut to 1500. 2500 is refused, so the 1500 of the case
    // before is still stored. The cases build on one another and must keep this order.
    const Case cases[] = {{1000, true, 1000}, {1800, true, 1500}, {2500, false, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(f.writeIdle(c.requested), c.accepted);
        EXPECT_EQ(f.idleIn(*f.image), c.stored);
    }
    // One call for each write, the refused one included.
    EXPECT_EQ(seen, (std::vector<std::string>{"Idle", "Idle", "Idle"}));
    EXPECT_EQ(f.history.stepCount(), 2) << "a refused write records nothing";
    // The limited write counts as a normal one: 1000 and 1500 were sent, 2500 was not.
    EXPECT_EQ(f.sent().size(), 2u);

    // Scaled writes pass the validator too.
    EXPECT_FALSE(f.idle->writeScaled(Var::ofDouble(2500), SiteIndex{}, 2));
    EXPECT_EQ(seen.size(), 4u);
}

TEST(EcuHolder, DefinitionResetsAndHandsTheDefinitionBack)
{
    HolderFixture f;
    std::vector<std::string> events;
    // The first signal comes while the definition can still be reached, the second once it has
    // been replaced. Listeners can let go of its objects in the first and look at the new state in
    // the second.
    f.ecu.definitionAboutToReset.connect(
        [&] { events.push_back(f.ecu.vdf() ? "before with" : "before without"); });
    f.ecu.definitionReset.connect(
        [&] { events.push_back(f.ecu.vdf() ? "after with" : "after without"); });
    f.ecu.setDefinition(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"before with", "after without"}));
    // The image's own definition reads through the image again.
    EXPECT_EQ(f.definition->calibration(), f.image.get());

    // No image was made from this definition, so when the Ecu lets go of it there is no
    // calibration to hand it back to and it is left with none.
    auto other = makeDefinition("2.00");
    f.ecu.setDefinition(other.get());
    EXPECT_EQ(other->calibration(), &f.ecu);
    f.ecu.setDefinition(nullptr);
    EXPECT_EQ(other->calibration(), nullptr);

    // A definition another calibration reads through (a simulator's memory)
    // stays with it.
    test::MemoryCalibration elsewhere;
    // The definition already reads through another calibration when it is set. The Ecu must
    // neither take it over then nor clear the link when it lets go.
    other->attachCalibration(&elsewhere);
    f.ecu.setDefinition(other.get());
    EXPECT_EQ(other->calibration(), &elsewhere);
    f.ecu.setDefinition(nullptr);
    EXPECT_EQ(other->calibration(), &elsewhere);
}

TEST(EcuHolder, SavesTheAttachedImage)
{
    HolderFixture f;
    korr::testing::TempDir dir;
    const std::filesystem::path path = dir / "idle.cal";
    EXPECT_TRUE(f.ecu.save(korr::String(path.string())));
    EXPECT_TRUE(std::filesystem::exists(path));
    f.ecu.attachCalibration(nullptr);
    // With no image there is nothing to save: the call returns false and must not leave an empty
    // file behind.
    EXPECT_FALSE(f.ecu.save(korr::String((dir / "none.cal").string())));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.cal"));
}

TEST(EcuHolder, DataListenersAndLiveState)
{
    HolderFixture f;
    DataListener none;
    // A listener with nothing filled in is refused. The next one is accepted with just an address
    // and a size, without a callback being set.
    EXPECT_FALSE(f.ecu.addDataListener(none));
    DataListener listener;
    listener.address = kIdle;
    listener.size = 2;
    const std::uint32_t revision = f.ecu.commsApi().dataListeners().changeCount();
    EXPECT_TRUE(f.ecu.addDataListener(listener));
    // The registry's count changes with its content, so a holder of an old count can tell that the
    // set of listeners is different.
    EXPECT_NE(f.ecu.commsApi().dataListeners().changeCount(), revision);
    EXPECT_THROW(f.ecu.addDataListener(listener), DuplicateDataListenerException);
    f.ecu.removeDataListener(listener);
    // Accepted again after the removal, which shows that the duplicate check looks at the
    // listeners registered now.
    EXPECT_TRUE(f.ecu.addDataListener(listener));

    struct Case
    {
        std::uint32_t status;
        bool live;
    };
    // Ends with status 0, so the part below starts off line and the handler alone decides whether
    // the Ecu is live.
    for (const Case& c : {Case{0x03, true}, Case{0x01, true}, Case{0x11, false}, Case{0, false}}) {
        f.host.engine->setStatus(c.status);
        EXPECT_EQ(f.ecu.isLive(), c.live) << c.status;
    }

    // Off line, an active comms handler (a log played back) makes it live.
    struct Handler : CommsHandlerBase
    {
        void process() override {}
        bool isActive() const override { return active; }
        bool active = false;
    } handler;
    f.ecu.commsApi().addCommsHandler(&handler);
    // Registering a handler is not enough; it must also report itself active. The answer follows
    // the flag without a new registration.
    EXPECT_FALSE(f.ecu.isLive());
    handler.active = true;
    EXPECT_TRUE(f.ecu.isLive());
    // The handler is a local object that is destroyed before the fixture, so it has to be taken
    // out while it still exists.
    f.ecu.commsApi().removeCommsHandler(&handler);
    EXPECT_FALSE(f.ecu.isLive());
}

// A live block lands in the image before the listeners hear of it, so a
// read at the channel gives the sample; calibration memory is left alone.
TEST(EcuHolder, KeepsLiveBlocksInTheImage)
{
    HolderFixture f;
    // An address outside the calibration memory, where incoming blocks may be stored in the image.
    constexpr std::uint32_t kRpm = 0x6000;
    std::vector<std::vector<ChangeDetail>> volatileLists;
    int calChanges = 0;
    f.ecu.volatileChanged.connect(
        [&](const std::vector<ChangeDetail>& list) { volatileLists.push_back(list); });
    f.ecu.calChanged.connect([&](const std::vector<ChangeDetail>&) { ++calChanges; });
    struct Seen
    {
        Ecu* ecu = nullptr;
        std::vector<std::uint32_t> reads;
        void onData(const DataListenerRecord& record, std::uint32_t, std::uint32_t)
        {
            // Reads through the Ecu from inside the callback, so the value kept shows what the
            // image held at the moment the listener was called.
            reads.push_back(
                std::uint32_t(ecu->readValue(EcuDataRef{record.address, record.size, 0})));
        }
    } seen{&f.ecu, {}};
    for (const std::uint32_t address : {kRpm, kIdle}) {
        DataListener listener;
        // The callback refers to seen by address, so no block may be delivered once seen has gone
        // out of scope.
        listener.callback = DataListenerCallback::of<Seen, &Seen::onData>(&seen);
        listener.address = address;
        listener.size = 2;
        ASSERT_TRUE(f.ecu.addDataListener(listener));
    }
    DataListenerRegistry& registry = f.ecu.commsApi().dataListeners();
    const auto deliver = [&](std::uint32_t address, std::uint8_t low, std::uint8_t high) {
        const std::uint8_t bytes[] = {low, high};
        // Hands the block to the registry directly, so the test needs no running engine.
        registry.dispatch(EcuDataRef{address, 2, 0}, bytes, 0, 0);
    };

    deliver(kRpm, 0xB8, 0x0B);
    // 0xB8 0x0B with the low byte first is 0x0BB8, which is 3000.
    EXPECT_EQ(f.ecu.readValue(EcuDataRef{kRpm, 2, 0}), 3000u);
    EXPECT_EQ(seen.reads, std::vector<std::uint32_t>{3000u}) << "the listener reads the sample";
    ASSERT_EQ(volatileLists.size(), 1u);
    ASSERT_EQ(volatileLists[0].size(), 1u);
    EXPECT_EQ(volatileLists[0][0].address, kRpm);
    EXPECT_EQ(volatileLists[0][0].size, 2u);

    deliver(kRpm, 0xAC, 0x0D);
    EXPECT_EQ(f.ecu.readValue(EcuDataRef{kRpm, 2, 0}), 3500u);
    EXPECT_EQ(volatileLists.size(), 2u);
    deliver(kRpm, 0xAC, 0x0D);
    EXPECT_EQ(volatileLists.size(), 2u) << "an unchanged sample changes nothing";

    // Frozen, the image holds what it had; the listeners still hear.
    f.ecu.setFrozen(true);
    deliver(kRpm, 0x10, 0x27);
    // 0x2710 is 10000, but the image stays at the 3500 stored before the freeze and no change is
    // announced.
    EXPECT_EQ(f.ecu.readValue(EcuDataRef{kRpm, 2, 0}), 3500u);
    EXPECT_EQ(volatileLists.size(), 2u);
    f.ecu.setFrozen(false);
    deliver(kRpm, 0x10, 0x27);
    // The same bytes count as a change now, because the comparison is with the 3500 in the image
    // and not with the last block delivered.
    EXPECT_EQ(f.ecu.readValue(EcuDataRef{kRpm, 2, 0}), 10000u);

    // A block in calibration memory never edits the calibration.
    const std::uint16_t idle = f.idleIn(*f.image);
    deliver(kIdle, 0x34, 0x12);
    EXPECT_EQ(f.idleIn(*f.image), idle);
    EXPECT_EQ(calChanges, 0);
    // The three lists are those for 3000, 3500 and 10000. The block at 0x4000 added none and
    // raised no calChanged either.
    EXPECT_EQ(volatileLists.size(), 3u);
}

TEST(EcuHolder, ScalingChangedCounts)
{
    HolderFixture f;
    int heard = 0;
    f.ecu.scalingChanged.connect([&] { ++heard; });
    const std::uint32_t count = f.ecu.scalingCount();
    f.ecu.emitScalingChanged();
    // One call moves the count by exactly one and raises the signal once, so code that compares
    // counts and code that listens both learn of the change.
    EXPECT_EQ(f.ecu.scalingCount(), count + 1);
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace vellora::txntest
