// Value scripts: the engine's deferred top level and first onGetValue, one
// evaluation per main-loop pass for a burst of changes to what the script
// read (and none for other changes), the failure rules of its five
// functions, a script set before the holder, and the stored state handed to
// onGetValue.
#include "app/scripting/ValueScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/tests/ScriptTestHosts.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "core/foundation/base/Exception.h"
#include "ecu/transactions/Ecu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace value_script_test {

using txcore::ValueScript;
using txcore::test::ScriptTestAddresses;

// The test calibration telling snoopers of its reads, the parameters below
// 0x20 counting as live data, and announcing pokes as the holder would.
class SnoopedCalibration : public txcore::test::ScriptTestCalibration
{
public:
    using ScriptTestCalibration::ScriptTestCalibration;
    void addAddrSnoop(vellora::IAddrSnoop* snoop) override
    {
        if (std::find(snoops.begin(), snoops.end(), snoop) == snoops.end())
            snoops.push_back(snoop);
    }
    void removeAddrSnoop(vellora::IAddrSnoop* snoop) override
    {
        snoops.erase(std::remove(snoops.begin(), snoops.end(), snoop), snoops.end());
    }
    bool readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states) const override
    {
        for (vellora::IAddrSnoop* snoop : snoops)
            snoop->snoop(ref, ref.address >= 0x20);
        return ScriptTestCalibration::readBytes(ref, data, states);
    }
    void change(std::uint32_t address, std::vector<std::uint8_t> bytes)
    {
        const vellora::ChangeDetail detail{address, std::uint32_t(bytes.size()), 0};
        poke(address, std::move(bytes));
        if (address >= 0x20)
            calChanged({detail});
        else
            volatileChanged({detail});
    }
    std::vector<vellora::IAddrSnoop*> snoops;
};

// A number view: its value a double, the calls the engine made of it.
class NumberView : public txcore::IValueScript
{
public:
    korr::Variant scriptValue(JScriptContext&) override
    {
        if (failValue)
            throw korr::Exception(korr::String("no value"));
        return korr::Variant(value);
    }
    void setScriptValue(JScriptContext&, const korr::Variant& v) override
    {
        ++shown;
        value = v.toDouble();
    }
    void onScriptLoaded(JScriptContext&) override { ++loaded; }
    double value = 0;
    int shown = 0;
    int loaded = 0;
    bool failValue = false;
};

class ValueScriptTest : public ::testing::Test
{
protected:
    ValueScriptTest()
    {
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
        vdf->attachCalibration(&cal);
    }
    ~ValueScriptTest() override
    {
        engine.reset();
        vdf->attachCalibration(nullptr);
        txcore::takeQueuedScriptErrors();
    }
    // The script in a new engine with the holder, run from the main loop.
    void start(const char* source)
    {
        engine = std::make_unique<ValueScript>(&view, nullptr);
        engine->setScriptText(korr::String(source));
        engine->setHolder(&cal, vdf.get());
        korr::testing::pumpEvents();
    }
    std::vector<korr::String> errors()
    {
        std::vector<korr::String> out;
        for (const txcore::JSError& e : txcore::takeQueuedScriptErrors())
            out.push_back(e.message());
        return out;
    }
    // "calls" counts the script's onGetValue calls.
    double calls()
    {
        bool ok = false;
        return engine->callGetMax(&ok);
    }

    std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    SnoopedCalibration cal{vdf.get()};
    NumberView view;
    std::unique_ptr<ValueScript> engine;
};

constexpr const char* kCounting = "var calls = 0;\n"
                                  "function onGetValue() { ++calls; return def.options.at(0).raw + "
                                  "def.channels.at(0).raw; }\n"
                                  "function onGetMax() { return calls; }\n";

