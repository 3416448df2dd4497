/*
 * Runs passes of Wb10Setup against small item trees built in memory and checks the values,
 * references and children each pass leaves behind. The fixture supplies a setup item with screen 0
 * and its "LOGGER" element; a test adds the items its pass works on, fills the public fields of
 * wb10, calls the pass and reads the tree back. offer() only lists an output in wb10.outputs,
 * while addOutput() creates the item in the tree, so a pass that joins the two needs both calls
 * with the same name. Tables whose cases would disturb each other build a new session and
 * Wb10Setup inside the loop.
 */
#include "analysis/logger/setup/Wb10Setup.h"
#include "analysis/logger/setup/tests/Wb10Fixture.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using namespace wb10;
using namespace wb10test;

// An assembled session with a setup item and screen 0 holding "LOGGER".
class Wb10Passes : public ::testing::Test
{
protected:
    // Builds the tree from the top down, since each add() needs its parent. The handler captures
    // this and appends to messages, so a test can compare the exact list of reported texts, or
    // check that nothing was reported.
    Wb10Passes()
    {
        setup = add(rootOf(session), 23);
        screen0 = add(setup, kTidScreen, "Logger");
        setU16(screen0, kVidNumber, 0);
        logger = add(screen0, kTidElement, "LOGGER");
        wb10.messages.connect([this](const korr::String& text) { messages.push_back(text); });
    }

    // Label, qualifier, channel and statistic come from parsing the name; the two flags are set
    // afterwards because fromName() leaves both false. The returned reference points into
    // wb10.outputs, so do not hold it across another offer(), which may move the elements.
    Wb10Output& offer(const korr::String& name, bool enabled, bool selected,
                      std::uint32_t source = 1)
    {
        Wb10Output output = Wb10Output::fromName(name, source);
        output.enabled = enabled;
        output.selected = selected;
        wb10.outputs.push_back(output);
        return wb10.outputs.back();
    }

    // Declared ahead of the items that refer into it, so it is constructed before them and
    // destroyed after them.
    Zephrin5::LegacySession session;
    Item setup;
    Item screen0;
    Item logger;
    Wb10Setup wb10;
    std::vector<korr::String> messages;
};

TEST_F(Wb10Passes, ScalarsFollowTheCalibration)
{
    struct Case
    {
        const char* scalar;
        unsigned a, b; // throttle closed/open, steer left/right, or pulses
        double circumference;
        // An empty optional means the pass must leave the value absent, which is different from
        // storing 0.
        std::optional<double> gain;
        std::optional<double> offset;
    };
    const Case cases[] = {
        {"Throttle Scalar (WB10)", 1000, 3000, 0, 0.05, 50.0},
        {"Throttle Scalar (WB10)", 2000, 2000, 0, std::nullopt, std::nullopt},
        {"Steer Angle Scalar (WB10)", 3000, 1000, 0, -0.05, 100.0},
        {"Steer Angle Scalar (WB10)", 1000, 3000, 0, 0.05, -100.0},
        {"Front WSpd Scalar (WB10)", 4, 0, 2.0, 1.8, std::nullopt},
        {"Rear WSpd Scalar (WB10)", 4, 0, 2.0, 1.8, std::nullopt},
        {"Rear WSpd Scalar (WB10)", 0, 0, 2.0, std::nullopt, std::nullopt},
        {"RPM Scalar (WB10)", 4, 0, 0, 15.0, std::nullopt},
        {"RPM Scalar (WB10)", 0, 0, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scalar << " " << c.a << " " << c.b);
        Zephrin5::LegacySession s;
        Item setupItem = add(rootOf(s), 23);
        // The session holds just the scalar under test, so the calibration fields set below for
        // the other scalars have no item to land on.
        Item scalar = add(setupItem, kTidScalar, c.scalar);
        Wb10Setup w;
        w.throttleClosed = w.steerLeft = c.a;
        w.throttleOpen = w.steerRight = c.b;
        w.rpmPulses = w.frontWheelPulses = w.rearWheelPulses = c.a;
        w.frontCircumference = w.rearCircumference = c.circumference;
        w.applyScalars(s);
        if (c.gain) {
            // A missing gain reads as -1, which no case expects, so absence fails here as well as
            // a wrong number.
            EXPECT_DOUBLE_EQ(doubleOf(scalar, kVidGain).value_or(-1), *c.gain);
        } else {
            EXPECT_FALSE(doubleOf(scalar, kVidGain));
        }
        // Presence is compared by itself first: wheel and rpm scalars get a gain but must not get
        // an offset.
        EXPECT_EQ(doubleOf(scalar, kVidOffset).has_value(), c.offset.has_value());
        if (c.offset) {
            EXPECT_DOUBLE_EQ(doubleOf(scalar, kVidOffset).value_or(-1), *c.offset);
        }
    }
}

