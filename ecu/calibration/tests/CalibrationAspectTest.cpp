/*
 * Exercises CalibrationAspect on three levels: the text form of an Item's values, the XML form of
 * a whole aspect, and the carrying of object values from one Calibration to another. The transfer
 * tests start from sampleVdf, change a source calibration with setText, capture with addObject,
 * then call applyTo on a target and read it back with getText. WriteLog and ElementLog override a
 * write method of Calibration to show the order in which applyTo works. The AspectFiles fixture
 * adds saving and loading on disk, with the definition lookup answered by the fixture itself. The
 * type numbers in createItem and item stand for option (7), parameter (8), table (9) and map (10).
 */
#include "ecu/calibration/CalibrationAspect.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace aspect_test {

using namespace vellora;
using Item = CalibrationAspect::Item;

// Collects what a reader reports.
struct Messages : korr::parsers::Reporter
{
    void report(const korr::parsers::ParseError& error) override { texts.push_back(error.message); }
    // Compares whole messages, so an expected text has to match to the letter; a part of a message
    // does not count.
    bool has(const std::string& text) const
    {
        for (const std::string& t : texts)
            if (t == text)
                return true;
        return false;
    }
    std::vector<std::string> texts;
};

// Fills texts and values in step, one entry of both per string, so index i means the same element
// in either list. Nothing here checks the number of strings against dims, and name, units and
// alternatives keep their defaults.
Item itemOf(std::vector<std::uint32_t> dims, std::vector<const char*> values)
{
    Item item;
    item.dims = Dimensions(dims);
    for (const char* v : values) {
        item.texts.push_back(korr::String::fromUtf8(v));
        item.values.push_back(Var::fromString(korr::String::fromUtf8(v)));
    }
    return item;
}

