/*
 * Tests reading and writing the unit file against a fresh default unit system. Texts go through an
 * XML archive in memory, while the save test uses a real file in a temporary directory. The tests
 * look at three things together: the user's units in `custom`, the merged result in `quantities`,
 * and the number of `changed` signals. Conversions at the end of some tests show that the units
 * that were read also work.
 */
#include "core/units/UnitFile.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "testing/TestSupport.h"

#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <locale>
#include <sstream>

using namespace korr;
using namespace korr::units;

namespace {

// A file of an older writer: the alternate attribute names, a quantity
// without an id, a unit that repeats a predefined one and a quantity named
// through "override".
const wchar_t* const kOldFile = LR"(<?xml version="1.0" encoding="UTF-8"?>
<units version="1">
  <selected length="1"><item scalar="Boost" id="pressure:psi"/></selected>
  <user>
    <quantity id="distance" name="Distance">
      <unit id="distance:furlong" long_name="Furlongs" display_unit="fur" m="0.004970969537898672" c="0"/>
      <unit id="distance:chain" long_name="Chains" display_unit="ch" m="0" c="0" rel_m="10" rel_c="0" user_src="furlong"/>
      <unit id="distance:m" long_name="My metres" display_unit="mm" m="2" c="0"/>
    </quantity>
    <quantity name="Nameless">
      <unit id="x:y" name="Y" unit="y" m="1" c="0"/>
    </quantity>
    <quantity override="flow" name="Flow">
      <description>Volume per time</description>
      <unit id="lpm" name="Litres per minute" unit="l/min" m="1" c="0">
        <aliases><item>L/min</item></aliases>
      </unit>
      <unit id="lph" name="Litres per hour" unit="l/h" m="60" c="0"/>
    </quantity>
  </user>
</units>
)";

// The report handler is connected after the text has been parsed, so `reports` gets what reading
// the units has to say. Exceptions pass through to the caller.
bool readFromText(const String& text, UnitSystem& system, std::vector<String>& reports)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    archive.reportSignal().connect([&](const String& t) { reports.push_back(t); });
    return readUnitFile(archive, system);
}

TEST(UnitFile, OldNamesMergeWithoutDuplicatesAndReportIgnoredQuantities)
{
    auto system = UnitSystem::createDefault();
    // Counted before the first read, so the check below does not depend on how many distance units
    // the program defines.
    const std::size_t predefinedDistance = system->quantities.quantity(L"distance")->units.size();
    int changes = 0;
    system->changed.connect([&] { ++changes; });

    // The second pass reads the same file into the same system. The counts must not grow, which
    // shows that units are replaced by id and not appended again.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<String> reports;
        ASSERT_TRUE(readFromText(kOldFile, *system, reports));
        EXPECT_EQ(reports, std::vector<String>{
                               L"Loading units: Ignored 'quantity' with empty 'id' attribute"});
        // One signal per file, however many quantities and units it holds.
        EXPECT_EQ(changes, pass);

        ASSERT_EQ(system->custom.count(), 2);
        const UnitQuantity& distance = *system->custom.quantity(L"distance");
        // The file lists three distance units, but m is predefined and left out, so furlong and
        // chain remain in file order.
        ASSERT_EQ(distance.units.size(), 2u);
        EXPECT_EQ(system->quantities.quantity(L"distance")->units.size(), predefinedDistance + 2);
        const UnitDefinition& chain = distance.units[1];
        EXPECT_EQ(chain.longName, L"Chains");
        EXPECT_EQ(chain.displayUnit, L"ch");
        // The base comes from the older attribute "user_src" and is stored without a quantity.
        EXPECT_EQ(chain.relativeUnit, L"furlong");
        EXPECT_TRUE(chain.user);
        // The predefined metre is kept.
        EXPECT_EQ(system->quantities.findUnit(UnitRef(L"m", L"distance"))->m, 1.0);
        EXPECT_FALSE(system->quantities.findUnit(UnitRef(L"m", L"distance"))->user);

        const UnitQuantity* flow = system->quantities.quantity(L"flow");
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->description, L"Volume per time");
        ASSERT_EQ(flow->units.size(), 2u);
        // The file gives just "lpm"; the quantity is filled in from the element around it.
        EXPECT_EQ(flow->units[0].id, UnitRef(L"lpm", L"flow"));
        EXPECT_EQ(flow->units[0].aliases, std::list<String>{L"L/min"});
        // The unit "x:y" sits in the quantity without an id. It is dropped with that quantity and
        // does not create a quantity x.
        EXPECT_EQ(system->quantities.quantity(L"x"), nullptr);
        EXPECT_EQ(system->quantities.indexOfQuantity(L""), -1);
    }
    // The chain converts through the furlong it is defined against.
    const auto chainToMetres =
        system->quantities.findConversion(UnitRef(L"chain", L"distance"), UnitRef(L"m"));
    ASSERT_TRUE(chainToMetres);
    // Ten chains make a furlong (rel_m is 10) and a metre is 0.00497... furlongs, so a furlong is
    // 201.168 m and a chain a tenth of that, 20.1168 m.
    EXPECT_NEAR(chainToMetres->apply(1), 20.1168, 1e-9);
    // Both units are named by something other than their id: lpm by its alias L/min and lph by its
    // display unit l/h. With scales 1 and 60, 1 l/min gives 60 l/h.
    EXPECT_NEAR(system->quantities.findConversion(UnitRef(L"L/min"), UnitRef(L"l/h"))->apply(1), 60,
                1e-12);
}