// The table switches gear halfway between neighbouring raw readings. With gears taught at 100 and
// 200 the midpoint is 150: readings up to 150 give the lower gear and 151 starts the upper one.
// The first point sits at 0 and the last at 0xFFFF, so the whole 16-bit range is covered, even
// when a single gear was taught.
TEST_F(Wb10Passes, GearPositionFunctionIsRebuiltFromTaughtGears)
{
    using Points = std::vector<std::pair<std::uint32_t, double>>;
    struct Case
    {
        std::vector<std::pair<int, unsigned>> taught; // gear, raw reading
        Points points;
    };
    const Case cases[] = {
        {{{1, 100}, {2, 200}, {3, 300}},
         {{0, 1}, {150, 1}, {151, 2}, {250, 2}, {251, 3}, {0xFFFF, 3}}},
        // Two neighbouring gears: above the upper one the lower one again.
        {{{1, 100}, {2, 200}}, {{0, 1}, {150, 1}, {151, 2}, {250, 1}, {0xFFFF, 1}}},
        // Taught out of order: sorted by the raw reading.
        {{{3, 100}, {1, 300}, {2, 200}},
         {{0, 3}, {150, 3}, {151, 2}, {250, 2}, {251, 1}, {0xFFFF, 1}}},
        {{{4, 500}}, {{0, 4}, {0xFFFF, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        Zephrin5::LegacySession s;
        Item setupItem = add(rootOf(s), 23);
        Item function = add(setupItem, kTidFunction, "Gear Pos Function");
        // An old point that must be gone afterwards; if the rebuild only appended, it would show
        // up as an extra first entry in the comparison.
        add(function, kTidFunctionPoint);
        Wb10Setup w;
        // Cleared first, so that the gears of this case are the only taught ones, whatever a new
        // Wb10Setup starts with.
        w.gearUsed.fill(false);
        for (auto [gear, raw] : c.taught) {
            w.gearUsed[gear] = true;
            w.gearRaw[gear] = raw;
        }
        w.applyGearOutput(s);
        Points points;
        // Points are read in child order, so the comparison also fails if they are written out of
        // sequence. A point without a Y value reads as -1, which is no gear in the table.
        for (Item point : Zephrin5::ItemChildren(function, kTidFunctionPoint))
            points.emplace_back(uintOf(point, kVidPointX).value_or(0),
                                doubleOf(point, kVidPointY).value_or(-1));
        EXPECT_EQ(points, c.points);
    }

    // No taught position leaves the table alone.
    Item function = add(setup, kTidFunction, "Gear Pos Function");
    // This point must survive: with nothing taught there is nothing to rebuild from, and clearing
    // the function would lose the table already stored.
    add(function, kTidFunctionPoint);
    wb10.gearUsed.fill(false);
    wb10.applyGearOutput(session);
    EXPECT_EQ(function.childCount(kTidFunctionPoint), 1u);
}

// Choosing a raw gear output switches on that output and the "gear pos" of the same qualifier, and
// switches off the pair of the other qualifier. Here "(WB10)" is chosen while the "(ECU)" pair
// starts on, so all four entries have to flip.
TEST_F(Wb10Passes, GearOutputChoosesItsGearPosition)
{
    Item gearItem = addOutput(setup, "gear");
    // Same label as the wanted item but another qualifier; a match on the label alone would link
    // "gear" to this one.
    addOutput(setup, "gear pos (ECU)");
    Item wb10GearPos = addOutput(setup, "gear pos (WB10)");
    offer("gear pos raw (WB10)", false, false);
    offer("gear pos raw (ECU)", true, true);
    offer("gear pos (ECU)", true, true);
    offer("gear pos (WB10)", false, false);
    wb10.gearOutput = "gear pos raw (WB10)";
    wb10.applyGearOutput(session);

    struct Expected
    {
        const char* name;
        bool on;
    };
    const Expected expected[] = {{"gear pos raw (WB10)", true},
                                 {"gear pos raw (ECU)", false},
                                 {"gear pos (ECU)", false},
                                 {"gear pos (WB10)", true}};
    // Indexing by position also shows that the pass changes flags in place and neither reorders
    // nor removes outputs.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(wb10.outputs[i].name, korr::String(expected[i].name));
        EXPECT_EQ(bool(wb10.outputs[i].enabled), expected[i].on);
        EXPECT_EQ(bool(wb10.outputs[i].selected), expected[i].on);
    }
    // Comparing handles proves that the reference leads to this very item and not to another with
    // an equal name.
    EXPECT_EQ(reference(gearItem, 1).handle(), wb10GearPos.handle());
}

TEST_F(Wb10Passes, ScreenOrderRenumbersPlacedTemplatesAndDropsTheRest)
{
    // Each screen is named after its first number, so it can still be recognised after the pass
    // has renumbered it.
    for (std::uint16_t number : {1, 128, 129, 130, 252, 253})
        setU16(add(setup, kTidScreen, korr::toString(unsigned(number))), kVidNumber, number);
    // The place in the list, counted from 1, becomes the new number. 130 is first and becomes 1,
    // -1 leaves place 2 unused, 128 is third and becomes 3, and 999 matches no screen and is
    // passed over.
    wb10.screenOrder = {130, -1, 128, 999};
    wb10.applyScreenOrder(session);
    std::vector<std::pair<korr::String, std::uint32_t>> screens;
    for (Item screen : Zephrin5::ItemChildren(setup, kTidScreen))
        screens.emplace_back(itemName(screen), uintOf(screen, kVidNumber).value_or(0xFFFF));
    // Templates 129 and 252 were not placed and are removed, while 0, 1 and 253 lie outside the
    // template numbers and stay as they were. The screens keep their order in the tree; they are
    // not sorted by their new numbers.
    const std::vector<std::pair<korr::String, std::uint32_t>> expected = {
        {"Logger", 0}, {"1", 1}, {"128", 3}, {"130", 1}, {"253", 253}};
    EXPECT_EQ(screens, expected);
}

TEST_F(Wb10Passes, ScreenOrderNeverFindsARenumberedScreen)
{
    // Screen 130 comes first and takes number 1; the entry 1 that follows
    // still means the screen that was numbered 1.
    Item template130 = add(setup, kTidScreen, "template");
    setU16(template130, kVidNumber, 130);
    Item one = add(setup, kTidScreen, "one");
    setU16(one, kVidNumber, 1);
    // If entries were looked up by current number, the second one could find the template, which
    // has just become 1, and move it on to 2. The targets therefore have to be settled before any
    // number is written.
    wb10.screenOrder = {130, 1};
    wb10.applyScreenOrder(session);
    EXPECT_EQ(uintOf(template130, kVidNumber), 1u);
    EXPECT_EQ(uintOf(one, kVidNumber), 2u);
}

// Covers three jobs of one pass: linking elements to outputs by name, removing gear elements while
// the gear function is off, and copying the rpm settings into elements according to their kind.
TEST_F(Wb10Passes, ScreenElementsLinkToOutputsAndTakeTheRpmSettings)
{
    Item waterTemp = addOutput(setup, "water temp (ECU)");
    addOutput(setup, "rpm (ECU)");
    offer("water temp (ECU)", true, true);
    offer("rpm (ECU)", true, false);
    Item screen = add(setup, kTidScreen, "Main");
    setU16(screen, kVidNumber, 1);
    // The trailing digit is not part of the channel name: "water temp2" has to link to the output
    // labelled "water temp".
    Item water2 = add(screen, kTidElement, "water temp2");
    Item rpm = add(screen, kTidElement, "rpm");
    // Must disappear in the first run, where gearFunction has not been switched on; the list of
    // child names below shows that it is the only element removed.
    add(screen, kTidElement, "Gear1");
    Item bar = add(screen, kTidElement, "RPM");
    setU16(bar, kVidKind, 5);
    Item marks = add(screen, kTidElement, "RPM2");
    setU16(marks, kVidKind, 8);
    // Five marks have four gaps, so the spacing stored as the second mark is (8000 - 6000) / (5 -
    // 1) = 500.
    setU16(marks, kVidWord, 5);
    Item oneMark = add(screen, kTidElement, "RPM3");
    setU16(oneMark, kVidKind, 8);
    // A single mark has no gap; the same division would be by 1 - 1 = 0, so the spacing must be
    // left out.
    setU16(oneMark, kVidWord, 1);
    wb10.rpmLow = 1000;
    wb10.rpmHigh = 9000;
    wb10.rpmFlag = true;
    wb10.rpmMark = 6000;
    wb10.rpmMark2 = 8000;

    wb10.applyScreenElements(session);

    EXPECT_EQ(reference(water2, kRefDisplay).handle(), waterTemp.handle());
    EXPECT_TRUE(reference(rpm, kRefDisplay).isDetached()) << "rpm is not selected";
    EXPECT_EQ(childNames(screen, kTidElement),
              (std::vector<korr::String>{"water temp2", "rpm", "RPM", "RPM2", "RPM3"}));
    EXPECT_EQ(doubleOf(bar, kVidLow), 1000.0);
    EXPECT_EQ(doubleOf(bar, kVidHigh), 9000.0);
    EXPECT_EQ(uintOf(bar, kVidFlag), 1u);
    EXPECT_EQ(doubleOf(bar, kVidMark), 6000.0);
    EXPECT_EQ(doubleOf(marks, kVidMark), 6000.0);
    EXPECT_EQ(doubleOf(marks, kVidMark2), 500.0);
    EXPECT_EQ(doubleOf(oneMark, kVidMark), 6000.0);
    EXPECT_FALSE(doubleOf(oneMark, kVidMark2)) << "one mark has no spacing";

    // With the gear function on, gear elements stay.
    Item gear = add(screen, kTidElement, "gear");
    wb10.gearFunction = true;
    wb10.applyScreenElements(session);
    EXPECT_FALSE(gear.isDetached());
}

// A rate code goes from an enabled output down through everything it reads. "rpm" has code 4 in
// the table; an input without a code takes 4, one with a larger code is lowered to 4, and one with
// a smaller code keeps its own. CAN inputs met on the way also get a log index.
TEST_F(Wb10Passes, RatesSpreadToInputsAndGiveCanLogIndexes)
{
    Item rpmOut = addOutput(setup, "rpm (ECU)");
    Item math = add(setup, kTidScalar, "rpm scalar");
    Item canA = add(setup, kTidInput, "can a");
    setU16(canA, kVidCanId, 0x100 << 5);
    Item canB = add(setup, kTidInput, "can b");
    setU16(canB, kVidCanId, 0x101 << 5);
    // Already has an index, so it must neither be renumbered nor use up a value of the counter.
    setU8(canB, kVidCanLogIndex, 7);
    Item serial = add(setup, kTidInput, "serial");
    setU8(serial, kVidRate, 2); // a smaller code than 4: keeps it
    Item slow = add(setup, kTidInput, "slow");
    setU8(slow, kVidRate, 6); // a larger one: takes 4
    addInput(rpmOut, 3, slow);
    addInput(rpmOut, 1, math);
    addInput(math, 1, canA);
    addInput(math, 2, canB);
    addInput(rpmOut, 2, serial);
    // A walk that did not stop at items it has already reached would never return from here.
    addInput(math, 3, rpmOut);                                  // a cycle back to the output
    setU16(add(rpmOut, kTidReference), kVidReferenceNumber, 9); // names no reference
    offer("rpm (ECU)", true, true);

    wb10.applyRecordingRates(session);

    EXPECT_EQ(uintOf(rpmOut, kVidRate), 4u);
    EXPECT_EQ(uintOf(math, kVidRate), 4u);
    EXPECT_EQ(uintOf(canA, kVidRate), 4u);
    EXPECT_EQ(uintOf(serial, kVidRate), 2u);
    EXPECT_EQ(uintOf(slow, kVidRate), 4u);
    EXPECT_EQ(uintOf(canA, kVidCanLogIndex), 0u);
    EXPECT_EQ(uintOf(canB, kVidCanLogIndex), 7u);
    EXPECT_EQ(uintOf(math, kVidCanLogIndex), 7u) << "the index of its last CAN input";
    // Only "can a" needed a new index: it took 0 and moved the counter on to 1.
    EXPECT_EQ(wb10.canLogIndexCounter, 1u);
    std::size_t logElements = 0;
    // The enabled output must leave exactly one "LOG" element of kind 10 on screen 0.
    for (Item element : Zephrin5::ItemChildren(screen0, kTidElement))
        if (itemName(element) == "LOG" && uintOf(element, kVidKind) == 10u)
            ++logElements;
    EXPECT_EQ(logElements, 1u);
}

// Looks up labels directly, without a session. "Water Temp" shows that letter case does not
// matter, and an unlisted label gives an empty optional, not a default, so the caller can choose
// its own fallback.
TEST_F(Wb10Passes, RateTableCodesByLabel)
{
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"rpm", 4},
        {"Water Temp", 6},
        {"throttle", 4},
        {"steer angle", 5},
        {"gear pos", 6},
        {"brake prs rear", 5},
        {"exhaust temp", 6},
        {"boost", 4},
        {"internal temp", 6},
        {"road speed", 5},
        {"not listed", std::nullopt},
    };
    for (auto [label, code] : cases)
        EXPECT_EQ(Wb10Setup::rateCodeOfLabel(label), code) << label;
}

