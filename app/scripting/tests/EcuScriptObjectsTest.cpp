// The ECU's script objects on a small test definition: the EcuDefinition
// object, its collections and wrapper caches, the item types' members, site
// lists, writes and their write flags, and objects kept past the life of
// their definition.
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"

#include <gtest/gtest.h>

namespace ecu_script_objects_test {

using txcore::test::ScriptTestAddresses;

struct Case
{
    const char* script;
    // The result as text: arrays arrive joined by commas, and an exception arrives as "<threw:
    // message>".
    const char* expected;
};

class EcuScriptObjectsTest : public scripttest::ScriptContextTest
{
protected:
    // Members are built before the constructor body runs, so the definition already exists when
    // def and vdf are installed in the base class's context.
    EcuScriptObjectsTest() { txcore::installEcuDefinition(context(), ecu.vdf.get()); }

    // Runs the cases in order in one context. A variable, a changed prototype or a frozen object
    // from one case is still there in the next, so the order within a list matters.
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.script);
            EXPECT_EQ(runText(c.script), c.expected);
        }
    }

    // Owns the definition that the scripts' objects refer to. It is destroyed before the base
    // class, so the definition goes away before the context's owner does.
    txcore::test::ScriptTestEcu ecu;
};

TEST_F(EcuScriptObjectsTest, DefinitionProperties)
{
    expectAll({
        {"def.name", "TestEcu"},
        {"def.version", "1.02"},
        {"def.fullName", "TestEcu1.02"},
        {"def.fileName", "/defs/TestEcu.vdf"},
        {"[def.mapCount, def.tableCount, def.optionCount, def.channelCount, "
         "def.parameterCount]",
         "1,1,5,7,7"},
        {"[def.regionCount, def.userScalarCount, def.stringCount, def.logMapCount, "
         "def.enumerationCount, def.optionListCount, def.channelTableCount, "
         "def.parameterTableCount]",
         "1,1,1,1,0,0,1,1"},
        {"[def.usesNewModifiers, def.isSecurable, def.canWriteWords, def.isBigEndian]",
         "true,true,true,false"},
        {"[def.logbufferSize, def.calNameSize]", "64,32"},
        {"vdf.name", "TestEcu"},
    });
    // Each row sets both fields together: isBigEndian reads true in the BigEndian row alone,
    // canWriteWords in the rows with write modes 2 and 3.
    struct Mode
    {
        vellora::EndianMode endian;
        std::uint32_t writeMode;
        const char* expected;
    };
    const Mode modes[] = {
        {vellora::EndianMode::BigEndian, 1, "true,false"},
        {vellora::EndianMode::MsbFirstMswLast, 2, "false,true"},
        {vellora::EndianMode::MsbLastMswFirst, 3, "false,true"},
        {vellora::EndianMode::Unset, 0, "false,false"},
    };
    for (const Mode& m : modes) {
        // The definition is changed in place and not installed again, so def must read these
        // values at each access and may not remember them.
        ecu.vdf->setEndianMode(m.endian);
        ecu.vdf->writeMode = m.writeMode;
        EXPECT_EQ(runText("[def.isBigEndian, def.canWriteWords].join()"), m.expected);
    }
}

