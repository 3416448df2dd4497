// Number formats, function strings, enumerations, user scalars and fuel
// scalars.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/FuelScalars.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"
#include "ecu/values/FunctionString.h"
#include "ecu/values/NumberFormat.h"
#include "platform/zephrin5/Zephrin5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;
using vellora::testing::valueObjectIndexOf;
namespace T = VarType;

// A definition with a memory calibration attached, so an option created in vdf has bytes that a
// test sets with cal.poke and a scalar then reads. Members are built in declaration order, so vdf
// exists before cal takes its address, and vdf is destroyed last.
struct ScalingFixture
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
    ScalingFixture() { vdf.attachCalibration(&cal); }

    // The option belongs to the definition, so callers only borrow the pointer. Data type 11
    // passes 1 as the second address argument and any other type passes 2; the calls in these
    // tests all use 11 and poke single bytes.
    Option* option(const char* name, std::uint32_t address, std::uint32_t dataType = 11)
    {
        Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(dataType);
        o->setAddress(address, dataType == 11 ? 1 : 2);
        return o;
    }
};

// Listens to the archive's warnings and appends each text to out. The listener holds out by
// reference, so out must live as long as warnings can be raised. The returned vector is a copy
// made at connect time, so later reports show up only in out.
std::vector<std::string> reportsOf(VdfArchive& ar, std::vector<std::string>& out)
{
    ar.warnings().connect([&out](const korr::String& t) { out.push_back(t.toStdString()); });
    return out;
}

// ---- Number formats -------------------------------------------------------------

