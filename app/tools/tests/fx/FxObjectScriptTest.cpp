// Function objects over the real script engine: what their scripts define
// and fail to define, reported once each, and edits that reach the map the
// script writes. The ECU is a small definition with a calibration in memory.
#include "app/calmodel/FxObject.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/scripting/JSError.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/tools/FxScriptEngine.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fxscripttest {

using korr::FxObject;
using korr::String;
using vellora::Var;

// Googletest sets up registered environments before the first test of the program and tears them
// down after the last, so the script platform is started once and every fixture runs its scripts
// on that one instance.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// The registration has to happen before the tests are run, which is why it sits in the initialiser
// of a namespace-scope variable. Googletest takes ownership of the pointer and deletes it, so
// nothing here may do so.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// The map "ignition": 3 x 4 sites over rpm and tps, site (x, y) holding
// (4 x + y) x 10.
constexpr const char* kMapScript = R"(
var m = ecu.map("ignition");
function getAxes() { return m.axes; }
function getRaw(axes) { return m.getRaw(axes); }
)";

// The fixture wires a definition, a calibration, an ECU object and a model manager into one
// session, over which make() builds the function object under test. Tests read reports through
// errors(), which empties the queue, so each check covers just the calls made since the previous
// one.
class FxObjectScriptTest : public ::testing::Test
{
protected:
    FxObjectScriptTest()
    {
        vdf->attachCalibration(&cal);
        // Byte i holds 10 x i, so site (1, 2), at offset 4 + 2 = 6, reads 60. The highest value,
        // 110, still fits the byte.
        for (std::uint8_t i = 0; i < 12; ++i)
            cal.poke(txcore::test::ScriptTestAddresses::kMap + i, {std::uint8_t(10 * i)});
        ecu.setDefinition(vdf.get());
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        session.definition = vdf.get();
        session.scripts = &engine;
        manager = std::make_unique<korr::ModelManager>(session);
        session.manager = manager.get();
        // Reports left in the queue before this point are dropped, or the first errors() of a test
        // would return them as its own.
        txcore::takeQueuedScriptErrors();
    }
    ~FxObjectScriptTest() override
    {
        // The function object was built over the session, which points at the manager, so it goes
        // first and the manager second. Both are gone before the calibration and the definition
        // are detached below.
        function.reset();
        manager.reset();
        txcore::takeQueuedScriptErrors();
        ecu.setCalibration(nullptr);
        ecu.setDefinition(nullptr);
        vdf->attachCalibration(nullptr);
    }

    // Each call replaces the previous object, so a reference from an earlier call is dangling
    // afterwards. Setting the text comes after construction, and reports it causes stay in the
    // queue for the test to read.
    FxObject& make(const std::string& script)
    {
        function = std::make_unique<FxObject>(session);
        function->setScript(String(script.c_str()));
        return *function;
    }

    // The messages reported since the last call.
    std::vector<std::string> errors()
    {
        std::vector<std::string> texts;
        for (const txcore::JSError& error : txcore::takeQueuedScriptErrors())
            texts.push_back(std::string(error.message().utf8_str()));
        return texts;
    }

    // The declaration order matters: cal is constructed from vdf.get(), and members are destroyed
    // in reverse, so the definition, the ECU and the engine outlive the session that holds their
    // addresses.
    std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    txcore::test::ScriptTestCalibration cal{vdf.get()};
    vellora::Ecu ecu{nullptr};
    korr::FxScriptEngine engine;
    korr::calmodel_test::TestSession session;
    std::unique_ptr<korr::ModelManager> manager;
    std::unique_ptr<FxObject> function;
};

TEST_F(FxObjectScriptTest, TheAxesAndValuesComeFromTheScript)
{
    FxObject& fx = make(kMapScript);
    ASSERT_EQ(fx.axisCount(), 2);
    EXPECT_EQ(fx.axis(0), vdf->findMap("ignition", false, true)->axis(0));
    EXPECT_EQ(fx.siteCount(), 12);
    // Site 6 is (1, 2): (4 + 2) x 10.
    EXPECT_EQ(fx.getRaw(6, nullptr).toDouble(), 60.0);
    // Site 11 is the last one, (2, 3): (4 x 2 + 3) x 10 = 110.
    EXPECT_EQ(fx.getRaw(11, nullptr).toDouble(), 110.0);
    // Without setRaw the object is read-only.
    EXPECT_FALSE(fx.isWritable());
    EXPECT_FALSE(fx.setRaw(Var::ofDouble(1), 0));
    // A single message covers both the isWritable question and the refused write.
    EXPECT_EQ(errors(), std::vector<std::string>{"Error: setRaw function not defined."});
}