TEST_F(EcuScriptObjectsTest, CollectionsAndTheirWrapperCaches)
{
    // channels and parameters list the same items through separate collections, so their wrappers
    // differ although the names agree. A collection keeps each wrapper as a property of its own:
    // after at(2) and at(5) it has _object_2 and _object_5, while the untouched index 6 has none.
    // An index is converted to 32 bits, so 4294967298 wraps to 2. The cases that overwrite maps
    // and delete tables come last because the earlier ones need both.
    expectAll({
        {"def.maps === def.maps", "true"},
        {"def.channels === def.parameters", "false"},
        {"def.channels.at(3) === def.parameters.at(3)", "false"},
        {"def.channels.at(0).name + '/' + def.parameters.at(0).name", "rpm/rpm"},
        {"def.maps.at(0) === def.maps.at(0)", "true"},
        {"def.maps.at(-1)", "null"},
        {"def.channels.at(def.channels.length)", "null"},
        {"def.channels.at(4294967296 + 2).name", "ect"}, // the 32-bit integer conversion
        {"def.maps.at()", "undefined"},
        {"def.channels.at(2); def.channels.at(5); var k = Object.keys(def.channels); "
         "k.includes('_object_2') && k.includes('_object_5') && !k.includes('_object_6')",
         "true"},
        {"def.channels.find('LAMBDA').name", "lambda"},
        {"def.channels.find('Engine Speed') === def.channels.at(0)", "true"},
        {"def.channels.find('nothing')", "null"},
        {"def.channels.find()", "undefined"},
        {"def.channels.indexOf(def.channels.at(5))", "5"},
        {"def.tables.indexOf(def.maps.at(0))", "-1"},
        {"def.tables.indexOf(def.tables.at(0).axes[0])", "-1"},
        {"def.channels.indexOf()", "<threw: Invalid argument>"},
        {"def.channels.indexOf({})", "<threw: Invalid argument>"},
        {"def.channels.indexOf(7)", "<threw: Invalid argument>"},
        {"def.channels.indexOf(def)",
         "<threw: JSPrivateCast<vellora::MetaObject> failed: Invalid object type.>"},
        {"[def.regions.length, def.ecustrings.length, def.channeltables.length, "
         "def.userscalars.length, def.logmaptargets.length, def.categories.length]",
         "1,1,1,1,1,2"},
        {"def.regions.at(0).name + ' ' + def.regions.at(0).vdfIndex", "calibration 0"},
        {"'address' in def.regions.at(0)", "false"},
        {"def.logmaptargets.at(0).name === def.logmaps.at(0).name", "true"},
        {"def.logmaptargets.indexOf(def.logmaptargets.at(0))", "0"},
        {"def.categories.at(1).displayName + ' ' + def.categories.at(1).parentIndex", "Trim 0"},
        {"def.maps = 4; def.maps", "4"}, // a plain data property after the first read
        {"delete def.tables; typeof def.tables", "undefined"},
    });
    // Another EcuDefinition object over the same definition has its own
    // collections; its items are items of the same definition.
    EXPECT_EQ(runText("vdf.maps === def.maps"), "false");
    // The wrapper comes from def's collection, but the search compares the item behind it, so
    // vdf's collection finds it at 6.
    EXPECT_EQ(runText("vdf.channels.indexOf(def.channels.at(6))"), "6");
}

TEST_F(EcuScriptObjectsTest, WrapperCacheSurvivesScriptMischief)
{
    // The changes pile up from case to case. The setter for _object_9 stays on Object.prototype
    // until the last case deletes it, which works because it was defined as configurable. That
    // last case then shows that the cache is consulted before the item list: the inherited string
    // 'mine' is returned in place of option 1.
    expectAll({
        // A setter on the prototype chain is neither called nor in the way.
        {"Object.defineProperty(Object.prototype, '_object_9', {set(v) { throw 'no'; }, "
         "configurable: true}); def.channels.at(0).name",
         "rpm"},
        // Nor is an index setter on Array.prototype in the way of `axes`.
        {"Object.defineProperty(Array.prototype, '0', {set(v) { throw 'no'; }, "
         "configurable: true}); var n = def.maps.at(0).axes[0].siteCount; "
         "delete Array.prototype[0]; n",
         "3"},
        // A frozen collection keeps nothing, yet hands out items.
        {"var t = def.tables; Object.freeze(t); t.at(0).name", "fuel trim"},
        // A collection or `axes` read from an object that takes no new
        // properties stays where it was, and the same on every read.
        {"Object.preventExtensions(vdf); var c = vdf.maps; [c === vdf.maps, vdf.maps.length]",
         "true,1"},
        {"var m0 = def.maps.at(0); Object.preventExtensions(m0); var ax = m0.axes; "
         "[ax === m0.axes, m0.axes.length]",
         "true,2"},
        {"Object.freeze(vdf); Object.freeze(def.tables.at(0)); "
         "[vdf.tables.length, def.tables.at(0).axes.length]",
         "1,1"},
        // An inherited cache entry answers (own or inherited).
        {"delete Object.prototype._object_9; Object.prototype._object_1 = 'mine'; "
         "def.options.at(1)",
         "mine"},
    });
}