TEST(CalibrationAspectValuesTest, WrittenForms)
{
    struct Case
    {
        const char* name;
        Item item;
        const char* text;
    };
    // Rows are separated by a semicolon and a new line, and a third dimension starts a new bracket
    // block: {2, 1, 2} gives two blocks of one row with two values.
    const std::vector<Case> cases = {
        {"none", itemOf({}, {}), ""},
        {"scalar", itemOf({}, {"2.5"}), "2.5"},
        {"negative", itemOf({}, {"-1.5"}), "-1.5"},
        {"table", itemOf({3}, {"0", "500", "1000"}), "[ 0 500 1000 ]"},
        {"map", itemOf({2, 2}, {"1", "2", "3", "4"}), "[ 1 2;\n  3 4 ]"},
        {"three dimensions", itemOf({2, 1, 2}, {"1", "2", "3", "4"}), "[ 1 2 ]\n[ 3 4 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.valuesText().toUtf8(), c.text);
        Item back;
        // The text does not carry the dims, so the reading Item needs them before it parses.
        back.dims = c.item.dims;
        EXPECT_TRUE(back.parseValuesText(c.item.valuesText()));
        ASSERT_EQ(back.texts.size(), c.item.dims.elementCount());
        // The "none" item has no texts of its own, while the parsed one is sized from its dims, so
        // the loop is bounded by both lists.
        for (std::size_t i = 0; i < c.item.texts.size() && i < back.texts.size(); ++i) {
            EXPECT_EQ(back.texts[i], c.item.texts[i]);
            EXPECT_TRUE(back.values[i].isIdentical(c.item.values[i]));
        }
    }
}

TEST(CalibrationAspectValuesTest, TextValuesAreEscapedAndReadBack)
{
    Item item;
    item.dims = Dimensions({2});
    item.texts = {korr::String(L"say \"hi\"\tnow\\"), korr::String(std::wstring(1, wchar_t(233)))};
    // An undefined value marks the element as text rather than number. It is written in quotes and
    // has to come back undefined, which is checked below.
    item.values = {Var(), Var()};
    // The quotes and the backslash gain a backslash, the tab becomes \t, and the whole is wrapped
    // in quotes.
    EXPECT_EQ(item.valueTextEscaped(0).toUtf8(), "\"say \\\"hi\\\"\\tnow\\\\\"");
    // 233 is 0xE9, written as an escape of four hex digits so that the text stays plain ASCII.
    EXPECT_EQ(item.valueTextEscaped(1).toUtf8(), "\"\\x00E9\"");
    // There are two elements, so index 2 is the first one past the end; it throws instead of
    // giving an empty text.
    EXPECT_THROW(item.valueTextEscaped(2), korr::Exception);
    Item back;
    back.dims = item.dims;
    EXPECT_TRUE(back.parseValuesText(item.valuesText()));
    EXPECT_EQ(back.texts, item.texts);
    EXPECT_TRUE(back.values[0].isUndefined());
    // A character beyond 16 bits travels as a pair of escapes.
    Item wide;
    // This relies on a wchar_t wider than 16 bits; a 16-bit one would cut 0x1F600 down to 0xF600.
    wide.texts = {korr::String(std::wstring(1, wchar_t(0x1F600)))};
    wide.values = {Var()};
    Item wideBack;
    EXPECT_TRUE(wideBack.parseValuesText(wide.valuesText()));
    EXPECT_EQ(wideBack.texts, wide.texts);
}

TEST(CalibrationAspectValuesTest, BadTextsStopAndStayBounded)
{
    // The returned flag and the texts are checked together, because a failed parse still leaves
    // the elements read before the stop.
    struct Case
    {
        const char* text;
        std::vector<std::uint32_t> dims;
        bool ok;
        std::vector<const char*> texts;
    };
    // The texts are sized by dims, and elements that were not read are empty. Too many or too few
    // values are no error: with dims {2, 2}, "1 2 3; 4" drops the 3 as beyond the row width, puts
    // 4 at the start of the second row and leaves the last element empty. A missing closing quote
    // or bracket, or anything after the closing bracket, does fail.
    const std::vector<Case> cases = {
        // An unexpected token stops; what was read stays.
        {"[ 1 , 2 ]", {2}, false, {"1", ""}},
        // A float suffix is no value literal here.
        {"[ 1.5f 2 ]", {2}, false, {"", ""}},
        // A number that does not read is kept as text.
        {"[ 1f 2 ]", {2}, true, {"1f", "2"}},
        {"[ 1 2 3 4 ]", {2}, true, {"1", "2"}},
        {"[ 1 2;\n  3 4;\n 5 6 ]", {2, 2}, true, {"1", "2", "3", "4"}},
        {"[ 1 2 3; 4 ]", {2, 2}, true, {"1", "2", "4", ""}},
        {"\"open", {}, false, {""}},
        {"[ 1", {2}, false, {"1", ""}},
        {"7 8", {}, true, {"7"}},
        {"[ 1 ] x", {2}, false, {"1", ""}},
        // Quoted texts that are no plain number stay texts.
        {"[ \"+07\" \"5 \" ]", {2}, true, {"+07", "5 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Item item;
        item.dims = Dimensions(c.dims);
        EXPECT_EQ(item.parseValuesText(korr::String(c.text)), c.ok);
        ASSERT_EQ(item.texts.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(item.texts[i].toUtf8(), c.texts[i]);
        // What was read writes back to a text that reads the same.
        Item again;
        again.dims = item.dims;
        // This has to succeed even for the rows that failed above, so valuesText must give empty
        // elements a written form that parses.
        EXPECT_TRUE(again.parseValuesText(item.valuesText()));
        EXPECT_EQ(again.texts, item.texts);
    }
}

TEST(CalibrationAspectXmlTest, RoundTripAndReportedChildren)
{
    CalibrationAspect aspect;
    aspect.setNotes("For the dyno");
    aspect.setLayout("<layout a=\"1\"/>");
    aspect.setIdentities({EcuIdentity::legacy("KX9ECU", "1.02")});
    CalibrationAspect::ItemPtr t = aspect.createItem(9, "Fuel");
    *t = itemOf({3}, {"0", "500", "1000"});
    // The assignment above replaces the whole Item, and itemOf leaves name at its default, so the
    // name has to be set after it.
    t->name = "Fuel";
    t->units = korr::units::UnitRef("ms");
    t->alternatives = {"Fuel old", "Fuel older"};
    CalibrationAspect::ItemPtr o = aspect.createItem(7, "Mode");
    o->texts = {"Idle"};
    // The undefined value makes "Idle" a text element; dims stay empty, as for a scalar.
    o->values = {Var()};
    const korr::String xml = aspect.xmlText();
    EXPECT_EQ(xml.toUtf8().rfind("<?xml", 0), 0u);

    CalibrationAspect back;
    Messages messages;
    back.readXmlText(xml, &messages);
    // Reading back the aspect's own output must not report anything.
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(back.notes(), "For the dyno");
    EXPECT_EQ(back.layout(), "<layout a=\"1\"/>");
    ASSERT_EQ(back.identities().size(), 1u);
    EXPECT_EQ(back.identities()[0].name(), "KX9ECU");
    CalibrationAspect::ItemPtr fuel = back.item(9, "Fuel");
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->units.scriptId(), "ms");
    EXPECT_EQ(fuel->dims.toString(), "[3]");
    EXPECT_EQ(fuel->valuesText(), "[ 0 500 1000 ]");
    // Compares pointers: the alternative name has to lead to the very Item that is stored under
    // the main name, not to a copy.
    EXPECT_EQ(back.objects().at(9).alternativeNames.at("Fuel older"), fuel);
    ASSERT_NE(back.item(7, "Mode"), nullptr);
    EXPECT_EQ(back.item(7, "Mode")->texts[0], "Idle");

    Messages bad;
    CalibrationAspect other;
    // One document holds several faults, to show that a bad child does not end the reading: the
    // unknown curve and the nameless map are reported, and the later objects are still read. T
    // asks for 4000000000 x 4000000000 elements, about 1.6e19, and must leave no Item.
    other.readXmlText("<?xml version=\"1.0\"?><aspect><objects><curve name=\"c\"/><map/>"
                      "<table name=\"T\" dims=\"[4000000000, 4000000000]\"/>"
                      "<map name=\"M\" dims=\"[2, 2]\"><values>[ 1 2; 3 4 ]</values></map>"
                      "<option name=\"O\" alt=\"P\"/><option name=\"O\" alt=\"Q\"/>"
                      "<table name=\"E\" dims=\"[0]\"/>"
                      "</objects></aspect>",
                      &bad);
    EXPECT_TRUE(bad.has("Unrecognised type: curve"));
    EXPECT_TRUE(bad.has("Name not specified for object: map"));
    EXPECT_EQ(other.item(9, "T"), nullptr);
    ASSERT_NE(other.item(10, "M"), nullptr);
    EXPECT_EQ(other.item(10, "M")->texts.size(), 4u);
    // A second Item of a name replaces the first and its alternative names.
    EXPECT_EQ(other.objects().at(7).alternativeNames.count("P"), 0u);
    EXPECT_EQ(other.objects().at(7).alternativeNames.count("Q"), 1u);
    // An axis without sites keeps its dims, so the Item reads back empty.
    ASSERT_NE(other.item(9, "E"), nullptr);
    EXPECT_TRUE(other.item(9, "E")->values.empty());
    CalibrationAspect again;
    again.readXmlText(other.xmlText(), &bad);
    // Writing what was read and reading it again must reach a fixed text, including the table with
    // dims [0] and the option that was replaced.
    EXPECT_EQ(again.xmlText(), other.xmlText());
}

// A definition with one calibration region and a few objects.
std::shared_ptr<Vdf> sampleVdf()
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName("KX9ECU");
    vdf->setIdentity(EcuIdentity::legacy("KX9ECU", "1.02"));
    Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setPresent(true);
    // Covers 0x4000 to 0x40FF. The objects below lie inside it, the last being F at 0x4040 to
    // 0x4043, and so do the tables that a later test adds at 0x4060 and 0x4070.
    region->setRange(0x4000, 0x100);
    Parameter* rpm = vdf->createParameter();
    rpm->setName("RPM");
    rpm->setAddress(0x4000, 2);
    rpm->setDataType(7);
    rpm->setScale(Var::ofDouble(0.5));
    rpm->setUnits(korr::units::UnitRef("rpm"));
    Table* t = vdf->createTable();
    t->setName("T1");
    t->addOldName("Table one");
    // The size is that of one element: with three sites the table takes 0x4010 to 0x4012.
    t->setAddress(0x4010, 1);
    t->setDataType(11);
    t->xAxis().setCount(3);
    Map* m = vdf->createMap();
    m->setName("M1");
    m->setAddress(0x4020, 1);
    m->setDataType(11);
    m->axisObject(0).setCount(2);
    m->axisObject(1).setCount(2);
    Parameter* f = vdf->createParameter();
    f->setName("F");
    f->setAddress(0x4040, 4);
    f->setDataType(1);
    f->setFloatingPoint(true);
    // Comes after the objects are set up; a test that adds more of them calls it again.
    vdf->finishLoading();
    return vdf;
}

TEST(CalibrationAspectTest, CaptureApplyAndRenamedObjects)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    Calibration source(*vdf);
    Vdf& d = *source.vdf();
    // The second argument is the element index, so the captured table reads "[ 0 7 0 ]", with the
    // untouched elements at 0.
    d.findTable("T1")->setText("7", 1, &source);
    d.findMap("M1")->setText("9", 3, &source);
    d.findParameter("RPM")->setText("1000", 0, &source);

    CalibrationAspect aspect;
    aspect.addObject(*d.findTable("T1"), source);
    aspect.addObject(*d.findMap("M1"), source);
    aspect.addObject(*d.findParameter("RPM"), source);
    ASSERT_NE(aspect.item(9, "T1"), nullptr);
    EXPECT_EQ(aspect.item(9, "T1")->valuesText(), "[ 0 7 0 ]");
    // Map element 3 is x 1, y 1; the last axis varies fastest in memory.
    EXPECT_EQ(aspect.item(10, "M1")->valuesText(), "[ 0 0;\n  0 9 ]");
    EXPECT_EQ(aspect.item(8, "RPM")->valuesText(), "1000");
    EXPECT_TRUE(aspect.contains(*d.findTable("T1")));

    // The target definition renamed the table; the old name finds it.
    std::shared_ptr<Vdf> renamed = sampleVdf();
    renamed->findTable("T1")->setName("Table 1 new");
    // The captured Item is called T1, which in this definition is now an old name, so applyTo has
    // to match old names as well as current ones.
    renamed->findTable("Table 1 new")->setOldNames({"T1"});
    Calibration target(*renamed);
    aspect.applyTo(target);
    EXPECT_EQ(target.vdf()->findTable("Table 1 new")->getText(1, &target), "7");
    EXPECT_EQ(target.vdf()->findMap("M1")->getText(3, &target), "9");
    EXPECT_EQ(target.vdf()->findParameter("RPM")->getText(0, &target), "1000");
    // An object that could not be matched or written would show up here, so empty means that the
    // three Items found their targets.
    EXPECT_TRUE(aspect.skippedItems().empty());
}

// Records the addresses written, in order.
class WriteLog : public Calibration
{
public:
    using Calibration::Calibration;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        // Logged before the base call, so a write that the base refuses is recorded too.
        addresses.push_back(ref.address);
        return Calibration::writeBytes(ref, data, state, option);
    }
    std::vector<std::uint32_t> addresses;
};

