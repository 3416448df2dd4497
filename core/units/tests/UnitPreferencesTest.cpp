/*
 * Tests the unit preferences: display selections by object name, base unit overrides in several
 * scopes, and the file that stores both with the user's units. Fakes stand behind the session,
 * definition and calibration interfaces; they record what they are given and count the calls, so a
 * test can tell a repeated or missing call from a right one. Preferences are filled by reading XML
 * or by setters, then queried, applied to a fake definition, or written out and read into a second
 * instance. Override tests use different units in the scopes they compare, so the answer shows
 * which scope gave it.
 */
#include "core/units/UnitPreferences.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitSystem.h"
#include "core/units/tests/UnitTestSupport.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace korr;
using namespace korr::units;
using korr::testing::pathText;
using korr::testing::ref;
using korr::testing::writeFile;

namespace {

// A session in memory with a unit system of its own, so user units added in one test do not show
// up in another.
class FakeSession : public UnitPreferencesSession
{
public:
    UnitSystem& unitSystem() override { return *system; }
    const BaseUnitMap& baseUnits() const override { return base; }
    void setBaseUnits(const BaseUnitMap& units) override
    {
        // Counted before the comparison, so `setCalls` tells how often the preferences called,
        // even when the map was the same.
        ++setCalls;
        // An equal map raises no signal; `changed` stands for a real change of the project's base
        // units.
        if (units == base)
            return;
        base = units;
        changed();
    }
    Signal<>& baseUnitsChanged() override { return changed; }
    void reportUnitWarning(const String& text) override { warnings.push_back(text); }
    UnitPreferencesDefinition* unitDefinition() override { return definition; }

    // Null until a test sets it, which is the case of a session without a definition.
    UnitPreferencesDefinition* definition = nullptr;
    std::shared_ptr<UnitSystem> system = UnitSystem::createDefault();
    // Open to the tests, so a project override can be in place before the preferences are
    // constructed.
    BaseUnitMap base;
    Signal<> changed;
    int setCalls = 0;
    std::vector<String> warnings;
};

// One object of a definition: the unit it has by itself, the two units last set on it, and how
// often they were set. A count of 0 tells an untouched object from one that was given empty units.
struct FakeObject
{
    FakeObject(String objectName, UnitRef ownUnit)
        : name(std::move(objectName)), unit(std::move(ownUnit))
    {}

    String name;
    UnitRef unit;
    UnitRef baseOverride;
    UnitRef display;
    int sets = 0;
};

class FakeDefinition : public UnitPreferencesDefinition
{
public:
    FakeDefinition(String name, String version, std::vector<FakeObject> list)
        : ecu(std::move(name)), version(std::move(version)), objects(std::move(list))
    {}

    String ecuName() const override { return ecu; }
    String ecuVersion() const override { return version; }
    int unitObjectCount() const override { return static_cast<int>(objects.size()); }
    // at() throws for an index out of range, so a wrong index ends the test with an error instead
    // of reading past the list.
    String unitObjectName(int index) const override { return objects.at(index).name; }
    UnitRef unitObjectUnit(int index) const override { return objects.at(index).unit; }
    void setUnitObjectUnits(int index, const UnitRef& baseOverride, const UnitRef& display) override
    {
        FakeObject& object = objects.at(index);
        object.baseOverride = baseOverride;
        object.display = display;
        // Counts calls, not changes, so setting the same units twice gives 2.
        ++object.sets;
    }
    void notifyUnitsChanged() override { ++notified; }

    String ecu;
    String version;
    std::vector<FakeObject> objects;
    // Lets a test check that applying notifies once for the definition and not once per object.
    int notified = 0;
};

// Reads from a string without a file. Exceptions of the parsing and of the reading both reach the
// caller.
UnitPreferences::LoadResult readText(UnitPreferences& prefs, const String& text)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    return prefs.read(archive);
}

// Gives the preferences as text, which the tests also use as a snapshot: equal texts mean that
// nothing that is saved has changed.
String writtenText(UnitPreferences& prefs)
{
    ArchiveXml archive(ArchiveWrite);
    prefs.write(archive);
    String text;
    archive.writeToString(text, false);
    return text;
}

// Selections with a duplicate and an item without a unit, overrides at the
// global and both ECU scopes (an ECU and a version without a name are left
// out), and a user unit.
const wchar_t* const kFile = LR"(<?xml version="1.0" encoding="UTF-8"?>
<units version="2">
  <selected length="3">
    <item scalar="Boost" id="pressure:psi"/>
    <item scalar="Coolant"/>
    <item scalar="Boost" id="pressure:bar"/>
  </selected>
  <base>
    <unit scalar="Boost" id="pressure:Pa"/>
    <ecu name="M1">
      <version version="1.2">
        <unit scalar="Boost" id="pressure:hPa"/>
      </version>
      <unit scalar="Boost" id="pressure:mbar"/>
      <version version=""><unit scalar="Boost" id="pressure:kPa"/></version>
    </ecu>
    <ecu name=""><unit scalar="Boost" id="pressure:kPa"/></ecu>
  </base>
  <user>
    <quantity id="pressure" name="Pressure">
      <unit id="pressure:inHg" name="Inches of mercury" unit="inHg" m="0.29529983071445" c="0"/>
    </quantity>
  </user>