TEST(NumberFormatTest, ExamplesAndRules)
{
    struct Case
    {
        const char* format;
        Var value;
        const char* text;
    };
    // The pattern's last digit sets the rounding step: 3.3 under "#.5" lands on 3.5, 13 under
    // "##5" on 15, and 1234 under "#0" on 1230. A leading minus forces a sign and 9s pad with
    // zeros, so 7 gives +07, while -2.5 rounds away from zero to -03. 1e300 clamps to the largest
    // signed 64-bit integer.
    const Case cases[] = {
        {"#.##", Var::ofDouble(3.14159), "3.14"},
        {"#.5", Var::ofDouble(3.3), "3.5"},
        {"#.5", Var::ofDouble(3.1), "3.0"},
        {"#0", Var::ofInt32(1234), "1230"},
        {"##5", Var::ofInt32(13), "15"},
        {"-99", Var::ofInt32(7), "+07"},
        {"99", Var::ofDouble(-2.5), "-03"},
        {"00000000", Var::ofInt32(5), "+inf"},
        {"x", Var(255, T::UInt8), "0xFF"},
        {"b", Var(5, T::UInt8), "0b00000101"},
        // A factor below 1 with a point: the fraction is 0, never a
        // division by zero.
        {"00.#", Var::ofDouble(1234.5), "1230.0"},
        // Out-of-range and NaN values have defined results.
        {"#", Var::ofDouble(std::numeric_limits<double>::quiet_NaN()), "0"},
        {"#", Var::ofDouble(1e300), "9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat(c.format).format(c.value).toStdString(), c.text) << c.format;
}

// A refused pattern does not reset the object: whatever was parsed before the bad character stays
// in force, and format() still works with it.
TEST(NumberFormatTest, ABrokenRuleKeepsTheStateReached)
{
    NumberFormat f;
    EXPECT_FALSE(f.parse("0.0"));
    // The first 0 has already divided the factor by ten and the point has been seen, so parsing
    // stopped after the point.
    EXPECT_DOUBLE_EQ(f.factor(), 0.1);
    EXPECT_TRUE(f.hasPoint());
    // 12 x 0.1 + 0.5 truncates to 1, shown as 1 / 0.1 with a zero fraction.
    EXPECT_EQ(NumberFormat("0.0").format(Var::ofInt32(12)).toStdString(), "10.0");
    // parse() reports failure through its return value, while the constructor takes a bad pattern
    // without complaint. Each pattern gets a new object, so no state carries over from the one
    // before.
    for (const char* bad : {"5.5", "55", "1-", "#.#x", "..", "#.5#"})
        EXPECT_FALSE(NumberFormat().parse(bad)) << bad;
    // Each leading zero divides the factor by ten, so eight of them bring it to about 1e-8. The
    // table above shows that such a format prints +inf.
    NumberFormat eight("00000000");
    EXPECT_LT(eight.factor(), 1e-7);
    // The q stops the parse at once, so the # behind it is never counted.
    EXPECT_EQ(NumberFormat("q#").integerDigits(), 0);
    NumberFormat copy = NumberFormat("-9.5");
    EXPECT_TRUE(copy.alwaysSign());
    EXPECT_EQ(copy.fractionUnit(), 5);
    NumberFormat odd;
    // The cast stores a mode that format() has no branch for; the answer is the text "Error", not
    // an exception.
    odd.setMode(NumberFormat::Mode(7));
    EXPECT_EQ(odd.format(Var::ofInt32(1)).toStdString(), "Error");
}

// ---- Function strings -----------------------------------------------------------

FunctionStringPtr offLowHigh()
{
    FunctionStringPtr fs(new FunctionString);
    // The entries are given out of order, 20 then 0 then 10, and the lookups still find the right
    // neighbours.
    fs->setEntries({{Var::ofInt32(20), Var(), "High"},
                    {Var::ofInt32(0), Var(), "Off"},
                    {Var::ofInt32(10), Var(), "Low"}});
    fs->setDefaultText("?");
    return fs;
}

TEST(FunctionStringTest, NearestAndRangeModes)
{
    FunctionStringPtr fs = offLowHigh();
    // A tie goes to the lower entry: 5 lies midway between 0 and 10 and reads Off, while 5.01
    // reads Low. The two ends differ: -3 still takes the lowest entry, but 20.5, above the
    // highest, falls to the default text.
    const std::pair<double, const char*> nearest[] = {{-3, "Off"},   {5, "Off"},   {5.01, "Low"},
                                                      {14, "Low"},   {15.5, "High"}, {20, "High"},
                                                      {20.5, "?"}};
    for (const auto& [v, text] : nearest)
        EXPECT_EQ(fs->text(Var::ofDouble(v)).toStdString(), text) << v;

    FunctionString ranges;
    // In range mode the lower bound belongs to the entry and the upper does not, so 10 and 19.9
    // read Mid and 20 reads none. An entry without an upper bound is not compared exactly either:
    // 2.6 still finds the entry at 3.
    ranges.setRangeMatching(true);
    ranges.setEntries({{Var::ofInt32(10), Var::ofInt32(20), "Mid"}, {Var::ofInt32(3), Var(), "Three"}});
    ranges.setDefaultText("none");
    EXPECT_EQ(ranges.text(Var::ofInt32(10)).toStdString(), "Mid");
    EXPECT_EQ(ranges.text(Var::ofDouble(19.9)).toStdString(), "Mid");
    EXPECT_EQ(ranges.text(Var::ofInt32(20)).toStdString(), "none");
    EXPECT_EQ(ranges.text(Var::ofDouble(2.6)).toStdString(), "Three");
    EXPECT_EQ(FunctionString().text(Var::ofInt32(1)).toStdString(), "");
}

TEST(FunctionStringTest, ArchiveFormsRoundTrip)
{
    FunctionString fs;
    fs.setEntriesInOrder({{Var::ofInt32(9), Var(), "Off"}, {Var::ofDouble(1.5), Var::ofDouble(9), "On"}});
    fs.setDefaultText("dflt");
    korr::String text;
    {
        korr::ArchiveXml ar(korr::ArchiveWrite);
        {
            // The inner scope destroys the root element before writeToString runs, so the element
            // is finished by the time the document becomes text.
            korr::ArchiveElement root(L"function_string", ar);
            fs.serialize(ar);
        }
        ar.writeToString(text, false);
    }
    // The element names are part of the stored form. They are checked as text because a round trip
    // through the same code would still pass if both sides were renamed together.
    EXPECT_NE(text.find(L"error_text"), korr::String::npos);
    EXPECT_NE(text.find(L"<a_t>"), korr::String::npos);
    FunctionString back;
    // Starting with an entry shows that reading replaces the list: the size checked below is 2,
    // not 3.
    back.setEntries({{Var::ofInt32(1), Var(), "gone"}});
    {
        korr::ArchiveXml ar(korr::ArchiveRead);
        ar.readFromString(text);
        korr::ArchiveElement root(L"function_string", ar);
        back.serialize(ar);
    }
    // ASSERT instead of EXPECT, because the lines below index into the list and must not run on a
    // shorter one.
    ASSERT_EQ(back.entries().size(), 2u);
    // Stored order kept.
    EXPECT_TRUE(back.entries()[0].lower.isIdentical(Var::ofInt32(9)));
    EXPECT_TRUE(back.entries()[1].upper.isIdentical(Var::ofDouble(9)));
    EXPECT_EQ(back.entries()[1].text.toStdString(), "On");
    EXPECT_EQ(back.defaultText().toStdString(), "dflt");
}

TEST(FunctionStringTest, StoreItemsRoundTripSorted)
{
    ZP5_Session* session = ZP5_newSession();
    // The reference taken here is given back by ZP5_remRefCount at the end. The item and entry
    // handles come from this session, so they are used only before that call.
    ZP5_addRefCount(session);
    ZP5_Item* root = ZP5_getRoot(session);
    ZP5_appendItems(root, 120, 1);
    Zephrin5::Item item(ZP5_getItem(root, 120, 0));

    FunctionString fs;
    fs.setEntriesInOrder({{Var::ofInt32(7), Var::ofDouble(9.5), "B"}, {Var::ofInt32(2), Var(), "A"}});
    fs.setDefaultText("dflt");
    ASSERT_TRUE(fs.writeTo(item));
    ASSERT_TRUE(fs.writeTo(item)); // replaces the entries
    EXPECT_EQ(item.childCount(FunctionString::kEntryItem), 2u);
    FunctionString back;
    back.readFrom(item);
    ASSERT_EQ(back.entries().size(), 2u);
    EXPECT_EQ(back.defaultText().toStdString(), "dflt");
    // Reading from store items sorts by lower bound, so A at 2 comes before B at 7 although B was
    // written first. The archive form above keeps the stored order instead, 9 before 1.5.
    EXPECT_EQ(back.entries()[0].text.toStdString(), "A");
    // The bounds were written from Int32 values but come back as doubles; a missing upper bound
    // stays undefined and does not turn into 0.
    EXPECT_EQ(back.entries()[0].lower.code(), T::Double);
    EXPECT_TRUE(back.entries()[0].upper.isUndefined());
    EXPECT_EQ(back.entries()[1].upper.toDouble(), 9.5);
    // Only the 16-bit code (of the first entry written, "B"): an unsigned
    // 16-bit lower bound.
    ZP5_Item* entry = ZP5_getItem(item.handle(), FunctionString::kEntryItem, 0);
    ZP5_deleteValue(entry, FunctionString::kValueLower);
    back.readFrom(item);
    // The entry stored at index 0 is read back at index 1, because its bound 7 sorts after 2. With
    // the full value deleted, the bound can come only from the 16-bit code.
    EXPECT_TRUE(back.entries()[1].lower.isIdentical(Var(7, T::UInt16)));
    ZP5_remRefCount(session);
}

// ---- Enumerations ---------------------------------------------------------------

TEST(EnumerationTest, RangesStepsAndTexts)
{
    Enumeration e;
    // The ranges share the bound 10, which belongs to High alone because the upper end is
    // exclusive. For the same reason 20 has no text and gives "-", although maximum() reports 20.
    e.addRange("Low", Var::ofInt32(0), Var::ofInt32(10));
    e.addRange("High", Var::ofInt32(10), Var::ofInt32(20));
    EXPECT_EQ(e.rawToText(Var::ofDouble(9.99)).toStdString(), "Low");
    EXPECT_EQ(e.rawToText(Var::ofInt32(10)).toStdString(), "High");
    EXPECT_EQ(e.rawToText(Var::ofInt32(20)).toStdString(), "-");
    EXPECT_EQ(e.maximum().toDouble(), 20.0);
    EXPECT_EQ(e.minimum().toDouble(), 0.0);
    // The step counts entries, not raw units, and stops at both ends: 15 lies in High, so +5 stays
    // there and returns its lower bound 10, while -5 returns the first entry's 0. A value outside
    // all ranges, such as 99, also goes to the first entry.
    EXPECT_TRUE(e.adjustRaw(Var::ofInt32(15), 5).isIdentical(Var::ofInt32(10)));
    EXPECT_TRUE(e.adjustRaw(Var::ofInt32(15), -5).isIdentical(Var::ofInt32(0)));
    EXPECT_TRUE(e.adjustRaw(Var::ofInt32(99), 1).isIdentical(Var::ofInt32(0)));
    bool ok = true;
    // An unknown text returns the first entry's value 0, which is also the answer for Low, so only
    // the ok flag tells the two apart.
    EXPECT_TRUE(e.textToRaw("nothing", ok).isIdentical(Var::ofInt32(0)));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(e.textToRaw("High", ok).isIdentical(Var::ofInt32(10)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(e.rawType(), T::Int32);
    EXPECT_EQ(Enumeration().rawType(), T::Int32);
    EXPECT_TRUE(Enumeration().maximum().isUndefined());
    // The argument acts as a width to beat: High is wider than "ab", but no name is wider than
    // "abcde", so the result is "-".
    EXPECT_EQ(e.widestText("ab").toStdString(), "High");
    EXPECT_EQ(e.widestText("abcde").toStdString(), "-");

    FunctionStringPtr fs = e.toFunctionString();
    // Range matching is switched on here before the lookups: 12 lies inside High without being a
    // bound. The "-" for 25 shows that the invalid text travels along as the default text.
    fs->setRangeMatching(true);
    EXPECT_EQ(fs->text(Var::ofInt32(12)).toStdString(), "High");
    EXPECT_EQ(fs->text(Var::ofInt32(25)).toStdString(), "-");

    Enumeration ordered;
    ordered.addEntry("a", Var::ofInt32(-1));
    ordered.addEntry("b", Var::ofDouble(3.7));
    ordered.addEntry("c", Var::ofInt32(5));
    // Values are turned into unsigned integers and listed from the largest down: -1 wraps to the
    // top, then 5, then 3.7 cut to 3. The resulting order is a, c, b, not the order of adding.
    const auto list = ordered.toOrderedList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name.toStdString(), "a"); // 0xFFFF... is the largest
    EXPECT_EQ(list[1].value, 5u);
    EXPECT_EQ(list[2].value, 3u);
    EXPECT_EQ(list[2].position, 2);
}

TEST(EnumerationTest, UnnamedEnumerationTakesItsIndexName)
{
    Vdf vdf;
    for (int i = 0; i < 5; ++i)
        vdf.createEnumeration();
    Enumeration* e = vdf.enumerationAt(4);
    // The generated name counts from one, so index 4 gives 5. It depends on the place in a
    // definition, and an enumeration without a definition has an empty name.
    EXPECT_EQ(e->displayName().toStdString(), "Enumeration 5");
    EXPECT_EQ(e->name().toStdString(), "Enumeration 5");
    EXPECT_EQ(Enumeration().displayName().toStdString(), "");
}

TEST(EnumerationTest, RecordsAcrossVersions)
{
    Enumeration e(korr::String("Gear"), nullptr);
    e.addEntry("First", Var::ofDouble(1.9));
    e.addRange("Range", Var::ofInt32(10), Var::ofInt32(20));
    e.setInvalidString("n/a");
    e.setIdentifiers("ID", "", "");
    // The versions sit on both sides of each change in the record: 3.31 has neither ranges nor the
    // invalid string, 3.32 adds both, and 3.33 adds the identifiers.
    for (const int id : {vdfversion::v3(31), vdfversion::v3(32), vdfversion::v3(33), vdfversion::kCurrent}) {
        VdfArchive ar(id);
        std::vector<std::string> reports;
        // Connect before serializing, since the reports are raised while the record is being
        // written.
        reportsOf(ar, reports);
        e.serializeRecord(ar);
        Enumeration back;
        VdfArchive in;
        in.resetForReading(ar.data(), ar.size());
        // The reader chooses its layout by this version, so it must equal the one the record was
        // written with.
        in.setVersion(id);
        back.serializeRecord(in);
        // Nothing left over means that both directions agree on the fields; one written but not
        // read would leave bytes here.
        EXPECT_EQ(in.remaining(), 0u) << id;
        ASSERT_EQ(back.count(), 2) << id;
        if (id < vdfversion::v3(32)) {
            // Before 3.32 an entry holds one whole number, so 1.9 becomes 1 and the range 10 to 20
            // loses its upper bound. The invalid string is dropped too, and the reader keeps its
            // default "-".
            EXPECT_TRUE(back.valueAt(0).isIdentical(Var::ofInt32(1)));
            EXPECT_FALSE(back.entries()[1].isRange());
            EXPECT_EQ(back.invalidString().toStdString(), "-");
            EXPECT_EQ(reports.size(), 3u);
            EXPECT_EQ(reports[0], "Range based enumerations not supported in VDF versions prior to 3.32");
            EXPECT_EQ(reports[1], "Enumeration: invalid string not supported in VDF versions prior to 3.32");
        } else {
            EXPECT_TRUE(back.valueAt(0).isIdentical(Var::ofDouble(1.9)));
            EXPECT_TRUE(back.entries()[1].upper.isIdentical(Var::ofInt32(20)));
            EXPECT_EQ(back.invalidString().toStdString(), "n/a");
        }
        EXPECT_EQ(back.identifier().toStdString(), id >= vdfversion::v3(33) ? "ID" : "");
    }
}

TEST(EnumerationTest, HostileCountsAndLengths)
{
    // A count of 2^31 entries in a short record: the archive's error, no
    // allocation.
    VdfArchive ar(vdfversion::v3(33));
    korr::String name("E");
    ar.text(name);
    std::uint32_t huge = 0x80000000u;
    ar.uint32(huge);
    Enumeration e;
    VdfArchive in;
    in.resetForReading(ar.data(), ar.size());
    in.setVersion(vdfversion::v3(33));
    EXPECT_THROW(e.serializeRecord(in), korr::ArchiveException);

    // The oldest record: a negative name length is refused; earlier
    // entries stay.
    const std::uint8_t bytes[] = {2, 0, 5, 0, 2, 0, 'o', 'k', 6, 0, 0xFF, 0xFF};
    Enumeration old;
    VdfArchive oldIn;
    oldIn.resetForReading(bytes, sizeof bytes);
    // A try block in place of EXPECT_THROW lets the message be compared. ADD_FAILURE is reached
    // only when nothing is thrown.
    try {
        old.serializeOldestRecord(oldIn);
        ADD_FAILURE();
    } catch (const korr::Exception& error) {
        EXPECT_EQ(korr::String(error.what()).toStdString(), "Enumeration: Invalid length value");
    }
    // Entries go into the object as they are read, so a failed read leaves a partly filled
    // enumeration. A caller that needs all or nothing must discard it.
    ASSERT_EQ(old.count(), 1);
    EXPECT_TRUE(old.valueAt(0).isIdentical(Var(5, T::Int16)));

    VdfArchive out(vdfversion::v3(6));
    old.serializeOldestRecord(out);
    EXPECT_EQ(out.size(), 8u);
}

// ---- User scalars ---------------------------------------------------------------

TEST(UserScalarTest, StagesRunInOrderBothWays)
{
    ScalingFixture f;
    UserScalar* parent = f.vdf.createUserScalar();
    parent->setName("parent");
    parent->setScaled(true);
    parent->setM(Var::ofDouble(10.0));
    parent->setC(Var::ofDouble(1.0));
    UserScalar* us = f.vdf.createUserScalar();
    us->setScaled(true);
    us->setM(Var::ofDouble(2.0));
    us->setC(Var::ofDouble(3.0));
    // The parent is set by its index in the definition, not by pointer.
    us->setParent(parent->vdfIndex());
    // Own stage first, then the parent: (5 x 2 + 3) x 10 + 1.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(5)).toDouble(), 131.0);
    // The inverse undoes the parent first: (131 - 1) / 10 = 13, then (13 - 3) / 2 = 5.
    EXPECT_DOUBLE_EQ(us->applyInverse(Var::ofDouble(131.0)).toDouble(), 5.0);
    // The two stages fold into one line: m = 2 x 10 = 20 and c = 3 x 10 + 1 = 31, so 5 again gives
    // 20 x 5 + 31 = 131.
    const auto [m, c] = us->linearScale();
    EXPECT_DOUBLE_EQ(m.toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(c.toDouble(), 31.0);
    EXPECT_DOUBLE_EQ(us->scalingInfo().evaluate(Var::ofInt32(5)).toDouble(), 131.0);
    EXPECT_TRUE(us->isIncreasing());
    // Not scaled: values pass unchanged, text parses as a double.
    UserScalar* plain = f.vdf.createUserScalar();
    EXPECT_TRUE(plain->apply(Var::ofInt32(7)).isIdentical(Var::ofInt32(7)));
    EXPECT_TRUE(plain->valueFromText("2.5").isIdentical(Var::ofDouble(2.5)));
    // Without a format string there is no text for the value, only "-". With "#.#", 2.25 rounds up
    // to 2.3.
    EXPECT_EQ(plain->formatValue(Var::ofInt32(1)).toStdString(), "-");
    plain->setFormatString("#.#");
    EXPECT_EQ(plain->formatValue(Var::ofDouble(2.25)).toStdString(), "2.3");
    EXPECT_EQ(plain->decimals(), 1);
    // Slot 1 is the parent, and the option test below finds the scale and offset options in slots
    // 2 and 3. Slot 5 is out of range here.
    EXPECT_THROW(plain->getDependency(5), std::out_of_range);
    EXPECT_EQ(us->getDependency(1), parent);
}

TEST(UserScalarTest, DisplayUnitsConvertLastAndFirstBack)
{
    ScalingFixture f;
    // Supplies the conversion between C and F that the display units below rely on.
    f.vdf.setUnitSystem(korr::units::UnitSystem::createDefault());
    UserScalar* us = f.vdf.createUserScalar();
    us->setScaled(true);
    us->setM(Var::ofDouble(0.5));
    us->setC(Var::ofDouble(-40.0));
    us->setUnits(UnitsRecord("C", "temperature"));
    us->setDisplayUnits(UnitsRecord("F", "temperature"));
    // (100 x 0.5 - 40) C = 50 F.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(100)).toDouble(), 50.0);
    // Backwards the unit conversion comes first: 50 F is 10 C, and (10 + 40) / 0.5 = 100.
    EXPECT_DOUBLE_EQ(us->applyInverse(Var::ofDouble(50.0)).toDouble(), 100.0);
    EXPECT_TRUE(us->unitConversionActive());
    EXPECT_EQ(us->unitsRecord().unit.toStdString(), "F");
    // Another quantity: no conversion, the native units.
    us->setDisplayUnits(UnitsRecord("kPa", "pressure"));
    // Pressure does not match the temperature of the native units, so the result stays at 100 x
    // 0.5 - 40 = 10 and is labelled C.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(100)).toDouble(), 10.0);
    EXPECT_FALSE(us->unitConversionActive());
    EXPECT_EQ(us->unitsRecord().unit.toStdString(), "C");
    // An override takes the place of the scalar's own units in nativeUnits().
    us->setOverrideUnits(UnitsRecord("K", "temperature"));
    EXPECT_EQ(us->nativeUnits().unit.toStdString(), "K");
}

// Option indexes count all value objects of the definition together, as
// every option reference does; here the options are not the first ones.
TEST(UserScalarTest, OptionStages)
{
    ScalingFixture f;
    Parameter* before = f.vdf.createParameter();
    before->setName("before");
    f.option("first option", 0x13);
    Option* scale = f.option("scale", 0x10);
    Option* offset = f.option("offset", 0x11);
    // Among all value objects scale comes third, after the parameter and the first option, hence
    // index 2. Its vdfIndex counts only options and is 1, so passing that to setScaleOption would
    // select a different object.
    ASSERT_EQ(valueObjectIndexOf(f.vdf, scale), 2);
    ASSERT_EQ(scale->vdfIndex(), 1);
    UserScalar* us = f.vdf.createUserScalar();
    us->setScaled(true);
    us->setScaleOption(valueObjectIndexOf(f.vdf, scale));
    us->setOffsetOption(valueObjectIndexOf(f.vdf, offset));
    EXPECT_EQ(us->scaleOptionObject(), scale);
    EXPECT_EQ(us->offsetOptionObject(), offset);
    us->setScaleOptionFactor(Var::ofDouble(8.0));
    // With multiplies off, the scale stage is the factor divided by the option value, not their
    // product.
    us->setScaleOptionMultiplies(false);
    us->setOffsetOptionFactor(Var::ofDouble(0.5));
    // Dividing with a zero option value: k1 itself.
    f.cal.poke(0x10, {0});
    f.cal.poke(0x11, {4});
    // After a poke the cached option values are dropped, so that apply() works from the new bytes.
    // The setter calls further down need no such reset.
    us->resetCache();
    // The offset is 4 x 0.5 = 2 throughout the calibrated cases.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(1)).toDouble(), 8.0 + 2.0);
    f.cal.poke(0x10, {2});
    us->resetCache();
    // Now 8 / 2 = 4 is the multiplier.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(1)).toDouble(), 4.0 + 2.0);
    // A zero effective multiplier becomes 1.
    us->setScaleOptionMultiplies(true);
    us->setScaleOptionFactor(Var::ofInt32(0));
    // The product 2 x 0 would wipe out the raw value; with 1 in its place, 3 passes through and
    // gains the offset 2.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(3)).toDouble(), 3.0 + 2.0);
    // Without a calibration the default option values serve.
    f.vdf.attachCalibration(nullptr);
    us->setScaleOptionFactor(Var::ofDouble(1.0));
    us->setDefaultScale(Var::ofDouble(3.0));
    us->setDefaultOffset(Var::ofDouble(1.0));
    // The defaults still go through the factors: the scale is 3 x 1 = 3 and the offset 1 x 0.5 =
    // 0.5, so 2 gives 6.5.
    EXPECT_DOUBLE_EQ(us->apply(Var::ofInt32(2)).toDouble(), 6.0 + 0.5);
    EXPECT_EQ(us->getDependency(2), scale);
    EXPECT_EQ(us->getDependency(3), offset);
    // Removing a value object before them moves the indexes with the objects.
    f.vdf.removeParameter(before->vdfIndex());
    // The scalar refers to options by index, so removing an object in front must lower the stored
    // index from 2 to 1. Otherwise it would point at the next object.
    EXPECT_EQ(us->scaleOption(), 1);
    EXPECT_EQ(us->scaleOptionObject(), scale);
    EXPECT_EQ(us->offsetOptionObject(), offset);
}

TEST(UserScalarTest, SolveOptionValues)
{
    UserScalar us;
    auto r = us.solveOptionValues(Var::ofInt32(0), Var::ofInt32(0), Var::ofInt32(1), Var::ofInt32(1));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), "Not an option user scalar");
    // Any index of 0 or more marks the stage as driven by an option. The scalar has no definition
    // here, so the solver works without resolving the indexes.
    us.setScaleOption(0);
    us.setOffsetOption(1);
    us.setScaleOptionFactor(Var::ofDouble(2.0));
    // The arguments are two points, (0, 10) and (10, 50). The slope is 40 / 10 = 4, which the
    // factor 2 splits into an option value of 2; the line meets raw 0 at 10.
    r = us.solveOptionValues(Var::ofInt32(0), Var::ofDouble(10), Var::ofInt32(10), Var::ofDouble(50));
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.scaleOptionValue, 2.0); // slope 4 = s x 2
    EXPECT_DOUBLE_EQ(r.offsetOptionValue, 10.0);
    us.setScaleOptionMultiplies(false);
    us.setOffsetOptionMultiplies(false);
    // Both points have the value 0, so slope and offset are both 0 and neither division is
    // possible. The offset's message is the one reported, and the results fall back to 1 and 0.
    r = us.solveOptionValues(Var::ofInt32(0), Var::ofDouble(0), Var::ofInt32(10), Var::ofDouble(0));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), "Offset divisor: divide by zero");
    EXPECT_DOUBLE_EQ(r.scaleOptionValue, 1.0);
    EXPECT_EQ(r.offsetOptionValue, 0.0);
    // Without an offset option the scale's own failure becomes visible.
    us.setOffsetOption(-1);
    r = us.solveOptionValues(Var::ofInt32(0), Var::ofDouble(0), Var::ofInt32(10), Var::ofDouble(0));
    EXPECT_EQ(r.error.toStdString(), "Scalar divisor: divide by zero");
}

