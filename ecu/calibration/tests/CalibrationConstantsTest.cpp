// The calibration's own constants and the system constants they feed, the
// user-scalar records and the user log maps a calibration keeps.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConstant.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace calibration_constants_test {

using vellora::Calibration;
using vellora::CalibrationConstant;
using Bytes = std::vector<std::uint8_t>;

// Runs the call and gives the message of the korr::Exception it throws, as UTF-8. A call that
// returns normally gives an empty string, so an exception with an empty message looks the same as
// none. Exceptions of other types pass through and end the test.
std::string raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const korr::Exception& error) {
        return error.message().toUtf8();
    }
    return std::string();
}

// Turns a string into its UTF-8 bytes, so that expectations can be plain literals, with non-ASCII
// letters written as escaped bytes.
std::string text(const korr::String& value)
{
    return value.toUtf8();
}

std::string tableValue(const Calibration& cal, const char* name)
{
    const auto value = cal.systemConstant(korr::String(name));
    return value ? text(*value) : std::string("<none>");
}

TEST(CalibrationConstantTest, ValueTextByType)
{
    // The two floating-point cases are built from the bit patterns of real values, so the expected
    // text can be read beside the number itself.
    Bytes floatBytes(4), doubleBytes(8);
    const std::uint32_t f = std::bit_cast<std::uint32_t>(1.5f);
    const std::uint64_t d = std::bit_cast<std::uint64_t>(-0.1);
    // The lowest byte goes first: 1.5f has the bits 0x3FC00000 and becomes 00 00 C0 3F. The double
    // below is laid out the same way in eight bytes.
    for (int i = 0; i < 4; ++i)
        floatBytes[std::size_t(i)] = std::uint8_t(f >> (8 * i));
    for (int i = 0; i < 8; ++i)
        doubleBytes[std::size_t(i)] = std::uint8_t(d >> (8 * i));
    struct Case
    {
        const char* type;
        Bytes bytes;
        const char* expected;
    };
    // Multi-byte numbers are read lowest byte first: {0x34, 0x12} is 0x1234, or 4660, and {0x00,
    // 0x80} is 0x8000, which as int16 is -32768. Type names are compared with case, so "Int32" is
    // not a number type and its byte 'x' is read as text.
    const Case cases[] = {
        {"int8", {0xFF}, "-1"},
        {"uint8", {0xFF}, "255"},
        {"int16", {0x00, 0x80}, "-32768"},
        {"uint16", {0x34, 0x12}, "4660"},
        {"int32", {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {"uint32", {0x00, 0x00, 0x00, 0x80}, "2147483648"},
        {"int64", {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
        {"uint64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
        {"float", floatBytes, "1.5"},
        {"double", doubleBytes, "-0.1"},
        // A number type whose bytes do not fit it has no value text.
        {"uint32", {1, 2, 3}, ""},
        {"int8", {}, ""},
        // Anything else is text up to the first NUL.
        {"string", {'a', 'b', 'c', 0, 'd'}, "abc"},
        {"", {'4', '0', '1'}, "401"},
        {"Int32", {'x'}, "x"},
        {"blob", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.expected);
        const CalibrationConstant constant(c.bytes, korr::String("K"), c.type);
        EXPECT_EQ(text(constant.valueText()), c.expected);
        // Bytes and type come back unchanged even where no value text can be made, as for the
        // three bytes of a uint32.
        EXPECT_EQ(constant.bytes(), c.bytes);
        EXPECT_EQ(constant.typeText(), c.type);
    }
    // A constant made from text gets the type "string", and letters outside ASCII must survive the
    // way through its stored bytes and back.
    const CalibrationConstant fromText =
        CalibrationConstant::fromText(korr::String("N"), korr::String::fromUtf8("gr\xC3\xBC\xC3\x9F"));
    EXPECT_EQ(fromText.typeText(), "string");
    EXPECT_EQ(text(fromText.valueText()), "gr\xC3\xBC\xC3\x9F");
}

// A definition with two rows of its "SYSTEM_CONSTANTS" list and an
// extension file that replaces one of them.
std::shared_ptr<vellora::Vdf> constantsDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("CONST");
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x10);
    region->setPresent(true);
    std::vector<korr::String>& list = vdf->stringList(korr::String("SYSTEM_CONSTANTS"));
    // Names and values alternate in one flat list: HAS_EHL is 1, PINS is 24 and LEVEL is low. The
    // list is filled through the reference, so the entries land in the definition itself.
    for (const char* entry : {"HAS_EHL", "1", "PINS", "24", "LEVEL", "low"})
        list.push_back(korr::String(entry));
    // The extension names LEVEL alone and gives it "mid"; HAS_EHL and PINS therefore keep the
    // values from the list.
    vdf->setExtensionSources({std::make_shared<const vellora::ExtensionFileSource>(
        korr::String("base.korredx"), std::string("base"),
        std::string(R"({"system_constants": {"id": "LEVEL", "value": "mid"}})"),
        korr::String())});
    vdf->finishLoading();
    return vdf;
}

// Follows the table through its three layers, where a later one replaces an earlier one by name:
// the definition's list, the extension file, then the calibration's own constants. LEVEL goes from
// low to mid to high, and back to mid once the own constants are dropped.
TEST(CalibrationConstantsTest, OwnConstantsReplaceTheDefinitionsInTheTable)
{
    Calibration cal(constantsDefinition());
    EXPECT_EQ(tableValue(cal, "HAS_EHL"), "1");
    EXPECT_EQ(tableValue(cal, "LEVEL"), "mid") << "the extension file after the definition";
    // The counter is captured by reference, so a copied connection counts into the same variable.
    // The check after the clone relies on this.
    int rebuilt = 0;
    cal.constantsChanged.connect([&] { ++rebuilt; });

    // Three constants are set in one call, which must raise the signal once and not once per
    // constant. The first LIMIT holds 0x2710, or 10000, as a uint16; the second one replaces it in
    // the table although its type differs.
    cal.setConstants({CalibrationConstant::fromText(korr::String("LEVEL"), korr::String("high")),
                      CalibrationConstant({0x10, 0x27}, korr::String("LIMIT"), "uint16"),
                      CalibrationConstant::fromText(korr::String("LIMIT"), korr::String("later"))});
    EXPECT_EQ(rebuilt, 1);
    // Both LIMIT constants stay in the list. The duplicate is resolved in the table alone.
    EXPECT_EQ(cal.constants().size(), 3u);
    EXPECT_EQ(tableValue(cal, "HAS_EHL"), "1");
    EXPECT_EQ(tableValue(cal, "PINS"), "24");
    EXPECT_EQ(tableValue(cal, "LEVEL"), "high");
    EXPECT_EQ(tableValue(cal, "LIMIT"), "later") << "a later constant of the same name wins";

    // A copy keeps the constants and builds the same table.
    const std::unique_ptr<Calibration> copy = cal.clone();
    EXPECT_EQ(copy->constants(), cal.constants());
    EXPECT_EQ(tableValue(*copy, "LEVEL"), "high");
    EXPECT_EQ(rebuilt, 2) << "the copy's signal starts with the source's connections";

    // Dropping them brings back what the definition and its files say.
    cal.setConstants({});
    // An empty list counts as a change too and raises the signal once more. The copy's own
    // constants are not touched by it.
    EXPECT_EQ(rebuilt, 3);
    EXPECT_EQ(tableValue(cal, "LEVEL"), "mid");
    EXPECT_EQ(tableValue(cal, "LIMIT"), "<none>");
    EXPECT_EQ(tableValue(*copy, "LEVEL"), "high") << "the copy has its own";
}

// Separates editing the definition's list from rebuilding the calibration's table: the edit by
// itself changes nothing the calibration answers.
TEST(CalibrationConstantsTest, SystemConstantsSettingRebuildsTheTable)
{
    // The definition is kept in a variable because the test edits it after the calibration has
    // built its table from it.
    auto vdf = constantsDefinition();
    Calibration cal(vdf);
    // The table follows the definition's list when the setting changes.
    vdf->stringList(korr::String("SYSTEM_CONSTANTS"))[2] = korr::String("0");
    // Still the old value, since the table was built when the calibration was constructed and is
    // not read from the list at each lookup.
    EXPECT_EQ(tableValue(cal, "HAS_EHL"), "1");
    int details = 0;
    cal.detailsChanged.connect([&](vellora::ICalibration*) { ++details; });
    // Setting this key makes the calibration read the definition's list again and raises
    // detailsChanged once.
    EXPECT_TRUE(cal.setValueForKey(korr::String("SYSTEM_CONSTANTS"), korr::Variant(1)));
    EXPECT_EQ(details, 1);
    EXPECT_EQ(tableValue(cal, "HAS_EHL"), "0");
}

// The calibration keeps one record for each user scalar of its definition, found by the scalar's
// index. Edits stay in that record until applyUserScalars copies the records into the scalars.
TEST(CalibrationConstantsTest, UserScalarRecordsArePushedIntoTheUserScalars)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("SCALARS");
    vellora::UserScalar* plain = vdf->createUserScalar();
    plain->setName("Plain");
    vellora::UserScalar* orphan = vdf->createUserScalar();
    orphan->setName("Orphan");
    orphan->setScaleOption(7); // names no object
    vdf->finishLoading();
    Calibration cal(vdf);

    ASSERT_NE(cal.userScalarState(0), nullptr);
    ASSERT_NE(cal.userScalarState(1), nullptr);
    // Two user scalars give the indices 0 and 1. An index past the end or below zero answers null
    // instead of failing.
    EXPECT_EQ(cal.userScalarState(2), nullptr);
    EXPECT_EQ(cal.userScalarState(-1), nullptr);
    // A new record: empty text, the user scalar's own check, false, 1 and 0.
    const vellora::UserScalar::CalibrationState& fresh = *cal.userScalarState(0);
    // The reference is to the record itself and not to a copy, so these checks of the initial
    // values have to stand before the edits further down.
    EXPECT_TRUE(fresh.text.empty());
    EXPECT_TRUE(fresh.valid);
    EXPECT_FALSE(fresh.flag);
    EXPECT_TRUE(fresh.first.isIdentical(vellora::Var::ofInt32(1)));
    EXPECT_TRUE(fresh.second.isIdentical(vellora::Var::ofInt32(0)));
    // The scalar with scale option 7 fails its own check, and its new record starts with that
    // result.
    EXPECT_FALSE(cal.userScalarState(1)->valid);

    cal.userScalarState(0)->text = korr::String("rpm");
    cal.userScalarState(0)->flag = true;
    cal.userScalarState(0)->first = vellora::Var::ofInt32(3);
    EXPECT_TRUE(plain->calibrationState().text.empty()) << "nothing reaches it before apply";
    // Copies all records at once. Orphan's record was not edited, so it passes on its initial
    // false flag and its failed check.
    cal.applyUserScalars();
    EXPECT_EQ(text(plain->calibrationState().text), "rpm");
    EXPECT_TRUE(plain->calibrationState().valid);
    EXPECT_TRUE(plain->calibrationState().flag);
    EXPECT_TRUE(plain->calibrationState().first.isIdentical(vellora::Var::ofInt32(3)));
    EXPECT_FALSE(orphan->calibrationState().valid);
    EXPECT_FALSE(orphan->calibrationState().flag);
}

// Sets one reference of a user scalar at a time and checks that isValid accepts indices of
// existing objects and rejects others. The unset value -1 counts as valid.
TEST(CalibrationConstantsTest, UserScalarCheckNamesExistingObjectsOnly)
{
    vellora::Vdf vdf;
    vellora::UserScalar* first = vdf.createUserScalar();
    vellora::UserScalar* scalar = vdf.createUserScalar();
    vdf.createOption()->setName("First");
    vellora::Parameter* option = vdf.createParameter();
    option->setName("Option");
    vdf.finishLoading();
    // The index counts options and parameters in one sequence: the option "First" takes 0, so the
    // parameter gets 1. The case with an existing scale option depends on this.
    const std::int32_t optionIndex = vellora::testing::valueObjectIndexOf(vdf, option);
    ASSERT_EQ(optionIndex, 1);
    struct Case
    {
        const char* what;
        std::function<void()> set;
        bool valid;
    };
    const Case cases[] = {
        {"names nothing", [] {}, true},
        {"existing parent", [&] { scalar->setParent(0); }, true},
        {"missing parent", [&] { scalar->setParent(9); }, false},
        {"existing scale option", [&] { scalar->setScaleOption(optionIndex); }, true},
        {"missing offset option", [&] { scalar->setOffsetOption(40); }, false},
        {"missing dynamic-units option", [&] { scalar->setDynamicUnitsOption(41); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scalar, so all four references go back to -1 first. Without this, a
        // missing parent from one case would make the next one fail as well.
        scalar->setParent(-1);
        scalar->setScaleOption(-1);
        scalar->setOffsetOption(-1);
        scalar->setDynamicUnitsOption(-1);
        c.set();
        EXPECT_EQ(scalar->isValid(), c.valid);
    }
    // The other scalar was not changed by the cases, so its own check must still pass.
    EXPECT_TRUE(first->isValid());
}

// A map "Base" of 4 x 3 sites, a second "Small" of 2 x 2 and a logged
// parameter; log maps are added by the tests.
struct LogMapDefinition
{
    // The member initializers have created the definition before this body runs. The maps and the
    // parameter are added before loading is finished, while the log maps come later from the
    // tests.
    LogMapDefinition()
    {
        vdf->setName("LOGMAPS");
        base = addMap("Base", 4, 3);
        small = addMap("Small", 2, 2);
        logged = vdf->createParameter();
        logged->setName("Logged");
        logged->setDataType(11);
        vdf->finishLoading();
    }
    // Rows are the count of axis 0 and columns that of axis 1, the order in which the tests pass
    // cell positions. The definition creates the map, and the fixture keeps just a plain pointer
    // to it.
    vellora::Map* addMap(const char* name, int rows, int columns)
    {
        vellora::Map* map = vdf->createMap();
        map->setName(name);
        map->axisObject(0).setCount(rows);
        map->axisObject(1).setCount(columns);
        return map;
    }
    // The XML text of a log map over `baseName`, as a file stores it.
    std::string xml(const char* name, const char* baseName)
    {
        // The log map is written from a separate definition, so that making the text adds nothing
        // to the definition under test.
        vellora::Vdf scratch;
        vellora::LogMap logMap(korr::String(name), &scratch);
        korr::ArchiveXml out(korr::ArchiveWrite);
        // The log map writes its contents into an element that is already open. The reader looks
        // for an element of this name and refuses text without it.
        out.beginElement(L"logmap");
        logMap.serialize(static_cast<korr::Archive&>(out));
        out.endElement();
        korr::String written;
        out.writeToString(written, false);
        std::string result = written.toUtf8();
        // The scratch definition has no maps: name the base by hand.
        const std::string empty = "map_base=\"\"";
        // Replaces the first empty base attribute with the wanted name. When the written text has
        // none, it is returned unchanged.
        const std::size_t at = result.find(empty);
        if (at != std::string::npos)
            result.replace(at, empty.size(), std::string("map_base=\"") + baseName + "\"");
        return result;
    }

    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    vellora::Map* base = nullptr;
    vellora::Map* small = nullptr;
    vellora::Parameter* logged = nullptr;
};

TEST(CalibrationUserLogMapTest, ReadFromTheirDefinitionText)
{
    LogMapDefinition def;
    // Gives the definition a log map of its own, whose name a user log map must later fail to
    // take.
    vellora::LogMap* own = def.vdf->createLogMap();
    own->setName("Own");
    own->setBaseMap(def.base);
    Calibration cal(def.vdf);

    vellora::LogMap* user =
        cal.addUserLogMap(korr::String::fromUtf8(def.xml("User", "Base")));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(text(user->name()), "User");
    // The base is stored by name in the text and resolved in the calibration's definition, so the
    // result is the very same map object.
    EXPECT_EQ(user->baseMap(), def.base);
    ASSERT_EQ(cal.userLogMaps().size(), 1u);
    EXPECT_EQ(cal.findUserLogMap(korr::String("User")), user);
    // The store has the shape of "Base", 4 x 3, so (3, 2) is its last cell and row 4 lies just
    // outside.
    EXPECT_TRUE(cal.setLogMapCell(*user, 3, 2, 2.5f, 1, 0));
    EXPECT_FALSE(cal.setLogMapCell(*user, 4, 0, 2.5f, 1, 0)) << "sized from its base map";

    // Without a source in the definition, or under a name the definition
    // uses, it is discarded.
    EXPECT_EQ(cal.addUserLogMap(korr::String::fromUtf8(def.xml("Lost", "Nowhere"))), nullptr);
    // The base exists here, so the name "Own" is what causes the refusal. The next line does the
    // same with an empty name. Refused text answers null and throws nothing.
    EXPECT_EQ(cal.addUserLogMap(korr::String::fromUtf8(def.xml("Own", "Base"))), nullptr);
    EXPECT_EQ(cal.addUserLogMap(korr::String::fromUtf8(def.xml("", "Base"))), nullptr);
    EXPECT_EQ(cal.userLogMaps().size(), 1u);

    // The same name again replaces it, with a fresh store.
    vellora::LogMap* again = cal.addUserLogMap(korr::String::fromUtf8(def.xml("User", "Small")));
    // The earlier pointer is not used from here on, since the log map of that name has been
    // replaced.
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(cal.userLogMaps().size(), 1u);
    // Starting at -1 makes the zero below mean that the cell was read, and not that the variable
    // was left alone.
    float value = -1;
    float count = -1.0f;
    ASSERT_TRUE(cal.logMapCell(*again, 1, 1, value, count));
    EXPECT_EQ(value, 0.0f);
    // The new base is 2 x 2, so (3, 2), valid before the replacement, is now out of range.
    EXPECT_FALSE(cal.logMapCell(*again, 3, 2, value, count));

    // A copy starts without user log maps.
    EXPECT_TRUE(cal.clone()->userLogMaps().empty());
}

// Text that cannot be read as a log map raises an exception, unlike a readable one with an
// unusable name or base, which answers null.
TEST(CalibrationUserLogMapTest, BadDefinitionTextIsRefused)
{
    LogMapDefinition def;
    Calibration cal(def.vdf);
    struct Case
    {
        const char* xml;
        const char* expected;
    };
    // Empty text, text that breaks off and a well-formed element of another name. An empty
    // expected message means that some message must come but its wording is left open.
    for (const Case& c : {Case{"", ""}, Case{"<logmap name=", ""},
                          Case{"<other name=\"X\" map_base=\"Base\"/>",
                               "Log map definition: no \"logmap\" element"}}) {
        SCOPED_TRACE(c.xml);
        const std::string message = raised([&] { cal.addUserLogMap(korr::String(c.xml)); });
        EXPECT_FALSE(message.empty());
        if (*c.expected) {
            EXPECT_EQ(message, c.expected);
        }
    }
    EXPECT_TRUE(cal.userLogMaps().empty());
}

// A log map added to the definition under a user log map's name takes its place. The recorded
// cells move over when both have the same axes and are dropped otherwise.
TEST(CalibrationUserLogMapTest, DefinitionLogMapOfTheSameNameTakesTheDataOver)
{
    LogMapDefinition def;
    Calibration cal(def.vdf);
    vellora::LogMap* user = cal.addUserLogMap(korr::String::fromUtf8(def.xml("Same", "Base")));
    vellora::LogMap* other = cal.addUserLogMap(korr::String::fromUtf8(def.xml("Other", "Base")));
    ASSERT_NE(user, nullptr);
    ASSERT_NE(other, nullptr);
    // Value 7, count 3 and state 0x02 go into one cell, with 9 in its separate mod store, so each
    // part can be recognised after the move.
    ASSERT_TRUE(cal.setLogMapCell(*user, 2, 1, 7.0f, 3, 0x02));
    ASSERT_TRUE(cal.setLogMapMod(*user, 2, 1, 9));
    ASSERT_TRUE(cal.setLogMapCell(*other, 0, 0, 5.0f, 1, 0));

    // The definition gains log maps of those names: one over the same
    // axes, one over others.
    vellora::LogMap* same = def.vdf->createLogMap();
    // Both log maps are added after the calibration and its user log maps hold data, so there is
    // something to take over.
    same->setName("Same");
    same->setBaseMap(def.base);
    vellora::LogMap* differing = def.vdf->createLogMap();
    differing->setName("Other");
    differing->setBaseMap(def.small);

    float value = 0;
    float count = 0.0f;
    std::int32_t mod = 0;
    std::uint8_t state = 0;
    ASSERT_TRUE(cal.logMapCell(*same, 2, 1, value, count, &state));
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(state, 0x02);
    ASSERT_TRUE(cal.logMapMod(*same, 2, 1, mod));
    EXPECT_EQ(mod, 9);
    // The user log map held 5 in this cell over a 4 x 3 base; the definition's is 2 x 2 and starts
    // from zero.
    ASSERT_TRUE(cal.logMapCell(*differing, 0, 0, value, count));
    EXPECT_EQ(value, 0.0f) << "other axes: nothing carried over";

    // The user log maps' stores are gone: only the definition's are
    // announced whole.
    std::vector<vellora::LogMap*> announced;
    // Connected only now, so the changes made above are not counted.
    cal.logMapChanged.connect([&](vellora::LogMap* logMap, int, int) { announced.push_back(logMap); });
    // Each existing store is announced once. Two announcements mean that the user log maps' two
    // stores are gone; had they stayed, there would be four.
    cal.setAllStates(0);
    EXPECT_EQ(announced.size(), 2u);
    for (vellora::LogMap* logMap : announced)
        EXPECT_TRUE(logMap == same || logMap == differing);
}

} // namespace calibration_constants_test