</units>
)";

TEST(UnitPreferencesFile, ReadsEveryPartAndWritesItBackTheSame)
{
    FakeSession session;
    UnitPreferences prefs(session);
    ASSERT_EQ(readText(prefs, kFile), UnitPreferences::LoadResult::Loaded);

    // The list keeps the file's order, the second Boost entry and the item without a unit; nothing
    // is merged or dropped.
    EXPECT_EQ(prefs.selections(), (std::vector<UnitSelection>{{L"Boost", ref(L"pressure:psi")},
                                                              {L"Coolant", UnitRef()},
                                                              {L"Boost", ref(L"pressure:bar")}}));
    // Of the two Boost entries the first one is found.
    EXPECT_EQ(prefs.findSelection(L"Boost")->unit, ref(L"pressure:psi"));
    EXPECT_EQ(prefs.findSelection(L"Oil"), nullptr);

    // The blank, tab and trailing space around the names do not matter: the definition still
    // matches ECU M1 and version 1.2 of the file.
    FakeDefinition m1(L" M1 ", L"1.2\t", {{L"Boost", ref(L"pressure:kPa")}});
    EXPECT_EQ(prefs.baseUnit(m1, 0, BaseUnitScope::EcuVersion), ref(L"pressure:hPa"));
    EXPECT_EQ(prefs.baseUnit(m1, 0, BaseUnitScope::EcuName), ref(L"pressure:mbar"));
    // No ECU entry matches M2, so the answer falls through to the global override Pa, which still
    // goes before the object's own kPa.
    FakeDefinition other(L"M2", L"", {{L"Boost", ref(L"pressure:kPa")}});
    EXPECT_EQ(prefs.baseUnit(other, 0, BaseUnitScope::Resolved), ref(L"pressure:Pa"));
    EXPECT_TRUE(session.system->quantities.findUnit(ref(L"pressure:inHg")));

    // What is written reads back into the same preferences.
    const String first = writtenText(prefs);
    FakeSession again;
    UnitPreferences copy(again);
    ASSERT_EQ(readText(copy, first), UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(copy.selections(), prefs.selections());
    // Writing what was just read has to give the same text again, which covers the overrides and
    // user units that are not compared one by one.
    EXPECT_EQ(writtenText(copy), first);
    // The entries without a name were not kept.
    EXPECT_EQ(first.find(L"name=\"\""), String::npos) << first;
    EXPECT_EQ(first.find(L"version=\"\""), String::npos);
}

TEST(UnitPreferencesFile, VersionAndRootDecideTheResult)
{
    struct Case
    {
        const wchar_t* text;
        UnitPreferences::LoadResult result;
    };
    // With the version="2" files of the other tests, this puts the limit between 1 and 2: lower or
    // missing versions load but are reported as old, higher ones are accepted.
    const Case cases[] = {
        {L"<units version=\"3\"/>", UnitPreferences::LoadResult::Loaded},
        {L"<units version=\"1\"/>", UnitPreferences::LoadResult::LoadedOldVersion},
        {L"<units/>", UnitPreferences::LoadResult::LoadedOldVersion},
        {L"<settings><selected><item scalar=\"x\" id=\"m\"/></selected></settings>",
         UnitPreferences::LoadResult::NotLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text));
        FakeSession session;
        UnitPreferences prefs(session);
        // Set beforehand, so the size afterwards shows whether reading replaced the list (0
        // entries) or left it alone (1 entry).
        prefs.setSelection(L"Kept", ref(L"distance:km"));
        EXPECT_EQ(readText(prefs, c.text), c.result);
        // A unit configuration file replaces the selections; another file
        // leaves them.
        EXPECT_EQ(prefs.selections().size(),
                  c.result == UnitPreferences::LoadResult::NotLoaded ? 1u : 0u);
    }
}

TEST(UnitPreferencesFile, AFileThatFailsHalfwayChangesNothing)
{
    FakeSession session;
    UnitPreferences prefs(session);
    ASSERT_EQ(readText(prefs, kFile), UnitPreferences::LoadResult::Loaded);
    const String before = writtenText(prefs);

    // The empty "selected" and "base" elements come before the bad number, so they would clear the
    // selections and overrides if each part took effect as soon as it was read.
    EXPECT_THROW(readText(prefs, L"<units version=\"2\"><selected/><base/><user>"
                                 L"<quantity id=\"flow\"><unit id=\"lpm\" m=\"one\"/></quantity>"
                                 L"</user></units>"),
                 Exception);
    // A version that is not a number is an error and does not count as an old version.
    EXPECT_THROW(readText(prefs, L"<units version=\"two\"/>"), Exception);
    EXPECT_EQ(writtenText(prefs), before);
    // The failed file's quantity must not have reached the unit system either, which the text
    // comparison alone would cover only for what is saved.
    EXPECT_EQ(session.system->quantities.quantity(L"flow"), nullptr);
}