TEST_F(ValueScriptTest, ABurstOfChangesToWhatItReadGivesOneCallPerPass)
{
    cal.poke(ScriptTestAddresses::kMode, {3});
    start(kCounting);
    EXPECT_EQ(view.loaded, 1);
    EXPECT_EQ(view.value, 3);
    EXPECT_EQ(calls(), 1);
    EXPECT_TRUE(engine->calibrationRanges().overlaps(vellora::DataRange{ScriptTestAddresses::kMode, 1}));
    EXPECT_TRUE(engine->volatileRanges().overlaps(vellora::DataRange{ScriptTestAddresses::kRpm, 2}));

    // Many live samples and an option edit before the loop runs: one call.
    for (std::uint16_t rpm = 1; rpm <= 50; ++rpm)
        cal.change(ScriptTestAddresses::kRpm, {std::uint8_t(rpm), 0});
    cal.change(ScriptTestAddresses::kMode, {4});
    EXPECT_TRUE(engine->evaluatePending());
    korr::testing::pumpEvents();
    EXPECT_EQ(calls(), 2);
    EXPECT_EQ(view.value, 54);

    // Another option, or a channel it never read: no call.
    cal.change(ScriptTestAddresses::kLocked, {1});
    cal.change(ScriptTestAddresses::kTps, {9});
    korr::testing::pumpEvents();
    EXPECT_EQ(calls(), 2);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ValueScriptTest, LiveSamplesOfAnEcuReachItThroughOneListenerPerRange)
{
    vellora::Ecu ecu(nullptr);
    ecu.setCalibration(&cal);
    ecu.setDefinition(vdf.get());
    engine = std::make_unique<ValueScript>(&view, nullptr);
    engine->setScriptText(korr::String(
        "var calls = 0;\n"
        "function onGetValue() { ++calls; return def.channels.at(0).raw + def.channels.at(0).raw; }\n"
        "function onGetMax() { return calls; }\n"));
    engine->setHolder(&ecu, vdf.get());
    korr::testing::pumpEvents();
    ASSERT_EQ(engine->dataListeners().size(), 1u) << "the range read twice is watched once";
    EXPECT_TRUE(ecu.commsApi().dataListeners().isCovered(ScriptTestAddresses::kRpm, 2, 0));

    const std::uint8_t sample[2] = {0x10, 0x00};
    for (int i = 0; i < 100; ++i)
        ecu.commsApi().dataListeners().dispatch(
            vellora::EcuDataRef{ScriptTestAddresses::kRpm, 2, 0}, sample, 0, 0);
    korr::testing::pumpEvents();
    bool ok = false;
    EXPECT_EQ(engine->callGetMax(&ok), 2);

    // A new text drops the listeners; its run makes them again.
    engine->setScriptText(korr::String("function onGetValue() { return 1; }"));
    korr::testing::pumpEvents();
    EXPECT_TRUE(engine->dataListeners().empty());
    EXPECT_FALSE(ecu.commsApi().dataListeners().isCovered(ScriptTestAddresses::kRpm, 2, 0));
    engine.reset();
    ecu.setDefinition(nullptr);
    ecu.setCalibration(nullptr);
}

