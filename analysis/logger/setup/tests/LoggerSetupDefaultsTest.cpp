/*
 * Builds the default setups of a range of logger types and compares them with tables written out
 * by hand. tables() supplies one entry per type, and the main test runs them through newSetup on a
 * single setup object, comparing counts, sampled inputs, CAN identifiers and logged channels. The
 * other tests cover what the tables leave out: sensor details, port settings, group offsets, types
 * without default inputs, and a setup made from another one's file. The fixture brings the default
 * content into scope before it creates the setup that draws on it.
 */
#include "analysis/logger/setup/LoggerSetupDefaults.h"

#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "ecu/objects/BitString.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lumo {
namespace {

using Fields = LogChannelInfoFields;
// Comparisons mask the input flags with these bits, so a default input may carry other flags
// without failing. A flag that a row is meant to check has to be added here too.
constexpr std::uint32_t kSetupBits = Fields::kCanInput | Fields::kXcpInput | Fields::kCcpInput |
                                     Fields::kChannelGroup | Fields::kChannelGroup2;

// One sampled input. The rows sit mostly at the borders between runs of inputs, so a run that is
// one too long or too short moves the next sampled name off its index.
struct Row
{
    std::size_t index;
    const char* name;
    std::uint32_t kind;
    std::uint32_t flags; // of kSetupBits
    std::uint32_t sourceId;
    std::uint32_t address;
};

// One logged channel with the names of the sensor and the input it must be linked to; the links
// are followed from the channel, not looked up by name.
struct LoggedRow
{
    const char* name;
    const char* sensor;
    const char* source;
    std::uint16_t displayCode;
};

// The default content of each type, as data: the input count, rows of it,
// the CAN identifiers of its groups of four CAN inputs (in input order) and
// the sizes of its lists.
struct TypeTable
{
    std::uint16_t type;
    std::size_t inputs;
    std::vector<Row> rows;
    // One identifier per group of four, so its length times four equals the CAN count below: 20
    // entries for 80 inputs, 26 for 104.
    std::vector<std::uint32_t> canIds;
    // The tables are filled by position, and these five neighbours have the same type. Two swapped
    // numbers would still compile, so keep to this order.
    int can, serial, analogue, frequency, internal;
    std::vector<LoggedRow> logged;
    std::size_t sensors;
};

// The same ten identifiers appear twice because the 80 CAN inputs come in two runs of 40, at
// indexes 39 and 99, with the 20 serial inputs between them.
const std::vector<std::uint32_t> kRq99Ids = {
    0x4BC, 0x4B4, 0x4AC, 0x4A4, 0x655, 0x65D, 0x666, 0x66E, 0x677, 0x67F, // CAN 1 to 40
    0x4BC, 0x4B4, 0x4AC, 0x4A4, 0x655, 0x65D, 0x666, 0x66E, 0x677, 0x67F, // CAN 41 to 80
};
// Up to index 148 the sampled addresses follow 0xFC00 + 2 x index: input 99 is at 0xFC00 + 198 =
// 0xFCC6. From "Logger Status Raw" on, the inputs have addresses of their own outside that run.
const std::vector<Row> kRq99Rows = {
    {0, "Analogue 1", 2, 0, 1, 0xFC00},
    {8, "Analogue 9", 2, Fields::kChannelGroup, 1, 0xFC10},
    {16, "Analogue 17", 2, Fields::kChannelGroup2, 1, 0xFC20},
    {24, "Temperature 1", 2, 0, 1, 0xFC30},
    {32, "Speed 1", 6, 0, 9, 0xFC40},
    {38, "Distance Raw", 6, 0, 9, 0xFC4C},
    {39, "CAN 1", 0, Fields::kCanInput, 0x4BC, 0xFC4E},
    {79, "Serial 1", 4, 0, 5, 0xFC9E},
    {99, "CAN 41", 1, Fields::kCanInput, 0x4BC, 0xFCC6},
    {139, "Speed 7", 3, 0, 3, 0xFD16},
    {143, "Internal 5", 3, 0, 3, 0xFD1E},
    {148, "Internal 10", 3, 0, 3, 0xFD28},
    {149, "Logger Status Raw", 3, 0, 3, 0xD99C},
    {150, "ECU String 1", 3, 0, 3, 0xDBD7},
    {151, "ECU String 2", 3, 0, 3, 0xDBD1},
    {152, "ECU String 3", 3, 0, 3, 0xDCD7},
    {153, "Logger CheckSum", 3, 0, 3, 0xDBC0},
};
// The logged strings have the same names as their inputs and share one sensor, which is why four
// logged channels go with a sensor count of 2.
const std::vector<LoggedRow> kStatusLogged = {
    {"Logger Status", "Logger Status", "Logger Status Raw", 2},
    {"ECU String 1", "8 byte string", "ECU String 1", 2},
    {"ECU String 2", "8 byte string", "ECU String 2", 2},
    {"ECU String 3", "8 byte string", "ECU String 3", 2},
};

std::vector<TypeTable> tables()
{
    std::vector<TypeTable> t;
    // The loop variable has the field's own type because a braced initialiser rejects the
    // narrowing from a plain int variable.
    for (std::uint16_t type : {3, 10, 22})
        t.push_back({type, 154, kRq99Rows, kRq99Ids, 80, 20, 32, 7, 15, kStatusLogged, 2});
    // 26 groups of four CAN inputs and 5 internal ones make 109. The kind changes from 0 to 1 at
    // index 52, after 13 groups, and the identifier at index 51 is entry 51 / 4 = 12, which is
    // 0x701.
    t.push_back({12,
                 109,
                 {{0, "CAN1", 0, Fields::kCanInput, 0x580, 0xFC00},
                  {51, "CAN52", 0, Fields::kCanInput, 0x701, 0xFC66},
                  {52, "CAN53", 1, Fields::kCanInput, 0x4C4, 0xFC68},
                  {103, "CAN104", 1, Fields::kCanInput, 0x500, 0xFCCE},
                  {104, "Logger Status Raw", 3, 0, 3, 0xD99C},
                  {108, "Logger CheckSum", 3, 0, 3, 0xDBC0}},
                 {0x580, 0x581, 0x582, 0x583, 0x584, 0x585, 0x586, 0x587, 0x588,
                  0x589, 0x58A, 0x700, 0x701, 0x4C4, 0x4CD, 0x4D5, 0x4DE, 0x6E8,
                  0x4B2, 0x4BB, 0x4E7, 0x4EF, 0x4F7, 0x4F9, 0x4FA, 0x500},
                 104,
                 0,
                 0,
                 0,
                 5,
                 kStatusLogged,
                 2});
    t.push_back({29,
                 127,
                 {{0, "Internal 1", 3, 0, 0, 0}, {126, "Internal 127", 3, 0, 0, 0}},
                 {},
                 0,
                 0,
                 0,
                 0,
                 127,
                 {},
                 0});
    // Kind 1 belongs to serial inputs here but to CAN inputs in the tables above, so the kind
    // number alone does not tell which list an input is in.
    t.push_back({25,
                 28,
                 {{0, "Serial 1", 1, 0, 0, 0}, {27, "Serial 28", 1, 0, 0, 0}},
                 {},
                 0,
                 28,
                 0,
                 0,
                 0,
                 {},
                 0});
    // The 28 serial inputs come first and the 10 internal ones follow, so "Internal 1" is at index
    // 28.
    t.push_back({28,
                 38,
                 {{27, "Serial 28", 1, 0, 0, 0},
                  {28, "Internal 1", 3, 0, 0, 0},
                  {37, "Internal 10", 3, 0, 0, 0}},
                 {},
                 0,
                 28,
                 0,
                 0,
                 10,
                 {},
                 0});
    // Two of the three sensors of these types are used by logged channels; "Analogue 5v" is there
    // without one.
    const std::vector<LoggedRow> rq3Logged = {{"Battery", "Battery 12v", "Internal Vbatt", 1},
                                              {"CJT", "Internal Temp", "Internal Temp", 1}};
    // The 11 internal inputs are indexes 28 to 38. They take in the eight named "Analogue", so the
    // analogue count is 0, and also "Status", although its kind is 6.
    for (std::uint16_t type : {30, 31})
        t.push_back({type,
                     39,
                     {{27, "Serial 28", 1, 0, 0, 0},
                      {28, "Analogue 1", 3, Fields::kChannelGroup, 0, 0},
                      {35, "Analogue 8", 3, Fields::kChannelGroup, 0, 0},
                      {36, "Internal Temp", 3, Fields::kChannelGroup, 0, 0},
                      {37, "Internal Vbatt", 3, Fields::kChannelGroup, 0, 0},
                      {38, "Status", 6, 0, 0, 0}},
                     {},
                     0,
                     28,
                     0,
                     0,
                     11,
                     rq3Logged,
                     3});
    return t;
}

class LoggerSetupDefaultsTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so the scope is open before the setup is
    // created and closes after the setup is released.
    const LoggerSetupStu::DefaultContentScope content_{loggerSetupContent()};
    korr::RCPtr<LoggerSetupStu> setup{new LoggerSetupStu()};
};

