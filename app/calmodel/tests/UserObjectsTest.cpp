// User log maps and function objects as the session's user objects: their
// names, renames, archive forms and what a function object makes of the
// axes its script answers (over a scripted stand-in for the engine).
#include "app/calmodel/FxObject.h"
#include "app/calmodel/FxScript.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/UserLogMap.h"
#include "app/calmodel/tests/CalModelTestSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/Map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace korr::calmodel_test::user_objects {

using vellora::MetaObject;

// An axis of a given number of sites with one dependency of its own.
class FakeAxis : public TestUserObject
{
public:
    // The description is left empty; the name and the number of sites are what the tests need.
    FakeAxis(const String& name, int sites) : TestUserObject(name, String()), sites_(sites) {}
    int siteCount(vellora::ICalibration* = nullptr) const override { return sites_; }
    // The axis names itself as its one dependency, so a function object's dependency count shows
    // how many real axes it asked.
    int dependencyCount() const override { return 1; }
    MetaObject* getDependency(int index, vellora::ICalibration* = nullptr) const override
    {
        // The interface hands out a non-const pointer from a const method, hence the cast.
        return index == 0 ? const_cast<FakeAxis*>(this) : nullptr;
    }

private:
    int sites_;
};

// A script that answers what the test sets: its axes, whether it loads,
// which functions it has and the values of getRaw by site. Records the
// calls and the reports.
class ScriptedState : public IFxScript
{
public:
    // Counts the load and ignores the text. The functions, answers and failures set by a test stay
    // in place, so they still apply after a reload.
    bool load(const String&, bool, vellora::Ecu*, vellora::Vdf*) override
    {
        ++loads;
        return loads_ok;
    }
    void unload() override {}
    // A function exists if it has an entry in the map; the stored bool is not consulted. The same
    // goes for the failures in throws.
    bool hasFunction(FxFunction function) const override { return functions.count(function) > 0; }
    bool hasGlobal(const char* name) const override
    {
        for (const auto& [function, on] : functions)
            if (String(kFxFunctionNames[int(function)]) == String(name))
                return true;
        return false;
    }
    FxAxesAnswer axes() override { return answer; }
    bool call(FxFunction function, const vellora::Var* value, const std::vector<int>& sites,
              vellora::Var& result) override
    {
        // Recorded before the checks below, so calls also lists those that fail.
        calls.push_back({function, sites});
        // False stands for a missing function as well as for one that throws.
        if (!hasFunction(function) || throws.count(function))
            return false;
        if (function == FxFunction::GetRaw) {
            // Writes the axis indices as decimal digits so that a test can read them off the
            // result: {2, 1} gives 21. This is unambiguous while each index is below 10.
            int flat = 0;
            for (int site : sites)
                flat = flat * 10 + site;
            result = vellora::Var::ofDouble(flat);
        } else {
            // The other functions hand back the value they were given, or 7 when there is none, so
            // a result shows whether a value was passed.
            result = value ? *value : vellora::Var::ofDouble(7);
        }
        return true;
    }
    void report(const String& text) override { reports.push_back(text); }

    bool loads_ok = true;
    int loads = 0;
    std::map<FxFunction, bool> functions;
    std::map<FxFunction, bool> throws;
    FxAxesAnswer answer;
    std::vector<std::pair<FxFunction, std::vector<int>>> calls;
    std::vector<String> reports;
};

class Engine : public IFxScriptEngine
{
public:
    std::unique_ptr<IFxScript> create(FxObject&) override
    {
        auto state = std::make_unique<ScriptedState>();
        last = state.get();
        return state;
    }
    ScriptedState* last = nullptr;
};

class UserObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fuel = vdf.createMap();
        fuel->setName("Fuel");
        // The session gets its definition and script engine before the manager is built from it,
        // and learns of the manager last.
        session.definition = &vdf;
        session.scripts = &engine;
        manager = std::make_unique<ModelManager>(session);
        session.manager = manager.get();
    }
    // Releases the manager and the user objects it owns while the definition, engine and session
    // are still there.
    void TearDown() override { manager.reset(); }

    // Ownership passes to the manager, and the returned pointer stays usable while the manager
    // keeps the object. load() replaces the manager, so pointers from before it must not be used
    // afterwards.
    template <class T>
    T* add(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        manager->addUserObject(std::move(object));
        return raw;
    }

    String save()
    {
        ArchiveXml archive(ArchiveWrite);
        {
            // The inner block ends the root element before the text is written out; without it the
            // element would still be open at that point.
            ArchiveElement root(L"models_ex", archive);
            manager->serialize(archive);
        }
        String text;
        archive.writeToString(text, false);
        return text;
    }

    // Loads into a new manager; the archive's reports.
    std::vector<String> load(const String& text)
    {
        // The objects of the old manager go away with it, so what userObjects() finds later was
        // read from the text.
        manager = std::make_unique<ModelManager>(session);
        session.manager = manager.get();
        std::vector<String> reports;
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        // Connected before anything is read, so reports made during serialize() are collected.
        auto connection = archive.reportSignal().connect(
            [&reports](const String& report) { reports.push_back(report); });
        SessionArchiveScope scope(archive, &session);
        ArchiveElement root(L"models_ex", archive);
        // Fails right here if the text lacks the root element, instead of later as an empty list
        // of objects.
        EXPECT_TRUE(root.entered());
        manager->serialize(archive);
        return reports;
    }

    std::vector<MetaObject*> userObjects() const
    {
        std::vector<MetaObject*> objects;
        manager->userObjects(objects);
        return objects;
    }

    // Members are destroyed in reverse order, so the definition, which the others point into,
    // outlives them all.
    vellora::Vdf vdf;
    vellora::Map* fuel = nullptr;
    Engine engine;
    TestSession session;
    std::unique_ptr<ModelManager> manager;
};

// ---- User log maps ----

TEST_F(UserObjectsTest, ANewUserLogMapTakesTheFirstFreeNumber)
{
    add(std::make_unique<UserLogMap>("LogMap 1", &vdf));
    add(std::make_unique<UserLogMap>("LogMap 3", &vdf));
    // Numbers 1 and 3 are taken, so the gap is filled first. This temporary is not added to the
    // manager; 2 is taken by the next line, and the following one gets 4.
    EXPECT_EQ(UserLogMap(session).name(), "LogMap 2");
    add(std::make_unique<UserLogMap>("LogMap 2", &vdf));
    EXPECT_EQ(UserLogMap(session).name(), "LogMap 4");
}

TEST_F(UserObjectsTest, RenamingAUserLogMapToItsOwnNameTellsNothing)
{
    UserLogMap logMap("Trim", &vdf);
    int renames = 0;
    logMap.nameChanged.connect([&] { ++renames; });
    logMap.setName("Trim");
    // The signal tells of real changes, so listeners are not woken by setting the same name again.
    EXPECT_EQ(renames, 0);
    logMap.setName("Lambda trim");
    EXPECT_EQ(renames, 1);
}