TEST(UnitFile, AFileOfAnotherKindChangesNothing)
{
    auto system = UnitSystem::createDefault();
    int changes = 0;
    system->changed.connect([&] { ++changes; });
    std::vector<String> reports;
    // The root element decides: under "settings" even a well-formed user quantity is not looked
    // at, and the result is false. A units file without a user part is accepted but signals no
    // change.
    EXPECT_FALSE(
        readFromText(L"<settings><user><quantity id=\"q\"/></user></settings>", *system, reports));
    // A units file without user units.
    EXPECT_TRUE(readFromText(L"<units version=\"2\"><selected/></units>", *system, reports));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(system->custom.count(), 0);

    // A value that does not read leaves the system as it was; so does a NaN or
    // an infinity, which would make a conversion that turns every value into NaN.
    const struct
    {
        const wchar_t* unit;
        const wchar_t* message;
    } bad[] = {
        {LR"(<unit id="lpm" m="one"/>)", LR"(Converting: "one" to type: double)"},
        {LR"(<unit id="lpm" m="nan"/>)", LR"(Converting: "nan" to type: double)"},
        {LR"(<unit id="lpm" c="inf"/>)", LR"(Converting: "inf" to type: double)"},
        {LR"(<unit id="lpm" c="-Inf"/>)", LR"(Converting: "-inf" to type: double)"},
        {LR"(<unit id="lph" m="0" rel_m="NaN" rel="lpm"/>)",
         LR"(Converting: "nan" to type: double)"},
        {LR"(<unit id="lph" m="0" rel_c="+inf" rel="lpm"/>)",
         LR"(Converting: "inf" to type: double)"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(String(b.unit).toStdString());
        // Caught by hand instead of with EXPECT_THROW, so that the message can be compared as
        // well.
        try {
            readFromText(String(L"<units><user><quantity id=\"flow\">") + b.unit +
                             L"</quantity></user></units>",
                         *system, reports);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String(b.message));
        }
        // The quantity element itself was readable, but it must not reach the system when one of
        // its units fails.
        EXPECT_EQ(system->quantities.quantity(L"flow"), nullptr);
        EXPECT_EQ(changes, 0);
    }
}

// Switches the process to a locale with a decimal comma for its scope.
class CommaLocale
{
public:
    // The name is copied into a string because a later setlocale call may overwrite the text it
    // returned. `previous_` is default-constructed, which takes the global C++ locale before the
    // body replaces it.
    CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, "de_DE.utf8");
        // std::locale throws when the system does not have the locale; the C++ global locale then
        // stays as it was and the test goes on.
        try {
            std::locale::global(std::locale("de_DE.utf8"));
        } catch (const std::runtime_error&) {
        }
    }
    ~CommaLocale()
    {
        // The C locale is restored last, because setting a named global C++ locale also sets the C
        // locale.
        std::locale::global(previous_);
        std::setlocale(LC_ALL, saved_.c_str());
    }

private:
    std::string saved_;
    std::locale previous_;
};

