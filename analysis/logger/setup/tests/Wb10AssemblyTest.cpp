/*
 * Runs a Wb10Setup against a small folder tree of fragment stores, from finding the files to
 * reading back the saved setup. The fixture writes the stores and points wb10 at them; a test then
 * calls findFragments(), selects communication fragments, and checks the lists or calls save().
 * Selection takes entries from the lists that findFragments() fills, so that call has to come
 * first. The save test reopens the written file in a new session, so it checks what is stored and
 * not the state of the object. The last test reaches the same setup through LoggerSetupStu.
 */
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logger/setup/Wb10Setup.h"
#include "analysis/logger/setup/tests/Wb10Fixture.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "core/foundation/compression/Compression.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumo {
namespace {

using namespace wb10;
using namespace wb10test;
namespace fs = std::filesystem;

korr::String pathText(const fs::path& path)
{
    return korr::String::fromUtf8(path.string());
}

// The fragment folders of a tiny WB10 installation: two base fragments, a
// serial and a CAN communication fragment, and files that do not count.
class Wb10Assembly : public ::testing::Test
{
protected:
    Wb10Assembly()
    {
        writeBase(dir / "wb10" / "new.v2.wb10df", true);
        writeBase(dir / "wb10" / "old.wb10df", false);
        // The ages are set explicitly, so the choice of the newest base does not depend on the
        // order or speed of writing. At one hour against five, "new" wins.
        setAge(dir / "wb10" / "new.v2.wb10df", std::chrono::hours(1));
        setAge(dir / "wb10" / "old.wb10df", std::chrono::hours(5));
        {
            Zephrin5::Session notBase;
            // A valid store in the base folder, but with type id 24 where a base has 23, so it
            // must not be listed.
            add(rootOf(notBase), 24, "other logger");
            saveStore(notBase, dir / "wb10" / "other.wb10df");
        }
        korr::testing::writeFile(dir / "wb10" / "broken.wb10df", "not a store");
        writeSerial(dir / "comms" / "serial" / "ecu.wb10cf");
        {
            // A logger item without a name: the listed name of a communication fragment comes from
            // that item, and this file must not appear.
            Zephrin5::Session unnamed;
            add(rootOf(unnamed), kTidLogger);
            saveStore(unnamed, dir / "comms" / "serial" / "unnamed.wb10cf");
        }
        writeCan(dir / "comms" / "can" / "dash.wb10cf");
        wb10.setFragmentRoot(pathText(dir.path()));
        wb10.messages.connect([this](const korr::String& text) { messages.push_back(text); });
    }

    // The clock is read on every call, so two files given the same age still get slightly
    // different times. A true tie needs the time copied from one file to the other.
    static void setAge(const fs::path& path, std::chrono::hours age)
    {
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }

    // With full false the store holds only the setup item and its "Logger" screen. The full
    // variant adds screens, alarms, inputs, outputs, a scalar and a function, which the tests
    // expect by name and number.
    static void writeBase(const fs::path& path, bool full)
    {
        Zephrin5::Session store;
        Item setup = add(rootOf(store), 23, "WB10");
        Item screen0 = add(setup, kTidScreen, "Logger");
        setU16(screen0, kVidNumber, 0);
        add(screen0, kTidElement, "LOGGER");
        if (!full) {
            saveStore(store, path);
            return;
        }
        // Screens 128 to 131 are offered as templates, the unnamed one under a made-up name. 253
        // is not offered, yet it must survive into the saved setup.
        const std::pair<const char*, std::uint16_t> screens[] = {
            {"Lap", 128}, {"Spare", 129}, {"Temps", 130}, {"", 131}, {"Beyond", 253}};
        for (auto [name, number] : screens) {
            Item screen = add(setup, kTidScreen, name);
            setU16(screen, kVidNumber, number);
            if (number == 130) {
                add(screen, kTidElement, "water temp2");
                add(screen, kTidElement, "gear");
            }
        }
        Item alarm = add(setup, kTidAlarm, "water temp alarm");
        Item limit = add(alarm, kTidAlarmLimit);
        setU8(limit, kVidComparison, 2);
        setDouble(limit, kVidThreshold, 110.0);
        // An alarm without a limit child is not listed, so the tests expect one alarm from these
        // two.
        add(setup, kTidAlarm, "no limit");

        Item rpmRaw = add(setup, kTidInput, "rpm raw");
        setU16(rpmRaw, kVidNumber, 0x10);
        Item waterRaw = add(setup, kTidInput, "water raw");
        setU16(waterRaw, kVidNumber, 0x12);
        // Outputs refer to their raw inputs by reference number 1. The input numbers 0x10 and 0x12
        // return later as the low bytes of the record table entries.
        addInput(addOutput(setup, "rpm (ECU)"), 1, rpmRaw);
        addInput(addOutput(setup, "water temp (ECU)"), 1, waterRaw);
        addOutput(setup, "min water temp (ECU)");
        addOutput(setup, "gear pos (ECU)");
        addOutput(setup, "gear");
        addOutput(setup, "water temp alarm");
        Item hidden = add(setup, kTidOutput, "not offered");
        // Clears the flag that addOutput sets to 1, so this output must be missing from the
        // expected list.
        setU16(hidden, kVidOutputFlag, 0);
        add(setup, kTidScalar, "Throttle Scalar (WB10)");
        // The function starts with a single empty point; saving with a gear output must replace it
        // by the computed table.
        add(add(setup, kTidFunction, "Gear Pos Function"), kTidFunctionPoint);
        saveStore(store, path);
    }