TEST(UnitPreferencesFile, ReportsOfTheReadingGoToTheSession)
{
    korr::testing::TempDir dir;
    writeFile(dir / "units.qxu", "<units version=\"2\"><user><quantity name=\"No id\"/>"
                                 "</user></units>");
    FakeSession session;
    UnitPreferences prefs(session);
    // The skipped quantity is a warning and not a failure, so the result is still Loaded.
    EXPECT_EQ(prefs.load(pathText(dir / "units.qxu")), UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(session.warnings,
              std::vector<String>{L"Loading units: Ignored 'quantity' with empty 'id' attribute"});
}

TEST(UnitPreferencesFile, ReloadTakesTheUserFileBeforeTheDefault)
{
    korr::testing::TempDir dir;
    const String user = pathText(dir / "user" / "units.qxu");
    const String fallback = pathText(dir / "all" / "units.qxu");
    FakeSession session;
    UnitPreferences prefs(session);

    // With neither file there, reload reports NotLoaded and does not throw.
    EXPECT_EQ(prefs.reload(user, fallback), UnitPreferences::LoadResult::NotLoaded);

    writeFile(dir / "all" / "units.qxu",
              "<units version=\"2\"><selected><item scalar=\"A\" id=\"m\"/></selected></units>");
    EXPECT_EQ(prefs.reload(user, fallback), UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(prefs.findSelection(L"A")->unit, ref(L"m"));

    writeFile(dir / "user" / "units.qxu",
              "<units version=\"1\"><selected><item scalar=\"B\" id=\"km\"/></selected></units>");
    // The result is that of the user file, whose version is 1, although the default file is still
    // there with version 2.
    EXPECT_EQ(prefs.reload(user, fallback), UnitPreferences::LoadResult::LoadedOldVersion);
    // The two files are not combined: the selection from the default is gone once the user file is
    // read.
    EXPECT_EQ(prefs.findSelection(L"A"), nullptr);
    EXPECT_EQ(prefs.findSelection(L"B")->unit, ref(L"km"));

    // A user file that is broken is an error, not a reason to take the default.
    writeFile(dir / "user" / "units.qxu", "<units");
    // The default file is still readable at this point, so the exception shows that reload did not
    // fall back to it. The selection read before stays in place.
    EXPECT_THROW(prefs.reload(user, fallback), ArchiveException);
    EXPECT_EQ(prefs.findSelection(L"B")->unit, ref(L"km"));
}

TEST(UnitPreferencesFile, SaveWritesTheUserFileThatReloadReads)
{
    korr::testing::TempDir dir;
    // Redirects the roaming data directory to the temporary one, and has to exist before save()
    // and userFile() are called; otherwise the test would write into the real user's settings.
    const korr::RoamingDataOverrideScope roaming(pathText(dir.path()));

    FakeSession session;
    UnitPreferences prefs(session);
    prefs.setSelection(L"Speed", ref(L"speed:mph"));
    prefs.save();
    EXPECT_TRUE(isRegularFile(UnitPreferences::userFile()));
    EXPECT_TRUE(startsWithText(UnitPreferences::userFile(), pathText(dir.path())));

    FakeSession other;
    UnitPreferences reloaded(other);
    // Called without paths, reload has to find by itself the file that save() wrote.
    EXPECT_EQ(reloaded.reload(), UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(reloaded.selections(), prefs.selections());

    // No selections: an empty list without a length.
    UnitPreferences empty(other);
    EXPECT_NE(writtenText(empty).find(L"<selected/>"), String::npos) << writtenText(empty);
}

TEST(UnitPreferencesFile, SelectionsTravelInBinaryArchivesToo)
{
    std::vector<UnitSelection> list{{L"Boost", ref(L"pressure:psi")}, {L"Lambda", UnitRef()}};
    std::stringstream bytes;
    {
        // A stringstream is both an input and an output stream; the casts pick the base that suits
        // each archive's direction.
        Archive out(static_cast<std::ostream&>(bytes), ArchiveWrite);
        transferSequence(out, list);
    }
    std::vector<UnitSelection> back;
    Archive in(static_cast<std::istream&>(bytes), ArchiveRead);
    transferSequence(in, back);
    EXPECT_EQ(back, list);
}

// ---------------------------------------------------------------------------
// Base units
// ---------------------------------------------------------------------------

TEST(UnitPreferencesBaseUnits, ScopesAreConsultedInOrder)
{
    // Object S gets a different unit in every scope used here, so each answer below identifies the
    // scope it came from.
    FakeSession session;
    UnitPreferences prefs(session);
    ASSERT_EQ(readText(prefs, L"<units version=\"2\"><base>"
                              L"<unit scalar=\"S\" id=\"pressure:Pa\"/>"
                              L"<unit scalar=\"Empty\" id=\"\"/>"
                              L"<ecu name=\"M1\"><unit scalar=\"S\" id=\"pressure:mbar\"/>"
                              L"<unit scalar=\"Empty\" id=\"pressure:bar\"/></ecu>"
                              L"</base></units>"),
              UnitPreferences::LoadResult::Loaded);
    FakeDefinition def(L"M1", L"7", {{L"S", ref(L"kPa")}, {L"Empty", ref(L"nosuch")}});

    // Each step removes the scope that answered before.
    prefs.setBaseUnit(def, 0, ref(L"pressure:psi"), BaseUnitScope::Project);
    prefs.setBaseUnit(def, 0, ref(L"pressure:hPa"), BaseUnitScope::EcuVersion);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:psi"));
    // Asking for one scope returns that scope's entry, although the project override would win in
    // a resolved search.
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::EcuName), ref(L"pressure:mbar"));
    // An empty unit removes the override, which uncovers the next scope: project, then ECU
    // version, then ECU name, then global.
    prefs.setBaseUnit(def, 0, UnitRef(), BaseUnitScope::Project);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:hPa"));
    prefs.setBaseUnit(def, 0, UnitRef(), BaseUnitScope::EcuVersion);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:mbar"));
    prefs.setBaseUnit(def, 0, UnitRef(), BaseUnitScope::EcuName);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:Pa"));
    // The definition's own unit, as the units know it.
    FakeDefinition bare(L"M1", L"7", {{L"T", ref(L"kPa")}, {L"U", ref(L"nosuch")}});
    // No scope has an entry for T, so its own unit answers, completed from "kPa" to
    // "pressure:kPa".
    EXPECT_EQ(prefs.baseUnit(bare, 0, BaseUnitScope::Resolved), ref(L"pressure:kPa"));
    // An own unit that the model does not know gives an empty reference and is not handed on as it
    // stands.
    EXPECT_EQ(prefs.baseUnit(bare, 1, BaseUnitScope::Resolved), UnitRef());
    // Only the resolved search falls back to the own unit; a single scope without an entry answers
    // with an empty reference.
    EXPECT_EQ(prefs.baseUnit(bare, 0, BaseUnitScope::Project), UnitRef());

    // An empty override does not end the search.
    EXPECT_EQ(prefs.baseUnit(def, 1, BaseUnitScope::Resolved), ref(L"pressure:bar"));
}

TEST(UnitPreferencesBaseUnits, ProjectChoicesGoToTheSessionAndComeBack)
{
    FakeSession session;
    // Placed before the preferences are constructed, to show that they take over what the session
    // already has.
    session.base[L"S"] = ref(L"pressure:psi");
    UnitPreferences prefs(session);
    FakeDefinition def(L"M1", L"7", {{L"S", ref(L"kPa")}, {L"T", ref(L"C")}});
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Project), ref(L"pressure:psi"));

    prefs.setBaseUnit(def, 1, ref(L"temperature:K"), BaseUnitScope::Project);
    // One change makes one call, and it carries the whole map: the entry for S is still there
    // beside the new one for T.
    EXPECT_EQ(session.setCalls, 1);
    EXPECT_EQ(session.base,
              (BaseUnitMap{{L"S", ref(L"pressure:psi")}, {L"T", ref(L"temperature:K")}}));

    // The session's own changes (a layout read) replace the project choices.
    session.setBaseUnits({{L"T", ref(L"temperature:F")}});
    // The new map has no S, so the former override is gone; maps from the session are not merged
    // with the old one.
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Project), UnitRef());
    EXPECT_EQ(prefs.baseUnit(def, 1, BaseUnitScope::Resolved), ref(L"temperature:F"));

    // The ECU scopes stay with the preferences, and removing from an ECU
    // without an entry creates none.
    const int calls = session.setCalls;
    prefs.setBaseUnit(def, 0, ref(L"pressure:bar"), BaseUnitScope::EcuName);
    FakeDefinition other(L"M2", L"1", {{L"S", ref(L"kPa")}});
    prefs.setBaseUnit(other, 0, UnitRef(), BaseUnitScope::EcuVersion);
    prefs.setBaseUnit(other, 0, UnitRef(), BaseUnitScope::EcuName);
    // The name is a single blank, which counts as no name, so the override is not stored.
    FakeDefinition nameless(L" ", L"1", {{L"S", ref(L"kPa")}});
    prefs.setBaseUnit(nameless, 0, ref(L"pressure:psi"), BaseUnitScope::EcuName);
    EXPECT_EQ(prefs.baseUnit(nameless, 0, BaseUnitScope::EcuName), UnitRef());
    EXPECT_EQ(session.setCalls, calls);
    // The written text shows whether an empty entry was created for M2, which the lookups alone
    // would not reveal.
    const String text = writtenText(prefs);
    EXPECT_EQ(text.find(L"M2"), String::npos) << text;
    EXPECT_EQ(text.find(L"name=\" \""), String::npos);
    FakeSession again;
    UnitPreferences copy(again);
    ASSERT_EQ(readText(copy, text), UnitPreferences::LoadResult::Loaded);
    // The override under the ECU name is part of the written text, so a second instance reads it
    // back.
    EXPECT_EQ(copy.baseUnit(def, 0, BaseUnitScope::EcuName), ref(L"pressure:bar"));
}