TEST_F(EcuScriptObjectsTest, SiteLists)
{
    // The map has 3 x 4 sites, and the sites read here hold ten times their offset. Offset 1 is
    // set to 11 instead of 10, so the cases can tell that this very byte was read.
    ecu.cal.poke(ScriptTestAddresses::kMap + 1, {11});
    // An index list turns into an offset of first x 4 + second. [1.9, 1] truncates to [1, 1],
    // offset 5, raw 50; ['2', true] converts to [2, 1], offset 9, raw 90. Negative and missing
    // elements count as 0, so [-4, 1] reads offset 1. 4294967295 wraps to -1 and then to 0 as
    // well. [2147483647, 0] gives 110 and not the 80 of site [2, 0]: the limit applies to the
    // whole offset, not to each axis.
    expectAll({
        {"var m = def.maps.at(0); m.getRaw()", "0"},
        {"m.getRaw([2])", "<threw: Dimensions::toOffset axis count mismatch>"},
        {"def.tables.at(0).getReal([3, 9, 9, 9, 9])",
         "<threw: Dimensions::toOffset axis count mismatch>"},
        {"def.tables.at(0).getReal([3, 9, 9, 9, 9].slice(0, 1))", "130"},
        {"m.getRaw([-4, 1])", "11"},
        {"m.getRaw([null, 1])", "11"},
        {"m.getRaw([undefined, 1])", "11"},
        {"m.getRaw([1.9, 1])", "50"},
        {"m.getRaw(['2', true])", "90"},
        {"m.getRaw([9, 9])", "110"}, // past its axes: the last site
        {"m.getRaw([2147483647, 0]) + ' ' + m.getRaw([4294967295, 1])", "110 11"},
        {"m.getRaw(5)", "0"},
        {"def.options.at(0).getRaw([7, 7]) === def.options.at(0).raw", "true"},
        {"m.getRaw([{valueOf() { throw 'bad index'; }}, 1])", "<threw: bad index>"},
        {"var sparse = []; sparse.length = 4294967295; m.getRaw(sparse)",
         "<threw: Dimensions::toOffset axis count mismatch>"},
    });
}

TEST_F(EcuScriptObjectsTest, WritesCarryWriteFlagsAndRefusalsAnswerFalse)
{
    // Site [2, 3] of the 3 x 4 map is offset 2 x 4 + 3 = 11, the last one.
    EXPECT_EQ(runText("def.maps.at(0).setRaw(77, [2, 3])"), "true");
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kMap + 11), 77);
    EXPECT_EQ(ecu.cal.stateAt(ScriptTestAddresses::kMap + 11), 2);
    EXPECT_EQ(runText("def.channels.at(1).setReal(10)"), "true"); // tps x 0.5
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kTps), 20);
    // mode is a script global, so the later runText calls in this test work on the same object.
    EXPECT_EQ(runText("var mode = def.options.at(0); mode.value = 9; mode.raw"), "9");
    EXPECT_EQ(ecu.cal.stateAt(ScriptTestAddresses::kMode), 2);
    EXPECT_EQ(runText("mode.text = '12'; mode.getText()"), "12");
    // Text that is no number must be refused before anything is stored. The next check reads the
    // 12 written earlier and so proves that the byte was left alone.
    EXPECT_EQ(runText("mode.setString('zz')"), "false");
    EXPECT_EQ(runText("mode.raw = 'zz'; mode.real"), "12");

    // A known value of 5 makes a refused write visible, since each attempt below tries to store 6.
    ecu.cal.poke(ScriptTestAddresses::kLocked, {5});
    // A method can answer false, but an assignment has no answer to give, so those cases read the
    // value back. The setters must stay silent and not throw.
    expectAll({
        {"var locked = def.options.at(1); locked.setReal(6)", "false"},
        {"locked.setRaw(6, [])", "false"},
        {"locked.value = 6; locked.value", "5"},
        {"locked.text = '6'; locked.text", "5"},
        {"mode.setRaw()", "<threw: Invalid number of arguments>"},
        {"mode.getString === mode.getText && mode.setString === mode.setText", "true"},
    });
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kLocked), 5);

    // Without a calibration: reads are undefined, writes fail; fixed scaling
    // still converts.
    ecu.vdf->attachCalibration(nullptr);
    // The conversions need nothing but the channel's factor of 0.5: raw 10 is real 5, and back
    // again.
    expectAll({
        {"mode.value", "undefined"},
        {"mode.setReal(1)", "false"},
        {"def.channels.at(1).realFromRaw(10)", "5"},
        {"def.channels.at(1).rawFromReal(5)", "10"},
        {"def.maps.at(0).outputValue", "undefined"},
    });
}