    static void writeSerial(const fs::path& path)
    {
        Zephrin5::Session store;
        add(rootOf(store), kTidLogger, "Serial ECU");
        Item raw = add(rootOf(store), kTidInput, "oil prs raw");
        setU16(raw, kVidNumber, 0x31);
        addInput(addOutput(rootOf(store), "oil prs (Serial)"), 1, raw);
        saveStore(store, path);
    }

    static void writeCan(const fs::path& path)
    {
        Zephrin5::Session store;
        add(rootOf(store), kTidLogger, "CAN Dash");
        Item wheel = add(rootOf(store), kTidInput, "wheel speed");
        // The identifier is stored shifted left by five bits, 0x200 becoming 0x4000, and the tests
        // expect it back in that shifted form.
        setU16(wheel, kVidCanId, 0x200 << 5);
        // 0x0C is binary 1100: two zero bits below two set bits, which gives the expected shift of
        // 2 and width of 2.
        setU8(wheel, kVidMask, 0x0C);
        Item speed = addOutput(rootOf(store), "road speed (CAN)");
        addInput(speed, 1, wheel);
        link(speed, 3, wheel); // after a gap: not part of the tree
        link(wheel, 1, speed); // back to the output: the tree stops there
        addOutput(rootOf(store), "oil prs (CAN)");
        saveStore(store, path);
    }