// ---------------------------------------------------------------------------
// Applying to a definition
// ---------------------------------------------------------------------------

TEST(UnitPreferencesApply, SetsTheUnitsOfTheObjectsWithASelection)
{
    // Every case is a single object S, plus a second object without a selection that must stay
    // untouched.
    struct Case
    {
        const char* what;
        UnitRef own;          // the object's unit in the definition
        UnitRef project;      // the session's base unit override
        UnitRef selection;    // the display choice
        UnitRef baseOverride; // expected
        UnitRef display;      // expected
    };
    // The override is handed on only if it differs from the own unit once both are resolved: "kPa"
    // and "pressure:kPa" are the same unit, so that case expects none. The marker @Base is
    // replaced by the unit in effect, which is bar with the override and kPa without.
    const Case cases[] = {
        {"display only", ref(L"kPa"), {}, ref(L"pressure:psi"), {}, ref(L"pressure:psi")},
        {"override of another unit", ref(L"kPa"), ref(L"pressure:bar"), ref(L"pressure:psi"),
         ref(L"pressure:bar"), ref(L"pressure:psi")},
        {"override equal to the own unit",
         ref(L"kPa"),
         ref(L"pressure:kPa"),
         ref(L"pressure:psi"),
         {},
         ref(L"pressure:psi")},
        {"base marker shows the own unit",
         ref(L"kPa"),
         {},
         ref(L"@Base"),
         {},
         ref(L"pressure:kPa")},
        {"base marker shows the override", ref(L"kPa"), ref(L"pressure:bar"), ref(L"@Base"),
         ref(L"pressure:bar"), ref(L"pressure:bar")},
        {"empty selection", ref(L"kPa"), ref(L"pressure:bar"), {}, ref(L"pressure:bar"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSession session;
        // An empty project unit means no entry in the map at all, not an entry that holds an empty
        // unit.
        if (!c.project.isEmpty())
            session.base[L"S"] = c.project;
        UnitPreferences prefs(session);
        // Also called with an empty unit. The selection then still exists, so the object is set,
        // with an empty display unit.
        prefs.setSelection(L"S", c.selection);
        FakeDefinition def(L"M1", L"1", {{L"S", c.own}, {L"Other", ref(L"C")}});
        prefs.apply(def);
        EXPECT_EQ(def.objects[0].sets, 1);
        EXPECT_EQ(def.objects[0].baseOverride, c.baseOverride);
        EXPECT_EQ(def.objects[0].display, c.display);
        EXPECT_EQ(def.objects[1].sets, 0);
        // Notified once for the whole run, although the definition has two objects.
        EXPECT_EQ(def.notified, 1);
    }
}

TEST(UnitPreferencesApply, TheFirstSelectionOfANameCountsAndABaseMarkerLoopChangesNothing)
{
    FakeSession session;
    // Here the marker stands both as the base unit and as the selection, so looking up the base
    // leads back to the marker. Such an object is skipped instead of being given a unit.
    session.base[L"Marked"] = ref(L"@Base");
    UnitPreferences prefs(session);
    ASSERT_EQ(readText(prefs, L"<units version=\"2\"><selected>"
                              L"<item scalar=\"S\" id=\"speed:mph\"/>"
                              L"<item scalar=\"S\" id=\"speed:kn\"/>"
                              L"<item scalar=\"Marked\" id=\"@Base\"/>"
                              L"</selected></units>"),
              UnitPreferences::LoadResult::Loaded);
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"m/s")}, {L"Marked", ref(L"m/s")}});
    prefs.apply(def);
    EXPECT_EQ(def.objects[0].display, ref(L"speed:mph"));
    EXPECT_EQ(def.objects[1].sets, 0);

    // Changes the first of the two entries for S. The second keeps its unit, and applying still
    // goes by the first.
    prefs.setSelection(L"S", ref(L"speed:km/h"));
    prefs.apply(def);
    EXPECT_EQ(def.objects[0].display, ref(L"speed:km/h"));
    EXPECT_EQ(prefs.selections()[1].unit, ref(L"speed:kn"));
}

