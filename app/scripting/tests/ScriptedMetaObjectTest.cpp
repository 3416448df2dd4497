// The handle of the calibration tools' function scripts: sites by column and
// row on a map, a table and an option, the states its two writes record, and
// its script object's getReal and setReal with their argument and receiver
// checks, a handle gone, and a calibration object released during a call.
#include "app/scripting/ScriptedMetaObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/scripting/v8/ScriptedMetaObjectScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace scripted_meta_object_test {

using txcore::ScriptedMetaObject;
using txcore::test::ScriptTestAddresses;
using vellora::Var;
using scripttest::isolate;

TEST(ScriptedMetaObjectTest, SitesByColumnAndRowAndTheStatesOfItsWrites)
{
    txcore::test::ScriptTestEcu ecu;
    ScriptedMetaObject map(ecu.vdf->mapAt(0));
    ScriptedMetaObject table(ecu.vdf->tableAt(0));
    ScriptedMetaObject mode(ecu.vdf->optionAt(0));
    ecu.cal.poke(ScriptTestAddresses::kMode, {7});

    // Map site (x, y) holds (4 x + y) x 10; table site i holds 100 + 10 i.
    struct Read
    {
        ScriptedMetaObject* handle;
        int column;
        int row;
        double value; // -1: undefined
    };
    const Read reads[] = {
        {&map, 1, 3, 70},   {&map, 2, 0, 80},    {&map, 3, 0, -1},    {&map, 0, 4, -1},
        {&map, -1, 0, -1},  {&table, 2, 0, 120}, {&table, 0, 3, 130}, {&table, 1, 1, -1},
        {&table, 4, 0, -1}, {&table, 0, -2, -1}, {&mode, 0, 0, 7},    {&mode, 0, 1, -1},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << r.column << "," << r.row);
        const Var v = r.handle->valueAt(r.column, r.row);
        if (r.value < 0)
            EXPECT_TRUE(v.isUndefined());
        else
            EXPECT_EQ(v.toDouble(), r.value);
    }

    const std::uint32_t site21 = ScriptTestAddresses::kMap + 2 * 4 + 1;
    EXPECT_TRUE(map.setValueAt(Var::ofDouble(55), 2, 1));
    EXPECT_EQ(ecu.cal.byteAt(site21), 55);
    EXPECT_EQ(ecu.cal.stateAt(site21), 2);
    EXPECT_TRUE(map.setValueAtForTool(Var::ofDouble(56), 2, 1));
    EXPECT_EQ(ecu.cal.byteAt(site21), 56);
    EXPECT_EQ(ecu.cal.stateAt(site21), 3);
    EXPECT_TRUE(table.setValueAtForTool(Var::ofDouble(99), 0, 1));
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kTable + 1), 99);
    EXPECT_FALSE(map.setValueAt(Var::ofDouble(1), 2, 4));
    EXPECT_FALSE(table.setValueAtForTool(Var::ofDouble(1), 1, 1));
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kTable + 1), 99);
    ScriptedMetaObject locked(ecu.vdf->optionAt(1));
    EXPECT_FALSE(locked.setValueAt(Var::ofDouble(1), 0, 0)); // the calibration refuses

    ecu.vdf->attachCalibration(nullptr);
    ecu.vdf.reset();
    EXPECT_EQ(map.object(), nullptr);
    EXPECT_TRUE(map.valueAt(1, 3).isUndefined());
    EXPECT_FALSE(map.setValueAt(Var::ofDouble(1), 1, 3));
    EXPECT_FALSE(ScriptedMetaObject(nullptr).setValueAtForTool(Var::ofDouble(1), 0, 0));
}

class ScriptedMetaObjectScriptTest : public scripttest::ScriptContextTest
{
protected:
    ScriptedMetaObjectScriptTest()
    {
        txcore::installEcuDefinition(context(), ecu.vdf.get());
        // releaseDefinition(): what an action loading another definition does
        // to the objects a script works on.
        v8::Local<v8::Function> release = v8::Function::New(
                                              local(),
                                              [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                                  auto* self =
                                                      static_cast<ScriptedMetaObjectScriptTest*>(
                                                          info.Data().As<v8::External>()->Value());
                                                  self->ecu.vdf->attachCalibration(nullptr);
                                                  self->ecu.vdf.reset();
                                              },
                                              v8::External::New(isolate(), this))
                                              .ToLocalChecked();
        setGlobal("releaseDefinition", release);
        // dropHandle(): the handle's owner ending it while a script runs.
        v8::Local<v8::Function> drop = v8::Function::New(
                                           local(),
                                           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                               static_cast<ScriptedMetaObjectScriptTest*>(
                                                   info.Data().As<v8::External>()->Value())
                                                   ->handle.reset();
                                           },
                                           v8::External::New(isolate(), this))
                                           .ToLocalChecked();
        setGlobal("dropHandle", drop);
    }

    txcore::test::ScriptTestEcu ecu;
    std::unique_ptr<ScriptedMetaObject> handle =
        std::make_unique<ScriptedMetaObject>(ecu.vdf->mapAt(0));
};