TEST(UserScalarTest, ParentChainsOf255AcceptedLongerAndLoopsRefused)
{
    Vdf vdf;
    for (int i = 0; i < 300; ++i)
        vdf.createUserScalar();
    // 1 -> 2 -> ... -> 255: a chain of 255 from index 1.
    for (int i = 1; i < 255; ++i)
        vdf.userScalarAt(i)->setParent(i + 1);
    vdf.userScalarAt(0)->setParent(1);
    // Index 0 is accepted because the chain that starts at its new parent has exactly 255 members.
    EXPECT_EQ(vdf.userScalarAt(0)->parent(), 1);
    // One more link: 256 from index 1.
    vdf.userScalarAt(255)->setParent(256);
    // -1 means no parent. It is set here so that the check after the refusal has a known value to
    // find.
    vdf.userScalarAt(299)->setParent(-1);
    try {
        // The chain has no loop, only 256 members from index 1, yet it is refused with the same
        // exception and text as a circular one.
        vdf.userScalarAt(299)->setParent(1);
        ADD_FAILURE();
    } catch (const RecursiveUserScalarException& error) {
        EXPECT_EQ(korr::String(error.what()).toStdString(),
                  "Cannot set a circular user scalar reference");
    }
    EXPECT_EQ(vdf.userScalarAt(299)->parent(), -1);
    vdf.userScalarAt(10)->setParent(20);
    // 10 already leads to 20, so this link would close a loop. The refusal leaves 20 with its
    // earlier parent 21.
    EXPECT_THROW(vdf.userScalarAt(20)->setParent(10), RecursiveUserScalarException);
    EXPECT_EQ(vdf.userScalarAt(20)->parent(), 21);
    EXPECT_THROW(vdf.userScalarAt(7)->setParent(7), RecursiveUserScalarException);
}