TEST_F(FxObjectScriptTest, MissingFunctionsAnswerTheirDefaults)
{
    FxObject& fx = make(kMapScript);
    Var minimum, maximum;
    // The script has neither getMinRaw nor getMaxRaw, so the range falls back to 0 to 512.
    fx.rawRange(minimum, maximum);
    EXPECT_EQ(minimum.toDouble(), 0.0);
    EXPECT_EQ(maximum.toDouble(), 512.0);
    EXPECT_TRUE(errors().empty()) << "missing limits are quiet";
    // No realFromRaw: reported once, then real values are raw values.
    EXPECT_EQ(fx.getReal(6).toDouble(), 60.0);
    // The missing function has already been reported by the call for site 6, so this call and the
    // next return the raw value without adding a message.
    EXPECT_EQ(fx.getReal(7).toDouble(), 70.0);
    EXPECT_EQ(fx.realFromRaw(Var::ofDouble(3)).toDouble(), 3.0);
    EXPECT_EQ(errors(), std::vector<std::string>{"Error: realFromRaw function not defined."});
}

TEST_F(FxObjectScriptTest, AThrowingFunctionIsReportedOnceUntilTheScriptChanges)
{
    FxObject& fx =
        make(std::string(kMapScript) + "var writes = 0;\n"
                                       "function setRaw(raw, axes) { ++writes; throw 'no'; }\n");
    EXPECT_EQ(fx.getRaw(0, nullptr).toDouble(), 0.0);
    EXPECT_TRUE(fx.isWritable());
    EXPECT_FALSE(fx.setRaw(Var::ofDouble(5), 1));
    // The second failing write adds nothing to the queue; the count of two below is for both
    // writes together.
    EXPECT_FALSE(fx.setRaw(Var::ofDouble(5), 1));
    const std::vector<std::string> reported = errors();
    // The host's report of the exception, then the object's own, once.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1], "Error in Function 1 : setRaw function");

    // Setting the very same text is enough to make the object report again, so the reset depends
    // on the call and not on a changed script.
    fx.setScript(fx.script());
    EXPECT_FALSE(fx.setRaw(Var::ofDouble(5), 1));
    EXPECT_EQ(errors().size(), 2u) << "reported again after the script was set";
}

TEST_F(FxObjectScriptTest, ABadAxisElementLeavesAnEmptyAxis)
{
    FxObject& fx = make("var m = ecu.map('ignition');\n"
                        "function getAxes() { return [m.axes[0], 5]; }\n"
                        "function getRaw(axes) { return axes.length * 100 + axes[0]; }\n");
    // The bad element keeps its place as a null axis instead of being dropped, so the axes after
    // it would not move to another index.
    EXPECT_EQ(fx.axisCount(), 2);
    EXPECT_NE(fx.axis(0), nullptr);
    EXPECT_EQ(fx.axis(1), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"Invalid array element [1]"});
    // The empty axis counts one site; its index is always 0.
    EXPECT_EQ(fx.siteCount(), 3);
    // Site 2 is (2, 0). The script still gets an index array of two elements, hence 2 x 100 + 2 =
    // 202.
    EXPECT_EQ(fx.getRaw(2, nullptr).toDouble(), 202.0);
    // A null axis adds no dependencies, so the count equals that of the first axis alone.
    EXPECT_EQ(fx.dependencyCount(), fx.axis(0)->dependencyCount());
}

TEST_F(FxObjectScriptTest, GetAxesFailuresAreTold)
{
    struct Case
    {
        const char* script;
        int axes;
        std::vector<std::string> messages;
    };
    // A function that returns nothing gives no axes and no message, unlike one that returns a
    // number. For [{}, 1] both places stay, both are null, and only one message comes.
    const Case cases[] = {
        {"var a = 1;", 0, {"getAxes function has not been defined."}},
        {"function getAxes() { return 4; }", 0, {"Invalid return value from getAxes function"}},
        {"function getAxes() { return [{}, 1]; }", 2, {"Invalid Object"}},
        {"function getAxes() { }", 0, {}},
    };
    for (const Case& c : cases) {
        FxObject& fx = make(c.script);
        EXPECT_EQ(fx.axisCount(), c.axes) << c.script;
        EXPECT_EQ(fx.axis(0), nullptr) << c.script;
        // The count is a product over the axes: with none it is 1, and two null axes give 1 x 1.
        EXPECT_EQ(fx.siteCount(), 1) << c.script;
        EXPECT_EQ(errors(), c.messages) << c.script;
    }
}