// The element writes of a holder that stands for more than its image (the
// connected ECU sends what they write).
class ElementLog : public Calibration
{
public:
    using Calibration::Calibration;
    bool writeElement(MetaObject& object, const Var& raw, int element, const AxisPositions& sites,
                      std::uint8_t writeFlags) override
    {
        // The base call still stores the value, which lets a test check both the order of the
        // writes and their result.
        elements.emplace_back(object.name(), element);
        return Calibration::writeElement(object, raw, element, sites, writeFlags);
    }
    std::vector<std::pair<korr::String, int>> elements;
};

TEST(CalibrationAspectTest, ValuesGoThroughTheHoldersElementWrites)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    Calibration source(*vdf);
    vdf->findTable("T1")->setText("7", 1, &source);
    vdf->findParameter("RPM")->setText("1000", 0, &source);
    CalibrationAspect aspect;
    aspect.addObject(*vdf->findTable("T1"), source);
    aspect.addObject(*vdf->findParameter("RPM"), source);

    ElementLog target(*vdf);
    aspect.applyTo(target);
    // The parameter is written before the table although it was captured second, so the order of
    // capture does not decide. The table's zeros are written as well, not just the element that
    // was changed.
    const std::vector<std::pair<korr::String, int>> expected{
        {korr::String("RPM"), 0}, {korr::String("T1"), 0}, {korr::String("T1"), 1},
        {korr::String("T1"), 2}};
    EXPECT_EQ(expected, target.elements);
    EXPECT_EQ(vdf->findTable("T1")->getText(1, &target), "7");
}

