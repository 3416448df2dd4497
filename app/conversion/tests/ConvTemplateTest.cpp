/*
 * Exercises the conversion template builder from an empty document to a finished conversion. The
 * fixture makes two small in-memory definitions, and its tests call create(), which writes both
 * into the document's store and pairs their objects by name. They then change assignments, save to
 * a temporary folder or reopen the file, and check the document's answers against the raw store
 * values. Two tests hand the saved file to ConversionTemplate, which holds builder and converter
 * to the same layout. create() has to precede an assignment, because assignments live in the
 * destination items it writes.
 */
#include "app/conversion/ConvTemplate.h"
#include "app/conversion/ConversionTemplate.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/values/DataTypes.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace txcore {
namespace {

using vellora::Calibration;
using vellora::EcuIdentity;
using vellora::Var;
using vellora::Vdf;
using Zephrin5::Item;

// Input for makeVdf(). An object's position in its vector becomes its index in the definition and
// fixes its address, so reordering entries changes the indexes the tests assign by.
struct Shape
{
    std::vector<const char*> options;
    // Name and x axis count. More than 16 elements would run into the next table 0x10 further on.
    std::vector<std::pair<const char*, int>> tables;
    // Name, then the counts of axis 0 and axis 1: {"Fuel Map", 2, 3} is two rows of three columns,
    // six bytes.
    std::vector<std::tuple<const char*, int, int>> maps;
};

// A definition of u16 options from 0x4000, u8 tables from 0x4040 (0x10
// apart) and u8 maps from 0x4100 (0x40 apart), in one region.
std::shared_ptr<Vdf> makeVdf(const char* name, const char* version, const Shape& shape)
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName(name);
    vdf->setIdentity(EcuIdentity::legacy(name, version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setKind(0);
    region->setPresent(true);
    // The range ends at 0x4400. With these strides 32 options fit below the first table and 12
    // tables below the first map; with more, the objects would overlap.
    region->setRange(0x4000, 0x400);
    for (std::size_t i = 0; i < shape.options.size(); ++i) {
        vellora::Option* o = vdf->createOption();
        o->setName(shape.options[i]);
        o->setAddress(0x4000 + 2 * i, 2);
        // Type 7 goes with the size of 2 given to setAddress(), as 11 goes with 1 for tables and
        // maps. Keep each pair in step.
        o->setDataType(7);
    }
    for (std::size_t t = 0; t < shape.tables.size(); ++t) {
        vellora::Table* table = vdf->createTable();
        table->setName(shape.tables[t].first);
        table->setAddress(0x4040 + 0x10 * t, 1);
        table->setDataType(11);
        table->xAxis().setCount(shape.tables[t].second);
    }
    for (std::size_t m = 0; m < shape.maps.size(); ++m) {
        vellora::Map* map = vdf->createMap();
        map->setName(std::get<0>(shape.maps[m]));
        map->setAddress(0x4100 + 0x40 * m, 1);
        map->setDataType(11);
        map->axisObject(0).setCount(std::get<1>(shape.maps[m]));
        map->axisObject(1).setCount(std::get<2>(shape.maps[m]));
    }
    // Comes last, so that it sees the complete set of objects.
    vdf->finishLoading();
    return vdf;
}

// The all-ones fallback matches none of the small counts expected below, so a missing value fails
// the comparison instead of passing as 0.
std::uint32_t u32(Item item, std::uint16_t vid)
{
    return item.getUInt32(vid, 0xFFFFFFFFu);
}

// Insists on four bytes. An absent value gives nullopt, which keeps "no assignment" apart from
// source index 0.
std::optional<std::int32_t> i32(Item item, std::uint16_t vid)
{
    std::int32_t v = 0;
    if (ZP5_getValue(item.handle(), vid, &v, 4) != 4)
        return std::nullopt;
    return v;
}

// Holds the two definitions and a document whose lookup finds them. Destination names are variants
// of source names: "Fan  on" has two spaces, "IDLESPEED" has none, and two tables match "Ignition"
// once case is ignored. "New" and "Spare" have no counterpart, which leaves option 2 and table 2
// free for the tests to assign.
class ConvTemplateTest : public ::testing::Test
{
protected:
    ConvTemplateTest()
        : source(makeVdf(
              "SRC", "1.00",
              {{"Idle Speed", "Fan On"}, {{"Ignition", 8}, {"Fuel", 4}}, {{"Fuel Map", 2, 3}}})),
          destination(makeVdf("DST", "2.00b7",
                              {{"Fan  on", "IDLESPEED", "New"},
                               {{"ignition", 12}, {"Ignition", 12}, {"Spare", 2}},
                               {{"FuelMap", 3, 2}}})),
          document(lookup())
    {}

    // Plays the part of the installed definitions. The lambda reads the members through this when
    // it is called, so it must not outlive the fixture. It compares only the first identity and
    // needs a non-empty list.
    vellora::DefinitionLookup lookup()
    {
        return [this](const vellora::EcuIdentityList& ids) -> std::shared_ptr<Vdf> {
            for (const auto& vdf : {source, destination})
                if (EcuIdentity::matches(ids.front(), vdf->identity()))
                    return vdf;
            return nullptr;
        };
    }
    Item root() const { return Item(ZP5_getRoot(document.session()->handle())); }
    // Definition item 0 is the source and item 1 the destination. Assignments are stored on the
    // destination's object items, so the tests read them here.
    Item destinationObject(std::uint16_t tid, std::uint32_t i) const
    {
        return root().childAt(cvt::kDefinitionItem, 1).childAt(tid, i);
    }
    korr::String path(const char* name) const { return korr::String((dir / name).wstring()); }

    korr::testing::TempDir dir;
    std::shared_ptr<Vdf> source, destination;
    ConvTemplate document;
};

TEST_F(ConvTemplateTest, CreateWritesBothDefinitionItems)
{
    document.create(source, destination);
    EXPECT_TRUE(document.isLoaded());
    // A created document counts as modified until it is saved.
    EXPECT_TRUE(document.isModified());
    ASSERT_EQ(root().childCount(cvt::kDefinitionItem), 2u);
    EXPECT_EQ(root().childCount(cvt::kDescriptionItem), 0u);

    const Item d = root().childAt(cvt::kDefinitionItem, 1);
    EXPECT_EQ(d.utf16(cvt::kName), u"DST");
    char version[8] = {};
    // The buffer has eight bytes, yet five come back: "2.00b7" was cut to "2.00b". The stored
    // value has no terminator, so the strings are built with an explicit length.
    EXPECT_EQ(ZP5_getValue(d.handle(), cvt::kVersion, version, sizeof version), 5u);
    EXPECT_EQ(std::string(version, 5), "2.00b");
    const Item s = root().childAt(cvt::kDefinitionItem, 0);
    ZP5_getValue(s.handle(), cvt::kVersion, version, 5);
    // "1.00" has four characters and is padded with one NUL. The length argument keeps that NUL in
    // the expected string, which would otherwise end before it.
    EXPECT_EQ(std::string(version, 5), std::string("1.00\0", 5));
    EXPECT_TRUE(
        EcuIdentity::matches(EcuIdentity::fromJson(std::string(reinterpret_cast<const char*>(
                                 ZP5_getValuePtr(d.handle(), cvt::kIdentity)))),
                             destination->identity()));
    EXPECT_EQ(d.childCount(cvt::kEmbeddedDefinition), 1u);
    EXPECT_GT(u32(d.childAt(cvt::kEmbeddedDefinition, 0), cvt::kDataLength), 0u);

    ASSERT_EQ(d.childCount(cvt::kOptionRecord), 3u);
    EXPECT_EQ(d.childAt(cvt::kOptionRecord, 2).utf16(cvt::kName), u"New");
    ASSERT_EQ(d.childCount(cvt::kTableRecord), 3u);
    // For a table 1166 holds the element count. For a map 1167 and 1168 hold the counts of axis 0
    // and axis 1, here 3 and 2.
    EXPECT_EQ(u32(d.childAt(cvt::kTableRecord, 0), 1166), 12u);
    EXPECT_EQ(u32(d.childAt(cvt::kTableRecord, 2), 1166), 2u);
    ASSERT_EQ(d.childCount(cvt::kMapRecord), 1u);
    EXPECT_EQ(u32(d.childAt(cvt::kMapRecord, 0), 1167), 3u);
    EXPECT_EQ(u32(d.childAt(cvt::kMapRecord, 0), 1168), 2u);
    ASSERT_EQ(s.childCount(cvt::kTableRecord), 2u);
    EXPECT_EQ(u32(s.childAt(cvt::kTableRecord, 0), 1166), 8u);

    // A definition from an A2L description is not embedded.
    source->isFromA2l = true;
    // The flag takes effect when create() writes the items, so a new document is created after
    // setting it. The destination keeps its embedded copy.
    ConvTemplate a2l(lookup());
    a2l.create(source, destination);
    const Item a2lRoot(ZP5_getRoot(a2l.session()->handle()));
    EXPECT_EQ(a2lRoot.childAt(cvt::kDefinitionItem, 0).childCount(cvt::kEmbeddedDefinition), 0u);
    EXPECT_EQ(a2lRoot.childAt(cvt::kDefinitionItem, 1).childCount(cvt::kEmbeddedDefinition), 1u);
}

// Checks the pairs that create() makes by itself. Each case gives the source index expected in the
// destination's raw copy value, or nullopt where no value may be stored. Source table "Ignition"
// fits destination tables 0 and 1 but is given out once, to the lower index.
TEST_F(ConvTemplateTest, NamesPairIgnoringSpacesAndCaseLowestDestinationFirst)
{
    document.create(source, destination);
    struct Case
    {
        std::uint16_t tid;
        std::uint32_t destination;
        std::optional<std::int32_t> source;
    };
    const Case cases[] = {
        {cvt::kOptionRecord, 0, 1},            // "Fan On" to "Fan  on"
        {cvt::kOptionRecord, 1, 0},            // "Idle Speed" to "IDLESPEED"
        {cvt::kOptionRecord, 2, std::nullopt}, // "New"
        {cvt::kTableRecord, 0, 0},             // the first of two alike takes it
        {cvt::kTableRecord, 1, std::nullopt},
        {cvt::kTableRecord, 2, std::nullopt},
        {cvt::kMapRecord, 0, 0}, // "Fuel Map" to "FuelMap"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tid << "/" << c.destination);
        EXPECT_EQ(i32(destinationObject(c.tid, c.destination), cvt::kCopyRaw), c.source);
    }
    // The source side carries no assignments.
    EXPECT_FALSE(root()
                     .childAt(cvt::kDefinitionItem, 0)
                     .childAt(cvt::kTableRecord, 0)
                     .hasValue(cvt::kCopyRaw));
    // The automatic pair reads back as an ordinary raw copy, which a setter can replace like any
    // other assignment.
    EXPECT_EQ(document.assignment(cvt::kTableRecord, 0).kind, ConvAssignment::Kind::RawCopy);
}

// Runs each setter after each setter, itself included: 36 ordered pairs on one table. Leftovers
// matter because a record can hold several kinds of value at once and the reader takes the first
// that applies, so a stale copy index could win over a newer fixed value.
TEST_F(ConvTemplateTest, EverySetterClearsThePreviousAssignment)
{
    document.create(source, destination);
    using Kind = ConvAssignment::Kind;
    const std::function<void()> setters[] = {
        [&] { document.assignRawCopy(cvt::kTableRecord, 2, 1); },
        [&] { document.assignScaledCopy(cvt::kTableRecord, 2, 1); },
        [&] { document.assignFunction(cvt::kTableRecord, 2, 1, "x*2"); },
        [&] { document.assignRawValue(cvt::kTableRecord, 2, Var::ofUInt32(9)); },
        [&] {
            document.assignSiteValues(cvt::kTableRecord, 2, {Var::ofUInt32(1), Var::ofUInt32(2)});
        },
        [&] { document.clearAssignment(cvt::kTableRecord, 2); },
    };
    const Kind kinds[] = {Kind::RawCopy,  Kind::ScaledCopy, Kind::Function,
                          Kind::RawValue, Kind::SiteValues, Kind::None};
    // kFixedValueType is not listed because it survives clearing, as the end of this test shows;
    // counting it would upset the totals.
    const std::uint16_t assignmentVids[] = {
        cvt::kCopyRaw,    cvt::kCopyPhysical, cvt::kCopyThroughExpression,
        cvt::kExpression, cvt::kFixedValue,   cvt::kFixedUInt16};
    for (std::size_t before = 0; before < std::size(setters); ++before) {
        for (std::size_t after = 0; after < std::size(setters); ++after) {
            SCOPED_TRACE(testing::Message() << before << " then " << after);
            setters[before]();
            // Saving resets the modified flag, so the check after the second setter shows that
            // this setter raised it. Clearing an already clear record has to raise it too.
            ASSERT_TRUE(document.saveAs(path("t.cvt")));
            EXPECT_FALSE(document.isModified());
            setters[after]();
            EXPECT_TRUE(document.isModified());
            const ConvAssignment a = document.assignment(cvt::kTableRecord, 2);
            EXPECT_EQ(a.kind, kinds[after]);
            const Item item = destinationObject(cvt::kTableRecord, 2);
            int held = 0;
            for (std::uint16_t vid : assignmentVids)
                held += item.hasValue(vid) ? 1 : 0;
            // Values held per kind: a copy stores its index, a function its index and text, a raw
            // value the full value and its 16-bit form. Site values put nothing on the record
            // itself, and clearing leaves nothing.
            const int expected[] = {1, 1, 2, 2, 0, 0};
            EXPECT_EQ(held, expected[after]);
            // The count is also 2 when site values follow site values, so the old children are
            // removed and not added to.
            EXPECT_EQ(item.childCount(cvt::kElementItem), after == 4 ? 2u : 0u);
        }
    }
    // The type code stays behind a cleared raw value; alone it means nothing.
    document.assignRawValue(cvt::kMapRecord, 0, Var::ofUInt32(3));
    document.clearAssignment(cvt::kMapRecord, 0);
    EXPECT_TRUE(destinationObject(cvt::kMapRecord, 0).hasValue(cvt::kFixedValueType));
    EXPECT_EQ(document.assignment(cvt::kMapRecord, 0).kind, ConvAssignment::Kind::None);
}

// A raw value is stored in full, with a type code, and as its low 16 bits. Doubles are truncated
// toward zero first: -70000.9 becomes -70000, whose low bits are 0xEE90. NaN gives 0 and 1e300
// gives 0xFFFF.
TEST_F(ConvTemplateTest, RawValuesStoreTheirTypeCodeAndSixteenBits)
{
    document.create(source, destination);
    struct Case
    {
        Var value;
        // The code expected in kFixedValueType. It is not the Var's own type number: Var type 2 is
        // stored as 7. In these cases 255 appears for the one type that has no code.
        std::uint8_t storage;
        std::uint16_t low;
    };
    const Case cases[] = {
        {Var::ofDouble(-70000.9), 0, std::uint16_t(-70000 & 0xFFFF)},
        {Var::ofDouble(std::nan("")), 0, 0},
        {Var::ofDouble(1e300), 0, 0xFFFF},
        {Var::ofUInt32(0x12345), 3, 0x2345},
        {Var(0x10081, 8), 20, 0x81},
        {Var(200, 2), 7, 200},
        {Var(1, 1), 11, 1},
        {Var(5, 0x24), 29, 5},
        {Var(5, 0x84), 5, 5},
        {Var(5, 0x99), 255, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value.type());
        document.assignRawValue(cvt::kOptionRecord, 2, c.value);
        const Item item = destinationObject(cvt::kOptionRecord, 2);
        std::uint8_t storage = 1;
        std::uint16_t low = 1;
        // The byte counts are asserted because a failed read would leave the presets in place, and
        // 1 is the correct low value of the Var(1, 1) case.
        ASSERT_EQ(ZP5_getValue(item.handle(), cvt::kFixedValueType, &storage, 1), 1u);
        ASSERT_EQ(ZP5_getValue(item.handle(), cvt::kFixedUInt16, &low, 2), 2u);
        EXPECT_EQ(int(storage), int(c.storage));
        EXPECT_EQ(low, c.low);
        const ConvAssignment a = document.assignment(cvt::kOptionRecord, 2);
        // For 255 only the stored bytes are checked. Otherwise the payload must come back whole,
        // so 0x12345 has to be read from the full value and not from 0x2345.
        if (c.storage != 255) {
            ASSERT_EQ(a.kind, ConvAssignment::Kind::RawValue);
            EXPECT_EQ(a.value.payload(), c.value.payload());
        }
    }
}

// Pins the expression syntax with the variable at 10. Both x and value name the variable, $ starts
// a hexadecimal number, mult multiplies and braces may surround a term. Text after a semicolon is
// ignored, so "x;garbage" is 10. Empty or blank text, two operands without an operator, a leading
// * and a stray # give no value, which is not the same as 0.
TEST(ConvTemplateFunction, EvaluatesOneVariableAtTen)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2*x+1", 21},      {"-(x)", -10}, {"x mult 3", 30},  {"$10", 16}, {"{x}", 10},
        {"value / 4", 2.5}, {"+x", 10},    {"x;garbage", 10}, {"x x", {}}, {"", {}},
        {"*x", {}},         {"x#", {}},    {"  ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Exact comparison works because the results, 2.5 included, are exactly representable as
        // doubles.
        EXPECT_EQ(evaluateTemplateFunction(korr::String(c.text), 10.0), c.value);
    }
}

TEST_F(ConvTemplateTest, OpenReadsBackWhatWasSaved)
{
    document.create(source, destination);
    document.setDescription("");
    EXPECT_EQ(document.description(), korr::String());
    // Descriptions are cut to 254 characters. The function text of 260 characters below meets the
    // same limit, which is checked after reopening.
    const std::wstring longText(300, L'd');
    document.setDescription(korr::String(longText));
    EXPECT_EQ(document.description(), korr::String(longText.substr(0, 254)));
    document.setDescription("SRC to DST");
    document.assignFunction(cvt::kOptionRecord, 2, 0, korr::String(std::wstring(260, L'x')));
    ASSERT_TRUE(document.saveAs(path("a.cvt")));
    EXPECT_EQ(document.folder(), korr::String(dir.path().wstring()));

    // Nothing found installed: the embedded definitions serve.
    ConvTemplate opened([](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); });
    ASSERT_TRUE(opened.open(path("a.cvt")));
    EXPECT_TRUE(opened.isLoaded());
    EXPECT_FALSE(opened.isModified());
    EXPECT_EQ(opened.description(), "SRC to DST");
    ASSERT_NE(opened.sourceDefinition(), nullptr);
    EXPECT_EQ(opened.sourceDefinition()->name(), "SRC");
    EXPECT_EQ(opened.destinationDefinition()->tableCount(), 3);
    const ConvAssignment f = opened.assignment(cvt::kOptionRecord, 2);
    ASSERT_EQ(f.kind, ConvAssignment::Kind::Function);
    EXPECT_EQ(f.function->length(), 254u);
    // goToObject() selects the record that readText() then reads. The destination has options 0 to
    // 2, so index 3 is refused.
    ASSERT_TRUE(opened.goToObject(cvt::kOptionRecord, 0));
    EXPECT_EQ(opened.readText(cvt::kName), korr::String("Fan  on"));
    // An absent value reads as nullopt, not as an empty text.
    EXPECT_EQ(opened.readText(cvt::kDescription), std::nullopt);
    EXPECT_FALSE(opened.goToObject(cvt::kOptionRecord, 3));

