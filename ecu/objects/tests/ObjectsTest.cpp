/*
 * Exercises the objects of an ECU definition: raw, real and text conversion, element addressing,
 * links between objects, strings and address ranges. A test lets a Vdf create objects and then
 * follows values both ways, from poked bytes through getRaw and rawToText, and from texts or reals
 * through rawFromReal or textToRaw back to bytes checked with peek. Objects name each other by
 * their index in the definition, so the order of creation inside a test is part of its setup.
 * Tests that read or write bytes use Fixture, which ties a definition to a calibration in memory,
 * while a plain Vdf serves the others.
 */
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ComString.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/PinNames.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;
namespace T = VarType;

// A definition with an attached in-memory calibration.
struct Fixture
{
    // Must stay declared before cal: members are built in declaration order and cal is given the
    // address of vdf. Destruction runs the other way, so the calibration goes first.
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
    Fixture() { vdf.attachCalibration(&cal); }

    // Creates a parameter whose element size is derived from the data type code: 1 byte for 10, 11
    // and 35, 2 bytes for 6, 7 and 9, and 4 bytes for every other code. A type of another width
    // needs its own entry here or a direct setAddress call, as the 2-byte code 27 gets in
    // CommsCodeTexts. Tests use the returned pointer without deleting it.
    Parameter* parameter(const char* name, std::uint32_t address, std::uint32_t dataType)
    {
        Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(dataType);
        const std::uint32_t size = dataType == 11 || dataType == 10 || dataType == 35 ? 1
                                   : dataType == 7 || dataType == 9 || dataType == 6  ? 2
                                                                                      : 4;
        p->setAddress(address, size);
        return p;
    }
};

// ---- MetaObject and VdfItem ----

TEST(VdfItemTest, CategoriesAndFilters)
{
    Vdf vdf;
    // Eight categories make 0 to 7 the valid indices, so 7 below is the last one.
    for (int i = 0; i < 8; ++i)
        vdf.createCategory();
    Parameter* p = vdf.createParameter();
    p->addCategory(3);
    p->addCategory(7);
    // The repeated 7 and the -1 leave the list unchanged, which is why the count stays at 2.
    p->addCategory(7);
    p->addCategory(-1);
    EXPECT_EQ(p->categoryCount(), 2);
    EXPECT_TRUE(p->isInCategory(vdf.categoryAt(7)));
    EXPECT_FALSE(p->isInCategory(vdf.categoryAt(4)));
    // A category outside a definition has index -1. The parameter was offered -1 above, so this
    // also shows that -1 does not turn into a membership that unattached categories would match.
    Category loose;
    EXPECT_EQ(loose.vdfIndex(), -1);
    EXPECT_FALSE(p->isInCategory(&loose));
    // category() takes a position in the parameter's own list, not a definition index: position 1
    // holds category 7, and position 2 is past the end and gives null.
    EXPECT_EQ(p->category(1), vdf.categoryAt(7));
    EXPECT_EQ(p->category(2), nullptr);

    Profile* profile = vdf.createProfile();
    // A profile without further setup matches an empty filter as well as -1 and -2, but not a
    // number that is not its own.
    EXPECT_TRUE(profile->matchesFilter({}));
    EXPECT_TRUE(profile->matchesFilter({-1}));
    EXPECT_TRUE(profile->matchesFilter({-2}));
    EXPECT_FALSE(profile->matchesFilter({5}));
    // Calibration objects: profile membership.
    EXPECT_TRUE(p->matchesFilter({-1}));
    // While the parameter had no profiles, -1 matched it. Tied to profile 2, it is no longer
    // matched by -1, but a list containing 2 does match.
    p->setProfiles({2});
    EXPECT_FALSE(p->matchesFilter({-1}));
    EXPECT_TRUE(p->matchesFilter({-3, 2}));
}

TEST(VdfItemTest, DynamicNameFollowsTheSourceValue)
{
    Fixture f;
    Option* mode = f.vdf.createOption();
    mode->setName("mode");
    mode->setDataType(11);
    mode->setAddress(0x10, 1);
    Enumeration* e = f.vdf.createEnumeration();
    e->addEntry(Var::ofInt32(0), "-");
    e->addEntry(Var::ofInt32(1), "Idle");
    e->addEntry(Var::ofInt32(2), "Cruise");
    mode->setEnumerationIndex(e->vdfIndex());
    Table* table = f.vdf.createTable();
    table->setName("table 1");
    // The table's shown name now takes a path of its own: the option's raw byte is read from the
    // calibration, turned into text by the enumeration, and that text stands in for the name. With
    // nothing poked yet, the table keeps its own name.
    table->setDynamicNameSource(0); // the first value object: mode

    EXPECT_EQ(table->displayName(), "table 1");
    f.cal.poke(0x10, {1});
    EXPECT_EQ(table->displayName(), "Idle");
    EXPECT_EQ(table->text(MetaObject::TextKind::DisplayName), "Idle");
    EXPECT_EQ(table->text(MetaObject::TextKind::Name), "table 1");
    // Found by its current display name.
    EXPECT_EQ(f.vdf.findTable("Idle"), table);
    // The name is worked out from the current byte on each request, so a poke is enough to change
    // it and no notification is sent here.
    f.cal.poke(0x10, {2});
    EXPECT_EQ(table->displayName(), "Cruise");
    // Switching dynamic names off changes what is shown but not the link: dependency 0 still leads
    // to the option afterwards.
    f.vdf.setDynamicNamesEnabled(false);
    EXPECT_EQ(table->displayName(), "table 1");
    EXPECT_EQ(table->getDependency(0), mode);
    EXPECT_EQ(table->getDependency(9), nullptr); // the axis has no such kind
    // An index within the class's range that has nothing behind it gives null, as with 9 on the
    // table. One past the range throws, and an option's range ends at 2.
    EXPECT_THROW(mode->getDependency(3), std::out_of_range);
}