TEST(CalibrationAspectTest, AxesAreAppliedBeforeTheirTable)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    Table* axisTable = vdf->createTable();
    axisTable->setName("B axis");
    axisTable->setAddress(0x4060, 1);
    axisTable->setDataType(11);
    axisTable->xAxis().setCount(2);
    Table* table = vdf->createTable();
    table->setName("A table");
    table->setAddress(0x4070, 1);
    table->setDataType(11);
    table->xAxis().setKind(Axis::kCodeIndirect);
    table->xAxis().setCount(2);
    // Links the first axis of "A table" to "B axis" by its index in the definition. This link is
    // the reason for the order tested here.
    table->xAxis().setChannelIndex(axisTable->vdfIndex());
    // The two tables were added after sampleVdf had finished loading, so this step is repeated
    // before the definition is used.
    vdf->finishLoading();
    Calibration source(*vdf);
    CalibrationAspect aspect;
    // The dependent table is captured first and also sorts first by name, so neither of those
    // orders could give the expected result by chance.
    aspect.addObject(*source.vdf()->findTable("A table"), source);
    aspect.addObject(*source.vdf()->findTable("B axis"), source);

    WriteLog target(*vdf);
    aspect.applyTo(target);
    // Two tables of two elements give four writes, so entry 2 is the first write to the second
    // table.
    ASSERT_EQ(target.addresses.size(), 4u);
    EXPECT_EQ(target.addresses[0], 0x4060u); // the axis table first, though "A" sorts first
    EXPECT_EQ(target.addresses[2], 0x4070u);
}