TEST_F(ValueScriptTest, AThrowingGetValueIsReportedOnceAndStaysOffUntilTheTextIsSet)
{
    start("function onGetValue() { var m = def.options.at(0).raw; throw 'bad'; }");
    std::vector<korr::String> first = errors();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], "Error in onGetValue function");
    EXPECT_EQ(view.shown, 0);
    cal.change(ScriptTestAddresses::kMode, {5});
    korr::testing::pumpEvents();
    EXPECT_TRUE(errors().empty());

    engine->setScriptText(korr::String("function onGetValue() { return def.options.at(0).raw * 2; }"));
    korr::testing::pumpEvents();
    EXPECT_EQ(view.value, 10);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ValueScriptTest, TheOtherFunctionsAndTheirFailures)
{
    start("var seen = [];\n"
          "function onSetValue(v) { seen.push(v); if (v == 2) throw 'no'; }\n"
          "function onGetMin() { return seen.length ? seen[seen.length - 1] : -1; }\n"
          "function onGetMax() { throw 'max'; }\n");
    EXPECT_TRUE(errors().empty()); // no onGetValue: simply not called
    EXPECT_EQ(view.shown, 0);
    bool ok = false;
    EXPECT_EQ(engine->callGetMin(&ok), -1);
    EXPECT_TRUE(ok);

    // A throwing onSetValue is reported and stays enabled.
    view.value = 2;
    engine->callSetValue();
    EXPECT_EQ(errors().size(), 1u);
    view.value = 7;
    engine->callSetValue();
    EXPECT_EQ(engine->callGetMin(&ok), 7);

    // A program exception during the call turns it off.
    view.failValue = true;
    engine->callSetValue();
    EXPECT_EQ(errors(), (std::vector<korr::String>{korr::String("Error in onSetValue function")}));
    view.failValue = false;
    view.value = 8;
    engine->callSetValue();
    EXPECT_EQ(engine->callGetMin(&ok), 7);

    // A throwing onGetMax is disabled after one report.
    EXPECT_EQ(engine->callGetMax(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors().back(), "Error in onGetMax function");
    engine->callGetMax(&ok);
    EXPECT_TRUE(errors().empty());

    // No onProgramButton: the view keeps its own action.
    EXPECT_FALSE(engine->hasProgramButton());
    bool handled = true;
    engine->callProgramButton(&handled);
    EXPECT_FALSE(handled);
}

TEST_F(ValueScriptTest, ProgramButtonAndFunctionsTheViewLooksUp)
{
    start("var clicks = 0; function onProgramButton() { ++clicks; }\n"
          "function onClick(on) { clicks += on ? 10 : 100; }\n"
          "function onGetMin() { return clicks; }");
    EXPECT_TRUE(engine->hasProgramButton());
    bool handled = false;
    engine->callProgramButton(&handled);
    EXPECT_TRUE(handled);
    ValueScript::FunctionHandle click;
    engine->lookupFunction(click, "onClick");
    ASSERT_FALSE(click.isEmpty());
    EXPECT_TRUE(engine->invoke(click, {korr::Variant(true)}));
    bool ok = false;
    EXPECT_EQ(engine->callGetMin(&ok), 11);
    ValueScript::FunctionHandle none;
    engine->lookupFunction(none, "onMissing");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(engine->invoke(none, {}));
}

TEST_F(ValueScriptTest, BeforeTheHolderNothingRunsAndBrokenScriptsCallNothing)
{
    engine = std::make_unique<ValueScript>(&view, nullptr);
    engine->setScriptText(korr::String("function onGetValue() { return 4; }"));
    korr::testing::pumpEvents();
    EXPECT_EQ(engine->context(), nullptr);
    EXPECT_EQ(view.shown, 0);
    engine->setHolder(&cal, vdf.get());
    EXPECT_NE(engine->context(), nullptr);
    korr::testing::pumpEvents();
    EXPECT_EQ(view.value, 4);

    // A top level that throws: reported, and none of the functions is called.
    engine->setScriptText(korr::String("function onGetValue() { return 9; }\nthrow 'top';"));
    korr::testing::pumpEvents();
    const std::vector<korr::String> reported = errors();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), "There was an error executing the script.");
    EXPECT_EQ(view.value, 4);

    // A syntax error: reported by the host, nothing called.
    engine->setScriptText(korr::String("function onGetValue( { return 9; }"));
    korr::testing::pumpEvents();
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(view.value, 4);
    bool ok = true;
    EXPECT_EQ(engine->callGetMin(&ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(ValueScriptTest, EditScriptOpensTheOwnersEditorThroughItsHost)
{
    start("function onGetValue() { return 1; }");
    EXPECT_FALSE(engine->editScript()) << "no host";
    txcore::testing::FakeScriptHost host;
    ValueScript hosted(&view, nullptr, &host);
    EXPECT_TRUE(hosted.editScript());
    EXPECT_EQ(host.editorsOpened, (std::vector<txcore::IScriptable*>{&view}));
    host.opensEditors = false;
    EXPECT_FALSE(hosted.editScript());
}

TEST_F(ValueScriptTest, OnGetValueIsGivenTheStoredState)
{
    // A script that answers what it is given leaves the view as it was.
    view.value = 42;
    start("function onGetValue(current) { return current; }");
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(view.value, 42);
}

} // namespace value_script_test