// Every way a script writes stores write flags 2 with the bytes, through
// the holding calibration (its change count grows).
TEST_F(EcuScriptObjectsTest, EveryWritePathStoresWriteFlags)
{
    // The addresses follow from the scripts: real 6 on the 0.5 channel is raw 12, index [2] of the
    // one-axis table is offset 2, and [1, 0] of the map is offset 1 x 4 + 0 = 4.
    const struct
    {
        const char* script;
        std::uint32_t address;
        std::uint8_t value;
    } writes[] = {
        {"def.options.at(0).setRaw(3)", ScriptTestAddresses::kMode, 3},
        {"def.options.at(0).setReal(4)", ScriptTestAddresses::kMode, 4},
        {"def.options.at(0).setText('5')", ScriptTestAddresses::kMode, 5},
        {"def.options.at(0).raw = 6", ScriptTestAddresses::kMode, 6},
        {"def.options.at(0).value = 7", ScriptTestAddresses::kMode, 7},
        {"def.options.at(0).real = 8", ScriptTestAddresses::kMode, 8},
        {"def.options.at(0).text = '9'", ScriptTestAddresses::kMode, 9},
        {"def.channels.at(1).setReal(6)", ScriptTestAddresses::kTps, 12},
        {"def.tables.at(0).setText('42', [2])", ScriptTestAddresses::kTable + 2, 42},
        {"def.maps.at(0).setReal(17, [1, 0])", ScriptTestAddresses::kMap + 4, 17},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.script);
        // Several rows write the same address. Without this reset, the flag left by an earlier row
        // would let a later one pass that set no flag.
        ecu.cal.setState(w.address, 0);
        // Taken after the reset, so that only the script's own write can raise the count above it.
        const std::uint32_t changes = ecu.cal.changeCount();
        runText(w.script);
        EXPECT_EQ(ecu.cal.byteAt(w.address), w.value);
        EXPECT_EQ(ecu.cal.stateAt(w.address), 2);
        // Storing the byte directly would pass the value check; the grown count shows that the
        // write went through the calibration.
        EXPECT_GT(ecu.cal.changeCount(), changes);
    }
}

// Values that are no numbers, or far outside every raw type, on integer
// and floating objects: a scaled write of NaN writes nothing, the others
// saturate; nothing is undefined behaviour (the sanitizers watch this).
TEST_F(EcuScriptObjectsTest, NonFiniteAndHugeValues)
{
    // Appended behind the five options the definition comes with, so scripts reach it as
    // def.options.at(5). It was added after the install, which works because the collection reads
    // the live definition.
    vellora::Option* single = ecu.vdf->createOption();
    single->setName("single");
    single->setRawType(vellora::VarType::Float);
    single->setAddress(0x40, 4);
    // setReal(NaN) is refused, but setRaw(NaN) stores 0 in an integer object and NaN in the float
    // one. Infinity and 1e300 stop at the ends of the raw type: 255 for a byte, about 3.4e38, the
    // largest finite float, for the float option.
    expectAll({
        {"var mode = def.options.at(0), tps = def.channels.at(1), f = def.options.at(5); "
         "[mode.setReal(NaN), tps.setReal(NaN), f.setReal(NaN)].join()",
         "false,false,false"},
        {"mode.raw", "0"},
        {"[mode.setReal(Infinity), mode.raw, mode.setReal(-1e300), mode.raw].join()",
         "true,255,true,0"},
        {"[mode.setRaw(NaN), mode.raw, mode.setRaw(Infinity), mode.raw].join()", "true,0,true,255"},
        {"[tps.setReal(1e300), tps.raw].join()", "true,255"},
        {"[f.setReal(1e300), f.real, f.setReal(-Infinity), f.real].join()",
         "true,3.4028234663852886e+38,true,-3.4028234663852886e+38"},
        {"[f.setRaw(NaN), f.raw].join()", "true,NaN"},
        {"def.maps.at(0).setReal(Infinity, [1, 1]) + ' ' + def.maps.at(0).getRaw([1, 1])",
         "true 255"},
        {"def.options.at(4).setRaw(1e300) + ' ' + def.options.at(4).raw",
         "true 1152921504606846976"},
        {"var us = def.userscalars.at(0); [us.apply(NaN), us.applyInverse(Infinity)].join()",
         "NaN,Infinity"},
        {"[tps.rawFromReal(NaN), tps.realFromRaw(Infinity)].join()", ",127.5"},
    });
}