TEST(UserScalarTest, DynamicParentFollowsTheOption)
{
    ScalingFixture f;
    // The parameter in front makes the option's value object index differ from its option index,
    // as in the option stage test.
    f.vdf.createParameter()->setName("before");
    Option* units = f.option("units", 0x20);
    Enumeration* e = f.vdf.createEnumeration();
    e->addEntry("kPa", Var::ofInt32(0));
    e->addEntry("psi", Var::ofInt32(1));
    units->setEnumerationIndex(e->vdfIndex());
    UserScalar* kpa = f.vdf.createUserScalar();
    kpa->setName("kPa");
    UserScalar* psi = f.vdf.createUserScalar();
    psi->setName("psi");
    UserScalar* us = f.vdf.createUserScalar();
    // The parent is looked up in steps: the option's byte gives an enumeration entry, and that
    // entry's text names the user scalar. So 1 leads to psi and 0 to kPa, while 7 has no entry and
    // yields no parent.
    us->setDynamicUnitsOption(valueObjectIndexOf(f.vdf, units));
    EXPECT_EQ(us->dynamicUnitsOptionObject(), units);
    f.cal.poke(0x20, {1});
    EXPECT_EQ(us->parentUserScalar(), psi);
    f.cal.poke(0x20, {0});
    EXPECT_EQ(us->parentUserScalar(), kpa);
    f.cal.poke(0x20, {7});
    EXPECT_EQ(us->parentUserScalar(), nullptr);
}

