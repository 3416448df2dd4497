/*
 * Checks raw writes that can be undone, by comparing a calibration's bytes and states before and
 * after. A command is built from a range with new bytes and states, and records how they differ
 * from the present ones; execute, redo and undo then apply that record. Because the record depends
 * on the content at construction, the tests execute one write before they build another over the
 * same bytes. Further tests cover locked bytes, merging, command history, a target destroyed early
 * and the description text.
 */
#include "ecu/calibration/WriteRawCommand.h"

#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace vellora;

namespace write_raw_command_test {

using Bytes = std::vector<std::uint8_t>;

// A calibration whose region covers 0x100 .. 0x1FF, bytes 0x10, 0x11, ...
// with state 1.
class WriteRawCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Region* region = definition.createRegion();
        region->setName("CAL");
        region->setPresent(true);
        region->setRange(0x100, 0x100);
        definition.finishLoading();
        calibration = std::make_unique<Calibration>(definition);
        resetBytes();
    }
    // Fills the whole region with a known pattern, also between the cases of one test. The byte
    // values wrap: offset 0xF0 gives 0x10 + 0xF0 = 0x100, stored as 0x00.
    void resetBytes()
    {
        Bytes initial(0x100);
        for (std::size_t i = 0; i < initial.size(); ++i)
            initial[i] = std::uint8_t(0x10 + i);
        ASSERT_TRUE(calibration->writeBytes({0x100, 0x100, 0}, initial.data(), 1, 0));
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void.
    // After a failed read the caller still gets a buffer of the size asked for.
    Bytes data(std::uint32_t address, std::uint32_t size) const
    {
        Bytes out(size);
        EXPECT_TRUE(calibration->readBytes({address, size, 0}, out.data()));
        return out;
    }
    Bytes states(std::uint32_t address, std::uint32_t size) const
    {
        Bytes out(size), ignored(size);
        EXPECT_TRUE(calibration->readBytes({address, size, 0}, ignored.data(), out.data()));
        return out;
    }
    // Only builds the command; the caller executes it. The state array ends with this function and
    // a braced byte list with the calling statement, so the command has to take what it needs in
    // its constructor.
    std::unique_ptr<WriteRawCommand> write(const EcuDataRef& ref, const Bytes& bytes,
                                           std::uint8_t state = 2)
    {
        const Bytes newStates(bytes.size(), state);
        return std::make_unique<WriteRawCommand>(*calibration, ref, bytes.data(), newStates.data(),
                                                 korr::Uuid());
    }

    // Each test starts with the lock switch off; it goes back as it was.
    const Calibration::LockSwitchScope lockSwitchOff{false};
    Vdf definition;
    std::unique_ptr<Calibration> calibration;
};

TEST_F(WriteRawCommandTest, RecordsDifferencesSoThatApplyingTwiceRestores)
{
    auto command = write({0x100, 1, 0}, {0x12}, 3);
    EXPECT_EQ(command->dataDelta(), Bytes{0x02});  // 0x10 ^ 0x12
    EXPECT_EQ(command->stateDelta(), Bytes{0x02}); // 1 ^ 3
    EXPECT_EQ(data(0x100, 1), Bytes{0x10}) << "building the command writes nothing";

    command->execute();
    EXPECT_EQ(data(0x100, 1), Bytes{0x12});
    EXPECT_EQ(states(0x100, 1), Bytes{3});
    // XOR undoes itself: 0x12 ^ 0x02 gives 0x10 again, and state 3 ^ 2 gives 1. So a second
    // execute has the effect of an undo.
    command->execute();
    EXPECT_EQ(data(0x100, 1), Bytes{0x10});
    EXPECT_EQ(states(0x100, 1), Bytes{1});
    command->redo();
    command->undo();
    EXPECT_EQ(data(0x100, 1), Bytes{0x10});
}

// A target that keeps no states with its bytes (it refuses writes with
// states) still gets its bytes back.
TEST(WriteRawCommandStatelessTest, ATargetWithoutStatesStillTakesTheBytes)
{
    test::MemoryCalibration memory(0x100, 0x10);
    memory.poke(0x100, {0x10});
    const std::uint8_t bytes[1] = {0x12};
    const std::uint8_t states[1] = {2};
    WriteRawCommand command(memory, {0x100, 1, 0}, bytes, states, korr::Uuid());
    // The command was given states, which this target refuses, so the bytes have to go in without
    // them.
    command.redo();
    EXPECT_EQ(memory.peek(0x100, 1), std::vector<std::uint8_t>{0x12});
    command.undo();
    EXPECT_EQ(memory.peek(0x100, 1), std::vector<std::uint8_t>{0x10});
}