TEST_F(LoggerSetupDefaultsTest, NewSetupsHoldTheDefaultTables)
{
    // One setup object goes through the types in turn, so the counts also show that newSetup drops
    // what the previous type left: type 29 expects no CAN inputs straight after the 104 of type
    // 12.
    for (const TypeTable& t : tables()) {
        SCOPED_TRACE(t.type);
        setup->newSetup(t.type);
        EXPECT_EQ(setup->setupType(), t.type);
        // Stops the test on a wrong count, because the rows below index the inputs directly.
        ASSERT_EQ(setup->inputCount(), t.inputs);
        for (const Row& r : t.rows) {
            SCOPED_TRACE(r.name);
            const LogChannelInfoPtr in = setup->input(r.index);
            EXPECT_EQ(in->name, korr::String(r.name));
            EXPECT_EQ(in->sourceKind, r.kind);
            EXPECT_EQ(in->flags & kSetupBits, r.flags);
            EXPECT_EQ(in->sourceId, r.sourceId);
            EXPECT_EQ(in->address, r.address);
        }
        // Every group of four CAN inputs shares its identifier.
        std::vector<std::uint32_t> ids;
        // The first input of a group records the identifier and the next three are compared with
        // it. Index 0 starts a group, so ids is not empty when back() is read.
        for (std::size_t i = 0; i < std::size_t(setup->canInputs().count()); ++i) {
            const std::uint32_t id = setup->canInputs().at(int(i))->sourceId;
            if (i % 4 == 0)
                ids.push_back(id);
            else
                EXPECT_EQ(id, ids.back()) << "CAN input " << i;
        }
        // Types without CAN inputs skip the loop and compare two empty lists.
        EXPECT_EQ(ids, t.canIds);

        EXPECT_EQ(setup->canInputs().count(), t.can);
        EXPECT_EQ(setup->serialInputs().count(), t.serial);
        EXPECT_EQ(setup->analogueInputs().count(), t.analogue);
        EXPECT_EQ(setup->frequencyInputs().count(), t.frequency);
        EXPECT_EQ(setup->internalInputs().count(), t.internal);
        EXPECT_EQ(std::size_t(setup->allSensors().count()), t.sensors);

        // A wrong count has to stop here too, since the loop runs over the expected rows and reads
        // the setup by the same index.
        ASSERT_EQ(setup->loggedCount(), t.logged.size());
        for (std::size_t i = 0; i < t.logged.size(); ++i) {
            const LoggedRow& expected = t.logged[i];
            SCOPED_TRACE(expected.name);
            const LogChannelInfoPtr out = setup->logged(i);
            EXPECT_EQ(out->name, korr::String(expected.name));
            ASSERT_TRUE(out->sensor());
            EXPECT_EQ(out->sensor()->name(), korr::String(expected.sensor));
            ASSERT_TRUE(out->source());
            EXPECT_EQ(out->source()->name, korr::String(expected.source));
            EXPECT_EQ(out->displayCode, expected.displayCode);
        }
    }
}