    opened.close();
    EXPECT_FALSE(opened.isLoaded());
    EXPECT_EQ(opened.sourceDefinition(), nullptr);
    // close() drops the definitions but keeps the folder of the file last used.
    EXPECT_EQ(opened.folder(), korr::String(dir.path().wstring()));

    // A file that is no store: false, nothing said, still closed.
    korr::testing::writeFile(dir / "bad.cvt", "not a store");
    EXPECT_FALSE(opened.open(path("bad.cvt")));
    EXPECT_FALSE(opened.isLoaded());
    EXPECT_FALSE(opened.open(path("missing.cvt")));
}

// Follows the fallback when a file has no embedded copy: the identity goes to the lookup, and the
// second callback, the search, is asked only if the lookup finds nothing.
TEST_F(ConvTemplateTest, WithoutEmbeddedDefinitionsTheIdentityFindsTheInstalledOne)
{
    // Both flags are set before create(), which therefore embeds neither definition.
    source->isFromA2l = true;
    destination->isFromA2l = true;
    document.create(source, destination);
    // An older file: no identity JSON, only the name and version.
    ZP5_deleteValue(root().childAt(cvt::kDefinitionItem, 0).handle(), cvt::kIdentity);
    ASSERT_TRUE(document.saveAs(path("a2l.cvt")));

    int searched = 0;
    ConvTemplate opened(lookup(), [&](const vellora::EcuIdentityList&) {
        ++searched;
        return std::shared_ptr<Vdf>();
    });
    ASSERT_TRUE(opened.open(path("a2l.cvt")));
    EXPECT_EQ(opened.sourceDefinition(), source);
    EXPECT_EQ(opened.destinationDefinition(), destination);
    EXPECT_EQ(searched, 0);
    // With the JSON gone, the identity is rebuilt from name and version. The definitions are items
    // 0 and 1, so index 2 gives an empty list.
    const vellora::EcuIdentityList identity = opened.definitionIdentity(0);
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_TRUE(EcuIdentity::matches(identity.front(), EcuIdentity::legacy("SRC", "1.00")));
    EXPECT_TRUE(opened.definitionIdentity(2).empty());

    // Nothing installed: the search is asked once, and the definition stays
    // empty when it finds none either.
    ConvTemplate none([](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); },
                      [&](const vellora::EcuIdentityList&) {
                          ++searched;
                          return std::shared_ptr<Vdf>();
                      });
    ASSERT_TRUE(none.open(path("a2l.cvt")));
    // One search for each of the two definitions. open() still succeeds and the document counts as
    // loaded, so a caller has to check the definition pointers for null.
    EXPECT_EQ(searched, 2);
    EXPECT_EQ(none.sourceDefinition(), nullptr);
    EXPECT_TRUE(none.isLoaded());
}

