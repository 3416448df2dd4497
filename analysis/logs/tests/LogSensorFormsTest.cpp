// Sensor information as the log data engine keeps it: its defaults, how it
// is built from an ECU object and shifted, its XML and store forms, copies
// and value texts.
#include "analysis/logs/LogSensorInfo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace logsensorformstest {

using lumo::LogSensorInfo;
using lumo::LogSensorInfoMixin;
using vellora::RationalFunction;
using vellora::Var;
using M = LogSensorInfoMixin;
namespace T = vellora::VarType;

// The coefficients stand for (gain x + offset) / (0 x + 1). The denominator is constantly 1, which
// is what makes the function linear.
RationalFunction linear(double gain, double offset)
{
    return RationalFunction(Var::ofDouble(gain), Var::ofDouble(offset), Var::ofDouble(0.0),
                            Var::ofDouble(1.0));
}

// Names bits 0 and 2 and leaves bit 1 out, so the value 5 (binary 101) gives both names.
vellora::BitString statusBits()
{
    vellora::BitString bits;
    bits.appendBit(0, "Ready");
    bits.appendBit(2, "Fault");
    return bits;
}

// Two entries for the single values 0 and 1, with a default text for any other value.
vellora::FunctionString gearNames()
{
    vellora::FunctionString strings;
    strings.setEntries({{Var::ofInt32(0), Var(), "N"}, {Var::ofInt32(1), Var(), "1st"}});
    strings.setRangeMatching(true);
    strings.setDefaultText("?");
    return strings;
}

// Two points, 0 to 100 and 10 to 200. Values between them are interpolated, so 5 gives 150. The
// default has no number, only the text shown for an empty value.
vellora::FunctionTable curve()
{
    vellora::FunctionTable table;
    table.append(Var::ofDouble(0.0), Var::ofDouble(100.0));
    table.append(Var::ofDouble(10.0), Var::ofDouble(200.0));
    table.setDefault(Var(), "no value");
    return table;
}

TEST(LogSensorDefaults, NewDescription)
{
    const LogSensorInfo sensor;
    EXPECT_EQ(sensor.identifier(), -1);
    EXPECT_EQ(sensor.byteSelect(), 10);
    EXPECT_EQ(sensor.rawSize(), 2u);
    EXPECT_EQ(sensor.mask(), 0u);
    EXPECT_EQ(sensor.minimum(), 0.0);
    EXPECT_EQ(sensor.maximum(), 0.0);
    EXPECT_TRUE(sensor.scaling().isIdentity());
    // Bit 12 is set from the start, so later checks of the kind mask the flags first or compare
    // with 0x1000.
    EXPECT_EQ(sensor.flags(), 0x1000u) << "bit 12 alone";
    EXPECT_EQ(sensor.enumerationKind(), 0);
    EXPECT_EQ(sensor.word(), 0);
    // -1 means none here, as it does for the identifier; 0 would be a valid index.
    EXPECT_EQ(sensor.itemIndex(), -1);
    EXPECT_TRUE(sensor.name().empty());
    EXPECT_TRUE(sensor.description().empty());
    EXPECT_TRUE(sensor.formatText().empty());
    EXPECT_FALSE(sensor.formatter());
    EXPECT_TRUE(sensor.lookupTable().empty());
    EXPECT_TRUE(sensor.functionString().entries().empty());
    EXPECT_TRUE(sensor.bitString().empty());
    EXPECT_TRUE(sensor.mathTokens().empty());
}

// ---- Built from an ECU object ----

struct ObjectCase
{
    const char* what;
    int conversion; // 0 linear, 1 reciprocal, 2 function table, 3 bit string, 4 table and bits
    std::uint16_t kind;
    std::uint32_t kindBits;
};