    // Finds an output by its exact name and returns null if there is none. The pointer leads into
    // wb10.outputs, so fetch it again after any call that rebuilds that list.
    const Wb10Output* output(const korr::String& name) const
    {
        for (const Wb10Output& o : wb10.outputs)
            if (o.name == name)
                return &o;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the directory object declared first outlives
    // wb10, which works on its files.
    korr::testing::TempDir dir;
    Wb10Setup wb10;
    std::vector<korr::String> messages;
};

TEST_F(Wb10Assembly, FindsFragmentsAndChoosesTheNewestBase)
{
    wb10.findFragments();
    std::vector<korr::String> bases;
    for (const Wb10FragmentFile& file : wb10.baseFragments)
        bases.push_back(file.name);
    // "new.v2.wb10df" is listed as "new": the name ends at the first dot, not at the extension.
    EXPECT_EQ(bases, (std::vector<korr::String>{"new", "old"}));
    ASSERT_EQ(wb10.serialFragments.size(), 1u);
    EXPECT_EQ(wb10.serialFragments[0].name, korr::String("Serial ECU"));
    ASSERT_EQ(wb10.canFragments.size(), 1u);
    EXPECT_EQ(wb10.canFragments[0].name, korr::String("CAN Dash"));
    EXPECT_TRUE(wb10.canAuxFragments.empty());
    EXPECT_EQ(wb10.baseFragment().file.name, korr::String("new"));

    std::vector<std::pair<korr::String, std::uint16_t>> screens;
    for (const Wb10Screen& screen : wb10.screens)
        screens.emplace_back(screen.name, screen.number);
    // The "Logger" screen with number 0 and "Beyond" with 253 are left out, and the screen without
    // a name is shown by its number.
    EXPECT_EQ(screens, (std::vector<std::pair<korr::String, std::uint16_t>>{
                           {"Lap", 128}, {"Spare", 129}, {"Temps", 130}, {"Screen 131", 131}}));
    ASSERT_EQ(wb10.alarms.size(), 1u);
    EXPECT_EQ(wb10.alarms[0].name, korr::String("water temp alarm"));
    EXPECT_EQ(wb10.alarms[0].comparison, 2);
    EXPECT_EQ(wb10.alarmThresholds.at("water temp alarm"), 110.0);

    // The same write time: the first found stays chosen.
    setAge(dir / "wb10" / "old.wb10df", std::chrono::hours(1));
    // Copies the exact time of the other file, since the age set just above can differ from it by
    // a fraction of a second.
    fs::last_write_time(dir / "wb10" / "old.wb10df",
                        fs::last_write_time(dir / "wb10" / "new.v2.wb10df"));
    // A new object makes its choice from the start, without the base that wb10 has already chosen.
    Wb10Setup tie;
    tie.setFragmentRoot(pathText(dir.path()));
    tie.findFragments();
    EXPECT_EQ(tie.baseFragment().file.name, korr::String("new"));
    // Newer now: the old one wins.
    setAge(dir / "wb10" / "new.v2.wb10df", std::chrono::hours(9));
    Wb10Setup newer;
    newer.setFragmentRoot(pathText(dir.path()));
    newer.findFragments();
    EXPECT_EQ(newer.baseFragment().file.name, korr::String("old"));
}

TEST_F(Wb10Assembly, WithoutBaseFragmentNothingIsSaved)
{
    // Only the base folder goes; the communication fragments remain, which shows that they are not
    // enough to save a setup.
    fs::remove_all(dir / "wb10");
    wb10.findFragments();
    EXPECT_FALSE(wb10.baseFragment().isChosen());
    EXPECT_FALSE(wb10.save(pathText(dir / "out.wb10")));
    EXPECT_EQ(messages, std::vector<korr::String>{"No base WB10 fragment"});
    EXPECT_FALSE(fs::exists(dir / "out.wb10"));
}

TEST_F(Wb10Assembly, OutputsFollowTheChosenFragments)
{
    wb10.findFragments();
    // Slot 0 takes the serial fragment and slot 1 the CAN one. Outputs then carry source 1 for the
    // base, 2 for serial and 3 for CAN.
    wb10.selectCommsFragment(0, wb10.serialFragments[0]);
    wb10.selectCommsFragment(1, wb10.canFragments[0]);

    struct Expected
    {
        const char* name;
        bool enabled, selected;
        std::uint32_t source;
    };
    // Each fragment's new outputs sorted by name, ignoring case, after those
    // already listed; "oil prs (Serial)" came first and took the label.
    const Expected expected[] = {
        {"gear", false, true, 1},
        {"gear pos (ECU)", true, true, 1},
        {"min water temp (ECU)", true, false, 1},
        {"rpm (ECU)", true, true, 1},
        {"water temp (ECU)", true, true, 1},
        {"water temp alarm", false, true, 1},
        {"oil prs (Serial)", true, true, 2},
        {"oil prs (CAN)", true, false, 3},
        {"road speed (CAN)", true, true, 3},
    };
    // A fatal check, because the loop below indexes wb10.outputs by the length of the expected
    // array.
    ASSERT_EQ(wb10.outputs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(wb10.outputs[i].name, korr::String(expected[i].name));
        EXPECT_EQ(bool(wb10.outputs[i].enabled), expected[i].enabled);
        EXPECT_EQ(bool(wb10.outputs[i].selected), expected[i].selected);
        EXPECT_EQ(wb10.outputs[i].source, expected[i].source);
    }

    // The item trees: the serial identifier, the CAN mask; a gap in the
    // references and a reference back to the output end the tree.
    std::map<korr::String, const Wb10FragmentOutput*> byName;
    // The map keeps pointers into fragmentOutputs, so it may be used only until the fragments or
    // outputs are refreshed further down.
    for (const Wb10FragmentOutput& o : wb10.fragmentOutputs)
        byName[o.name] = &o;
    const Wb10FragmentOutput* oil = byName.at("oil prs (Serial)");
    ASSERT_EQ(oil->items.size(), 1u);
    EXPECT_EQ(oil->items[0].name, korr::String("oil prs raw"));
    EXPECT_EQ(oil->items[0].number, 0x31);
    const Wb10FragmentOutput* speed = byName.at("road speed (CAN)");
    ASSERT_EQ(speed->items.size(), 1u);
    const Wb10OutputNode& wheel = speed->items[0];
    EXPECT_EQ(wheel.canIdentifier, 0x200u << 5);
    EXPECT_EQ(wheel.mask, 0x0C);
    EXPECT_EQ(wheel.maskShift, 2u);
    EXPECT_EQ(wheel.maskBits, 2u);
    // The wheel refers back to its output, so the output appears once more as a child, but with no
    // children of its own. Without that stop the tree would never end.
    ASSERT_EQ(wheel.children.size(), 1u);
    EXPECT_EQ(wheel.children[0].name, korr::String("road speed (CAN)"));
    EXPECT_TRUE(wheel.children[0].children.empty());

    // The user's choice survives a refresh; outputs no fragment offers go.
    wb10.outputs[3].selected = 0;
    wb10.refreshOutputs();
    EXPECT_FALSE(output("rpm (ECU)")->selected);
    // A default-constructed file empties slot 1, and both CAN outputs must go with it while the
    // serial ones stay.
    wb10.selectCommsFragment(1, Wb10FragmentFile{});
    EXPECT_EQ(output("road speed (CAN)"), nullptr);
    EXPECT_EQ(output("oil prs (CAN)"), nullptr);
    EXPECT_TRUE(output("oil prs (Serial)")->selected);
    EXPECT_FALSE(output("gear")->enabled);
}

TEST_F(Wb10Assembly, OutputNamesAreComparedExactly)
{
    Zephrin5::Session store;
    add(rootOf(store), kTidLogger, "Twins");
    // The two names differ only in case and must both be kept, although sorting ignores case.
    addOutput(rootOf(store), "Boost (x)");
    addOutput(rootOf(store), "boost (x)");
    addOutput(rootOf(store), "rpm (ECU)"); // offered by the base too
    saveStore(store, dir / "comms" / "can_aux" / "twins.wb10cf");
    wb10.findFragments();
    ASSERT_EQ(wb10.canAuxFragments.size(), 1u);
    wb10.addFurtherFragment(wb10.canAuxFragments[0]);
    EXPECT_NE(output("Boost (x)"), nullptr);
    EXPECT_NE(output("boost (x)"), nullptr);
    EXPECT_EQ(output("Boost (x)")->source, 4u);
    EXPECT_EQ(std::count_if(wb10.outputs.begin(), wb10.outputs.end(),
                            [](const Wb10Output& o) { return o.name == "rpm (ECU)"; }),
              1);
    // The base came first, so the shared output stays a single entry with source 1; the further
    // fragment's own outputs get 4.
    EXPECT_EQ(output("rpm (ECU)")->source, 1u);
}

// A line per screen: its number, name, elements and keys (type>target).
std::string screenDump(const Item& setup)
{
    std::ostringstream out;
    for (Item screen : Zephrin5::ItemChildren(setup, kTidScreen)) {
        // Missing values print as 9999 for a screen number and 0 for a key's type or target, so a
        // gap shows in the text. An element without a name leaves just its leading space.
        out << uintOf(screen, kVidNumber).value_or(9999) << " " << itemName(screen) << ":";
        for (Item element : Zephrin5::ItemChildren(screen, kTidElement))
            out << " " << itemName(element);
        for (Item key : Zephrin5::ItemChildren(screen, kTidKey))
            out << " " << uintOf(key, kVidKeyType).value_or(0) << ">"
                << uintOf(key, kVidWord).value_or(0);
        out << "\n";
    }
    return out.str();
}

TEST_F(Wb10Assembly, SavedSetupIsAssembledFromTheFragments)
{
    {
        Zephrin5::Session aux;
        add(rootOf(aux), kTidLogger, "Aux");
        addOutput(rootOf(aux), "aux temp (AUX)");
        saveStore(aux, dir / "comms" / "can_aux" / "aux.wb10cf");
    }
    wb10.findFragments();
    wb10.selectCommsFragment(0, wb10.serialFragments[0]);
    wb10.selectCommsFragment(1, wb10.canFragments[0]);
    wb10.addFurtherFragment(wb10.canAuxFragments.at(0));
    // The position in this list becomes the new screen number, counted from 1: template 130
    // becomes screen 1, -1 leaves place 2 empty and 128 becomes screen 3. Templates 129 and 131
    // are not listed and are dropped.
    wb10.screenOrder = {130, -1, 128};
    wb10.gearOutput = "gear pos (ECU)";
    wb10.gearUsed.fill(false);
    wb10.gearUsed[1] = wb10.gearUsed[2] = wb10.gearUsed[3] = true;
    wb10.gearRaw[1] = 100;
    wb10.gearRaw[2] = 200;
    wb10.gearRaw[3] = 300;
    wb10.throttleClosed = 1000;
    wb10.throttleOpen = 3000;
    wb10.loggingMode = Wb10Setup::LogStartAndStop;
    wb10.startChannel2 = "rpm (ECU)";
    wb10.stopChannel = "road speed (CAN)";
    wb10.setupText = "track day";
    const fs::path target = dir / "out.wb10";
    ASSERT_TRUE(wb10.save(pathText(target)));
    EXPECT_TRUE(messages.empty());

    Zephrin5::Session saved;
    ASSERT_EQ(saved.open(Zephrin5::Location::path(target.u16string())), ZP5_OK);
    const Item root = rootOf(saved);
    // The order shows how fragments are merged: CAN before serial, although serial has the lower
    // slot, and the further fragment last.
    EXPECT_EQ(childNames(root, kTidLogger),
              (std::vector<korr::String>{"CAN Dash", "Serial ECU", "Aux"}));
    const Item setup = root.child(23, 0);

    // Templates placed and renumbered, the rest gone; generated screens after
    // the highest user screen; keys in a ring over 1, 3, 4 and 5.
    EXPECT_EQ(screenDump(setup),
              // Screen 0 ends with the unnamed link to the Min / Max output.
              "0 Logger: LOGGER LOG \n"
              "3 Lap: 5>4 4>2\n"
              "1 Temps: water temp2 5>2 4>5\n"
              "253 Beyond:\n"
              "4 Diagnostics: Diagnostics LegendAUX LegendCAN LegendSerial LegendECU rect1 rect2 "
              "KeyMenu KeyUp KeyDown Text0 Value0 Text1 Value1 Text2 Value2 Text3 Value3 Text4 "
              "Value4 Text5 Value5 Text6 Value6 1>10 5>5 4>3\n"
              "5 Min / Max: Min / Max LegendECU rect1 rect2 KeyMenu KeyUp KeyDown Text0 Value0 "
              "KeyReset 1>10 5>1 4>4 2>0\n");
    // Index 2 is the position among the stored screens, not the screen number: "Temps" stands
    // third but now has number 1. Its element "water temp2" must be linked to the output whose
    // label is "water temp".
    EXPECT_EQ(
        itemName(reference(childByName(setup.child(kTidScreen, 2), kTidElement, "water temp2"),
                           kRefDisplay)),
        korr::String("water temp (ECU)"));

    // The gear position table and its link.
    std::vector<std::pair<std::uint32_t, double>> points;
    for (Item point : Zephrin5::ItemChildren(childByName(setup, kTidFunction, "Gear Pos Function"),
                                             kTidFunctionPoint))
        points.emplace_back(uintOf(point, kVidPointX).value_or(0),
                            doubleOf(point, kVidPointY).value_or(-1));
    // Each gear ends halfway to the next raw value: (100 + 200) / 2 = 150 and (200 + 300) / 2 =
    // 250, with the next gear starting one step higher. The outer points extend gears 1 and 3 to
    // the ends of the 16-bit range.
    EXPECT_EQ(points, (std::vector<std::pair<std::uint32_t, double>>{
                          {0, 1}, {150, 1}, {151, 2}, {250, 2}, {251, 3}, {0xFFFF, 3}}));
    EXPECT_EQ(itemName(reference(childByName(setup, kTidOutput, "gear"), 1)),
              korr::String("gear pos (ECU)"));

    // The record table: rpm raw at code 4; the CAN wheel speed (merged
    // first) and oil prs raw at 5, a label the rate table lacks; water raw
    // at 6.
    const Item logger = childByName(setup.child(kTidScreen, 0), kTidElement, "LOGGER");
    EXPECT_EQ(uintOf(logger, kVidKind), 30u);
    // The low bytes 0x10, 0x12 and 0x31 are the input numbers of rpm, water and oil pressure;
    // 0x0300 is the CAN wheel speed. A lower code means more entries: rpm at code 4 occurs five
    // times, wheel speed and oil pressure at 5 twice each, water at 6 once.
    EXPECT_EQ(recordTableOf(logger),
              (std::vector<std::uint16_t>{0x0510, 0x0300, 0x0512, 0xFF,   0x0531, 0xFF, 0x0510,
                                          0xFF,   0xFF,   0x0510, 0xFF,   0x0300, 0xFF, 0x0510,
                                          0x0531, 0xFF,   0xFF,   0x0510, 0xFF,   0xFF, 0xFFFF}));

    // Scalars and the logging stop.
    const Item throttle = childByName(setup, kTidScalar, "Throttle Scalar (WB10)");
    // Closed at 1000 and open at 3000 give a gain of 100 / 2000 = 0.05 and an offset of 1000 *
    // 0.05 = 50.
    EXPECT_DOUBLE_EQ(doubleOf(throttle, kVidGain).value_or(0), 0.05);
    EXPECT_DOUBLE_EQ(doubleOf(throttle, kVidOffset).value_or(0), 50.0);
    // An item that is not detached was found in the tree, so this checks that saving created the
    // stop alarm.
    EXPECT_FALSE(childByName(setup, kTidAlarm, "_LOG_STOP_ALARM").isDetached());
    const Item stop = childByName(setup, kTidOutput, "_LOG_STOP_OUTPUT");
    EXPECT_EQ(itemName(reference(stop, 1)), korr::String("road speed (CAN)"));
    EXPECT_EQ(itemName(reference(logger, 2)), korr::String("rpm (ECU)"));
    EXPECT_FALSE(logger.hasValue(kVidFlag));
    EXPECT_EQ(doubleOf(childByName(setup, kTidAlarm, "water temp alarm").child(kTidAlarmLimit, 0),
                       kVidThreshold),
              110.0);

    // The state item: the fragments embedded whole, then the settings.
    ASSERT_EQ(root.childCount(kTidState), 1u);
    const Item state = root.child(kTidState, 0);
    EXPECT_EQ(childNames(state, kTidState), std::vector<korr::String>{"new"});
    EXPECT_EQ(childNames(state, kTidSerialFragment), std::vector<korr::String>{"Serial ECU"});
    EXPECT_EQ(childNames(state, kTidCanFragment), std::vector<korr::String>{"CAN Dash"});
    EXPECT_EQ(childNames(state, kTidFurtherFragment), std::vector<korr::String>{"Aux"});
    // Each embedded image is one zlib stream at level 9 of the whole store.
    for (std::uint16_t tid :
         {kTidState, kTidSerialFragment, kTidCanFragment, kTidFurtherFragment}) {
        SCOPED_TRACE(tid);
        const Item embedded = state.child(tid, 0);
        std::vector<std::uint8_t> packed(ZP5_getValueSize(embedded.handle(), ZP5_VID_DATA));
        ASSERT_GT(packed.size(), 2u);
        ZP5_getValue(embedded.handle(), ZP5_VID_DATA, packed.data(), packed.size());
        // 0x78 0xDA is the zlib header for the highest compression level; other levels give a
        // different second byte.
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], 0xDA);
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(korr::zlibDecompress(packed.data(), packed.size(), image, 1 << 20));
        Zephrin5::Session fragment;
        ASSERT_EQ(fragment.open(Zephrin5::Location::memory(image.data(), image.size())), ZP5_OK);
        // All six screens of the base are there, "Spare" and the unnamed one included, so the
        // image holds the fragment as it was before templates were dropped.
        if (tid == kTidState)
            EXPECT_EQ(rootOf(fragment).child(23, 0).childCount(kTidScreen), 6u);
        else
            EXPECT_EQ(itemName(rootOf(fragment).child(kTidLogger, 0)), itemName(embedded));
    }