TEST(UserScalarTest, RecordLayoutsAndVersionRules)
{
    UserScalar us(korr::String("Boost"), nullptr);
    us.setUnits(UnitsRecord("kPa"));
    us.setM(Var::ofDouble(0.25));
    us.setScaled(true);
    // Only the number is stored: this scalar has no definition in which option 3 would have to
    // exist.
    us.setDynamicUnitsOption(3);
    us.setFormatString("#.#");
    us.setHidden(true);
    us.setAttribute("k", "v");
    us.setIdentifiers("I", "L", "D");
    // Layout A up to V3.15: 207 bytes without a function table.
    for (const int id : {vdfversion::v3(2), vdfversion::v3(15)}) {
        VdfArchive ar(id);
        us.serializeRecord(ar);
        // The size is the same at both versions although dynamic units, format string and
        // attributes are set, so this layout has no room for them.
        EXPECT_EQ(ar.size(), 207u) << id;
        UserScalar back;
        VdfArchive in;
        in.resetForReading(ar.data(), ar.size());
        in.setVersion(id);
        back.serializeRecord(in);
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_TRUE(back.m().isIdentical(Var::ofDouble(0.25)));
        EXPECT_EQ(back.units().unit.toStdString(), "kPa");
    }
    VdfArchive old(vdfversion::v3(26));
    std::vector<std::string> reports;
    reportsOf(old, reports);
    us.serializeRecord(old);
    // Version 3.26 lies just below the first of these limits, so each unsupported feature is
    // reported once. The vectors are compared whole, which makes the order of the reports part of
    // the check.
    const std::vector<std::string> expected = {
        "Dynamic user scalar units cannot be stored in Vdf file versions < 3.27",
        "Boost: Format strings cannot be stored for User Scalars in Vdf file versions < 3.29",
        "User Scalar Hidden flag not supported in Vdf file versions < 3.33",
        "User Scalar Attributes not supported in Vdf file versions < 3.33",
        "User Scalar: 'Identifier' field not supported in VDF versions prior to 3.33",
        "User Scalar: 'LongIdentifier' field not supported in VDF versions prior to 3.33",
        "User Scalar: 'DisplayIdentifier' field not supported in VDF versions prior to 3.33",
    };
    EXPECT_EQ(reports, expected);
    // Layout B keeps everything from V3.33, with a function table.
    auto table = std::make_shared<FunctionTable>();
    table->append(Var::ofInt32(0), Var::ofDouble(1.0));
    us.setFunctionTable(table);
    VdfArchive b(vdfversion::v3(33));
    us.serializeRecord(b);
    UserScalar back;
    VdfArchive in;
    in.resetForReading(b.data(), b.size());
    in.setVersion(vdfversion::v3(33));
    back.serializeRecord(in);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(back.isHidden());
    EXPECT_EQ(back.dynamicUnitsOption(), 3);
    ASSERT_NE(back.functionTable(), nullptr);
    EXPECT_EQ(back.functionTable()->size(), 1u);
    // The record carries the format string, and the reader builds the formatter again from it.
    ASSERT_NE(back.formatter(), nullptr);
    EXPECT_EQ(back.attribute("k").toStdString(), "v");
    // The oldest export record.
    VdfArchive oldest(vdfversion::v3(6));
    us.setFunctionTable(nullptr);
    us.serializeOldestRecord(oldest);
    EXPECT_EQ(oldest.size(), 20u + 6 + 4 + 4 + 3);
    UserScalar legacy;
    VdfArchive legacyIn;
    legacyIn.resetForReading(oldest.data(), oldest.size());
    legacy.serializeOldestRecord(legacyIn);
    EXPECT_EQ(legacy.name().toStdString(), "Boost");
    EXPECT_TRUE(legacy.scaled());
    // The oldest record does not carry the dynamic units option, so the reader is left with -1,
    // meaning none, and not with 3.
    EXPECT_EQ(legacy.dynamicUnitsOption(), -1);
}