// What the builder writes is what a conversion carries out.
TEST_F(ConvTemplateTest, ASavedTemplateConvertsACalibration)
{
    // The name pairs from create() stay in force except where the next three lines replace them,
    // so one run covers paired copies, a function, site values and a raw value.
    document.create(source, destination);
    document.assignFunction(cvt::kOptionRecord, 2, 0, "2*x+1");
    document.assignSiteValues(cvt::kTableRecord, 2, {Var(7, 2), Var(8, 2)});
    document.assignRawValue(cvt::kTableRecord, 1, Var(0x55, vellora::VarType::UInt8));
    ASSERT_TRUE(document.saveAs(path("run.cvt")));

    Calibration from(*source);
    Vdf& s = *from.vdf();
    ASSERT_TRUE(s.optionAt(0)->setRaw(Var::ofUInt32(10), 0, &from));
    ASSERT_TRUE(s.optionAt(1)->setRaw(Var::ofUInt32(4), 0, &from));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(s.tableAt(0)->setRaw(Var::ofUInt32(i + 1), i, &from));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(s.mapAt(0)->setRaw(Var::ofUInt32(20 + i), i, &from));
    // Table 0 is filled with 99 so that elements the conversion leaves alone can be told from
    // copied ones.
    auto into = std::make_shared<Calibration>(*destination);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(into->vdf()->tableAt(0)->setRaw(Var::ofUInt32(99), i, into.get()));

    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(path("run.cvt")));
    const std::shared_ptr<Calibration> out = conversion.execute(from, into);
    ASSERT_NE(out, nullptr);
    Vdf& d = *out->vdf();
    auto raw = [&](vellora::MetaObject* o, int i) {
        return o->getRaw(i, nullptr, out.get()).toDouble();
    };
    EXPECT_EQ(raw(d.optionAt(0), 0), 4); // paired by name
    EXPECT_EQ(raw(d.optionAt(1), 0), 10);
    EXPECT_EQ(raw(d.optionAt(2), 0), 21); // the function of option 0
    // 8 sites into 12: 0 to 7 copied, the rest as they were.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(raw(d.tableAt(0), i), i < 8 ? i + 1 : 99) << i;
    // The raw value fills the whole table, so the last of its 12 elements is checked.
    EXPECT_EQ(raw(d.tableAt(1), 11), 0x55);
    EXPECT_EQ(raw(d.tableAt(2), 0), 7);
    EXPECT_EQ(raw(d.tableAt(2), 1), 8);
    // The 2 x 3 map into 3 x 2: the two rows and two columns both hold.
    const double map[] = {20, 21, 23, 24, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(raw(d.mapAt(0), i), map[i]) << i;
}