// The order of precedence is the table first, then a code already stored on the item, then 5. So
// "rpm" loses its stored 3 to the table's 4, while the unlisted "lambda" keeps its 3. A disabled
// output gets no code.
TEST_F(Wb10Passes, UnlistedLabelsKeepTheirRateOrGetFive)
{
    struct Case
    {
        const char* name;
        std::optional<std::uint32_t> stored;
        bool enabled;
        std::optional<std::uint32_t> code;
    };
    const Case cases[] = {
        {"battery (wb10)", std::nullopt, true, 6u}, // named for code 6
        {"Lateral G", std::nullopt, true, 5u},
        {"oil prs (ECU)", std::nullopt, true, 5u},
        {"lambda (ECU)", 3u, true, 3u},
        {"rpm (ECU)", 3u, true, 4u}, // the table decides
        {"off (ECU)", std::nullopt, false, std::nullopt},
    };
    // All outputs go into one session and the pass runs once, so the cases also show that one
    // output's code does not spill over to another.
    for (const Case& c : cases) {
        Item item = addOutput(setup, c.name);
        if (c.stored)
            setU8(item, kVidRate, std::uint8_t(*c.stored));
        offer(c.name, c.enabled, true);
    }
    wb10.applyRecordingRates(session);
    for (const Case& c : cases)
        EXPECT_EQ(uintOf(childByName(setup, kTidOutput, c.name), kVidRate), c.code) << c.name;
    EXPECT_TRUE(messages.empty());
}