TEST_F(LoggerSetupDefaultsTest, StatusAndStringSensorsOfTheRq99Family)
{
    setup->newSetup(3);
    ASSERT_EQ(setup->allSensors().count(), 2);
    const korr::RCPtr<LogSensorInfo> text = setup->allSensors().at(0);
    EXPECT_EQ(text->name(), korr::String("8 byte string"));
    EXPECT_TRUE(text->flags() & 0x80);
    EXPECT_EQ(text->word(), 8);
    const korr::RCPtr<LogSensorInfo> status = setup->allSensors().at(1);
    EXPECT_TRUE(status->flags() & 0x100);
    EXPECT_EQ(setup->sensors(5).count(), 1); // the 0x100 list
    const std::vector<vellora::BitString::Entry>& states = status->bitString().entries();
    // The numbers run against the bit values: value = 1 << (5 - number), so number 5 has value 1,
    // number 3 has value 4 and number 1 has value 16. The entries are expected in rising order of
    // value.
    const struct
    {
        std::uint16_t number;
        std::uint64_t value;
        const char* label;
    } expected[] = {{5, 1, "Card In"},
                    {4, 2, "Card Full"},
                    {3, 4, "Recording"},
                    {2, 8, "Write Protected"},
                    {1, 16, "Setup Failure"}};
    ASSERT_EQ(states.size(), std::size(expected));
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].bit, expected[i].number);
        EXPECT_EQ(states[i].mask, expected[i].value);
        EXPECT_EQ(states[i].name, korr::String(expected[i].label));
    }
    const LoggerSettingsRecord config = setup->loggerConfig();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(config.serialOptions, (std::array<std::uint8_t, 2>{0, 0}));
    EXPECT_EQ(config.busList.size(), 8u);
}