TEST(CalibrationAspectTest, UnconvertibleUnitsSkipTheNumbers)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    Calibration calibration(*vdf);
    CalibrationAspect aspect;
    CalibrationAspect::ItemPtr item = aspect.createItem(8, "RPM");
    *item = itemOf({}, {"1000"});
    item->name = "RPM";
    // RPM is defined in rpm, and a pressure cannot be converted to that. The Item is then left out
    // as a whole: the parameter keeps 0, the name is listed as skipped and one message is
    // reported.
    item->units = korr::units::UnitRef("kPa");
    Messages messages;
    aspect.applyTo(calibration, &messages);
    EXPECT_EQ(calibration.vdf()->findParameter("RPM")->getText(0, &calibration), "0");
    EXPECT_EQ(aspect.skippedItems(), std::vector<korr::String>{"RPM"});
    EXPECT_EQ(messages.texts.size(), 1u);
    // Without units on either side the text goes in as it is.
    item->units = korr::units::UnitRef();
    // item points to the Item that the aspect holds, so clearing its units takes effect on this
    // second run without adding it again.
    aspect.applyTo(calibration, &messages);
    EXPECT_EQ(calibration.vdf()->findParameter("RPM")->getText(0, &calibration), "1000");
}

TEST(CalibrationAspectTest, FloatingTextsAreShortestRoundTrips)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    Calibration calibration(*vdf);
    Parameter* f = calibration.vdf()->findParameter("F");
    // For 123.456f six digits identify the float, so six decimals are written, and the sixth shows
    // the float's true value: 123.456001. 0.5 and -1.5 lie below the range and 250000 above it, so
    // they keep the general form. So does 1 itself, which with one decimal would be "1.0".
    struct Case
    {
        float value;
        const char* text;
    };
    // Between 1 and 100000 the digits found in the general form become
    // decimals: 1234.5 needs 5 digits, so it is written with 5 decimals.
    for (const Case& c :
         {Case{1234.5f, "1234.50000"}, Case{123.456f, "123.456001"}, Case{0.5f, "0.5"},
          Case{250000.0f, "2.5e+05"}, Case{-1.5f, "-1.5"}, Case{1.0f, "1"}}) {
        SCOPED_TRACE(c.text);
        std::uint8_t bytes[4];
        // Copies the float's bit pattern, so the stored value is exactly c.value and no text
        // conversion on the way in can hide a rounding error.
        std::memcpy(bytes, &c.value, 4);
        // The address and size must agree with those of F in sampleVdf.
        calibration.writeBytes({0x4040, 4, 0}, bytes, 0, 0);
        EXPECT_EQ(CalibrationAspect::valueText(*f, 0, calibration).toUtf8(), c.text);
    }
}