TEST_F(Wb10Passes, RecordTableListsTheInputsBehindEnabledOutputs)
{
    // Output A (code 3) reads CAN input c1, then output B at code 5, which
    // raises the code for B's serial input s1; output C (code 6) reads four
    // inputs, one of them already at the lower code 4.
    Item a = addOutput(setup, "a (x)");
    setU8(a, kVidRate, 3);
    Item b = addOutput(setup, "b (x)");
    setU8(b, kVidRate, 5);
    Item c = addOutput(setup, "c (x)");
    setU8(c, kVidRate, 6);
    // A statistic must not be followed. Its code 3 would otherwise put "other" on every tick,
    // whereas the expected table has it once, through output C.
    Item minA = addOutput(setup, "min a (x)");
    setU8(minA, kVidRate, 3);
    Item c1 = add(setup, kTidInput, "c1");
    setU16(c1, kVidCanId, 0x20);
    setU8(c1, kVidCanLogIndex, 2);
    Item s1 = add(setup, kTidInput, "s1");
    setU16(s1, kVidNumber, 0x31);
    Item fast = add(setup, kTidInput, "fast");
    setU16(fast, kVidNumber, 0x40);
    setU8(fast, kVidRate, 4);
    Item noIndex = add(setup, kTidInput, "no index");
    setU16(noIndex, kVidCanIdExtended, 8);
    // Takes the first place among the items of its type, so "rec1" is the second and its low byte
    // in the table is 1, which could not be mistaken for a default of 0.
    add(setup, kTidRecord1, "first");
    Item rec1 = add(setup, kTidRecord1, "rec1");
    Item other = add(setup, 140, "other");
    addInput(a, 1, c1);
    addInput(a, 2, b);
    addInput(b, 1, s1);
    // A reads B and B reads A, so the walk has to stop at an output it is already inside.
    addInput(b, 2, a); // cycle
    addInput(c, 1, fast);
    addInput(c, 2, rec1);
    addInput(c, 3, noIndex);
    addInput(c, 4, other);
    addInput(minA, 1, other);
    offer("a (x)", true, true);
    // Not enabled, so it starts no walk of its own; s1 gets into the table only because the
    // enabled output A reads B.
    offer("b (x)", false, true);
    offer("c (x)", true, true);
    offer("min a (x)", true, true);

    wb10.writeRecordTable(session);

    EXPECT_EQ(uintOf(logger, kVidKind), 30u);
    // Code 3: c1 (3/2) on every tick. Code 5: s1 (5/0x31) on ticks 0 and 5.
    // Code 6: fast (5/0x40), rec1 (1/1), no index (3/0), other (0/0), one
    // on each of ticks 0 to 3.
    const std::vector<std::vector<std::uint16_t>> ticks = {
        {0x0302, 0x0531, 0x0540}, {0x0302, 0x0101}, {0x0302, 0x0300}, {0x0302, 0x0000}, {0x0302},
        {0x0302, 0x0531},         {0x0302},         {0x0302},         {0x0302},         {0x0302}};
    std::vector<std::uint16_t> expected;
    for (const auto& tick : ticks) {
        expected.insert(expected.end(), tick.begin(), tick.end());
        // 0x00FF closes each tick, even one with a single entry, and 0xFFFF closes the table. That
        // makes 16 entries, 10 tick ends and 1 table end, 27 words in all.
        expected.push_back(0x00FF);
    }
    expected.push_back(0xFFFF);
    EXPECT_EQ(recordTableOf(logger), expected);
    EXPECT_EQ(uintOf(rec1, kVidRate), 6u) << "an input without a rate takes the carried code";
    EXPECT_EQ(uintOf(s1, kVidRate), 5u);
    EXPECT_EQ(uintOf(fast, kVidRate), 4u);
    // Only "no index" is reported. It still gets its entry, with 0 in the low byte, so one
    // incomplete input does not stop the table from being written.
    EXPECT_EQ(messages, std::vector<korr::String>{"Failed to get CAN log index"});
}