    const Item settings = state.child(kTidSettings, 0);
    const Item rpm = settings.child(kTidElement, 0);
    EXPECT_EQ(itemName(rpm), korr::String("rpm"));
    EXPECT_EQ(doubleOf(rpm, kVidHigh), 8000.0);
    std::vector<std::optional<std::uint32_t>> order;
    for (Item screen : Zephrin5::ItemChildren(settings, kTidScreen))
        order.push_back(uintOf(screen, kVidNumber));
    // The empty place is stored as a screen item without a number, so -1 reads back as no value
    // and the positions are kept.
    EXPECT_EQ(order, (std::vector<std::optional<std::uint32_t>>{130u, std::nullopt, 128u}));
    EXPECT_EQ(childNames(settings, kTidAlarm), std::vector<korr::String>{"water temp alarm"});
    EXPECT_EQ(doubleOf(settings.child(kTidAlarm, 0), kVidThreshold), 110.0);
    EXPECT_EQ(childNames(settings, kTidLogging),
              (std::vector<korr::String>{"", "rpm (ECU)", "road speed (CAN)"}));
    // The first logging item has no name and carries the mode; the channel names follow in items
    // of their own.
    EXPECT_EQ(uintOf(settings.child(kTidLogging, 0), kVidLoggingMode), 2u);
    EXPECT_EQ(childNames(settings, kTidScalar),
              (std::vector<korr::String>{"throttle", "steer", "rpm", "wheelf", "wheelr"}));
    EXPECT_EQ(uintOf(settings.child(kTidScalar, 0), kVidX), 1000u);
    EXPECT_EQ(doubleOf(settings.child(kTidScalar, 3), kVidCircumference), 1.85);
    const Item gear = settings.child(kTidGear, 0);
    EXPECT_EQ(itemName(gear), korr::String("gear pos (ECU)"));
    ASSERT_EQ(gear.childCount(kTidGear), 9u);
    // The gear children are indexed by gear number, so child 2 holds raw value 200 and is marked
    // as used, while child 0 is not. The raw value is stored under the same value id as the
    // logging mode above.
    EXPECT_EQ(uintOf(gear.child(kTidGear, 2), kVidLoggingMode), 200u);
    EXPECT_EQ(uintOf(gear.child(kTidGear, 2), kVidFlag), 1u);
    EXPECT_EQ(uintOf(gear.child(kTidGear, 0), kVidFlag), 0u);
    // Every listed output is stored, selected or not.
    EXPECT_EQ(settings.childCount(kTidOutput), wb10.outputs.size());
    EXPECT_EQ(readText(root.child(kTidSetupText, 0), kVidSetupText), korr::String("track day"));
}

TEST_F(Wb10Assembly, LoggerSetupsOfBothWb10TypesHoldOne)
{
    auto content = std::make_shared<LoggerSetupContentBuilder>();
    installWb10Setups(*content, pathText(dir.path()));
    // Type 26 is accepted as well, but both the outer setup and the one it holds must report 23.
    for (std::uint16_t type : {23, 26}) {
        SCOPED_TRACE(type);
        LoggerSetupStu setup;
        setup.setContent(content);
        setup.newSetup(type);
        // The held object belongs to the setup made in this pass of the loop, so the pointer must
        // not be kept beyond it.
        auto* held = dynamic_cast<Wb10Setup*>(setup.wb10Setup());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(setup.setupType(), 23);
        EXPECT_EQ(held->setupType, 23);
        EXPECT_EQ(held->baseFragment().file.name, korr::String("new"));
        setup.setSetupText("for the track");
        // The text set on the outer setup must reach the held one, because save() runs there.
        EXPECT_EQ(held->setupText, korr::String("for the track"));
        const korr::String target = pathText(dir / "setup.wb10");
        ASSERT_TRUE(setup.saveAs(target));
        EXPECT_EQ(setup.fileName(), target);
    }
}

} // namespace
} // namespace lumo