TEST_F(UserObjectsTest, AUserLogMapWithoutItsBaseMapIsReportedOnceAndKept)
{
    auto good = std::make_unique<UserLogMap>("Good", &vdf);
    good->setBaseMap(fuel);
    add(std::move(good));
    auto lost = std::make_unique<UserLogMap>("Lost", &vdf);
    lost->setBaseMap(fuel);
    add(std::move(lost));
    // The definition of the next load names its map otherwise.
    String text = save();
    text.Replace("map_base=\"Fuel\"", "map_base=\"Fuel\"", false);
    // Both items refer to Fuel. Splitting the text at the name Lost keeps the change below away
    // from the first item.
    const int at = text.Find("Lost");
    ASSERT_NE(at, wxNOT_FOUND);
    String tail = text.Mid(size_t(at));
    // The last argument limits the change to the first match, the base map of the lost item. No
    // map called Gone exists in the definition, so the link cannot be resolved.
    tail.Replace("map_base=\"Fuel\"", "map_base=\"Gone\"", false);
    text = text.Left(size_t(at)) + tail;

    const std::vector<String> reports = load(text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Invalid base map for user log map 'Lost'");
    const std::vector<MetaObject*> objects = userObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(static_cast<UserLogMap*>(objects[0])->baseMap(), fuel);
    EXPECT_EQ(objects[1]->name(), "Lost");
    // The object survives without a base map; losing the link does not cost the user the log map.
    EXPECT_EQ(static_cast<UserLogMap*>(objects[1])->baseMap(), nullptr);
}

TEST_F(UserObjectsTest, AUserLogMapsIdentifiersFollowItsLinks)
{
    vellora::Parameter* rpm = vdf.createParameter();
    rpm->setName("RPM");
    vellora::Map* spark = vdf.createMap();
    spark->setName("Spark");
    UserLogMap logMap("Trim", &vdf);
    logMap.setBaseMap(spark);
    EXPECT_EQ(logMap.baseMapId().name(), "Spark");
    // Linked a second time so that an identifier remembered from the first map would show.
    logMap.setBaseMap(fuel);
    EXPECT_EQ(logMap.baseMapId().object(), fuel);
    // An identifier made from an existing parameter also switches the secondary axis on; there is
    // no separate call for that.
    logMap.setSecondaryParameterId(TMetaObjectID<vellora::Parameter>::fromObject(rpm));
    EXPECT_TRUE(logMap.isSecondaryEnabled());
    EXPECT_EQ(logMap.secondaryParameterId().name(), "RPM");
    // Holds a name that matches no parameter. Setting it switches the secondary axis off again,
    // and its index becomes -1.
    TMetaObjectID<vellora::Parameter> missing;
    missing.setName("No such channel");
    logMap.setSecondaryParameterId(missing);
    EXPECT_FALSE(logMap.isSecondaryEnabled());
    EXPECT_EQ(logMap.secondaryParameterIndex(), -1);
}

// ---- Function objects: names and archive ----

TEST_F(UserObjectsTest, NewFunctionObjectsAreNumberedInTheirSession)
{
    auto first = std::make_unique<FxObject>(session);
    EXPECT_EQ(first->name(), "Function 1");
    EXPECT_FALSE(first->identifierText().empty());
    EXPECT_EQ(first->script(), FxObject::defaultScript());
    // Added before the second is created, because the numbering goes by the function objects the
    // session already has.
    add(std::move(first));
    auto second = std::make_unique<FxObject>(session);
    EXPECT_EQ(second->name(), "Function 2");
}

TEST_F(UserObjectsTest, AFunctionObjectRefusesAnEmptyOrTakenName)
{
    add(std::make_unique<FxObject>(session));
    FxObject* second = add(std::make_unique<FxObject>(session));
    struct Case
    {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"", "You must give the object a name."},
                          Case{"Function 1", "A function object with the name 'Function 1' "
                                             "already exists."}}) {
        try {
            second->setName(c.name);
            // Reached when setName did not throw, which is the failure here.
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A refused name must leave the old one in place.
        EXPECT_EQ(second->name(), "Function 2");
    }
    // Its own name does not count as taken, so setting it again must not throw.
    second->setName("Function 2");
    second->setName("End angle");
    EXPECT_EQ(second->name(), "End angle");
}

TEST_F(UserObjectsTest, AFunctionObjectTravelsAsNameScriptAndIdentifier)
{
    FxObject* function = add(std::make_unique<FxObject>(session));
    // Holds markup characters, a "]]>" that would end a CDATA section early, and a "]]" right
    // before the section's own end. All of it must come back unchanged.
    const String script("function getAxes() { return []; } // <b> & ]]> ]]");
    function->setScript(script);
    function->setIdentifierText("{F1}");
    const String text = save();
    EXPECT_NE(text.Find("<item name=\"Function 1\" uuidstr=\"{F1}\">"), wxNOT_FOUND) << text;
    // Checks just the start, since the "]]>" further on cannot stand as it is within one CDATA
    // section.
    EXPECT_NE(text.Find("<script><![CDATA[function getAxes() {"), wxNOT_FOUND) << text;

    EXPECT_TRUE(load(text).empty());
    const std::vector<MetaObject*> objects = userObjects();
    ASSERT_EQ(objects.size(), 1u);
    auto* loaded = dynamic_cast<FxObject*>(objects[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), "Function 1");
    EXPECT_EQ(loaded->identifierText(), "{F1}");
    EXPECT_EQ(loaded->script(), script);
}

TEST_F(UserObjectsTest, FunctionObjectsOfOneNameAndScriptAreOne)
{
    FxObject* one = add(std::make_unique<FxObject>(session));
    // Saved once with each identifier, so that the item of the first text can be pasted into the
    // second.
    one->setIdentifierText("{A}");
    const String first = save();
    one->setIdentifierText("{B}");
    String twice = save();
    // The same object twice in one file, with two identifiers: one is kept.
    const int item = first.Find("<item ");
    const int end = first.Find("</item>");
    // The 7 is the length of the closing item tag, which the copied piece must include.
    twice.Replace("</objects>", first.Mid(size_t(item), size_t(end - item) + 7) + "</objects>");
    // The stored count has to match the two items now in the list.
    twice.Replace("length=\"1\"", "length=\"2\"");
    load(twice);
    // Name and script decide whether two objects are the same; the differing identifiers do not
    // keep both.
    EXPECT_EQ(userObjects().size(), 1u);
}