TEST_F(Wb10Passes, RecordTableReportsAMissingSerialNumber)
{
    Item a = addOutput(setup, "a (x)");
    setU8(a, kVidRate, 6);
    // The input is given neither a number nor a CAN id, so it counts as serial and its low byte
    // falls back to 0: type 5 gives 0x0500.
    addInput(a, 1, add(setup, kTidInput, "serial"));
    offer("a (x)", true, true);
    wb10.writeRecordTable(session);
    EXPECT_EQ(messages, std::vector<korr::String>{"Failed to get serial IDNUM"});
    EXPECT_EQ(recordTableOf(logger).front(), 0x0500);
}

// The modes run one after another on the same logger element, so each step also shows what a mode
// clears from the one before.
TEST_F(Wb10Passes, LoggingModes)
{
    Item start = addOutput(setup, "start");
    Item start2 = addOutput(setup, "start2");
    Item stop = addOutput(setup, "stop");
    wb10.startChannel = "start";
    wb10.startChannel2 = "start2";
    wb10.stopChannel = "stop";

    wb10.loggingMode = 0;
    wb10.applyLoggingMode(session);
    EXPECT_EQ(uintOf(logger, kVidFlag), 1u);

    wb10.loggingMode = 1;
    wb10.applyLoggingMode(session);
    EXPECT_FALSE(logger.hasValue(kVidFlag));
    EXPECT_EQ(reference(logger, 1).handle(), start.handle());

    // Mode 1 has just erased the flag. It is set again so that the check after mode 2 proves that
    // mode 2 erases it too.
    setU8(logger, kVidFlag, 1);
    wb10.loggingMode = 2;
    wb10.applyLoggingMode(session);
    EXPECT_FALSE(logger.hasValue(kVidFlag));
    Item alarm = childByName(setup, kTidAlarm, "_LOG_STOP_ALARM");
    Item limit = alarm.child(kTidAlarmLimit, 0);
    EXPECT_EQ(uintOf(limit, kVidAlarmMode), 0u);
    EXPECT_EQ(uintOf(limit, kVidComparison), 3u);
    EXPECT_EQ(doubleOf(limit, kVidThreshold), 0.0);
    // Stopping works through a chain the pass builds itself: the logger's reference 3 leads to
    // this output, which reads the stop channel as input 1 and has the new alarm as its sensor.
    Item stopOutput = childByName(setup, kTidOutput, "_LOG_STOP_OUTPUT");
    EXPECT_EQ(uintOf(stopOutput, kVidOutputFlag), 1u);
    EXPECT_EQ(reference(stopOutput, kRefSensor).handle(), alarm.handle());
    EXPECT_EQ(reference(stopOutput, 1).handle(), stop.handle());
    EXPECT_EQ(reference(logger, 2).handle(), start2.handle());
    EXPECT_EQ(reference(logger, 3).handle(), stopOutput.handle());

    // Another mode changes nothing.
    const std::uint32_t alarms = setup.childCount(kTidAlarm);
    wb10.loggingMode = 3;
    wb10.applyLoggingMode(session);
    EXPECT_EQ(setup.childCount(kTidAlarm), alarms);
    EXPECT_FALSE(logger.hasValue(kVidFlag));
}