TEST_F(WriteRawCommandTest, NeverChangesALockedByteUnderTheLockSwitch)
{
    // Writes the byte's own value, 0x11, back with state 0x80, which locks it. Only the state
    // changes, so the later comparisons can still expect 0x11.
    ASSERT_TRUE(calibration->writeBytes({0x101, 1, 0}, data(0x101, 1).data(), 0x80, 0));
    // Held in an optional so that the switch can go back to off in the middle of the test.
    std::optional<Calibration::LockSwitchScope> on(std::in_place, true);

    auto command = write({0x100, 3, 0}, {0xA0, 0xA1, 0xA2});
    // A zero difference is what protects the byte: 0x11 ^ 0 stays 0x11 however often the command
    // is applied, even once the switch is off.
    EXPECT_EQ(command->dataDelta()[1], 0);
    EXPECT_EQ(command->stateDelta()[1], 0);

    command->execute();
    EXPECT_EQ(data(0x100, 3), (Bytes{0xA0, 0x11, 0xA2}));
    EXPECT_EQ(states(0x100, 3), (Bytes{2, 0x80, 2}));
    EXPECT_TRUE(Calibration::lockSwitch()) << "the switch is restored after the write";

    // With the switch off the recorded write still leaves the byte alone.
    on.reset();
    command->undo();
    command->redo();
    EXPECT_EQ(data(0x100, 3), (Bytes{0xA0, 0x11, 0xA2}));
    EXPECT_EQ(states(0x100, 3), (Bytes{2, 0x80, 2}));
}

TEST_F(WriteRawCommandTest, UndoRestoresBytesLockedAfterTheWrite)
{
    // The write itself sets the locking state, so its own undo meets locked bytes when the switch
    // is turned on below.
    auto command = write({0x100, 2, 0}, {0xA0, 0xA1}, 0x80);
    command->execute();
    const Calibration::LockSwitchScope on(true);
    command->undo();
    EXPECT_EQ(data(0x100, 2), (Bytes{0x10, 0x11}));
    // The recorded state difference is 1 ^ 0x80 = 0x81, and 0x80 ^ 0x81 brings back 1.
    EXPECT_EQ(states(0x100, 2), (Bytes{1, 1}));
    EXPECT_TRUE(Calibration::lockSwitch());
}