// ---------------------------------------------------------------------------
// Unit look-ups
// ---------------------------------------------------------------------------

TEST(UnitPreferencesUnits, ResolveDisplayAndConvertThroughThePreferredUnits)
{
    FakeSession session;
    UnitPreferences prefs(session);
    UnitsModel& model = prefs.unitsModel();
    // From here on distance has km as its preferred unit, while speed has none.
    ASSERT_TRUE(model.setPreferredUnit(ref(L"distance:km")));

    struct Case
    {
        UnitRef in;
        UnitRef resolved;
        const wchar_t* text;
    };
    // A known distance unit, or the quantity alone, becomes km. Speed has no preferred unit, so
    // kph resolves to its own unit km/h and "speed:" stays as it is, with no text. A unit nobody
    // knows is returned unchanged and shown by its own name.
    const Case cases[] = {
        {ref(L"distance:"), ref(L"distance:km"), L"km"}, {ref(L"ft"), ref(L"distance:km"), L"km"},
        {ref(L"kph"), ref(L"speed:km/h"), L"km/h"},      {ref(L"speed:"), ref(L"speed:"), L""},
        {ref(L"furlong"), ref(L"furlong"), L"furlong"},  {ref(L"nosuch:"), ref(L"nosuch:"), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.scriptId());
        EXPECT_EQ(prefs.resolve(c.in), c.resolved);
        EXPECT_EQ(prefs.displayText(c.in), c.text);
    }

    const auto kmToM = prefs.conversion(ref(L"km"), ref(L"distance:m"));
    ASSERT_TRUE(kmToM);
    // The preference for km does not replace the metre asked for: 1.5 km gives 1500 m.
    EXPECT_DOUBLE_EQ(kmToM->apply(1.5), 1500.0);
    const auto cToF = prefs.conversion(ref(L"C"), ref(L"F"));
    ASSERT_TRUE(cToF);
    // 100 · 1.8 + 32 = 212.
    EXPECT_DOUBLE_EQ(cToF->apply(100), 212.0);
    // Units of different quantities, and below a unit that is not known, give no conversion and no
    // exception.
    EXPECT_FALSE(prefs.conversion(ref(L"km"), ref(L"kPa")));
    EXPECT_FALSE(prefs.conversion(ref(L"km"), ref(L"furlong")));

    // A unit graph that loops fails the conversion instead of throwing. Each
    // unit must be defined against a known one when added; the loop is closed
    // by changing the first afterwards.
    UserUnitDefinition a;
    a.id = ref(L"distance:a");
    a.relativeUnit = L"m";
    UserUnitDefinition b;
    b.id = ref(L"distance:b");
    b.relativeUnit = L"a";
    session.system->addUserUnit(a);
    session.system->addUserUnit(b);
    a.relativeUnit = L"b";
    session.system->changeUserUnit(a);
    // The two units now refer to each other, so the way from the first one never arrives at the
    // metre.
    EXPECT_FALSE(prefs.conversion(ref(L"distance:a"), ref(L"distance:m")));
}

} // namespace