TEST_F(ScriptedMetaObjectScriptTest, GetRealAndSetRealWithTheirChecks)
{
    // The install is an own data property: a setter on the prototype of the
    // global is not called.
    run("Object.defineProperty(Object.prototype, 'object', {set(v) { throw 'trap' }})");
    ASSERT_TRUE(txcore::installScriptedMetaObject(context(), *handle));
    const std::string invalidType =
        "<threw: JSPrivateCast<txcore::ScriptedMetaObject> failed: Invalid object type.>";
    struct Case
    {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"object.getReal(1, 3)", "70"},
        {"object.getReal('2', 1.9)", "90"},
        {"object.getReal(9, 9)", "undefined"},
        {"object.setReal(55, 2, 1)", "true"},
        {"object.setReal('66', 0, 0) && object.getReal(0, 0)", "66"},
        {"object.setReal(1, -1, 0)", "false"},
        // Indices far outside the map, and the engine's 32-bit integer
        // conversion of the indices (2^32 + 1 reads as 1, NaN as 0).
        {"[object.getReal(2147483647, 0), object.setReal(1, 1e10, 0)].join()", ",false"},
        {"[object.getReal(2 ** 32 + 1, 0), object.getReal(NaN, 2)].join()", "40,20"},
        // A value that is no number is refused; an infinite one is limited
        // to the raw type.
        {"[object.setReal(NaN, 1, 0), object.getReal(1, 0)].join()", "false,40"},
        {"[object.setReal(Infinity, 1, 0), object.getReal(1, 0)].join()", "true,255"},
        {"[object.setReal(-Infinity, 1, 0), object.getReal(1, 0)].join()", "true,0"},
        {"object.getReal(1)", "<threw: Invalid number of arguments. got 1, expected at least 2>"},
        {"object.setReal(1, 2)",
         "<threw: Invalid number of arguments. got 2, expected at least 3>"},
        {"object.getReal({valueOf() { throw 'no x' }}, 0)", "<threw: no x>"},
        {"object.getReal.call({}, 0, 0)", invalidType.c_str()},
        {"object.getReal.call(def, 0, 0)", invalidType.c_str()},
        {"object.setReal.call(def.maps.at(0), 1, 0, 0)", invalidType.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(runText(c.script), c.expected);
    }
    const std::uint32_t site21 = ScriptTestAddresses::kMap + 2 * 4 + 1;
    EXPECT_EQ(ecu.cal.byteAt(site21), 55);
    EXPECT_EQ(ecu.cal.stateAt(site21), 2);

    // A name the script made unchangeable (a global `var`) keeps its value;
    // no exception is left pending.
    run("var taken = 1");
    EXPECT_FALSE(txcore::installScriptedMetaObject(context(), *handle, "taken"));
    EXPECT_EQ(runText("taken"), "1");
}

// A script that keeps the object past the handle's life, or releases the
// calibration object while its arguments are converted, gets exceptions
// and refusals, never freed memory (ASan).
TEST_F(ScriptedMetaObjectScriptTest, AHandleGoneOrAnObjectReleasedMidCall)
{
    const std::string dead =
        "<threw: JSPrivateCast<txcore::ScriptedMetaObject> failed: Null internal field.>";
    // The handle ends while an argument converts: the call stops before it
    // touches the handle, and nothing is written.
    ASSERT_TRUE(txcore::installScriptedMetaObject(context(), *handle));
    EXPECT_EQ(runText("object.setReal({valueOf() { dropHandle(); return 5 }}, 0, 0)"), dead);
    EXPECT_EQ(runText("object.getReal(1, {valueOf() { return 2 }})"), dead);
    EXPECT_EQ(ecu.cal.byteAt(ScriptTestAddresses::kMap), 0);

    handle = std::make_unique<ScriptedMetaObject>(ecu.vdf->mapAt(0));
    ASSERT_TRUE(txcore::installScriptedMetaObject(context(), *handle));
    EXPECT_EQ(runText("object.setReal({valueOf() { releaseDefinition(); return 5 }}, 0, 0)"),
              "false");
    EXPECT_EQ(runText("object.getReal(0, 0)"), "undefined");
    handle.reset();
    EXPECT_EQ(runText("object.getReal(0, 0)"), dead);
    EXPECT_EQ(runText("object.setReal(1, 0, 0)"), dead);
}

} // namespace scripted_meta_object_test