// An alarm is joined to its channels through the output that bears the alarm's name: that output's
// references 1 and 2 are pointed at the watched channels.
TEST_F(Wb10Passes, AlarmsTakeThresholdsAndWatchTheirChannels)
{
    Item waterTemp = addOutput(setup, "water temp (ECU)");
    Item oilPrs = addOutput(setup, "oil prs (ECU)");
    Item rpm = addOutput(setup, "rpm (ECU)");
    Item waterAlarmOutput = addOutput(setup, "water temp alarm");
    Item oilAlarmOutput = addOutput(setup, "Oil Prs Alarm");
    offer("water temp (ECU)", true, true);
    offer("oil prs (ECU)", true, true);
    offer("rpm (ECU)", true, true);
    Item waterAlarm = add(setup, kTidAlarm, "water temp alarm");
    add(waterAlarm, kTidAlarmLimit);
    Item oilAlarm = add(setup, kTidAlarm, "Oil Prs Alarm");
    add(oilAlarm, kTidAlarmLimit);
    Item unknown = add(setup, kTidAlarm, "other alarm");
    Item unknownLimit = add(unknown, kTidAlarmLimit);
    // The number chooses what is watched: 1 links water temp alone, 2 links oil pressure and rpm.
    // "other alarm" is not listed, so its limit must stay untouched.
    wb10.alarms = {{"water temp alarm", 1}, {"Oil Prs Alarm", 2}};
    wb10.alarmThresholds["water temp alarm"] = 105.5;

    wb10.applyAlarms(session);

    EXPECT_EQ(doubleOf(waterAlarm.child(kTidAlarmLimit, 0), kVidThreshold), 105.5);
    // No threshold was given for this alarm; being listed, it is written as 0 and not left empty.
    EXPECT_EQ(doubleOf(oilAlarm.child(kTidAlarmLimit, 0), kVidThreshold), 0.0);
    EXPECT_FALSE(doubleOf(unknownLimit, kVidThreshold));
    EXPECT_EQ(reference(waterAlarmOutput, 1).handle(), waterTemp.handle());
    EXPECT_EQ(reference(oilAlarmOutput, 1).handle(), oilPrs.handle());
    EXPECT_EQ(reference(oilAlarmOutput, 2).handle(), rpm.handle());
}