namespace {

// A calibration that keeps its unit text in memory and counts how often it is written. Its
// definition is optional, for the tests where the calibration decides which selections count.
class FakeCalibration : public UnitPreferencesCalibration
{
public:
    explicit FakeCalibration(String initial, FakeDefinition* owner = nullptr)
        : text(std::move(initial)), definition(owner)
    {}

    String unitText() const override { return text; }
    void setUnitText(const String& value) override
    {
        text = value;
        // Counted even if the text is the same, so the tests can tell whether the preferences
        // wrote without need.
        ++stores;
    }
    UnitPreferencesDefinition* unitDefinition() override { return definition; }

    String text;
    FakeDefinition* definition;
    int stores = 0;
};

// A calibration's text has the form of a unit file; this one has no version and a single override,
// bar for S.
const wchar_t* const kCalibrationText =
    L"<units><base><unit scalar=\"S\" id=\"pressure:bar\"/></base></units>";

} // namespace

TEST(UnitPreferencesCalibration, ItsOverridesComeFirstAndGoBackAsItsText)
{
    korr::testing::TempDir dir;
    writeFile(dir / "units.qxu",
              "<units version=\"2\"><base><unit scalar=\"S\" id=\"pressure:Pa\"/>"
              "</base></units>");
    // With this, S has three competing overrides: Pa from the file, psi from the project and bar
    // from the calibration.
    FakeSession session;
    session.base[L"S"] = ref(L"pressure:psi");
    UnitPreferences prefs(session);
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}, {L"T", ref(L"kPa")}});
    FakeCalibration calibration(kCalibrationText);
    ASSERT_EQ(prefs.load(pathText(dir / "units.qxu"), &calibration),
              UnitPreferences::LoadResult::Loaded);
    // The calibration goes before the project, whose own entry stays in place and can still be
    // asked for.
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:bar"));
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Calibration), ref(L"pressure:bar"));
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Project), ref(L"pressure:psi"));

    // A change is stored as text; the same override again stores nothing.
    prefs.setBaseUnitOverride(def, 1, ref(L"pressure:hPa"), BaseUnitScope::Calibration);
    EXPECT_EQ(calibration.stores, 1);
    // Kept to check what was written: the text has to hold the new override for T and also the one
    // for S it was read with.
    const String stored = calibration.text;
    prefs.setBaseUnitOverride(def, 1, ref(L"pressure:hPa"), BaseUnitScope::Calibration);
    EXPECT_EQ(calibration.stores, 1);
    // A second instance given just the stored text must find both overrides, so nothing depends on
    // what the first one remembers.
    FakeCalibration copy(stored);
    UnitPreferences other(session);
    other.attachCalibration(&copy);
    EXPECT_EQ(other.baseUnit(def, 0, BaseUnitScope::Calibration), ref(L"pressure:bar"));
    EXPECT_EQ(other.baseUnit(def, 1, BaseUnitScope::Calibration), ref(L"pressure:hPa"));

    // Removing the last override leaves the project's in effect.
    prefs.setBaseUnitOverride(def, 0, UnitRef(), BaseUnitScope::Calibration);
    prefs.setBaseUnitOverride(def, 1, UnitRef(), BaseUnitScope::Calibration);
    // The project's psi answers again and not the file's Pa, since the project scope comes before
    // the global one.
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Resolved), ref(L"pressure:psi"));
    // One store for adding the override of T and one for each of the two removals.
    EXPECT_EQ(calibration.stores, 3);
}