// Covers the axes as scripts see them, then the interpolation that getAxisPosition and outputValue
// derive from the live channel values.
TEST_F(EcuScriptObjectsTest, AxesAndPositions)
{
    // axes is one lasting array per item, so the script's push is still visible on the next read
    // and the length becomes 3. An axis number the item doesn't have gives a null channel or
    // position 0, not an exception.
    expectAll({
        {"def.options.at(0).axes.length", "0"},
        {"var m = def.maps.at(0); m.axes.length + ' ' + m.axes[1].siteCount", "2 4"},
        {"m.axes === m.axes", "true"},
        {"m.axes.push('x'); m.axes.length", "3"},
        {"'vdfIndex' in m.axes[0]", "false"}, // an axis is a plain EcuItem
        {"m.getAxisChannel(0).name + ' ' + m.getAxisChannel(1).name", "rpm tps"},
        {"m.getAxisChannel(2)", "null"},
        {"def.options.at(0).getAxisChannel(0)", "null"},
        {"m.getAxisPosition(5)", "0"},
    });
    struct Position
    {
        std::uint16_t rpm;
        const char* position;
        const char* output;
    };
    // The table's sites are 1000 rpm apart and its values run from 100 in steps of 10. At 2500 rpm
    // the position is 2.5 and the output 100 + 2.5 x 10 = 125. Beyond the last site the position
    // stays at 3, so 9000 rpm reads the same 130 as 3000.
    const Position positions[] = {
        {0, "0", "100"}, {2500, "2.5", "125"}, {3000, "3", "130"}, {9000, "3", "130"}};
    for (const Position& p : positions) {
        SCOPED_TRACE(p.rpm);
        // The rpm changes beneath an unchanged definition, so both properties have to be worked
        // out anew on each read.
        ecu.setRpm(p.rpm);
        EXPECT_EQ(runText("def.tables.at(0).getAxisPosition(0)"), p.position);
        EXPECT_EQ(runText("def.tables.at(0).outputValue"), p.output);
    }
    // The map at rpm 500 and tps 12.5 (raw 25): half way in both directions.
    ecu.setRpm(500);
    ecu.cal.poke(ScriptTestAddresses::kTps, {25});
    // The four sites around the point hold 0, 10, 40 and 50. Half way along both axes each weighs
    // a quarter, which gives 100 / 4 = 25.
    EXPECT_EQ(runText("def.maps.at(0).outputValue"), "25");
    ecu.cal.poke(0x20, {3});
    // An option has no axes to interpolate over, so its output is simply its own value.
    EXPECT_EQ(runText("def.options.at(0).outputValue"), "3");
}