// Gives each case a folder, a definition and services of its own. An aspect built with services_
// can look up a definition, while a default-constructed one finds none; several cases depend on
// that difference.
class AspectFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of this process's own: the cases run side by side.
        folder_ = temp_.path();
        vdf_ = sampleVdf();
        services_ = std::make_shared<EcuServices>();
        // The lookup captures this and reads vdf_ when it is called, so services_ must not be used
        // after the fixture has gone.
        services_->findDefinition = [this](const EcuIdentityList&) { return vdf_; };
    }
    korr::String path(const char* name) const { return korr::String((folder_ / name).string()); }
    // Returns nine bytes whatever the file holds. A short or missing file leaves zero bytes in the
    // rest, so a comparison fails instead of reading past the end.
    std::string head(const korr::String& p) const
    {
        std::ifstream in(p.toStdString(), std::ios::binary);
        std::string text(9, '\0');
        in.read(text.data(), 9);
        return text;
    }

    korr::testing::TempDir temp_;
    std::filesystem::path folder_;
    std::shared_ptr<Vdf> vdf_;
    // Their lookup finds vdf_ for every identity.
    std::shared_ptr<EcuServices> services_;
};

TEST_F(AspectFiles, ExtensionsChooseTheForm)
{
    Calibration source(*vdf_);
    source.vdf()->findTable("T1")->setText("5", 2, &source);
    CalibrationAspect aspect(services_);
    aspect.setIdentities({vdf_->identity()});
    aspect.setNotes("n");
    aspect.addObject(*source.vdf()->findTable("T1"), source);

    // The ending is matched without regard to case: ASPECTX gives XML and JevAspect gives the
    // container. An unknown ending throws, and must do so before a file is created.
    aspect.save(path("x.ASPECTX"));
    EXPECT_EQ(head(path("x.ASPECTX")).substr(0, 5), "<?xml");
    aspect.save(path("x.JevAspect"));
    EXPECT_EQ(head(path("x.JevAspect")), "ZEPHRIN v");
    EXPECT_THROW(aspect.save(path("x.txt")), korr::Exception);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));

    for (const char* name : {"x.ASPECTX", "x.JevAspect"}) {
        SCOPED_TRACE(name);
        CalibrationAspect back(services_);
        back.load(path(name));
        ASSERT_NE(back.item(9, "T1"), nullptr);
        EXPECT_EQ(back.item(9, "T1")->valuesText(), "[ 0 0 5 ]");
        EXPECT_EQ(back.notes(), "n");
    }
    CalibrationFile file;
    file.open(path("x.JevAspect"));
    EXPECT_EQ(file.kind(), "aspect");
    EXPECT_EQ(file.identities().at(0).name(), "KX9ECU");
    // The aspect's record lists the table by name in the table group.
    ZP5_Item* record = CalibrationFile::itemAt(file.root(), 113, 0);
    // The record is used by the checks that follow, so the test stops here if it is not valid.
    ASSERT_TRUE(CalibrationFile::isValid(record));
    ASSERT_EQ(CalibrationFile::itemCount(record, CalibrationAspect::kTableGroup), 1u);
    EXPECT_EQ(CalibrationFile::utf16Value(
                  CalibrationFile::itemAt(record, CalibrationAspect::kTableGroup, 0), 1002),
              "T1");
    // No option was captured, so the group counts as empty instead of failing.
    EXPECT_EQ(CalibrationFile::itemCount(record, CalibrationAspect::kOptionGroup), 0u);
}