TEST(UnitPreferencesCalibration, WhenItsTextIsReadAgain)
{
    korr::testing::TempDir dir;
    const String missing = pathText(dir / "none.qxu");
    const String foreign = pathText(dir / "foreign.qxu");
    writeFile(dir / "foreign.qxu", "<settings/>");
    FakeSession session;
    UnitPreferences prefs(session);
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}});
    FakeCalibration first(kCalibrationText);
    FakeCalibration second(L"");
    // Attaching reads the calibration's text at once, so bar is known before any file is loaded.
    prefs.attachCalibration(&first);

    // No file at all: the calibration attached before stays, unread again.
    first.text.clear();
    EXPECT_EQ(prefs.reload(missing, missing, &second), UnitPreferences::LoadResult::NotLoaded);
    EXPECT_EQ(prefs.calibration(), &first);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Calibration), ref(L"pressure:bar"));

    // Another root element: NotLoaded, but the calibration is taken and read.
    EXPECT_EQ(prefs.load(foreign, &second), UnitPreferences::LoadResult::NotLoaded);
    // The calibration is changed although the file was refused. Its text is empty, so no override
    // is left in that scope.
    EXPECT_EQ(prefs.calibration(), &second);
    EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Calibration), UnitRef());

    // Texts that do not read keep no overrides and raise nothing.
    for (const wchar_t* text : {L"<units><base>", L"not xml",
                                L"<other><base><unit scalar=\"S\" "
                                L"id=\"m\"/></base></other>"}) {
        SCOPED_TRACE(String(text));
        FakeCalibration broken(text);
        // These texts are an unfinished element, no XML at all, and a well-formed document under
        // another root. The fresh object each round also replaces whatever the round before had
        // attached.
        EXPECT_NO_THROW(prefs.attachCalibration(&broken));
        EXPECT_EQ(prefs.baseUnit(def, 0, BaseUnitScope::Calibration), UnitRef());
    }
    // The calibration attached last ended with its loop round, so it is detached here.
    prefs.attachCalibration(nullptr);
}

TEST(UnitPreferencesFile, ImportTakesOnlyExistingSelectionsOfTheCalibration)
{
    korr::testing::TempDir dir;
    // S has a selection and is in the definition, New is only in the definition, and Elsewhere
    // only has a selection. The import must take S alone.
    writeFile(dir / "in.qxu", "<units version=\"2\"><selected>"
                              "<item scalar=\"S\" id=\"pressure:psi\"/>"
                              "<item scalar=\"New\" id=\"pressure:bar\"/>"
                              "<item scalar=\"Elsewhere\" id=\"pressure:bar\"/>"
                              "</selected></units>");
    FakeSession session;
    UnitPreferences prefs(session);
    prefs.setSelection(L"S", ref(L"pressure:hPa"));
    prefs.setSelection(L"Elsewhere", ref(L"pressure:hPa"));
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}, {L"New", ref(L"kPa")}});
    FakeCalibration calibration(L"", &def);

    // The calibration passed here brings the definition that decides which names count.
    EXPECT_EQ(prefs.importFrom(pathText(dir / "in.qxu"), &calibration),
              UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(prefs.selections(),
              (std::vector<UnitSelection>{{L"S", ref(L"pressure:psi")},
                                          {L"Elsewhere", ref(L"pressure:hPa")}}));
    // An import also applies the result: S is set in the definition, while New has no selection
    // and stays untouched.
    EXPECT_EQ(def.objects[0].display, ref(L"pressure:psi"));
    EXPECT_EQ(def.objects[1].sets, 0);
    EXPECT_EQ(def.notified, 1);

    // Export writes only the calibration's selections.
    prefs.exportTo(pathText(dir / "out.qxu"));
    UnitPreferences back(session);
    ASSERT_EQ(back.load(pathText(dir / "out.qxu")), UnitPreferences::LoadResult::Loaded);
    // Elsewhere is missing from the exported file because the calibration's definition does not
    // have it; the list in memory still holds both entries.
    EXPECT_EQ(back.selections(), (std::vector<UnitSelection>{{L"S", ref(L"pressure:psi")}}));
    EXPECT_EQ(prefs.selections().size(), 2u);
    prefs.attachCalibration(nullptr);
    // Without a calibration there is nothing to filter by, so the whole list comes back.
    EXPECT_EQ(prefs.selectionsForCalibration(prefs.selections()), prefs.selections());
}

TEST(UnitPreferencesFile, TheLengthOfTheSelectionsIsNotTrusted)
{
    FakeSession session;
    UnitPreferences prefs(session);
    // The file claims 4294967295 items and holds one.
    ASSERT_EQ(readText(prefs, L"<units version=\"2\"><selected length=\"4294967295\">"
                              L"<item scalar=\"A\" id=\"m\"/></selected></units>"),
              UnitPreferences::LoadResult::Loaded);
    EXPECT_EQ(prefs.selections(), (std::vector<UnitSelection>{{L"A", ref(L"m")}}));
    // The size alone would not show it: a low capacity proves that the claimed length was not used
    // to reserve memory.
    EXPECT_LE(prefs.selections().capacity(), 4u);
}