TEST_F(EcuScriptObjectsTest, MembersAndTheirTypeChecks)
{
    // A mask is a number up to 281474976710654 and becomes a string from 281474976710655, so
    // scripts can meet either type.
    expectAll({
        {"var mode = def.options.at(0); mode.mask", "255"},
        {"[mode.minRaw, mode.maxRaw, mode.isSigned, mode.profileCount, mode.isBit].join()",
         "0,255,false,0,false"},
        {"def.options.at(2).mask", "281474976710655"},
        {"typeof def.options.at(2).mask", "string"},
        {"typeof def.options.at(3).mask + ' ' + def.options.at(3).mask", "number 281474976710654"},
        {"def.options.at(4).mask", "1152921504606846976"},
        {"var ct = def.channeltables.at(0); ct.address",
         "<threw: JSPrivateCast<vellora::EcuObject> failed: Invalid object type.>"},
        {"ct.m", "<threw: JSPrivateCast<vellora::ComType> failed: Invalid object type.>"},
        {"[ct.name, ct.siteCount, ct.vdfIndex].join()", "channel list,0,0"},
        {"var rpm = def.channels.at(0); [rpm.identifier, rpm.longIdentifier, "
         "rpm.displayIdentifier].join()",
         "RPM,Engine speed,N"},
        {"[rpm.address, rpm.elementSizeBytes, rpm.isBit, rpm.isReadOnly, rpm.axisCount].join()",
         "16,2,false,false,0"},
        {"[def.channels.at(1).m, def.channels.at(1).c].join()", "0.5,0"},
        {"var us = def.userscalars.at(0); [us.m, us.c, us.apply(3), us.applyInverse(7)].join()",
         "2,1,7,3"},
        {"rpm.getRaw.call(def)", "<threw: Invalid object type, expected vellora::MetaObject>"},
        {"us.apply.call(rpm, 1)", "<threw: Invalid object type, expected vellora::UserScalar>"},
        {"rpm.hasAttribute('x') + ' [' + rpm.getAttribute('x') + ']'", "false []"},
        {"def.logmaps.at(0).hasAttribute('target_map')", "true"},
        {"def.logmaps.at(0).getAttribute('target_map')", "fuel trim"},
        {"def.tables.at(0).typeName.length > 0", "true"},
    });
}

TEST_F(EcuScriptObjectsTest, CachedItemObjectsFollowARemovedItem)
{
    // Leaves wrappers for items 3 and 4 in the collection's cache; the removal below makes both
    // entries out of date. ASSERT is used because the later cases need c and old.
    ASSERT_EQ(runText("var c = def.channels; var old = c.at(3); c.at(4).name"), "batt");
    // The items behind index 3 move down by one, so batt goes from 4 to 3.
    ecu.vdf->removeParameter(3);
    // at(3) must notice that its cached wrapper no longer stands for the item at that index and
    // put batt's in its place, then keep that one, as the === case shows. The old wrapper is cut
    // off from the removed item, so reading it throws.
    expectAll({
        {"c.at(3).name", "batt"},
        {"c.at(3) === c.at(3)", "true"},
        {"c.length", "6"},
        {"old.name", "<threw: JSPrivateCast<vellora::MetaObject> failed: Null internal field.>"},
    });
}

// A script keeps objects of a definition that is then replaced: they read
// as dead instead of reaching freed memory (the sanitizers watch this).
TEST_F(EcuScriptObjectsTest, ObjectsOutlivingTheirDefinitionReadAsDead)
{
    // Collects one object of each sort while the definition lives: the definition object, a
    // collection, an item, an axis and an option. The script globals keep them reachable after the
    // reset.
    ASSERT_EQ(runText("var d = def, c = def.channels, m = def.maps.at(0), "
                      "a = m.axes[0], o = def.options.at(0); m.name"),
              "ignition");
    ecu.vdf->attachCalibration(nullptr);
    ecu.vdf.reset();
    txcore::test::ScriptTestEcu replacement;
    // def now names an object over the replacement, while d, c, m, a and o still belong to the
    // dead definition.
    txcore::installEcuDefinition(context(), replacement.vdf.get());
    const std::string deadItem =
        "<threw: JSPrivateCast<vellora::MetaObject> failed: Null internal field.>";
    // A collection refers to the definition and not to an item, so c.length fails with this text,
    // just as d.name does.
    const std::string deadDefinition =
        "<threw: JSPrivateCast<vellora::Vdf> failed: Null internal field.>";
    // An assignment to a dead item throws as well. This differs from a refused write on a living
    // item, which passes silently.
    for (const char* getter : {"m.name", "a.name", "o.value", "o.value = 3"})
        EXPECT_EQ(runText(getter), deadItem) << getter;
    for (const char* getter : {"d.mapCount", "d.name", "d.tables", "c.length"})
        EXPECT_EQ(runText(getter), deadDefinition) << getter;
    // Methods check their receiver up front and so report a dead one as an invalid type, unlike
    // the property getters above. A dead object passed as an argument gets the private cast's
    // text. The try case shows that the context goes on working after such a throw.
    expectAll({
        {"m.getRaw()", "<threw: Invalid object type, expected vellora::MetaObject>"},
        {"c.at(0)", "<threw: Invalid object type, expected vellora::Vdf>"},
        {"try { m.name } catch (e) {} var r = 1; r", "1"},
        {"def.maps.indexOf(m)",
         "<threw: JSPrivateCast<vellora::MetaObject> failed: Null internal field.>"},
    });
    // The replacement must be unharmed by the failed calls on the old objects.
    EXPECT_EQ(runText("def.maps.indexOf(def.maps.at(0))"), "0");
    EXPECT_EQ(runText("def.maps.at(0).getRaw()"), "0");
}