TEST(MetaObjectTest, ElementsOfAMap)
{
    Vdf vdf;
    Map* map = vdf.createMap();
    map->setDataType(7);
    map->setAddress(0x100, 2);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(4);
    AxisPositions positions;
    // 0x10E is 14 bytes past the start, and 14 / 2 gives element 7. The second axis runs fastest,
    // so with 4 columns 7 = 1 * 4 + 3, which is position 1 on the first axis and 3 on the second.
    EXPECT_EQ(map->elementAt(0x10E, &positions), 7);
    EXPECT_EQ(positions.count, 2);
    EXPECT_EQ(positions.index[0], 1u);
    EXPECT_EQ(positions.index[1], 3u);
    // 3 * 4 elements of 2 bytes make 24 (0x18) bytes, so 0x118 is the first address outside the
    // map.
    EXPECT_EQ(map->byteSize(), 24u);
    EXPECT_EQ(map->elementAt(0xFF), -1);
    EXPECT_EQ(map->elementAt(0x118), -1); // past the last element
    AxisPositions back;
    EXPECT_TRUE(map->positionsOf(7, back));
    EXPECT_EQ(back.index[0], 1u);
    EXPECT_EQ(back.index[1], 3u);
    EXPECT_EQ(map->siteOffset({1, 3}), 7);
    EXPECT_EQ(map->siteOffset({}), 0);
    // The limit applies to the combined offset, not to each axis: 9 * 4 + 0 = 36 is cut to the
    // last element, 11. Cutting the axis position to 2 first would have given 8.
    EXPECT_EQ(map->siteOffset({9, 0}), 11);
}

TEST(MetaObjectTest, ZeroSizesGiveNoElement)
{
    Vdf vdf;
    Map* map = vdf.createMap();
    // An element size of 0 cannot divide an address difference, so the lookup has to answer -1
    // before doing that arithmetic.
    map->setAddress(0x100, 0);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(4);
    EXPECT_EQ(map->elementAt(0x104), -1);
    map->setAddress(0x100, 2);
    // Now the element size is valid but one axis is empty. The map has 3 * 0 = 0 elements, so even
    // its start address belongs to none.
    map->axisObject(1).setCount(0);
    EXPECT_EQ(map->elementAt(0x100), -1);
    AxisPositions positions;
    EXPECT_FALSE(map->positionsOf(5, positions));
    // A failed lookup leaves no positions behind, so a caller that looks at count sees nothing to
    // use.
    EXPECT_EQ(positions.count, 0);
}

TEST(MetaObjectTest, TextKindsAndRegisteredTypeNames)
{
    Vdf vdf;
    Option* option = vdf.createOption();
    option->setName("gear");
    option->setDescription("the gear");
    option->setAttribute("_v", "3");
    EXPECT_EQ(option->text(MetaObject::TextKind::Description), "the gear");
    EXPECT_EQ(option->text(MetaObject::TextKind::TypeName), "vellora::Option");
    EXPECT_EQ(option->text(MetaObject::TextKind::ValueAttribute), "3");
    // A kind that has no text gives an empty string instead of an error.
    EXPECT_EQ(option->text(MetaObject::TextKind(9)), "");
    // The name is registered for the C++ type, not for one definition, and it reaches an option
    // that already exists.
    registerObjectTypeName(typeid(Option), "Option");
    EXPECT_EQ(option->text(MetaObject::TextKind::TypeName), "Option");
}

// Accepts objects through their base class and keeps the pointer, so the test can tell that the
// very object it passed arrived.
struct EcuObjectOnly : korr::Visitor, korr::VTarget<EcuObject>
{
    MetaObject* seen = nullptr;
    bool visit(EcuObject* object) override
    {
        seen = object;
        return true;
    }
};

// Has a target for strings and one for general values. The two overloads return different results,
// so the outcome of accept reveals which one ran, besides the counters.
struct StringAndComType : korr::Visitor, korr::VTarget<EcuString>, korr::VTarget<ComType>
{
    int strings = 0;
    int values = 0;
    // The comma operator counts the call first and then yields the result after it.
    bool visit(EcuString*) override { return ++strings, true; }
    bool visit(ComType*) override { return ++values, false; }
};

TEST(MetaObjectTest, VisitorsGetTheMostSpecificTarget)
{
    Vdf vdf;
    EcuString* text = vdf.createEcuString();
    EcuObjectOnly ecuOnly;
    // The visitor has no target for strings, so the string falls back to its base class EcuObject.
    EXPECT_TRUE(text->accept(ecuOnly));
    EXPECT_EQ(ecuOnly.seen, text);
    StringAndComType both;
    // A string picks the EcuString overload and a table, having no overload of its own here, picks
    // ComType. One count in each shows that a single overload runs per accept, not every one that
    // would fit.
    text->accept(both);
    EXPECT_FALSE(vdf.createTable()->accept(both));
    EXPECT_EQ(both.strings, 1);
    EXPECT_EQ(both.values, 1);
    korr::Visitor nothing;
    // With no target that fits, accept throws instead of returning false, since false is a
    // legitimate answer of a visit.
    EXPECT_THROW(text->accept(nothing), std::bad_cast);
}

// A description import sets the raw type, the sign, the byte order and the
// bit shift after the address: the object reads its values with them.
TEST(EcuObjectTest, TheRawFieldFollowsSettersAfterTheAddress)
{
    // One stored byte pattern, the setter that changes how it is read, and the number it then
    // stands for.
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::function<void(Parameter&)> set;
        std::int64_t value;
    };
    const Case cases[] = {
        {"signed raw type",
         {0xFB},
         [](Parameter& p) {
             p.setRawType(T::Int8);
             p.setFlag(EcuObject::kSigned, true);
         },
         -5},
        {"byte order",
         {0x12, 0x34},
         [](Parameter& p) { p.setEndianMode(EndianMode::BigEndian); },
         0x1234},
        {"bit shift", {0xF0}, [](Parameter& p) { p.setBitShift(-4); }, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // One byte selects the 8-bit type 11 and two bytes the 16-bit type 7, so the field's width
        // matches the pattern.
        Parameter* p = f.parameter("p", 0x20, c.bytes.size() == 1 ? 11 : 7);
        f.cal.poke(0x20, c.bytes);
        // Runs after the helper has already set the type and address, so a setter that failed to
        // refresh the field's layout would show up in the next check.
        c.set(*p);
        // 0xFB is 251, or 251 - 256 = -5 when signed. The bytes 12 34 read as 0x1234 with the high
        // byte first, where the low byte first would give 0x3412. 0xF0 with a shift of -4 moves
        // right on reading and gives 0x0F.
        EXPECT_EQ(p->getRaw(0, nullptr).toDouble(), double(c.value));
        // Written back the same way.
        f.cal.poke(0x20, std::vector<std::uint8_t>(c.bytes.size(), 0));
        // Writing must undo each step, for example moving 0x0F left again to 0xF0. The bytes were
        // zeroed first, so the old pattern cannot satisfy the comparison.
        EXPECT_TRUE(p->setRaw(Var::ofInt64(c.value), 0));
        EXPECT_EQ(f.cal.peek(0x20, c.bytes.size()), c.bytes);
    }
}