// ---- Fuel scalars ---------------------------------------------------------------

// A fuel map stand-in: 2 axes (speed, load) of the given sizes, the speed
// axis's values from a list.
class FakeAxis : public Parameter
{
public:
    FakeAxis(std::vector<double> values) : values_(std::move(values)) {}
    int siteCount(ICalibration* = nullptr) const override { return int(values_.size()); }
    Var getReal(int element, ICalibration* = nullptr) override
    {
        // at() throws for an element beyond the list, so a wrong position computed by a scalar
        // fails the test and does not read stray memory.
        return Var::ofDouble(values_.at(std::size_t(element)));
    }

private:
    std::vector<double> values_;
};

// Supplies just what the fuel scalars ask of a map: its units, its two axes and the position of an
// element on them. It holds borrowed axis pointers, so the axes must outlive it; the tests declare
// them first.
class FakeFuelMap : public Parameter
{
public:
    FakeFuelMap(const char* units, FakeAxis* speed, FakeAxis* load)
        : speed_(speed), load_(load)
    {
        setUnits(UnitsRecord(units));
    }
    MetaObject* axis(int index, ICalibration* = nullptr) const override
    {
        return index == 0 ? speed_ : index == 1 ? load_ : nullptr;
    }
    // Elements run along the load axis first. With three load columns, element 3 is row 3 / 3 = 1
    // and column 3 % 3 = 0, the first load at the second speed. The load axis needs at least one
    // site, since its size is the divisor.
    bool positionsOf(int element, AxisPositions& positions, ICalibration* = nullptr) const override
    {
        const int columns = load_->siteCount();
        positions.count = 2;
        positions.index[0] = std::uint32_t(element / columns);
        positions.index[1] = std::uint32_t(element % columns);
        return true;
    }

private:
    FakeAxis* speed_;
    FakeAxis* load_;
};