TEST_F(FxObjectScriptTest, AScriptThatDoesNotCompileAnswersDefaults)
{
    FxObject& fx = make("function getRaw( {");
    EXPECT_FALSE(fx.isCompiled());
    EXPECT_EQ(errors().size(), 1u) << "the host's report of the syntax error";
    EXPECT_TRUE(fx.getRaw(0, nullptr).isUndefined());
    EXPECT_TRUE(errors().empty()) << "getRaw is quiet";
    EXPECT_FALSE(fx.setRaw(Var::ofDouble(1), 0));
    EXPECT_EQ(fx.realFromRaw(Var::ofDouble(2)).toDouble(), 2.0);
    EXPECT_EQ(fx.rawFromReal(Var::ofDouble(3)).toDouble(), 3.0);
    // The repeated call checks that rawFromReal is reported once. The messages below follow the
    // order of the first calls, and the missing limits add none.
    EXPECT_EQ(fx.rawFromReal(Var::ofDouble(3)).toDouble(), 3.0);
    Var minimum, maximum;
    fx.rawRange(minimum, maximum);
    EXPECT_EQ(minimum.toDouble(), 0.0);
    EXPECT_EQ(maximum.toDouble(), 512.0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error: setRaw function not defined.",
                                                  "Error: realFromRaw function not defined.",
                                                  "Error: rawFromReal function not defined."}));
}