// Script code run while a member converts its arguments (a valueOf, a
// toString, a getter) releases the definition, as an action that loads
// another one would: the member sees its object dead instead of using freed
// memory (the sanitizers watch this).
TEST_F(EcuScriptObjectsTest, ObjectsReleasedWhileTheirArgumentsConvert)
{
    // Captures nothing, because V8 takes a plain function pointer here; the definition to release
    // comes in through the External data instead.
    const auto release = [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        auto* ecu =
            static_cast<txcore::test::ScriptTestEcu*>(info.Data().As<v8::External>()->Value());
        ecu->vdf->attachCalibration(nullptr);
        ecu->vdf.reset();
    };
    // These are the private cast's texts, not the "expected ..." ones a method gives for a
    // receiver that was dead from the start. The receiver is alive when the call begins, so the
    // object has to be fetched again after the conversion.
    const std::string deadItem =
        "<threw: JSPrivateCast<vellora::MetaObject> failed: Null internal field.>";
    const std::string deadDefinition =
        "<threw: JSPrivateCast<vellora::Vdf> failed: Null internal field.>";
    // The last two rows release the definition from inside the cache lookup, by a getter on
    // Object.prototype and by a Proxy's has trap on the prototype chain. The getter row removes
    // its property in a finally block, since the rows share one context and a leftover _object_0
    // would answer for the next row.
    const struct
    {
        const char* script;
        // A reference to the strings above. The row with its own literal creates a temporary
        // string, which the brace initialisation keeps alive as long as the array.
        const std::string& expected;
    } cases[] = {
        {"def.maps.at(0).getRaw([{valueOf() { release(); return 0; }}, 0])", deadItem},
        {"def.options.at(0).setRaw(1, [{valueOf() { release(); return 0; }}])", deadItem},
        {"def.options.at(0).setText({toString() { release(); return '3'; }})", deadItem},
        {"def.options.at(0).text = {toString() { release(); return '3'; }}", deadItem},
        {"def.tables.at(0).getAxisPosition({valueOf() { release(); return 0; }})", deadItem},
        {"def.options.at(0).hasAttribute({toString() { release(); return 'x'; }})", deadItem},
        {"def.userscalars.at(0).apply(1, [{valueOf() { release(); return 0; }}])",
         "<threw: JSPrivateCast<vellora::UserScalar> failed: Null internal field.>"},
        {"def.channels.find({toString() { release(); return 'rpm'; }})", deadDefinition},
        {"def.channels.at({valueOf() { release(); return 0; }})", deadDefinition},
        // The cache lookup itself runs a getter that releases the item and
        // answers an object of another item.
        {"var other = def.options.at(0); Object.defineProperty(Object.prototype, '_object_0', "
         "{get() { release(); return other; }, configurable: true}); "
         "try { def.maps.at(0) } finally { delete Object.prototype._object_0 }",
         deadItem},
        {"var c = def.maps; Object.setPrototypeOf(c, new Proxy({}, "
         "{has() { release(); return false; }})); c.at(0)",
         deadItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each row destroys its definition, so the next one needs a new one.
        txcore::test::ScriptTestEcu fresh;
        txcore::installEcuDefinition(context(), fresh.vdf.get());
        // Bound anew for each row, since the External points to this iteration's fresh; a function
        // kept from the row before would point to an object that is gone.
        setGlobal("release", v8::Function::New(local(), release,
                                               v8::External::New(scripttest::isolate(), &fresh))
                                 .ToLocalChecked());
        EXPECT_EQ(runText(c.script), c.expected);
    }
}

} // namespace ecu_script_objects_test