// The object carries a scale and an offset in every case, and the richer conversions are added on
// top. That shows which one wins when several are present: a table beats a bit string, and both
// beat the scaling.
TEST(LogSensorFromObject, TheFirstConversionThatApplies)
{
    const ObjectCase cases[] = {
        {"linear scaling", 0, 101, M::kLinearScaling},
        {"reciprocal scaling", 1, 288, M::kNonLinearScaling},
        {"function table", 2, 102, M::kFunctionTable},
        {"bit string", 3, 120, M::kBitString},
        {"a table before a bit string", 4, 102, M::kFunctionTable},
    };
    for (const ObjectCase& c : cases) {
        vellora::Vdf vdf;
        vellora::Parameter* object = vdf.createParameter();
        object->setName("Status");
        object->setDataType(5); // int32, least significant byte first
        object->setAddress(0x400, 4);
        object->setFlag(vellora::EcuObject::kSigned, true);
        object->setMask(0x00FF'FF00);
        object->setScale(Var::ofDouble(0.5));
        object->setOffset(Var::ofDouble(-10.0));
        object->setReciprocal(c.conversion == 1);
        // Case 4 gets its table here and its bit string below, which sets up the conflict between
        // the two.
        if (c.conversion == 2 || c.conversion == 4)
            object->setFunctionTable(std::make_shared<vellora::FunctionTable>(curve()));
        if (c.conversion >= 3)
            object->setBitString(statusBits());

        const LogSensorInfo sensor(*object);
        EXPECT_EQ(sensor.name(), korr::String("Status")) << c.what;
        EXPECT_EQ(sensor.enumerationKind(), 5) << c.what;
        EXPECT_TRUE(sensor.isSigned()) << c.what;
        EXPECT_EQ(sensor.mask(), 0x00FF'FF00u) << c.what;
        EXPECT_EQ(sensor.kind(), c.kind) << c.what;
        // Restricting the flags to the kind bits leaves out the others, such as the signed flag,
        // and proves that exactly one kind was chosen.
        EXPECT_EQ(sensor.flags() & M::kKindBits, c.kindBits) << c.what;
        // The identifier is not taken from the object; it stays at none until the description is
        // read from a store item.
        EXPECT_EQ(sensor.identifier(), -1) << c.what;
        switch (c.conversion) {
        case 0:
            // 0.5 x 100 - 10 = 40.
            EXPECT_EQ(sensor.toPhysicalDouble(100.0), 40.0) << c.what;
            break;
        case 1:
            // 0.5 / (x - 10)
            EXPECT_EQ(sensor.toPhysicalDouble(12.0), 0.25) << c.what;
            break;
        case 3:
            EXPECT_EQ(sensor.bitString(), statusBits()) << c.what;
            // The object's scale of 0.5 and offset of -10 must not be carried over, because the
            // bits are read from the raw value.
            EXPECT_TRUE(sensor.scaling().isIdentity()) << c.what;
            break;
        default:
            EXPECT_TRUE(sensor.hasLookupTable()) << c.what;
            // 5 lies halfway between the table's points, giving 150. Had the object's scaling been
            // applied first, the table would have seen 0.5 x 5 - 10 = -7.5.
            EXPECT_EQ(sensor.toPhysicalDouble(5.0), 150.0) << c.what;
            break;
        }
    }
}

TEST(LogSensorFromObject, RangeAsDoubles)
{
    vellora::Vdf vdf;
    vellora::Parameter* object = vdf.createParameter();
    object->setName("Boost");
    object->setAddress(0x10, 2);
    object->setScale(Var::ofDouble(0.5));
    object->setOffset(Var::ofDouble(0.0));
    // The same object is given each type in turn, so a range kept from the previous type would
    // show up.
    for (std::uint32_t type : {7u, 9u, 1u}) { // uint16, int16, float
        object->setDataType(type);
        const LogSensorInfo sensor(*object);
        EXPECT_EQ(sensor.minimum(), object->minimum().toDouble()) << type;
        EXPECT_EQ(sensor.maximum(), object->maximum().toDouble()) << type;
        // Guards against both limits being left at their default of 0, which the two comparisons
        // above would accept if the object's own range were empty.
        EXPECT_LT(sensor.minimum(), sensor.maximum()) << type;
    }
}

// ---- Shifts ----

struct ShiftCase
{
    const char* what;
    std::uint64_t mask;
    int shift;
    std::uint64_t shiftedMask;
    double raw;
    double physical; // own scaling 2x + 1 after the object's 0.5x - 10 after 2^shift
};

TEST(LogSensorShift, MovesTheMaskAndScales)
{
    // A positive shift moves the mask right and multiplies the raw value by 2^shift; a negative
    // one does the opposite. Right by 2 turns 0xFF0 into 0x3FC and 8 into 32, then 0.5 x 32 - 10 =
    // 6 and 2 x 6 + 1 = 13. When a mask loses its last bit the raw value no longer counts, and the
    // result is -19 for any input. A mask of 0 from the start means no mask, so there the value
    // still counts. Shifts of 64 or more need handling of their own, since C++ leaves them
    // undefined for a 64-bit integer.
    const ShiftCase cases[] = {
        {"no shift", 0xFF0, 0, 0xFF0, 8.0, 17.0},
        {"right by 2", 0xFF0, 2, 0x3FC, 8.0, 2.0 * (0.5 * 32.0 - 10.0) + 1.0},
        {"left by 3", 0xFF0, -3, 0x7F80, 8.0, 2.0 * (0.5 * 1.0 - 10.0) + 1.0},
        {"no mask stays none", 0, 4, 0, 1.0, 2.0 * (0.5 * 16.0 - 10.0) + 1.0},
        {"every bit moved out", 0xF, 4, 0, 5.0, 2.0 * (-10.0) + 1.0},
        {"a shift of 64", 0xFF0, 64, 0, 5.0, 2.0 * (-10.0) + 1.0},
        {"a shift of -64", 0xFF0, -64, 0, 5.0, 2.0 * (-10.0) + 1.0},
        {"a shift of 200", 0xFF0, 200, 0, 5.0, 2.0 * (-10.0) + 1.0},
        {"bit 63 to the left", 0x8000'0000'0000'0000, -1, 0, 5.0, 2.0 * (-10.0) + 1.0},
    };
    vellora::Vdf vdf;
    vellora::Parameter* object = vdf.createParameter();
    object->setScale(Var::ofDouble(0.5));
    object->setOffset(Var::ofDouble(-10.0));
    for (const ShiftCase& c : cases) {
        LogSensorInfo sensor;
        sensor.setScaling(linear(2.0, 1.0));
        sensor.setMask(c.mask);
        // applyShift goes by this flag to decide that there is a scaling to combine; a description
        // without it keeps its identity scaling.
        sensor.setFlagBits(M::kLinearScaling, true);
        sensor.applyShift(*object, std::int16_t(c.shift));
        EXPECT_EQ(sensor.mask(), c.shiftedMask) << c.what;
        // A shift of 0 leaves the sensor as it is: the object's scale and offset are not applied
        // either, so 8 gives 2 x 8 + 1 = 17.
        const double expected = c.shift == 0 ? 2.0 * c.raw + 1.0 : c.physical;
        EXPECT_DOUBLE_EQ(sensor.toPhysicalDouble(c.raw), expected) << c.what;
        EXPECT_EQ(sensor.kind(), 0) << c.what << ": still linear";
    }
}

TEST(LogSensorShift, NonLinearResultAndTables)
{
    vellora::Vdf vdf;
    vellora::Parameter* object = vdf.createParameter();
    object->setScale(Var::ofDouble(8.0));
    object->setOffset(Var::ofDouble(0.0));
    object->setReciprocal(true); // 8 / x

    LogSensorInfo sensor;
    // An identity scaling, so the result below is the effect of the object and the shift alone.
    sensor.setScaling(linear(1.0, 0.0));
    sensor.setFlagBits(M::kLinearScaling, true);
    sensor.applyShift(*object, 1);
    // The combined function has x in its denominator, so the linear kind no longer describes it.
    // Kind and flag must change together with the coefficients, or readers would take the linear
    // terms alone.
    EXPECT_EQ(sensor.kind(), 288);
    EXPECT_EQ(sensor.flags() & M::kKindBits, M::kNonLinearScaling);
    EXPECT_DOUBLE_EQ(sensor.toPhysicalDouble(2.0), 2.0) << "8 / (2 x 2)";

    object->setReciprocal(false); // 8 x
    LogSensorInfo tabled;
    tabled.setLookupTable(curve());
    // A table takes the change in its raw column: 10 becomes 8 x (2 x 10) = 160. The physical
    // values and the default text stay, and the scaling remains the identity so that the change is
    // not applied twice.
    tabled.applyShift(*object, 1);
    ASSERT_EQ(tabled.lookupTable().size(), 2u);
    EXPECT_EQ(tabled.lookupTable().entries()[1].raw.toDouble(), 160.0) << "10 through 8 (2 x)";
    EXPECT_EQ(tabled.lookupTable().entries()[1].real.toDouble(), 200.0);
    EXPECT_EQ(tabled.lookupTable().defaultText(), korr::String("no value"));
    EXPECT_TRUE(tabled.scaling().isIdentity());

    LogSensorInfo plain; // neither a scaling nor a table kind
    plain.applyShift(*object, 1);
    EXPECT_TRUE(plain.scaling().isIdentity());
}

// ---- XML form ----

LogSensorInfo fromXml(const korr::String& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    korr::ArchiveElement element(L"output", archive);
    LogSensorInfo sensor;
    sensor.serialize(archive);
    return sensor;
}

// Takes a non-const reference because the one serialize method both reads and writes.
korr::String xmlOf(LogSensorInfo& sensor)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The element closes at the end of this inner block, so it is complete before the text is
        // taken from the archive.
        korr::ArchiveElement element(L"output", archive);
        sensor.serialize(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

// Sets the optional parts too, including a table, a function string and a bit string at the same
// time, so that the writer has a reason to emit every key that the order test looks for.
LogSensorInfo fullSensor()
{
    LogSensorInfo sensor;
    sensor.setName("Gear");
    sensor.setRawSize(1);
    sensor.setMask(0x0F);
    sensor.setRange(0.0, 6.0);
    sensor.setSigned(true);
    sensor.setScaling(linear(1.0, 0.0));
    sensor.setUnitRef(korr::units::UnitRef(korr::String("gear"), korr::String("count")));
    sensor.setMathFunction("rpm / speed");
    sensor.setFormatText("#0");
    sensor.setByteOrder(true, true);
    sensor.setLookupTable(curve());
    sensor.setFunctionString(gearNames());
    sensor.setBitString(statusBits());
    return sensor;
}

TEST(LogSensorXml, KeysInOrder)
{
    LogSensorInfo sensor = fullSensor();
    const std::string text = xmlOf(sensor).toUtf8();
    // The leading space in the m and c keys keeps them from matching inside rm and rc, which would
    // hide a missing linear term.
    const char* const keys[] = {"name=",
                                "size=",
                                "bitmask=",
                                "min=",
                                "max=",
                                "signed=",
                                " m=",
                                " c=",
                                "rm=",
                                "rc=",
                                "unit=",
                                "unit_quantity=",
                                "math_function=",
                                "format_str=",
                                "endian_swap=",
                                "<function_table",
                                "<function_string",
                                "<bit_string"};
    std::size_t at = 0;
    for (const char* key : keys) {
        // Searching on from the previous match turns the presence test into an order test: a key
        // written too early is not found.
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " after " << at << " in " << text;
        at = found;
    }
}

TEST(LogSensorXml, ChildrenSetTheirBitsAndReadBack)
{
    LogSensorInfo sensor = fullSensor();
    const korr::String text = xmlOf(sensor);
    LogSensorInfo back = fromXml(text);
    // The flags are not keys of their own in the XML, so the reader has to set them from the child
    // elements it meets. Without them the objects would be loaded but not used.
    EXPECT_EQ(back.flags() & (M::kFunctionTable | M::kFunctionString | M::kBitString),
              M::kFunctionTable | M::kFunctionString | M::kBitString);
    EXPECT_EQ(back.bitString(), statusBits());
    EXPECT_EQ(back.functionString().entries().size(), 2u);
    EXPECT_EQ(back.laneCode(), 1) << "size 1";
    EXPECT_EQ(back.mathFunction(), korr::String("rpm / speed"));
    ASSERT_TRUE(back.formatter()) << "rebuilt from the format text";
    // Writing the sensor again must give the same text, which also covers the values not compared
    // one by one.
    EXPECT_EQ(xmlOf(back), text);

    // The oversized number fits an unsigned 32-bit integer but no real sample, and the reader
    // limits it instead of storing it.
    LogSensorInfo wide = fromXml(korr::String(R"(<output size="4000000000"/>)"));
    EXPECT_EQ(wide.rawSize(), 8u) << "no sample is wider than 8 bytes";

    // The counterpart to the full sensor: parts that are absent on reading must stay absent on
    // writing, so loading and saving a plain sensor adds no keys.
    LogSensorInfo plain = fromXml(korr::String(R"(<output name="x" size="2"/>)"));
    EXPECT_EQ(plain.flags(), 0x1000u) << "no children, no order: no bits";
    EXPECT_EQ(plain.laneCode(), 10);
    EXPECT_FALSE(plain.formatter());
    const korr::String written = xmlOf(plain);
    for (const wchar_t* key :
         {L"endian_swap", L"function_table", L"function_string", L"bit_string"})
        EXPECT_EQ(written.find(key), korr::String::npos) << korr::String(key).toUtf8();
}

// ---- Store form ----

class LogSensorStoreTest : public ::testing::Test
{
protected:
    // Appends a new child below the session's root, so items added in one test do not share
    // values. The type number matters, since the reader takes the kind of the sensor from it.
    Zephrin5::Item add(std::uint16_t tid) const
    {
        return Zephrin5::Item(ZP5_getRoot(session_.handle())).appendChild(tid);
    }
    template <class V>
    static V value(const Zephrin5::Item& item, std::uint16_t vid)
    {
        // Zeroed so that a failed read returns a defined value. The size check makes the width
        // part of the test: a value stored as 32 bits fails when it is asked for as 8.
        V v{};
        EXPECT_EQ(ZP5_getValue(item.handle(), vid, &v, sizeof v), sizeof v) << vid;
        return v;
    }
    // GoogleTest builds a new fixture for each test, so no test sees items left by another.
    Zephrin5::Session session_;
};

TEST_F(LogSensorStoreTest, WritesTheValuesAndReadsThemBack)
{
    LogSensorInfo sensor;
    sensor.setName("Coolant");
    sensor.setDescription("Engine coolant");
    sensor.setUnitRef(korr::units::UnitRef(korr::String("degC"), korr::String("temperature")));
    sensor.setLaneCode(9);
    sensor.setSigned(true);
    sensor.setRange(-40.0, 150.0);
    sensor.setScaling(linear(0.5, -40.0));
    sensor.setFormatText("#.9");
    // Needs 33 bits on purpose, to separate the two mask values of the item.
    sensor.setMask(0x1'0000'FF00);
    sensor.setByteOrder(true, true);
    sensor.setEnumerationKind(9);

    const Zephrin5::Item item = add(101);
    ASSERT_TRUE(sensor.writeToStore(item));
    EXPECT_EQ(value<std::uint8_t>(item, 1010), 9);
    EXPECT_EQ(value<std::uint8_t>(item, 1009), 1);
    // This value holds the low 32 bits, 0xFF00; the full mask is in the 64-bit value next to it.
    // The reader must prefer the wide one, or the mask read back below would lose its top bit.
    EXPECT_EQ(value<std::uint32_t>(item, 10016), 0xFF00u);
    EXPECT_EQ(value<std::uint64_t>(item, 13500), 0x1'0000'FF00u);
    EXPECT_EQ(value<std::uint8_t>(item, 6055), 1);
    EXPECT_EQ(value<std::uint8_t>(item, 6050), 9);
    EXPECT_FALSE(item.hasValue(1048)) << "without flag 0x10";
    EXPECT_FALSE(item.hasValue(1143)) << "a linear scaling";

    LogSensorInfo back;
    // Reads into a new description, so every value compared below came from the item.
    ASSERT_TRUE(back.readFromItem(item));
    EXPECT_EQ(back.name(), sensor.name());
    EXPECT_EQ(back.description(), sensor.description());
    EXPECT_EQ(back.unitRef(), sensor.unitRef());
    EXPECT_EQ(back.minimum(), -40.0);
    EXPECT_EQ(back.maximum(), 150.0);
    EXPECT_EQ(back.mask(), sensor.mask());
    EXPECT_EQ(back.enumerationKind(), 9);
    EXPECT_TRUE(back.isSigned());
    EXPECT_EQ(back.flags() & (M::kByteOrderGiven | M::kBigEndian),
              M::kByteOrderGiven | M::kBigEndian);
    // 0.5 x 100 - 40 = 10.
    EXPECT_EQ(back.toPhysicalDouble(100.0), 10.0);
    EXPECT_TRUE(back.formatter()) << "the reader rebuilds the formatter";
    EXPECT_EQ(back.formatText(), korr::String("#.9"));
}

TEST_F(LogSensorStoreTest, DeletesWhatTheDescriptionDoesNotHold)
{
    const Zephrin5::Item item = add(126);
    LogSensorInfo sensor;
    sensor.setMask(0xF0F0);
    sensor.setByteOrder(true, false);
    sensor.setEnumerationKind(7);
    // The 16-bit mask is written only under this flag, in addition to the wider ones.
    sensor.setFlagBits(M::kMask16Stored, true);
    ASSERT_TRUE(sensor.writeToStore(item));
    EXPECT_EQ(value<std::uint16_t>(item, 1048), 0xF0F0);
    // The order is given and is not big-endian, so a 0 is stored. That differs from an absent
    // value, which means that no order was given.
    EXPECT_EQ(value<std::uint8_t>(item, 6055), 0);

    // A default description written over the filled item. What it does not hold must be deleted,
    // or the next reader would mix the old mask and byte order with the new sensor.
    LogSensorInfo cleared;
    // (x + 2) / (0.5 x + 1): the third coefficient is not 0, so the rational terms have to be
    // stored, and 1143 receives that 0.5.
    cleared.setScaling(RationalFunction(Var::ofDouble(1.0), Var::ofDouble(2.0), Var::ofDouble(0.5),
                                        Var::ofDouble(1.0)));
    ASSERT_TRUE(cleared.writeToStore(item));
    for (std::uint16_t vid : {10016, 13500, 1048, 6055, 6050})
        EXPECT_FALSE(item.hasValue(vid)) << vid;
    EXPECT_EQ(value<double>(item, 1143), 0.5) << "the full form of a non-linear scaling";

    // The linear form afterwards leaves no rational terms for a kind-288
    // reader to take.
    cleared.setScaling(linear(3.0, 1.0));
    ASSERT_TRUE(cleared.writeToStore(item));
    EXPECT_FALSE(item.hasValue(1143));
    EXPECT_FALSE(item.hasValue(1144));
}

TEST_F(LogSensorStoreTest, ObjectsWriteThemselvesIntoTheItem)
{
    LogSensorInfo bits;
    bits.setBitString(statusBits());
    bits.setMask(0x0F);
    const Zephrin5::Item bitItem = add(120);
    ASSERT_TRUE(bits.writeToStore(bitItem));
    // Reused for the next two items as well, so reading must also replace what the previous item
    // left.
    LogSensorInfo back;
    ASSERT_TRUE(back.readFromItem(bitItem));
    EXPECT_EQ(back.bitString().entries(), statusBits().entries());
    EXPECT_EQ(back.mask(), 0x0Fu) << "the sensor's mask, not the bit string's";
    EXPECT_EQ(back.bitString().mask(), 0x0Fu) << "the two share the item's mask values";
    korr::String text;
    // 5 has bits 0 and 2 set, the two that have names.
    EXPECT_TRUE(back.valueText(korr::TypedNumber(5, T::UInt8), text));
    EXPECT_EQ(text, korr::String("Ready, Fault"));

    LogSensorInfo strings;
    strings.setFunctionString(gearNames());
    const Zephrin5::Item stringItem = add(132);
    ASSERT_TRUE(strings.writeToStore(stringItem));
    ASSERT_TRUE(back.readFromItem(stringItem));
    // As a bit string, 1 would read Ready. Getting 1st shows that the bit string from the previous
    // item no longer decides the text.
    EXPECT_TRUE(back.valueText(korr::TypedNumber(1, T::UInt8), text));
    EXPECT_EQ(text, korr::String("1st"));

    LogSensorInfo tabled;
    tabled.setLookupTable(curve());
    tabled.setScaling(linear(2.0, 0.0));
    const Zephrin5::Item tableItem = add(102);
    ASSERT_TRUE(tabled.writeToStore(tableItem));
    // Writing twice must not append a second set of points; the size of 2 checked below depends on
    // it.
    ASSERT_TRUE(tabled.writeToStore(tableItem)) << "again: the entries replace";
    ASSERT_TRUE(back.readFromItem(tableItem));
    EXPECT_EQ(back.lookupTable().size(), 2u);
    // The scaling comes first, then the table: 2 x 2.5 = 5, which interpolates to 150.
    EXPECT_EQ(back.toPhysicalDouble(2.5), 150.0);

    LogSensorInfo word;
    word.setWord(0xBEEF);
    word.setMathFunction("a + b");
    const Zephrin5::Item wordItem = add(125);
    // Puts a token item in place beforehand, so that the count of 0 below proves a deletion.
    wordItem.appendChild(110);
    ASSERT_TRUE(word.writeToStore(wordItem));
    EXPECT_EQ(value<std::uint16_t>(wordItem, 1041), 0xBEEF);
    EXPECT_EQ(wordItem.childCount(110), 0u) << "no tokens: the token items go";
    EXPECT_EQ(wordItem.utf16(4007), u"a + b");

    // An empty item has nowhere to write to, and the failure is reported through the result.
    EXPECT_FALSE(word.writeToStore(Zephrin5::Item()));
}

// ---- Copies and value texts ----

TEST_F(LogSensorStoreTest, CopyHasNoIdentifierAndItsOwnObjects)
{
    const Zephrin5::Item item = add(101);
    // Written straight into the store, so the formatter that the copy shares is the one built by
    // readFromItem.
    ASSERT_EQ(item.setUtf16(1016, u"#.#"), ZP5_OK);
    LogSensorInfo sensor;
    ASSERT_TRUE(sensor.readFromItem(item));
    sensor.setBitString(statusBits());
    // The source must have a real identifier, or the -1 of the copy would prove nothing.
    ASSERT_GE(sensor.identifier(), 0);

    korr::RCPtr<LogSensorInfo> copy(sensor.clone());
    EXPECT_EQ(copy->identifier(), -1);
    EXPECT_EQ(copy->kind(), sensor.kind());
    EXPECT_EQ(copy->flags(), sensor.flags());
    EXPECT_EQ(copy->formatter().get(), sensor.formatter().get()) << "the formatter is shared";
    // Replaces the source's bit string after cloning; a shared object would change the copy too.
    sensor.setBitString(vellora::BitString());
    EXPECT_EQ(copy->bitString(), statusBits()) << "the bit string is the copy's own";
}

TEST(LogSensorText, ValueTexts)
{
    struct Case
    {
        const char* what;
        std::uint32_t kinds;
        korr::TypedNumber value;
        bool written;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result tells whether the sensor's own conversion supplied the text. When it is false the
    // formatter may still have filled it in, as with 2.0. For bit strings a float is cut to an
    // integer, so 5.9 counts as 5. Negative values and NaN give no bits, and 1e300 still sets both
    // named bits; casting such doubles directly to an unsigned integer would be undefined in C++.
    const Case cases[] = {
        {"empty value, table", M::kFunctionTable, korr::TypedNumber(), true, "no value"},
        {"table and a value: the formatter", M::kFunctionTable, korr::TypedNumber::fromDouble(2.0),
         false, "2.0"},
        {"bit string", M::kBitString, korr::TypedNumber(5, T::UInt16), true, "Ready, Fault"},
        {"bit string, a float truncated", M::kBitString, korr::TypedNumber::fromDouble(5.9), true,
         "Ready, Fault"},
        {"bit string, a negative float", M::kBitString, korr::TypedNumber::fromDouble(-3.0), true,
         ""},
        {"bit string, NaN", M::kBitString, korr::TypedNumber::fromDouble(nan), true, ""},
        {"bit string, huge", M::kBitString, korr::TypedNumber::fromDouble(1e300), true,
         "Ready, Fault"},
        {"function string", M::kFunctionString, korr::TypedNumber(1, T::Int32), true, "1st"},
        {"function string, no entry", M::kFunctionString, korr::TypedNumber(7, T::Int32), true,
         "?"},
        {"the formatter alone", 0, korr::TypedNumber::fromDouble(3.14), false, "3.1"},
    };
    for (const Case& c : cases) {
        LogSensorInfo sensor;
        if (c.kinds & M::kFunctionTable)
            sensor.setLookupTable(curve());
        if (c.kinds & M::kBitString)
            sensor.setBitString(statusBits());
        if (c.kinds & M::kFunctionString)
            sensor.setFunctionString(gearNames());
        sensor.setFormatText("#.#");
        // The formatter is a separate object from its text and has to be built before valueText
        // can use it.
        sensor.rebuildFormatter();
        // A starting text that no case expects, so an empty result shows up as written and not as
        // left alone.
        korr::String text("unchanged");
        EXPECT_EQ(sensor.valueText(c.value, text), c.written) << c.what;
        EXPECT_EQ(text.toUtf8(), c.text) << c.what;
    }

    LogSensorInfo bare;
    korr::String text("unchanged");
    EXPECT_FALSE(bare.valueText(korr::TypedNumber::fromDouble(1.0), text));
    EXPECT_EQ(text, korr::String("unchanged")) << "no formatter: nothing written";
}

} // namespace logsensorformstest