TEST_F(FxObjectScriptTest, AnEditReachesTheMapTheScriptWrites)
{
    FxObject& fx =
        make(std::string(kMapScript) + "function setRaw(raw, axes) { m.setRaw(raw / 2, axes); }\n"
                                       "function realFromRaw(raw, axes) { return raw / 10; }\n"
                                       "function rawFromReal(real, axes) { return real * 10; }\n"
                                       "function getMinRaw(axes) { return -5; }\n"
                                       "function getMaxRaw(axes) { return 900; }\n");
    vellora::Map* map = vdf->findMap("ignition", false, true);
    ASSERT_TRUE(fx.isCompiled());
    ASSERT_TRUE(fx.isWritable());
    // Site 6 is (1, 2); the text is a real value.
    bool ok = false;
    // The text is taken as the real value 8, which rawFromReal turns into raw 80. The script's
    // setRaw then halves it, so the map must hold 40.
    const Var raw = fx.textToRaw("8", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(raw.toDouble(), 80.0);
    EXPECT_TRUE(fx.setRaw(raw, 6, &ecu));
    vellora::SiteIndex site;
    site.count = 2;
    site.index = {1, 2, 0};
    EXPECT_EQ(map->readRaw(site, &ecu).toDouble(), 40.0);
    // Reading goes back through the script: getRaw gives the 40 stored in the map and realFromRaw
    // divides it by 10.
    EXPECT_EQ(fx.getText(6), "4");
    Var minimum, maximum;
    // The raw limits -5 and 900 pass through realFromRaw as well, giving -0.5 and 90.
    fx.realRange(minimum, maximum, 0);
    EXPECT_EQ(minimum.toDouble(), -0.5);
    EXPECT_EQ(maximum.toDouble(), 90.0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FxObjectScriptTest, TheDefaultScriptWithoutAFuelMapHasNoAxes)
{
    // With no fuel map to take axes from, the default script has to stay quiet: it answers zero
    // and leaves the error queue empty.
    FxObject& fx = make(std::string(FxObject::defaultScript().utf8_str()));
    EXPECT_EQ(fx.axisCount(), 0);
    EXPECT_EQ(fx.getRaw(0, nullptr).toDouble(), 0.0);
    EXPECT_TRUE(errors().empty());
}

// The default script over a fuel map in raw units and an injection angle
// map of the same axes: the end of injection is the injected angle (360 x
// rpm / 60 x ms / 1000, with 1 microsecond per bit) plus the injection
// angle; an edit moves the injection angle only.
TEST_F(FxObjectScriptTest, TheDefaultScriptShowsTheEndOfInjection)
{
    vellora::Map* ignition = vdf->findMap("ignition", false, true);
    auto addMap = [&](const char* name, std::uint32_t address) {
        vellora::Map* map = vdf->createMap();
        map->setName(name);
        map->setDataType(11);
        map->setAddress(address, 1);
        // Both new maps get the axis values of "ignition" as explicit values, so one site number
        // means the same rpm and load site in each of them.
        for (int a = 0; a < 2; ++a) {
            std::vector<Var> values;
            for (int i = 0; i < ignition->axis(a)->siteCount(); ++i)
                values.push_back(ignition->axis(a)->getReal(i));
            map->axisObject(a).setExplicitValues(values);
        }
        return map;
    };
    // The maps are added before the script is set, because the function object takes its axes from
    // the fuel map.
    vellora::Map* fuel = addMap("fuel", 0x300);
    vellora::Map* angle = addMap("inj angle", 0x400);
    // Site (2, 1): rpm 2000, fuel raw 250 (0.25 ms), angle 40.
    cal.poke(0x300 + 9, {250});
    cal.poke(0x400 + 9, {40});
    FxObject& fx = make(std::string(FxObject::defaultScript().utf8_str()));
    ASSERT_EQ(fx.axisCount(), 2);
    EXPECT_EQ(fx.axis(0), fuel->axis(0));
    // 360 x 2000 / 60 is 12000 degrees per second, and 0.25 ms of that is 3 degrees, so site 9
    // reads 3 + 40 = 43.
    const double injected = 360.0 * 2000 / 60 * 0.25 / 1000;
    EXPECT_DOUBLE_EQ(fx.getRaw(9, nullptr).toDouble(), injected + 40);
    EXPECT_TRUE(fx.isWritable());
    // Writing 53 leaves 53 - 3 = 50 for the angle map, while the fuel value stays at 250.
    EXPECT_TRUE(fx.setRaw(Var::ofDouble(injected + 50), 9));
    vellora::SiteIndex site;
    site.count = 2;
    site.index = {2, 1, 0};
    EXPECT_EQ(angle->readRaw(site, &ecu).toDouble(), 50.0);
    EXPECT_EQ(fuel->readRaw(site, &ecu).toDouble(), 250.0);
    Var minimum, maximum;
    fx.rawRange(minimum, maximum);
    // The same formula at 10000 rpm and 60 ms gives 3600 degrees, so the upper limit is 3855.
    EXPECT_DOUBLE_EQ(maximum.toDouble(), 255 + 360.0 * 10000 / 60 * 60 / 1000);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FxObjectScriptTest, TheIndexArrayIsReusedWithItsElementsOverwritten)
{
    FxObject& fx = make("var m = ecu.map('ignition'), last = null;\n"
                        "function getAxes() { return m.axes; }\n"
                        "function getRaw(axes) {\n"
                        "    var same = axes === last; last = axes;\n"
                        "    return (same ? 1000 : 0) + axes[0] * 10 + axes[1];\n"
                        "}\n");
    // Site 6 is (1, 2) and gives 12. Site 11 is (2, 3) and gives 23, plus 1000 because the script
    // received the same array object again. A script that keeps the array therefore sees its
    // elements change and must copy what it wants to remember.
    EXPECT_EQ(fx.getRaw(6, nullptr).toDouble(), 12.0);
    EXPECT_EQ(fx.getRaw(11, nullptr).toDouble(), 1023.0);
}

TEST_F(FxObjectScriptTest, ACloneHasAScriptStateOfItsOwn)
{
    FxObject& fx =
        make(std::string(kMapScript) + "var n = 0; function getMinRaw() { return ++n; }");
    Var minimum, maximum;
    fx.rawRange(minimum, maximum);
    fx.rawRange(minimum, maximum);
    // Each rawRange call runs getMinRaw again, so two calls have counted to 2. The result is not
    // cached.
    EXPECT_EQ(minimum.toDouble(), 2.0);
    std::unique_ptr<vellora::MetaObject> copy = fx.clone();
    auto& other = static_cast<FxObject&>(*copy);
    EXPECT_NE(other.identifierText(), fx.identifierText());
    EXPECT_EQ(other.script(), fx.script());
    other.rawRange(minimum, maximum);
    // The clone ran the script text afresh in its own state, so its counter starts from 0 even
    // though the original stands at 2.
    EXPECT_EQ(minimum.toDouble(), 1.0);
}

} // namespace fxscripttest