TEST(UnitFile, SavesAndReadsBackTheUserUnits)
{
    auto system = UnitSystem::createDefault();
    UnitQuantityData flow;
    flow.id = L"flow";
    flow.name = L"Flow";
    // The ampersand here and the angle brackets in the unit's description below have to be escaped
    // in XML and come back unchanged.
    flow.description = L"Volume & time";
    flow.attributes[L"kind"] = L"rate";
    system->addUserQuantity(flow);
    UserUnitDefinition lpm;
    lpm.id = UnitRef(L"lpm", L"flow");
    lpm.longName = L"Litres per minute";
    lpm.displayUnit = L"l/min";
    lpm.aliases = {L"L/min", L"lpm2"};
    lpm.description = L"<common>";
    system->addUserUnit(lpm);
    UserUnitDefinition hotter;
    // Temperature is predefined, so the unit is added without adding a quantity first; its user
    // quantity is made on the way.
    hotter.id = UnitRef(L"R", L"temperature");
    hotter.longName = L"Rankine";
    hotter.displayUnit = L"\u00B0R";
    hotter.relativeUnit = L"F";
    hotter.relM = 1.0;
    hotter.relC = 459.67;
    hotter.attributes[L"origin"] = L"imperial";
    system->addUserUnit(hotter);

    korr::testing::TempDir dir;
    const String path = String((dir / "units.qxu").string());
    {
        // Limited to the saving, so the file's text is examined under the original locale. Loading
        // gets its own scope below.
        CommaLocale comma;
        saveUnitFile(path, *system);
    }
    std::ifstream in((dir / "units.qxu").string());
    std::stringstream text;
    text << in.rdbuf();
    // Numbers with a decimal point whatever the locale; a relative unit
    // carries its base and scaling.
    EXPECT_NE(text.str().find("rel_c=\"459.67\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("rel=\"F\""), std::string::npos);
    EXPECT_NE(text.str().find("version=\"2\""), std::string::npos);
    // Only user units are written.
    EXPECT_EQ(text.str().find("kPa"), std::string::npos);

    auto loaded = UnitSystem::createDefault();
    std::vector<String> reports;
    {
        CommaLocale comma;
        EXPECT_TRUE(loadUnitFile(path, *loaded, [&](const String& t) { reports.push_back(t); }));
    }
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(loaded->custom.count(), system->custom.count());
    // Compared row by row, so the order of the quantities has to survive as well as their
    // contents.
    for (int row = 0; row < system->custom.count(); ++row) {
        const UnitQuantity& a = system->custom.at(row);
        const UnitQuantity& b = loaded->custom.at(row);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.attributes, a.attributes);
        EXPECT_EQ(b.units, a.units);
    }
    const auto rankine = loaded->quantities.findConversion(UnitRef(L"C"), UnitRef(L"\u00B0R"));
    ASSERT_TRUE(rankine);
    // 100 C is 212 F, and the added unit is F plus 459.67, which gives 671.67.
    EXPECT_NEAR(rankine->apply(100), 671.67, 1e-9);

    // A file that does not exist raises an exception, unlike a file of another kind, which merely
    // returns false.
    EXPECT_THROW(loadUnitFile(String((dir / "missing.qxu").string()), *loaded), Exception);
}

} // namespace

namespace {

TEST(UnitFile, AQuantityIdWithAColonKeepsItsUnitsWhole)
{
    auto system = UnitSystem::createDefault();
    std::vector<String> reports;
    // For the first unit the quantity's whole id "flow:mass" is taken off the front, leaving
    // "kg/h"; a split at the first colon would have left "mass:kg/h". The third has no id and is
    // skipped with a report.
    ASSERT_TRUE(readFromText(L"<units><user><quantity id=\"flow:mass\" name=\"Mass flow\">"
                             L"<unit id=\"flow:mass:kg/h\" m=\"1\" c=\"0\"/>"
                             L"<unit id=\"g/s:fast\" m=\"0.2777777777777778\" c=\"0\"/>"
                             L"<unit id=\"\" name=\"nothing\"/>"
                             L"</quantity></user></units>",
                             *system, reports));
    EXPECT_EQ(reports,
              std::vector<String>{L"Loading units: Ignored 'unit' with empty 'id' attribute"});
    const UnitQuantity& flow = *system->custom.quantity(L"flow:mass");
    ASSERT_EQ(flow.units.size(), 2u);
    EXPECT_EQ(flow.units[0].id, UnitRef(L"kg/h", L"flow:mass"));
    // Any other script id is read as it stands; the quantity is the one
    // the unit sits in.
    EXPECT_EQ(flow.units[1].id, UnitRef(L"fast", L"flow:mass", L""));
}

} // namespace