TEST_F(WriteRawCommandTest, MergesWritesOfTouchingOrOverlappingRanges)
{
    struct Case
    {
        const char* name;
        EcuDataRef first;
        EcuDataRef second;
        bool merges;
        // The range expected of the first command afterwards; it stays the first write's own range
        // if the merge is refused.
        EcuDataRef merged;
    };
    // In the overlapping case 0x102 to 0x105 and 0x100 to 0x102 share one byte, so the union is
    // six bytes long, not seven. In the gap case 0x104 and 0x105 belong to neither write.
    const Case cases[] = {
        {"touching after", {0x100, 4, 0}, {0x104, 2, 0}, true, {0x100, 6, 0}},
        {"touching before", {0x104, 2, 0}, {0x100, 4, 0}, true, {0x100, 6, 0}},
        {"overlapping", {0x102, 4, 0}, {0x100, 3, 0}, true, {0x100, 6, 0}},
        {"inside", {0x100, 8, 0}, {0x102, 2, 0}, true, {0x100, 8, 0}},
        {"same range", {0x100, 4, 0}, {0x100, 4, 0}, true, {0x100, 4, 0}},
        {"gap of two", {0x100, 4, 0}, {0x106, 2, 0}, false, {0x100, 4, 0}},
        {"other extension", {0x100, 4, 0}, {0x104, 2, 1}, false, {0x100, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, since a refused merge leaves its two writes in place.
        resetBytes();
        const Bytes before = data(0x100, 8);
        const Bytes beforeStates = states(0x100, 8);

        auto first = write(c.first, Bytes(c.first.size, 0xA0), 4);
        first->execute();
        // Built after the first write has run, so it records differences from that result. In the
        // overlapping case byte 0x102 goes from 0x12 to 0xA0 to 0xB0, with differences 0xB2 and
        // 0x10; together they make 0xA2, and 0x12 ^ 0xA2 is 0xB0.
        auto second = write(c.second, Bytes(c.second.size, 0xB0), 5);
        second->execute();
        const Bytes after = data(0x100, 8);

        ASSERT_EQ(first->mergeWith(*second), c.merges);
        EXPECT_EQ(first->reference(), c.merged);
        if (!c.merges)
            continue;
        // One undo restores every byte and state of both writes; a redo
        // brings back the result of both.
        first->undo();
        EXPECT_EQ(data(0x100, 8), before);
        EXPECT_EQ(states(0x100, 8), beforeStates);
        first->redo();
        EXPECT_EQ(data(0x100, 8), after);
    }
}

TEST_F(WriteRawCommandTest, MergesOnlyRawWritesOfTheSameTarget)
{
    Calibration other(definition);
    const Bytes bytes{1, 2};
    const Bytes newStates{0, 0};
    auto mine = write({0x100, 2, 0}, bytes);
    // The range touches that of the first command and the definition is the same, so only the
    // different calibration can prevent this merge.
    WriteRawCommand theirs(other, {0x102, 2, 0}, bytes.data(), newStates.data(), korr::Uuid());
    korr::MacroCommand macro("Edit");
    EXPECT_FALSE(mine->mergeWith(theirs));
    EXPECT_FALSE(mine->mergeWith(macro));
    EXPECT_EQ(mine->reference(), (EcuDataRef{0x100, 2, 0}));
}

TEST_F(WriteRawCommandTest, TheHistoryFoldsAWriteSeriesIntoOneStep)
{
    korr::CommandHistory history;
    const Bytes before = data(0x100, 6);
    history.beginMacro(korr::String("Edit"));
    for (auto ref : {EcuDataRef{0x100, 4, 0}, EcuDataRef{0x104, 2, 0}}) {
        auto command = write(ref, Bytes(ref.size, 0xCC));
        // Run before it is handed to the history. If add applied it again, the differences would
        // cancel the write and the check for 0xCC below would fail.
        command->execute();
        history.add(std::move(command));
    }
    history.endMacro();
    ASSERT_EQ(history.stepCount(), 1);
    EXPECT_EQ(data(0x100, 6), Bytes(6, 0xCC));
    history.undo();
    EXPECT_EQ(data(0x100, 6), before);
}

TEST_F(WriteRawCommandTest, DoesNothingWhereItCannotRead)
{
    auto command = write({EcuDataRef::kNoAddress, 2, 0}, {1, 2});
    // The record keeps the length of the range but holds only zeros, so applying it would change
    // nothing.
    EXPECT_EQ(command->dataDelta(), (Bytes{0, 0}));
    command->execute(); // must not write anything
}

TEST_F(WriteRawCommandTest, OutlivesItsTarget)
{
    auto command = write({0x100, 2, 0}, {1, 2});
    auto later = write({0x102, 2, 0}, {3, 4});
    // Both commands lose their target here. Their ranges touch, yet a merge must still be refused,
    // and execute and undo must do nothing.
    calibration.reset();
    EXPECT_EQ(command->target(), nullptr);
    command->execute();
    command->undo();
    EXPECT_FALSE(command->mergeWith(*later));
    EXPECT_EQ(command->description(), describeRawWrite(command->creationTime(), ""));
}

// A target that names the objects its writes came from.
class NamingCalibration : public Calibration, public RawWriteObjectNames
{
public:
    using Calibration::Calibration;
    // A null id gives an empty name, which the description shows as Unspecified.
    korr::String rawWriteObjectName(const korr::Uuid& id) const override
    {
        return id.isNull() ? korr::String() : korr::String("Ign Map");
    }
};

TEST(WriteRawCommandDescriptionTest, NamesTimeAndObject)
{
    EXPECT_EQ(describeRawWrite(42000, korr::String()),
              korr::String("00:00:42.000: Modified \"Unspecified\""));
    // The time is in milliseconds since midnight: 13:05:09 is 47109 seconds, which makes 47109007
    // with the last 7 milliseconds.
    EXPECT_EQ(describeRawWrite(((13 * 60 + 5) * 60 + 9) * 1000 + 7, korr::String("Ign Map")),
              korr::String("13:05:09.007: Modified \"Ign Map\""));

    Vdf definition;
    Region* region = definition.createRegion();
    region->setRange(0x100, 4);
    definition.finishLoading();
    NamingCalibration calibration(definition);
    const std::uint8_t bytes[1] = {1};
    // The same array serves as data and states, since these commands are described but not
    // executed.
    WriteRawCommand named(calibration, {0x100, 1, 0}, bytes, bytes,
                          korr::Uuid(korr::Uuid::CreateNew));
    WriteRawCommand unnamed(calibration, {0x100, 1, 0}, bytes, bytes, korr::Uuid());
    EXPECT_EQ(named.description(), describeRawWrite(named.creationTime(), "Ign Map"));
    EXPECT_EQ(unnamed.description(), describeRawWrite(unnamed.creationTime(), ""));
    // A writer that knows the object's name gives it; the target is not asked.
    WriteRawCommand told(calibration, {0x100, 1, 0}, bytes, bytes,
                         korr::Uuid(korr::Uuid::CreateNew));
    told.setObjectName(korr::String("Idle"));
    EXPECT_EQ(told.description(), describeRawWrite(told.creationTime(), "Idle"));
    EXPECT_LT(named.creationTime(), 24u * 3600 * 1000);

    // Help generation: one fixed time, whenever the command was made.
    setFixedRawWriteTimes(true);
    EXPECT_EQ(named.description(), korr::String("00:00:42.000: Modified \"Ign Map\""));
    // The setting is not tied to one command, so leaving it on would also change the descriptions
    // in tests that run later. The next check shows that the command kept its real creation time.
    setFixedRawWriteTimes(false);
    EXPECT_EQ(named.description(), describeRawWrite(named.creationTime(), "Ign Map"));
}

} // namespace write_raw_command_test