TEST_F(AspectFiles, ContainerNeedsAnInstalledDefinition)
{
    // The defaults know no installed definition.
    CalibrationAspect aspect;
    // The refusal has to come before the file is opened for writing, or an empty x.aspect would be
    // left behind.
    EXPECT_THROW(aspect.save(path("x.aspect")), korr::Exception);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.aspect"));
}

TEST_F(AspectFiles, ContainerDropsStringsAndChannels)
{
    Calibration source(*vdf_);
    CalibrationAspect aspect(services_);
    aspect.setIdentities({vdf_->identity()});
    aspect.addObject(*source.vdf()->findTable("T1"), source);
    aspect.addObject(*source.vdf()->findParameter("RPM"), source);
    // Shows that the parameter was captured, so that its absence after loading the container can
    // come from the container form alone. The XML copy of the same aspect is the counter-check and
    // keeps it.
    ASSERT_NE(aspect.item(8, "RPM"), nullptr);
    aspect.save(path("x.aspect"));
    aspect.save(path("x.aspectx"));
    CalibrationAspect legacy(services_);
    legacy.load(path("x.aspect"));
    EXPECT_NE(legacy.item(9, "T1"), nullptr);
    EXPECT_EQ(legacy.item(8, "RPM"), nullptr);
    CalibrationAspect current(services_);
    current.load(path("x.aspectx"));
    EXPECT_NE(current.item(8, "RPM"), nullptr);
}

TEST_F(AspectFiles, AFailedContainerSaveIsNoSuccess)
{
    CalibrationAspect aspect(services_);
    aspect.setIdentities({vdf_->identity()});
    // A folder where the file should go: the write cannot succeed.
    std::filesystem::create_directories(folder_ / "taken.aspect");
    EXPECT_THROW(aspect.save(path("taken.aspect")), korr::Exception);
    // The parent folder does not exist; save reports this by throwing and does not pass it over.
    EXPECT_THROW(aspect.save(path("missing/x.aspect")), korr::Exception);
}

TEST(CalibrationAspectTest, SecondAlternativeNameAndNegativesApply)
{
    std::shared_ptr<Vdf> vdf = sampleVdf();
    vdf->findTable("T1")->setName("Renamed twice");
    // The one name in common is "Older", second in this list and second among the Item's
    // alternatives. A match that tried just the first entry of either list would miss it.
    vdf->findTable("Renamed twice")->setOldNames({"Other", "Older"});
    Calibration target(*vdf);
    CalibrationAspect aspect;
    CalibrationAspect::ItemPtr item = aspect.createItem(9, "Gone");
    *item = itemOf({3}, {"1", "2", "3"});
    item->name = "Gone";
    item->alternatives = {"Unknown", "Older"};
    aspect.applyTo(target);
    EXPECT_EQ(target.vdf()->findTable("Renamed twice")->getText(2, &target), "3");

    // A negative element reads back as one number.
    Item negative = itemOf({3}, {"-5", "0", "-0.25"});
    Item back;
    back.dims = negative.dims;
    ASSERT_TRUE(back.parseValuesText(negative.valuesText())) << negative.valuesText().toUtf8();
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_EQ(back.values[0].toDouble(), -5.0);
    EXPECT_EQ(back.values[2].toDouble(), -0.25);
    EXPECT_EQ(back.texts[0], "-5");
}

} // namespace aspect_test