// A source index outside the source definition is no copy: the next kind the
// record holds applies.
TEST_F(ConvTemplateTest, AnIndexOutsideTheSourceFallsToTheNextRule)
{
    document.create(source, destination);
    document.assignRawValue(cvt::kOptionRecord, 2, Var::ofUInt32(6));
    ASSERT_TRUE(document.goToObject(cvt::kOptionRecord, 2));
    const std::int32_t outside = 40;
    // Puts a copy index beside the raw value without going through a setter, which would clear the
    // other. The source has two options, so 40 names none. The write goes to the record that
    // goToObject() selected.
    document.session()->setValue(cvt::kCopyRaw, &outside, 4);
    EXPECT_EQ(document.assignment(cvt::kOptionRecord, 2).kind, ConvAssignment::Kind::RawValue);
    ASSERT_TRUE(document.saveAs(path("fall.cvt")));
    Calibration from(*source);
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(path("fall.cvt")));
    // No target calibration is passed, so execute() starts from a new one for the destination.
    const std::shared_ptr<Calibration> out = conversion.execute(from);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->vdf()->optionAt(2)->getRaw(0, nullptr, out.get()).toDouble(), 6);
}

// Writes a builder-made seed of the fuzz target when KORR_CVT_SEEDS names a
// folder.
TEST_F(ConvTemplateTest, WriteFuzzSeeds)
{
    // ConversionTemplateTest writes its seeds under the same variable but never under the name
    // "built", so both can share a folder.
    const char* folder = std::getenv("KORR_CVT_SEEDS");
    if (!folder)
        GTEST_SKIP() << "set KORR_CVT_SEEDS to a folder to write the seeds";
    document.create(source, destination);
    document.setDescription("built");
    document.assignFunction(cvt::kOptionRecord, 2, 0, "-(x) mult $2");
    document.assignSiteValues(cvt::kTableRecord, 2, {Var(7, 2), Var::ofDouble(2.5)});
    document.assignRawValue(cvt::kMapRecord, 0, Var(3, vellora::VarType::UInt8));
    ASSERT_TRUE(document.saveAs(korr::String((std::filesystem::path(folder) / "built").wstring())));
}

} // namespace
} // namespace txcore