// ---- ComType ----

TEST(ComTypeTest, LinearScalingAndItsText)
{
    Fixture f;
    Parameter* p = f.parameter("temp", 0x20, 7);
    p->setScale(Var::ofDouble(0.1));
    p->setOffset(Var::ofInt32(-40));
    const Var real = p->realFromRaw(Var(500, T::UInt16));
    // real = raw * scale + offset: 500 * 0.1 - 40 = 10.
    EXPECT_EQ(real.toDouble(), 10.0);
    EXPECT_EQ(p->rawToText(Var(500, T::UInt16)), "10");
    // As a floating point value the object shows one decimal for a scale of 0.1. Raw 505 gives
    // 50.5 - 40 = 10.5, and the way back is (10.5 + 40) / 0.1 = 505.
    p->setFloatingPoint(true);
    EXPECT_EQ(p->decimals(), 1);
    EXPECT_EQ(p->rawToText(Var(505, T::UInt16)), "10.5");
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(10.5)).payload(), 505u);
}

// An object's format text is a number format: it gives the texts of values
// and the decimals, follows changes of the text and is copied with the
// object.
TEST(ComTypeTest, FormatTextsShowValues)
{
    // The raw value is a signed 64-bit number so that one table can hold cases for signed and
    // unsigned types alike.
    struct Case
    {
        std::uint32_t dataType;
        double m;
        bool floating;
        const char* format;
        std::int64_t raw;
        const char* text;
        int decimals;
    };
    // Raw 1234 at 0.1 is 123.4: "#.999" fills it to three decimals, while "9999.9" pads the whole
    // part to four digits. In the last two cases 600 * 0.5 = 300 is 0x012C, and -3 * 0.5 = -1.5
    // rounds away from zero to -2, whose 16-bit pattern is 0xFFFE.
    const Case cases[] = {
        // m = 1 keeps the raw type: the hexadecimal digits of a uint16.
        {7, 1.0, false, "x", 255, "0x00FF", 0},
        {7, 0.1, true, "#.999", 1234, "123.400", 3},
        {7, 0.1, true, "9999.9", 1234, "0123.4", 1},
        {11, 1.0, false, "-99", 7, "+07", 0},
        {11, 1.0, false, "b", 5, "0b00000101", 0},
        // A scaled integral value in hexadecimal: the whole number, in the
        // smallest integer type holding the object's range (-16384 to
        // 16383.5), not the bits of a double.
        {9, 0.5, false, "x", -3, "0xFFFE", 0},
        {9, 0.5, false, "x", 600, "0x012C", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Fixture f;
        Parameter* p = f.parameter("value", 0x20, c.dataType);
        p->setScale(Var::ofDouble(c.m));
        p->setFloatingPoint(c.floating);
        p->setFormatText(c.format);
        ASSERT_NE(p->formatter(), nullptr);
        // The cast hands over the bit pattern and the object's raw type gives it its meaning, so
        // -3 survives the unsigned step.
        const Var raw(std::uint64_t(c.raw), p->rawType());
        EXPECT_EQ(p->rawToText(raw).toUtf8(), c.text);
        EXPECT_EQ(p->decimals(), c.decimals);
        const Var real = p->realFromRaw(raw);
        // Decimals of -1 leave the choice to the object's own format. The routes from raw and from
        // real, and the clone, must all agree on the text.
        EXPECT_EQ(p->formatRealWithDecimals(real, -1).toUtf8(), c.text);
        EXPECT_EQ(p->formatReal(real).toUtf8(), c.text);
        const std::unique_ptr<MetaObject> copy = p->clone();
        EXPECT_EQ(copy->rawToText(raw).toUtf8(), c.text);
    }

    Fixture f;
    Parameter* p = f.parameter("word", 0x20, 7);
    EXPECT_EQ(NumberFormat("x").format(Var(255, T::UInt16)), "0x00FF");
    p->setFormatText("x");
    EXPECT_EQ(p->rawToText(Var(255, T::UInt16)), NumberFormat("x").format(Var(255, T::UInt16)));
    EXPECT_EQ(p->describeRange(), "0x0000 to 0xFFFF");
    EXPECT_EQ(p->getText(0), "0x0000");
    // Given decimals format the value themselves.
    p->setScale(Var::ofDouble(0.1));
    p->setFloatingPoint(true);
    p->setFormatText("#.999");
    // 1.25 lies exactly halfway between 1.2 and 1.3 and comes out as 1.2, the even digit. The next
    // check passes -1, so 15 * 0.1 = 1.5 goes through "#.999" instead.
    EXPECT_EQ(p->formatRealWithDecimals(Var::ofDouble(1.25), 1), "1.2");
    EXPECT_EQ(p->formatRaw(Var(15, T::UInt16), -1), "1.500");
    // The copy has a formatter of its own; the text gone, so is the formatter.
    const std::unique_ptr<MetaObject> copy = p->clone();
    p->setFormatText("");
    EXPECT_EQ(p->formatter(), nullptr);
    // Without a formatter the decimals come from the scale again, which gives 1 for 0.1.
    EXPECT_EQ(p->decimals(), 1);
    EXPECT_EQ(p->rawToText(Var(15, T::UInt16)), "1.5");
    EXPECT_EQ(copy->rawToText(Var(15, T::UInt16)), "1.500");
}

// A scaling source that formats, or is floating point, decides the text; one
// that does neither (as the unit scalars of imported descriptions) leaves it
// to the object's own format.
TEST(ComTypeTest, ScalingSourcesAndOwnFormats)
{
    Fixture f;
    Parameter* p = f.parameter("pressure", 0x20, 7);
    p->setFormatText("#.99");
    UserScalar* scalar = f.vdf.createUserScalar();
    scalar->setM(Var::ofDouble(2.0));
    scalar->setScaled(true);
    p->setScalingSourceIndex(scalar->vdfIndex());
    // All three checks show the same real, 10 * 2 = 20, so a different text can come only from the
    // choice of format.
    EXPECT_EQ(p->rawToText(Var(10, T::UInt16)), "20.00");
    scalar->setFormatString("#.9");
    EXPECT_EQ(p->rawToText(Var(10, T::UInt16)), "20.0");
    scalar->setFormatString("");
    scalar->setFloatingPoint(true);
    // Floating point: the object's formatter through the decimals -1 path.
    EXPECT_EQ(p->rawToText(Var(10, T::UInt16)), "20.00");
}

TEST(ComTypeTest, ReciprocalScaling)
{
    Fixture f;
    Parameter* p = f.parameter("rpm", 0x20, 7);
    p->setReciprocal(true);
    p->setScale(Var::ofDouble(60000000));
    p->setOffset(Var::ofDouble(0));
    // The real is scale / raw, so raw 0 has no value: the result is undefined and its text empty.
    EXPECT_TRUE(p->realFromRaw(Var(0, T::UInt16)).isUndefined());
    EXPECT_EQ(p->rawToText(Var(0, T::UInt16)), "");
    // 60000000 / 1000 = 60000, and the same division turns 60000 back into 1000.
    EXPECT_EQ(p->realFromRaw(Var(1000, T::UInt16)).toDouble(), 60000.0);
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(60000)).payload(), 1000u);
    // The way back has a division by zero too, but a real of 0 is answered with raw 0 and not with
    // an undefined value.
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(0)).payload(), 0u);
}