TEST_F(UserObjectsTest, AnOverlongScriptIsReportedAndLeftOut)
{
    FxObject* function = add(std::make_unique<FxObject>(session));
    // One character over the limit, the shortest script that is refused. Neither setScript nor
    // save() rejects it; the check is made on loading.
    function->setScript(String(std::wstring(kMaxFxScriptLength + 1, L'x')));
    const std::vector<String> reports = load(save());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "The script of function object 'Function 1' is too long and was not "
                          "loaded.");
    ASSERT_EQ(userObjects().size(), 1u);
    // The object itself is kept, with its script left empty.
    EXPECT_TRUE(static_cast<FxObject*>(userObjects()[0])->script().empty());
}

// ---- Function objects: axes and sites ----

TEST_F(UserObjectsTest, AnEmptyAxisCountsOneSiteAndNoDependency)
{
    FakeAxis rpm("RPM", 4);
    FxObject* function = add(std::make_unique<FxObject>(session));
    ScriptedState& state = *engine.last;
    state.functions = {{FxFunction::GetAxes, true}, {FxFunction::GetRaw, true}};
    state.answer.kind = FxAxesAnswer::Kind::Array;
    // The second axis is null and badElement gives its index, as for a script whose array holds
    // something that is not an axis.
    state.answer.axes = {&rpm, nullptr};
    state.answer.badElement = 1;
    EXPECT_EQ(function->axisCount(), 2);
    EXPECT_EQ(function->axis(0), &rpm);
    EXPECT_EQ(function->axis(1), nullptr);
    EXPECT_EQ(function->axis(2), nullptr);
    // The empty axis counts as one site, so the total is 4 * 1 and not 0.
    EXPECT_EQ(function->siteCount(), 4);
    EXPECT_EQ(function->dependencyCount(), 1);
    EXPECT_EQ(function->getDependency(0), &rpm);
    EXPECT_EQ(function->getDependency(1), nullptr);
    // Reported once, although the axes were asked for many times above.
    EXPECT_EQ(state.reports, std::vector<String>{"Invalid array element [1]"});
    // Site 3 lies at index 3 of the first axis and 0 of the empty one.
    EXPECT_EQ(function->getRaw(3, nullptr).toDouble(), 30.0);
    // The empty axis still takes a place in the index list, always at 0, so the script gets one
    // index per axis.
    EXPECT_EQ(state.calls.back().second, (std::vector<int>{3, 0}));
}

TEST_F(UserObjectsTest, SitesAreNumberedWithTheLastAxisFastest)
{
    FakeAxis x("X", 3);
    FakeAxis y("Y", 2);
    FxObject* function = add(std::make_unique<FxObject>(session));
    ScriptedState& state = *engine.last;
    state.functions = {{FxFunction::GetAxes, true}, {FxFunction::GetRaw, true}};
    state.answer.kind = FxAxesAnswer::Kind::Array;
    state.answer.axes = {&x, &y};
    EXPECT_EQ(function->siteCount(), 6);
    // With two sites on the last axis, 5 = 2 * 2 + 1 gives the indices {2, 1}, and site 2 below
    // gives {1, 0}.
    EXPECT_EQ(function->getRaw(5, nullptr).toDouble(), 21.0);
    EXPECT_EQ(function->getRaw(2, nullptr).toDouble(), 10.0);
    EXPECT_EQ(function->dependencyCount(), 2);
    EXPECT_EQ(function->getDependency(1), &y);
}

TEST_F(UserObjectsTest, SettingTheScriptStartsAgain)
{
    FxObject* function = add(std::make_unique<FxObject>(session));
    ScriptedState& state = *engine.last;
    state.functions = {{FxFunction::GetAxes, true}, {FxFunction::GetRaw, true}};
    state.throws = {{FxFunction::GetRaw, true}};
    state.answer.kind = FxAxesAnswer::Kind::Array;
    EXPECT_TRUE(function->getRaw(0, nullptr).isUndefined());
    EXPECT_TRUE(function->getRaw(0, nullptr).isUndefined());
    // Two failing calls make one report, so a broken script does not repeat its message for each
    // value read.
    EXPECT_EQ(state.reports, std::vector<String>{"Error in Function 1 : getRaw function"});
    int changes = 0;
    function->changed.connect([&] { ++changes; });
    state.throws.clear();
    // A new script lifts the earlier failure, so getRaw is tried again and now succeeds.
    function->setScript("again");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(function->getRaw(0, nullptr).toDouble(), 0.0);
    // One load for the first script and one after the change; reading values in between does not
    // load again. The count is on the same state object, so the script was reloaded and not
    // created anew.
    EXPECT_EQ(state.loads, 2);
}

} // namespace korr::calmodel_test::user_objects