TEST_F(LoggerSetupDefaultsTest, SerialLoggersGetTheirPortSettingsAndKeepTheirInputs)
{
    // Type 25 fills the first pair of settings and leaves the second at 0; the other three types
    // get the same two values in both pairs.
    const struct
    {
        std::uint16_t type;
        bool bothPairs;
    } cases[] = {{25, false}, {28, true}, {30, true}, {31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        setup->newSetup(c.type);
        const LoggerSettingsRecord config = setup->loggerConfig();
        EXPECT_EQ(config.member6008, 0x45);
        EXPECT_EQ(config.member6009, 0x43);
        EXPECT_EQ(config.member6063, c.bothPairs ? 0x45 : 0);
        EXPECT_EQ(config.member6064, c.bothPairs ? 0x43 : 0);
        // The copy keeps the protocol: the serial inputs are the first ones.
        EXPECT_EQ(setup->serialInputs().count(), 28);
        // Compares the pointers, so the list has to hold the very object the setup has at index 0,
        // not one that merely looks the same.
        EXPECT_EQ(setup->serialInputs().at(0).get(), setup->input(0).get());
    }
}

TEST_F(LoggerSetupDefaultsTest, Rq3SensorsAndLoggedChannels)
{
    setup->newSetup(30);
    const struct
    {
        const char* name;
        double gain;
        double offset;
    } sensors[] = {{"Internal Temp", 0.0413262, -20.5128205},
                   {"Battery 12v", 0.00491575, 0.0},
                   {"Analogue 5v", 0.001221, 0.0}};
    // The sensors are read by position below, so their order in the list is part of what is
    // checked.
    ASSERT_EQ(setup->sensors(0).count(), 3); // the 0x2 list
    for (std::size_t i = 0; i < std::size(sensors); ++i) {
        SCOPED_TRACE(sensors[i].name);
        const korr::RCPtr<LogSensorInfo> s = setup->sensors(0).at(int(i));
        EXPECT_EQ(s->name(), korr::String(sensors[i].name));
        EXPECT_DOUBLE_EQ(s->scaling().a().asDouble(), sensors[i].gain);
        EXPECT_DOUBLE_EQ(s->scaling().b().asDouble(), sensors[i].offset);
    }
    // Index 0 is the logged "Battery" channel and index 1 is "CJT", in the order of the table for
    // this type.
    const struct
    {
        std::size_t index;
        const char* unit;
        const char* quantity;
    } logged[] = {{0, "V", "voltage"}, {1, "C", "temperature"}};
    for (const auto& l : logged) {
        const LogChannelInfoPtr out = setup->logged(l.index);
        EXPECT_EQ(out->nativeUnit().unit, korr::String(l.unit));
        EXPECT_EQ(out->nativeUnit().quantity, korr::String(l.quantity));
        EXPECT_EQ(out->ownRate().kind, LogRate::Off);
    }
    // Offsets for inputs 28 to 37: the eight analogue inputs form two groups of four at 0 and 4,
    // then "Internal Temp" has 8 and "Internal Vbatt" 12. For i = 4 the input is 32, the first of
    // the second group.
    const std::uint8_t offsets[] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 12};
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(setup->input(28 + i)->groupOffset, offsets[i]) << i;
}