TEST(UnitPreferencesApply, ApplySelectionAppliesEverySelectionOfTheName)
{
    FakeSession session;
    UnitPreferences prefs(session);
    ASSERT_EQ(readText(prefs, L"<units version=\"2\"><selected>"
                              L"<item scalar=\"S\" id=\"pressure:psi\"/>"
                              L"<item scalar=\"S\" id=\"pressure:bar\"/></selected></units>"),
              UnitPreferences::LoadResult::Loaded);
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}});
    // Both entries for S are applied in list order, so the object is set twice and ends with the
    // last one, bar. The definition is still notified once.
    prefs.applySelection(def, 0);
    EXPECT_EQ(def.objects[0].sets, 2);
    EXPECT_EQ(def.objects[0].display, ref(L"pressure:bar"));
    EXPECT_EQ(def.notified, 1);
    prefs.applyAll(def);
    // applyAll goes by the first entry of a name, so the same list now gives psi.
    EXPECT_EQ(def.objects[0].display, ref(L"pressure:psi"));
}

// The script's way in: only a name the session's definition has is taken,
// and nothing is applied.
TEST(UnitPreferencesApply, SetSelectionByNameNeedsTheObjectInTheDefinition)
{
    FakeSession session;
    UnitPreferences prefs(session);
    EXPECT_FALSE(prefs.setSelectionByName(L"S", ref(L"pressure:psi"))) << "no definition";
    FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}});
    session.definition = &def;
    EXPECT_FALSE(prefs.setSelectionByName(L"T", ref(L"pressure:psi")));
    // The refused name must leave no entry behind that a later apply could pick up.
    EXPECT_TRUE(prefs.selections().empty());
    EXPECT_TRUE(prefs.setSelectionByName(L"S", ref(L"pressure:psi")));
    ASSERT_NE(prefs.findSelection(L"S"), nullptr);
    EXPECT_EQ(prefs.findSelection(L"S")->unit, ref(L"pressure:psi"));
    // The name was accepted and stored, but the definition keeps its units until something applies
    // the selection.
    EXPECT_EQ(def.objects[0].sets, 0);
}

TEST(UnitPreferencesApply, WhichSelectionsAreCompatible)
{
    struct Case
    {
        const char* what;
        UnitRef selection;
        bool set;
        bool compatible;
    };
    // The object's own unit is kPa. No selection, an empty one and the base marker cannot clash
    // with it. "pressure:nosuch" names the right quantity and still fails, because the unit has to
    // be known.
    const Case cases[] = {
        {"none", {}, false, true},
        {"empty", {}, true, true},
        {"base marker", ref(L"@Base"), true, true},
        {"the base unit", ref(L"pressure:kPa"), true, true},
        {"same quantity", ref(L"pressure:psi"), true, true},
        {"other quantity", ref(L"distance:km"), true, false},
        {"unknown unit", ref(L"pressure:nosuch"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSession session;
        UnitPreferences prefs(session);
        // Separates having no selection from having an empty one; both cases carry the same empty
        // reference.
        if (c.set)
            prefs.setSelection(L"S", c.selection);
        FakeDefinition def(L"M1", L"1", {{L"S", ref(L"kPa")}});
        EXPECT_EQ(prefs.isSelectionCompatible(def, 0), c.compatible);
    }
}

TEST(UnitPreferencesUnits, UserUnitsAndTheUnitsDefinedAgainstThem)
{
    FakeSession session;
    UnitPreferences prefs(session);
    UserUnitDefinition unit;
    unit.id = ref(L"pressure:halfkPa");
    unit.longName = L"Half kilopascal";
    unit.displayUnit = L"hkPa";
    unit.relativeUnit = L"kPa";
    // One kPa counts as 2 of the new unit, which is defined against kPa and so must be listed
    // among the units derived from it.
    unit.relM = 2.0;
    prefs.addUserUnit(unit);

    ASSERT_NE(prefs.findUnit(ref(L"pressure:halfkPa")), nullptr);
    EXPECT_EQ(prefs.unitSymbol(ref(L"pressure:halfkPa")), L"hkPa");
    // For an unknown unit the symbol is the unit part of the reference, without the quantity.
    EXPECT_EQ(prefs.unitSymbol(ref(L"pressure:nosuch")), L"nosuch");
    const auto derived = prefs.unitsDerivedFrom(ref(L"pressure:kPa"));
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(derived[0]->id, ref(L"pressure:halfkPa"));
    EXPECT_TRUE(prefs.unitsDerivedFrom(ref(L"pressure:halfkPa")).empty());
    // The quantity is needed here: a bare "kPa" finds no derived units, although one exists.
    EXPECT_TRUE(prefs.unitsDerivedFrom(ref(L"kPa")).empty());

    EXPECT_TRUE(prefs.removeUserUnit(ref(L"pressure:halfkPa")));
    // After the removal the lookup through the merged quantities must fail too, so the unit is
    // gone from both models.
    EXPECT_EQ(prefs.findUnit(ref(L"pressure:halfkPa")), nullptr);
}