TEST(ComTypeTest, RealToRawClampsAndRounds)
{
    Fixture f;
    Parameter* p = f.parameter("byte", 0x20, 11);
    struct Case
    {
        double real;
        std::uint64_t raw;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Out-of-range reals, infinities included, stop at the nearest limit of the type instead of
    // wrapping, and halves round up here: 12.5 becomes 13.
    const Case cases[] = {{-5, 0}, {300, 255}, {12.5, 13}, {12.4, 12}, {inf, 255}, {-inf, 0}};
    for (const Case& c : cases) {
        const Var raw = p->rawFromReal(Var::ofDouble(c.real));
        EXPECT_EQ(raw.code(), T::UInt8) << c.real;
        EXPECT_EQ(raw.payload(), c.raw) << c.real;
    }
    // NaN has no nearest limit, so it gives an undefined value where the infinities were clamped.
    EXPECT_TRUE(p->rawFromReal(Var::ofDouble(std::nan(""))).isUndefined());
    Parameter* s = f.parameter("signed", 0x30, 9);
    // The cast back to a signed number works because the payload holds a signed value extended to
    // 64 bits. The next check, -2.5 to -3, shows that halves round away from zero and not simply
    // upwards.
    EXPECT_EQ(std::int64_t(s->rawFromReal(Var::ofDouble(-40000)).payload()), -32768);
    EXPECT_EQ(std::int64_t(s->rawFromReal(Var::ofDouble(-2.5)).payload()), -3);
}

TEST(ComTypeTest, BitObjects)
{
    Fixture f;
    Parameter* bit = f.parameter("flag", 0x40, 11);
    // A mask with a single bit makes the object an on/off value.
    bit->setMask(0x08);
    bool ok = false;
    for (const char* off : {"off", "OFF", "No", "no", "0"}) {
        const Var raw = bit->textToRaw(off, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(raw.payload(), 0u) << off;
    }
    // The raw value keeps the bit at its place in the byte, so "On" is 8 and not 1.
    EXPECT_EQ(bit->textToRaw("On", ok).payload(), 8u);
    EXPECT_EQ(bit->textToRaw("yes", ok).payload(), 8u);
    EXPECT_TRUE(bit->textToRaw("", ok).isUndefined());
    EXPECT_EQ(bit->rawToText(Var(8, T::UInt8)), "On");
    EXPECT_EQ(bit->rawToText(Var(0, T::UInt8)), "Off");
    // Writing the bit keeps the byte's other bits.
    f.cal.poke(0x40, {0xF9});
    // Writing reads the byte, changes the masked bit and stores the rest as it was: 0xF9 without
    // 0x08 is 0xF1, and setting the bit brings 0xF9 back.
    EXPECT_TRUE(bit->setText("off", 0));
    EXPECT_EQ(f.cal.peek(0x40, 1)[0], 0xF1);
    EXPECT_TRUE(bit->setText("on", 0));
    EXPECT_EQ(f.cal.peek(0x40, 1)[0], 0xF9);
}

TEST(ComTypeTest, CommsCodeTexts)
{
    Fixture f;
    Parameter* target = f.parameter("target", 0x120, 7);
    Table* table = f.vdf.createTable();
    table->setName("tab");
    table->setDataType(7);
    table->setAddress(0x200, 2);
    // Four elements of 2 bytes cover 0x200 to 0x207, the range in which a code resolves to this
    // table.
    table->xAxis().setCount(4);
    Option* code = f.vdf.createOption();
    code->setName("code");
    code->setDataType(27); // cc16
    code->setAddress(0x50, 2);
    code->setCommCode(true);
    EXPECT_EQ(code->rawToText(Var(0, T::CC16)), "Empty");
    // In both cases the address is the code less 0x2000. 0x2120 leads to 0x120, the parameter.
    // 0x2204 leads to 0x204, which is 4 bytes into the table and so element 4 / 2 = 2.
    EXPECT_EQ(code->rawToText(Var(0x2120, T::CC16)), "target");
    EXPECT_EQ(code->rawToText(Var(0x2204, T::CC16)), "tab[2]");
    bool ok = false;
    EXPECT_EQ(code->textToRaw("target", ok).payload(), 0x2120u);
    EXPECT_EQ(target->vdfIndex(), 0);
    // Stored low byte first, these two bytes are 0x2204 again.
    f.cal.poke(0x50, {0x04, 0x22});
    EXPECT_EQ(code->commCodeTarget(0), table);
    // Removing the target leaves no stale pointer behind.
    f.vdf.removeTable(0);
    // The calibration still holds 0x2204, but no object covers that address any more, so the
    // lookup ends in null.
    EXPECT_EQ(code->commCodeTarget(0), nullptr);
}

TEST(ComTypeTest, LiteralsAreRawValues)
{
    Fixture f;
    Parameter* p = f.parameter("half", 0x20, 7);
    p->setScale(Var::ofDouble(0.5));
    bool ok = false;
    // A hexadecimal literal is taken as the raw value itself, while a decimal number is a real and
    // goes through the scale: 16 / 0.5 = 32.
    EXPECT_EQ(p->textToRaw("0x10", ok).payload(), 16u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p->textToRaw("16", ok).payload(), 32u);
    EXPECT_TRUE(p->textToRaw("junk", ok).isUndefined());
    EXPECT_FALSE(ok);
    p->setAuxWord(1);
    EXPECT_EQ(p->textToRaw("0x10", ok).payload(), 32u); // the literal is read as a real
}

TEST(ComTypeTest, EnumerationTextsAndRemapping)
{
    Fixture f;
    Option* gear = f.vdf.createOption();
    gear->setDataType(11);
    gear->setAddress(0x60, 1);
    // Six enumerations make the indices 3, 4 and 5 used below all valid.
    for (int i = 0; i < 6; ++i)
        f.vdf.createEnumeration();
    Enumeration* e = f.vdf.enumerationAt(3);
    e->addEntry(Var::ofInt32(1), "First");
    e->addEntry(Var::ofDouble(2.4), "Second");
    gear->setEnumerationIndex(3);
    EXPECT_EQ(gear->rawToText(Var(1, T::UInt8)), "First");
    bool ok = false;
    // Texts are matched without regard to case, and the entry's value 2.4 is rounded to the raw
    // value 2.
    EXPECT_EQ(gear->textToRaw("second", ok).payload(), 2u);
    EXPECT_FALSE(gear->isConvertibleToReal());
    EXPECT_EQ(gear->getDependency(2), e);
    EXPECT_THROW(gear->getDependency(3), std::out_of_range);
    // Remapping replaces the index only when it equals the first argument. The second call below
    // finds 4 instead of 3 and leaves it alone.
    gear->remapEnumeration(3, 5);
    EXPECT_EQ(gear->enumerationIndex(), 5);
    gear->setEnumerationIndex(4);
    gear->remapEnumeration(3, 5);
    EXPECT_EQ(gear->enumerationIndex(), 4);
}

// An enumeration index that names no enumeration leaves the values numeric
// both ways, so that captures and grids still carry the raw value.
TEST(ComTypeTest, AMissingEnumerationLeavesValuesNumeric)
{
    Fixture f;
    Option* gear = f.vdf.createOption();
    gear->setDataType(11);
    gear->setAddress(0x60, 1);
    gear->setEnumerationIndex(4);
    // Confirms the precondition: the index stays set although the definition has no enumeration to
    // go with it.
    ASSERT_EQ(gear->enumeration(), nullptr);
    EXPECT_EQ(gear->rawToText(Var(3, T::UInt8)), "3");
    bool ok = false;
    const Var raw = gear->textToRaw("3", ok);
    EXPECT_TRUE(ok);
    // isIdentical compares the type as well as the number, so the parsed value must already be a
    // uint8.
    EXPECT_TRUE(raw.isIdentical(Var(3, T::UInt8)));
    EXPECT_TRUE(gear->setText("7", 0));
    EXPECT_EQ(gear->getText(0), "7");
    // With no entries to search, a word cannot be turned into a value, and the failure is reported
    // through ok.
    gear->textToRaw("First", ok);
    EXPECT_FALSE(ok);
}

TEST(ComTypeTest, ReadAndWriteThroughTheCalibration)
{
    Fixture f;
    Parameter* p = f.parameter("word", 0x80, 6); // uint16, big-endian
    f.cal.poke(0x80, {0x12, 0x34});
    // getRaw hands the state kept for an address to the caller through its second argument.
    f.cal.setState(0x80, 0x80);
    std::uint8_t status = 0;
    EXPECT_EQ(p->getRaw(0, &status).payload(), 0x1234u);
    EXPECT_EQ(status, 0x80);
    // Without scaling the real is the raw value, so 0xABCD is stored as it is, high byte first.
    EXPECT_TRUE(p->setReal(Var::ofDouble(0xABCD), 0));
    EXPECT_EQ(f.cal.peek(0x80, 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
    // No calibration: status 7 and nothing read.
    Parameter loose(korr::String("loose"), nullptr);
    // The address is set so that the absent definition is the one reason for the failures that
    // follow.
    loose.setAddress(0x80, 2);
    EXPECT_TRUE(loose.getRaw(0, &status).isUndefined());
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(loose.setRaw(Var::ofInt32(1), 0));
}

TEST(ComTypeTest, UserScalarScalesAndCountsRevisions)
{
    Fixture f;
    Parameter* p = f.parameter("pressure", 0x20, 7);
    const std::int32_t before = f.vdf.scalingRevision();
    UserScalar* scalar = f.vdf.createUserScalar();
    EXPECT_EQ(f.vdf.scalingRevision(), before + 1);
    // Each of the three setters raises the revision by one. Together with the creation of the
    // scalar that makes four.
    scalar->setM(Var::ofDouble(2.0));
    scalar->setC(Var::ofDouble(1.0));
    scalar->setScaled(true);
    EXPECT_EQ(f.vdf.scalingRevision(), before + 4);
    p->setScalingSourceIndex(scalar->vdfIndex());
    // The scalar takes over the conversion: 10 * 2 + 1 = 21, and (21 - 1) / 2 = 10 on the way
    // back.
    EXPECT_EQ(p->realFromRaw(Var(10, T::UInt16)).toDouble(), 21.0);
    EXPECT_EQ(p->rawFromReal(Var::ofDouble(21.0)).payload(), 10u);
    EXPECT_EQ(p->getDependency(1), scalar);
    // With user scalars inactive the parameter falls back to its own scaling, which leaves 10 as
    // 10, although its source index is still set.
    f.vdf.setUserScalarsActive(false);
    EXPECT_EQ(p->realFromRaw(Var(10, T::UInt16)).toDouble(), 10.0);
}

TEST(ComTypeTest, RangesOfTheRawType)
{
    Fixture f;
    Parameter* p = f.parameter("span", 0x20, 11);
    p->setScale(Var::ofDouble(-1.0));
    // A negative scale turns the range round: raw 255 becomes -255, the minimum, and raw 0 the
    // maximum. The ends must therefore be ordered after scaling.
    EXPECT_EQ(p->minimum().toDouble(), -255.0);
    EXPECT_EQ(p->maximum().toDouble(), 0.0);
    Parameter* nibble = f.parameter("nibble", 0x21, 11);
    // The mask limits the raw range to what its bits can hold, here 0 to 15, not the 255 of the
    // whole byte.
    nibble->setMask(0x0F);
    Var low, high;
    nibble->rawRange(low, high);
    EXPECT_EQ(high.payload(), 0x0Fu);
    p->resetMinMax();
    // The reset puts the recorded minimum at the top of the range, so the first recorded value
    // replaces it. A single 7 then serves as both minimum and maximum.
    EXPECT_EQ(p->recordedMinimum().payload(), 255u);
    p->recordValue(Var(7, T::UInt8));
    EXPECT_EQ(p->recordedMinimum().payload(), 7u);
    EXPECT_EQ(p->recordedMaximum().payload(), 7u);
    Parameter* real = f.parameter("real", 0x24, 1); // float
    real->resetMinMax();
    EXPECT_EQ(real->recordedMinimum().toDouble(), 1e10);
    EXPECT_EQ(real->recordedMaximum().toDouble(), -1e10);
    // A float spans its type's whole range until raw limits narrow it (the
    // limits already read are dropped); an integer keeps its field's range.
    EXPECT_GT(real->maximum().toDouble(), 1e30);
    real->setFloatingPoint(true);
    real->setRawRange(-2.5, 4.0);
    EXPECT_EQ(real->minimum().toDouble(), -2.5);
    EXPECT_EQ(real->maximum().toDouble(), 4.0);
    Var realLow, realHigh;
    real->realRange(realLow, realHigh, 1, nullptr);
    EXPECT_EQ(realHigh.toDouble(), 4.0);
    // The masked integer takes no notice of the limits 2 and 5: its maximum stays 15.
    nibble->setRawRange(2, 5);
    EXPECT_EQ(nibble->maximum().toDouble(), 15.0);
}

TEST(ComTypeTest, DependencyIndicesPerClass)
{
    Vdf vdf;
    Parameter* p = vdf.createParameter();
    EXPECT_EQ(p->dependencyCount(), 4);
    EXPECT_EQ(p->getDependency(3), nullptr);
    Map* map = vdf.createMap();
    // Passing 1 reaches the definition's first and only map.
    p->setModifierMap(1);
    EXPECT_EQ(p->getDependency(3), map);
    // Written out because the message is checked as well as the type. FAIL ends the test if
    // nothing is thrown.
    try {
        p->getDependency(4);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Channel::getDependency");
    }
    EXPECT_EQ(vdf.createOption()->dependencyCount(), 3);
    EXPECT_EQ(vdf.createCategory()->dependencyCount(), 2);
    EXPECT_EQ(vdf.createProfile()->dependencyCount(), 1);
}

TEST(ComTypeTest, SteppingValues)
{
    Fixture f;
    Parameter* p = f.parameter("coarse", 0x20, 7);
    // 3.0 is raw 10. Raw 11 is 3.3 and still shows 3, and raw 12 is 3.6 and shows 4, so one step
    // up moves two raw values. Downwards, raw 9 (2.7) still shows 3 and raw 8 (2.4) shows 2.
    p->setScale(Var::ofDouble(0.3));
    // Shown values are whole numbers: a step moves the raw value until the
    // shown real changes.
    EXPECT_EQ(p->adjustReal(Var::ofDouble(3.0), 1).toDouble(), 4.0);
    EXPECT_EQ(p->adjustReal(Var::ofDouble(3.0), -1).toDouble(), 2.0);
    // A step that is not a number leaves the value as it was.
    EXPECT_EQ(p->adjustReal(Var::ofDouble(3.0), std::nan("")).toDouble(), 3.0);
    Parameter* byte = f.parameter("byte", 0x30, 11);
    // Raw steps are added and held at the limits of the type: 250 + 10 gives 255, where plain byte
    // arithmetic would wrap to 4.
    EXPECT_EQ(byte->adjustRaw(Var(250, T::UInt8), 10).payload(), 255u);
    EXPECT_EQ(byte->adjustRaw(Var(5, T::UInt8), -10).payload(), 0u);
    EXPECT_EQ(byte->adjustRaw(Var(5, T::UInt8), 2).payload(), 7u);
    Parameter* bit = f.parameter("bit", 0x31, 11);
    bit->setMask(0x04);
    // For a masked bit any step here switches between 0 and the mask, so the raw value goes from 0
    // to 4. The real value of the same bit goes from 0 to 1.
    EXPECT_EQ(bit->adjustRaw(Var(0, T::UInt8), 1).payload(), 4u);
    EXPECT_EQ(bit->adjustRaw(Var(4, T::UInt8), -1).payload(), 0u);
    EXPECT_EQ(bit->adjustReal(Var::ofInt32(0), 1).payload(), 1u);
    // The default of items that are not ECU objects: a percentage.
    Category c;
    // 200 plus 10 percent is 220 and 200 less 5 percent is 190. A comms code comes back with its
    // type and payload unchanged.
    EXPECT_EQ(c.adjustRaw(Var::ofDouble(200.0), 10).toDouble(), 220.0);
    EXPECT_EQ(c.adjustRaw(Var::ofInt32(200), -5).payload(), 190u);
    EXPECT_TRUE(c.adjustRaw(Var(0x2010, T::CC16), 10).isIdentical(Var(0x2010, T::CC16)));
}

// Resource names of each kind as a letter and the number ("O5"), with a
// record of the last kind asked.
struct LetteredPinNames : PinNames
{
    explicit LetteredPinNames(char letter) : letter(letter) {}
    korr::String textOf(std::int32_t id) const override
    {
        return korr::String(std::string(1, letter) + std::to_string(id));
    }
    // Answers 0 for a text that is too short or starts with another letter. What follows a
    // matching letter must parse as a number, because std::stoi throws otherwise.
    std::int32_t idOf(const korr::String& text) const override
    {
        const std::string utf8 = text.toUtf8();
        return utf8.size() > 1 && utf8[0] == letter ? std::stoi(utf8.substr(1)) : 0;
    }
    char letter;
};

PinNames& letteredPinNames(ICalibration&, PinKind kind)
{
    // Static, so the returned reference outlives the call. The kind is used directly as the index,
    // so the entries must stay in the order of PinKind's values.
    static LetteredPinNames names[] = {LetteredPinNames('S'), LetteredPinNames('P'),
                                       LetteredPinNames('A'), LetteredPinNames('O')};
    return names[int(kind)];
}

// The four input kinds show and read their values through the calibration's
// pin names of their kind; without any, and for a text the names do not
// know, the values are numbers.
TEST(ComTypeTest, InputKindsNameTheirValuesThroughTheCalibrationsPinNames)
{
    Fixture f;
    struct Case
    {
        const char* attribute;
        const char* text;
    };
    const Case cases[] = {{"swt_in", "S5"}, {"pwm_sel", "P5"}, {"a2d_in", "A5"}, {"out_pin", "O5"}};
    std::uint32_t address = 0x10;
    std::vector<Option*> options;
    // Gives each option a byte of its own holding 5. The attribute decides which kind of name it
    // will use, and the address moves on only after the poke, so the object and its byte stay
    // together.
    for (const Case& c : cases) {
        Option* o = f.vdf.createOption();
        o->setName(c.attribute);
        o->setDataType(10);
        o->setAddress(address, 1);
        o->setAttribute(c.attribute, "1");
        f.cal.poke(address++, {5});
        options.push_back(o);
    }
    f.vdf.objectsChanged();
    for (Option* o : options) {
        SCOPED_TRACE(o->name().toUtf8());
        EXPECT_EQ(o->getText(0), "5");
        bool ok = false;
        // A number typed for these kinds comes back as an int32, not in the option's own raw type.
        EXPECT_TRUE(o->textToRaw("7", ok).isIdentical(Var::ofInt32(7)));
    }

    // The names are attached after the options exist and have been read, so the same objects must
    // pick them up on the next request.
    f.cal.attachment<PinNameSource>().lookup = &letteredPinNames;
    for (std::size_t i = 0; i < options.size(); ++i) {
        Option* o = options[i];
        SCOPED_TRACE(o->name().toUtf8());
        EXPECT_EQ(o->getText(0).toUtf8(), cases[i].text);
        bool ok = false;
        EXPECT_TRUE(o->textToRaw(cases[i].text, ok).isIdentical(Var::ofInt32(5)));
        EXPECT_TRUE(ok);
        // No set of names recognises "-7", so it is read as a plain number.
        EXPECT_TRUE(o->textToRaw("-7", ok).isIdentical(Var::ofInt32(-7)));
        // Builds another name of the same kind, such as "S9", and expects the bare number 9 in the
        // byte.
        EXPECT_TRUE(o->setText(korr::String(std::string(1, cases[i].text[0]) + "9"), 0));
        EXPECT_EQ(f.cal.peek(o->baseAddress(), 1)[0], 9);
    }
}

// ---- Category ----

TEST(CategoryTest, ParentIndices)
{
    Vdf vdf;
    for (int i = 0; i < 7; ++i)
        vdf.createCategory();
    Category* c = vdf.categoryAt(0);
    // Indices that name no category are stored as -1. With seven categories, 7 is the first one
    // past the end and 6 the last valid one.
    c->setParent(-5);
    EXPECT_EQ(c->parentIndex(), -1);
    c->setParent(7);
    EXPECT_EQ(c->parentIndex(), -1);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->getDependency(1), nullptr);
    c->setParent(6);
    EXPECT_EQ(c->parentIndex(), 6);
    EXPECT_EQ(c->parent(), vdf.categoryAt(6));
    EXPECT_THROW(c->getDependency(2), std::out_of_range);
    c->setTitle("Axis Points");
    // The clone comes back as a general object, and asCategory gives access to the category's own
    // members. The parent is copied as an index.
    const auto copy = c->clone();
    EXPECT_EQ(copy->asCategory()->title(), "Axis Points");
    EXPECT_EQ(copy->asCategory()->parentIndex(), 6);
    EXPECT_EQ(copy->asCategory()->rawType(), T::UInt32);
    EXPECT_EQ(c->objectId(), VdfObjectId::Category);
}

// ---- Parameter tables, data streams, strings ----

TEST(ParameterTableTest, ElementsAreParameters)
{
    Fixture f;
    // Parameter 4 is a float and the others are uint16, so the table's raw type can reveal where
    // it comes from.
    for (int i = 0; i < 8; ++i)
        f.parameter("p", 0x100 + 4 * i, i == 4 ? 1 : 7);
    ParameterTable* table = f.vdf.createParameterTable();
    // An empty table has no element to take a type from and reports Double. With parameter 4 in
    // its first slot it reports Float.
    EXPECT_EQ(table->rawType(), T::Double);
    table->setParameters({4, -1, 7});
    EXPECT_EQ(table->siteCount(), 3);
    // -1 marks an empty slot: it counts as a site but has neither a value nor a text.
    EXPECT_TRUE(table->getRaw(1, nullptr).isUndefined());
    EXPECT_EQ(table->getText(1), "");
    // The elements follow two other dependencies, so slot n is dependency n + 2 and three slots
    // make five in all. The empty slot and the index past the end both give null.
    EXPECT_EQ(table->getDependency(2), f.vdf.parameterAt(4));
    EXPECT_EQ(table->getDependency(3), nullptr);
    EXPECT_EQ(table->getDependency(4), f.vdf.parameterAt(7));
    EXPECT_EQ(table->getDependency(5), nullptr);
    EXPECT_EQ(table->rawType(), T::Float);
    EXPECT_EQ(table->dependencyCount(), 5);
    // Removing a parameter renumbers the table's indices.
    f.vdf.removeParameter(5);
    // Taking out 5 moves parameter 7 down to 6 and leaves 4 alone. Taking out 4 itself then
    // empties its slot and moves 6 down to 5, while the number of slots stays the same.
    EXPECT_EQ(table->parameterIndices(), (std::vector<std::int16_t>{4, -1, 6}));
    EXPECT_EQ(table->getDependency(4), f.vdf.parameterAt(6));
    f.vdf.removeParameter(4);
    EXPECT_EQ(table->parameterIndices(), (std::vector<std::int16_t>{-1, -1, 5}));
}

TEST(DataStreamTest, NewStream)
{
    Vdf vdf;
    DataStream* stream = vdf.createDataStream();
    EXPECT_EQ(stream->name(), "Data Stream");
    EXPECT_EQ(stream->axisCount(), 1);
    EXPECT_TRUE(stream->isCommCode());
    stream->setElementCount(5);
    EXPECT_EQ(stream->siteCount(), 5);
    // A definition holds one data stream: asking for another returns the existing object.
    EXPECT_EQ(vdf.createDataStream(), stream);
}

TEST(EcuStringTest, TextsInBothWidths)
{
    Fixture f;
    EcuString* narrow = f.vdf.createEcuString();
    // The element size sets the width of a character unit: 1 stores the UTF-8 bytes, 2 stores
    // 16-bit units.
    narrow->setAddress(0x300, 1);
    narrow->setLength(6);
    EXPECT_TRUE(narrow->writeText("ab\xC3\xA9"));
    // The text takes four bytes, since its last character needs two, and spaces fill the field to
    // its length of 6.
    EXPECT_EQ(f.cal.peek(0x300, 6), (std::vector<std::uint8_t>{'a', 'b', 0xC3, 0xA9, ' ', ' '}));
    EXPECT_EQ(f.cal.lastState, 31);
    // The zero byte ends the text on reading, so the space still stored behind it is not returned.
    f.cal.poke(0x304, {0});
    EXPECT_EQ(narrow->value(), korr::String::fromUtf8("ab\xC3\xA9"));

    EcuString* wide = f.vdf.createEcuString();
    wide->setAddress(0x320, 2);
    wide->setLength(3);
    wide->setEndianMode(EndianMode::BigEndian);
    EXPECT_TRUE(wide->writeText("Hi"));
    EXPECT_EQ(f.cal.peek(0x320, 6), (std::vector<std::uint8_t>{0, 'H', 0, 'i', 0, ' '}));
    // Without a zero in the field the padding belongs to the value, hence the trailing space.
    EXPECT_EQ(wide->value(), "Hi ");
    // The byte order is applied on reading and the stored bytes stay as they are, so each unit
    // appears swapped: 0x0048 is read as 0x4800.
    wide->setEndianMode(EndianMode::LittleEndian);
    EXPECT_EQ(wide->value(), korr::String(L"\u4800\u6900\u2000"));

    EcuString* none = f.vdf.createEcuString();
    // Without an address there is nowhere to write, so the write reports failure and the value is
    // empty.
    none->setLength(4);
    EXPECT_FALSE(none->writeText("x"));
    EXPECT_EQ(none->value(), "");
    EcuString* odd = f.vdf.createEcuString();
    // An element size of 4 fits neither width, and the write is refused.
    odd->setAddress(0x340, 4);
    odd->setLength(2);
    EXPECT_FALSE(odd->writeText("x"));

    legacy::ComString old(korr::String("old"), &f.vdf);
    legacy::ComString::copyTo(*narrow, old);
    EXPECT_EQ(old.length(), 6);
    EXPECT_EQ(old.baseAddress(), 0x300u);
}

// A text longer than its field is cut between characters, never inside one.
TEST(EcuStringTest, ALongTextIsCutBetweenCharacters)
{
    Fixture f;
    EcuString* narrow = f.vdf.createEcuString();
    narrow->setAddress(0x400, 1);
    narrow->setLength(4);
    // The field has 4 bytes. "abc" plus a two-byte character needs 5, so that character is dropped
    // and a space fills its place. "x" plus a four-byte character leaves three spaces in the same
    // way. A letter placed straight after an escape must not be a hexadecimal digit, or the
    // compiler would read it as part of the escape.
    const struct
    {
        const char* text;
        std::vector<std::uint8_t> stored;
    } cases[] = {
        {"abcdef", {'a', 'b', 'c', 'd'}},
        // "é" (two bytes) would end past the field: left out.
        {"abc\xC3\xA9", {'a', 'b', 'c', ' '}},
        {"ab\xC3\xA9x", {'a', 'b', 0xC3, 0xA9}},
        // A three-byte and a four-byte character.
        {"a\xE2\x82\xAC\xE2\x82\xAC", {'a', 0xE2, 0x82, 0xAC}},
        {"\xF0\x9F\x98\x80x", {0xF0, 0x9F, 0x98, 0x80}},
        {"x\xF0\x9F\x98\x80", {'x', ' ', ' ', ' '}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(narrow->writeText(korr::String::fromUtf8(c.text)));
        // The field is not cleared between the cases, so the comparison also shows that each write
        // covers all four bytes.
        EXPECT_EQ(f.cal.peek(0x400, 4), c.stored);
    }

    EcuString* wide = f.vdf.createEcuString();
    wide->setAddress(0x420, 2);
    // The length counts 16-bit units, so this field is 4 bytes long.
    wide->setLength(2);
    wide->setEndianMode(EndianMode::LittleEndian);
    // U+1F600 is a surrogate pair: it does not fit after "x".
    EXPECT_TRUE(wide->writeText(korr::String::fromUtf8("x\xF0\x9F\x98\x80")));
    EXPECT_EQ(f.cal.peek(0x420, 4), (std::vector<std::uint8_t>{'x', 0, ' ', 0}));
    // In the other order the pair fills both units exactly, and the "x" is the part left out.
    EXPECT_TRUE(wide->writeText(korr::String::fromUtf8("\xF0\x9F\x98\x80x")));
    EXPECT_EQ(wide->value(), korr::String::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST(DataRangeListTest, AddsAnObjectWithItsDependencies)
{
    Vdf vdf;
    Parameter* input = vdf.createParameter();
    input->setAddress(0x10, 2);
    Table* table = vdf.createTable();
    table->setAddress(0x100, 2);
    table->xAxis().setCount(4);
    // Links the axis to the first parameter, which makes that parameter a dependency of the table.
    table->xAxis().setChannelIndex(0);
    DataRangeList list;
    list.addObject(*table);
    // Stops the test here if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(list.ranges().size(), 2u);
    EXPECT_EQ(list.ranges()[0], (DataRange{0x10, 2, 0}));
    // Four elements of 2 bytes make 8. The parameter's 2 bytes come first in the list although
    // only the table was added.
    EXPECT_EQ(list.ranges()[1], (DataRange{0x100, 8, 0}));
}

} // namespace