// Only enabled outputs that have a qualifier and are no statistic get a visibility value. Raw gear
// position is hidden even with the gear function on, and plain gear position is shown only with it
// on.
TEST_F(Wb10Passes, VisibilityOfOfferedOutputs)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool gearFunction;
        std::optional<std::uint32_t> visible;
    };
    const Case cases[] = {
        {"water temp (ECU)", true, false, 1u},
        {"gear pos raw (ECU)", true, true, 0u},
        {"Gear Pos (ECU)", true, false, 0u},
        {"gear pos (ECU)", true, true, 1u},
        {"water temp (ECU)", false, false, std::nullopt},
        {"min water temp (ECU)", true, false, std::nullopt},
        {"water temp", true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names repeat between cases with different flags, so a shared tree could hand one case
        // the item of another.
        Zephrin5::LegacySession s;
        Item setupItem = add(rootOf(s), 23);
        Item item = addOutput(setupItem, c.name);
        Wb10Setup w;
        Wb10Output output = Wb10Output::fromName(c.name, 1);
        output.enabled = c.enabled;
        w.outputs.push_back(output);
        w.gearFunction = c.gearFunction;
        w.applyOutputVisibility(s);
        EXPECT_EQ(uintOf(item, kVidVisible), c.visible);
    }
    // A stored choice is kept.
    Item item = addOutput(setup, "rpm (ECU)");
    // By the rules above this output would get 1, so a 0 afterwards can only be the stored value.
    setU8(item, kVidVisible, 0);
    offer("rpm (ECU)", true, true);
    wb10.applyOutputVisibility(session);
    EXPECT_EQ(uintOf(item, kVidVisible), 0u);
}

} // namespace
} // namespace lumo