TEST(FuelScalarTest, PulseWidthAndDutyCycle)
{
    ScalingFixture f;
    FakeAxis speed({3000.0, 6000.0});
    FakeAxis load({0.0, 50.0, 100.0});
    FakeFuelMap map("bits", &speed, &load);
    // Built while the definition holds no options, so it shows the behaviour without a time base.
    PulseWidthScalar noOptions(&f.vdf, &map);
    EXPECT_EQ(noOptions.name().toStdString(), "Pulse Width");
    EXPECT_EQ(noOptions.units().unit.toStdString(), "ms");
    EXPECT_FALSE(noOptions.scalingFlag());
    // No time base option: raw bits are microseconds.
    EXPECT_DOUBLE_EQ(noOptions.apply(Var::ofInt32(5000), 0).toDouble(), 5.0);

    // The options stay in the definition from one pass to the next, so each newly added name must
    // win over those before it, and "mspb" ranks highest. All three share address 0x30, so one
    // poke serves whichever is chosen.
    for (const char* name : {"inj microsec/bit", "microsec/bit", "mspb"}) {
        f.option(name, 0x30, 11);
        PulseWidthScalar pw(&f.vdf, &map);
        ASSERT_NE(pw.timeBaseOption(), nullptr);
        EXPECT_EQ(pw.timeBaseOption()->name().toStdString(), name);
    }
    f.cal.poke(0x30, {4}); // 4 microseconds per bit ("mspb" is read)
    PulseWidthScalar pw(&f.vdf, &map);
    // 1250 bits x 4 microseconds are 5000 microseconds, or 5 ms.
    EXPECT_DOUBLE_EQ(pw.apply(Var::ofInt32(1250), 0).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(pw.applyInverse(Var::ofDouble(5.0), 0).toDouble(), 1250.0);
    // 6000 rpm (row 1) and 5 ms with cycle factor 1.0: 50 %.
    DutyCycleScalar duty(1.0, &f.vdf, &map);
    EXPECT_EQ(duty.name().toStdString(), "Duty Cycle");
    // Element 3 lies in the 6000 rpm row, where one revolution takes 10 ms, so 5 ms fills half of
    // it.
    EXPECT_DOUBLE_EQ(duty.apply(Var::ofInt32(1250), 3).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(duty.applyInverse(Var::ofDouble(50.0), 3).toDouble(), 1250.0);

    // Load correction: 0 and 255 off, 128 halves the first load column.
    Option* ld0 = f.option("LD0MPC", 0x31, 11);
    PulseWidthScalar corrected(&f.vdf, &map);
    // The load correction option takes slot 6, which lies beyond the slots a plain user scalar
    // offers.
    EXPECT_EQ(corrected.getDependency(6), ld0);
    for (const std::uint8_t b : {std::uint8_t(0), std::uint8_t(255)}) {
        f.cal.poke(0x31, {b});
        EXPECT_DOUBLE_EQ(corrected.apply(Var::ofInt32(1000), 0).toDouble(), 4.0);
    }
    f.cal.poke(0x31, {128});
    // At load 0 the factor is 128 / 256 = 0.5, so 1000 x 4 microseconds = 4 ms becomes 2 ms. It
    // rises to 1 at the last load: element 2 keeps 4 ms, and element 1, halfway along, gets 0.75
    // and 3 ms.
    EXPECT_DOUBLE_EQ(corrected.apply(Var::ofInt32(1000), 0).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(corrected.apply(Var::ofInt32(1000), 2).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(corrected.apply(Var::ofInt32(1000), 1).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(corrected.applyInverse(Var::ofDouble(2.0), 0).toDouble(), 1000.0);

    // A time base of 0: both inverses give 0.
    f.cal.poke(0x30, {0});
    // The inverse would have to divide by the time base, so a zero is answered with 0.0 instead.
    EXPECT_TRUE(corrected.applyInverse(Var::ofDouble(2.0), 0).isIdentical(Var::ofDouble(0.0)));
    EXPECT_TRUE(duty.applyInverse(Var::ofDouble(2.0), 0).isIdentical(Var::ofDouble(0.0)));
}

TEST(FuelScalarTest, MillisecondsAndDegenerateAxes)
{
    ScalingFixture f;
    FakeAxis speed({0.0});
    FakeAxis load({10.0});
    FakeFuelMap map("MS", &speed, &load);
    f.option("LD0MPC", 0x31, 11);
    PulseWidthScalar pw(&f.vdf, &map);
    // The units are recognised in capitals as well. Raw values then already are milliseconds and
    // pass through without a time base.
    EXPECT_TRUE(pw.fuelInMilliseconds());
    EXPECT_TRUE(pw.apply(Var::ofInt32(7), 0).isIdentical(Var::ofInt32(7)));
    // One load breakpoint: the only row is scaled by b / 256.
    f.cal.poke(0x31, {64});
    // 64 / 256 = 0.25, so 8 ms becomes 2 ms. With a single breakpoint there is no span to
    // interpolate over.
    EXPECT_DOUBLE_EQ(pw.apply(Var::ofInt32(8), 0).toDouble(), 2.0);
    // Zero engine speed: 0 % and a zero inverse, no infinities.
    DutyCycleScalar duty(2.0, &f.vdf, &map);
    EXPECT_DOUBLE_EQ(duty.apply(Var::ofInt32(8), 0).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(duty.applyInverse(Var::ofDouble(10.0), 0).toDouble(), 0.0);
    auto copy = duty.clone();
    // The cast relies on clone() returning the same class as the original; the cycle factor must
    // come along with it.
    EXPECT_DOUBLE_EQ(static_cast<DutyCycleScalar&>(*copy).cycleFactor(), 2.0);
}

TEST(FuelScalarTest, DisplayModeTexts)
{
    ScalingFixture f;
    FakeAxis speed({3000.0});
    FakeAxis load({0.0});
    FakeFuelMap map("bits", &speed, &load);
    PulseWidthScalar pw(&f.vdf, &map);
    struct Case
    {
        // A plain integer, so that the table can also hold numbers that are no valid mode, such as
        // 3 and -1.
        std::int32_t mode;
        Var value;
        std::optional<std::string> text; // none: the object's own numbers
    };
    // In mode 0 only values strictly within 1e-7 of zero read as infinity, and zero itself counts
    // as positive; 1e-7 exactly keeps its number. Mode 1 rounds a double, 254.6 to 255, and prints
    // it 64 bits wide, while a UInt8 gets two digits. An infinite value has no integer form and
    // gives "Error".
    const Case cases[] = {
        {0, Var::ofDouble(0.0), "+inf"},
        {0, Var::ofDouble(-1e-8), "-inf"},
        {0, Var::ofDouble(5e-8), "+inf"},
        {0, Var::ofDouble(1e-7), std::nullopt},
        {0, Var::ofDouble(-1e-7), std::nullopt},
        {0, Var::ofDouble(2.5), std::nullopt},
        {1, Var::ofDouble(254.6), "0x00000000000000FF"},
        {1, Var(0xAB, VarType::UInt8), "0xAB"},
        {2, Var(5, VarType::UInt8), "0b00000101"},
        {1, Var::ofDouble(std::numeric_limits<double>::infinity()), "Error"},
        {3, Var::ofDouble(2.5), "Error"},
        {-1, Var::ofDouble(0.0), "Error"},
    };
    for (const Case& c : cases) {
        pw.setDisplayMode(c.mode);
        const std::optional<korr::String> text = pw.modeText(c.value);
        // This must stop the test on a mismatch, because the comparison below dereferences c.text.
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.mode << " " << c.value.toString();
        if (text)
            EXPECT_EQ(text->toStdString(), *c.text) << c.mode;
    }

    // The same texts reach the object the scalar is lent to, and a copy keeps
    // the mode.
    DutyCycleScalar duty(1.0, &f.vdf, &map);
    duty.setDisplayMode(2);
    EXPECT_EQ(static_cast<DutyCycleScalar&>(*duty.clone()).displayMode(), 2);
    pw.setDisplayMode(0);
    map.setUserScalar(&pw);
    EXPECT_EQ(map.rawToText(Var::ofInt32(0)).toStdString(), "+inf");
    // Without a time base option, 100 bits are 100 microseconds, shown as 0.100 ms. The value is
    // not near zero, so mode 0 leaves the text to the map.
    EXPECT_EQ(map.rawToText(Var::ofInt32(100)).toStdString(), "0.100");
    // The map only borrows the scalar. Locals are destroyed in reverse order, so pw goes before
    // map, and the map must not be left pointing at it.
    map.setUserScalar(nullptr);
}

} // namespace