TEST_F(LoggerSetupDefaultsTest, TypesWithoutTablesOnlyTakeTheirType)
{
    for (std::uint16_t type : {2, 14, 15, 23}) {
        SCOPED_TRACE(type);
        setup->newSetup(type);
        EXPECT_EQ(setup->setupType(), type);
        EXPECT_EQ(setup->inputCount(), 0u);
    }
    // Type 26 is built by a function installed from outside. The counter checks that newSetup
    // calls it exactly once.
    int built = 0;
    loggerSetupContent()->setWb10Builder([&](LoggerSetupStu& s) {
        ++built;
        s.setSetupType(23);
    });
    setup->newSetup(26);
    EXPECT_EQ(built, 1);
    // The function refers to the local counter, so it has to be taken out before the test returns;
    // a later newSetup(26) on this content would otherwise write to a variable that is gone.
    loggerSetupContent()->setWb10Builder(nullptr);
}

} // namespace
} // namespace lumo

namespace lumo {
namespace {

// Sends a setup through its file into a second one and compares the CAN inputs pair by pair. Type
// 3 is a demanding case because its identifiers occur twice: "CAN 1" and "CAN 41" share 0x4BC and
// differ in kind.
TEST_F(LoggerSetupDefaultsTest, ASetupMadeFromAnotherKeepsItsCanIdentifiers)
{
    for (std::uint16_t type : {3, 12}) {
        SCOPED_TRACE(type);
        setup->newSetup(type);
        // A new object for each type, so nothing from the previous round can hide a value that was
        // not carried over.
        korr::RCPtr<LoggerSetupStu> copy(new LoggerSetupStu());
        ASSERT_TRUE(copy->createFrom(*setup->file()));
        // The loop takes its limit from the copy and indexes both lists, so the counts have to
        // agree first.
        ASSERT_EQ(copy->canInputs().count(), setup->canInputs().count());
        for (int i = 0; i < copy->canInputs().count(); ++i) {
            EXPECT_EQ(copy->canInputs().at(i)->name, setup->canInputs().at(i)->name);
            EXPECT_EQ(copy->canInputs().at(i)->sourceId, setup->canInputs().at(i)->sourceId) << i;
        }
    }
}

} // namespace
} // namespace lumo
