/*
 * Round-trips definition objects through the versioned archive and checks what a file version
 * keeps, cuts, folds or drops, and which warnings it raises. One helper serializes an object at a
 * chosen version and collects bytes and warnings; the other feeds such bytes to a second object
 * through the same record method. The caller must give both helpers the same version id and legacy
 * size. Further tests cover the conversion of legacy strings, byte masks for communication codes
 * and the splitting of version suffixes.
 */
#include "ecu/definition/NameVersionSuffix.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ComString.h"
#include "ecu/objects/EcuComCodeResolver.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vellora::Parameter;
using vellora::Var;
using vellora::VdfArchive;
using Bytes = std::vector<std::uint8_t>;

// The bytes of one record and the warnings raised while it was written, in the order they arrived;
// some tests compare that order.
struct Written
{
    Bytes bytes;
    std::vector<std::string> reports;
};

// The handler is connected before the record begins, so that warnings raised by serializeRecord
// are caught. The bytes are copied out because the archive ends with this call.
template <class T>
Written writeRecord(T& object, int id, bool reportDowngrade, std::uint32_t legacySize = 128)
{
    VdfArchive ar(id);
    ar.setReportDowngrade(reportDowngrade);
    Written out;
    ar.warnings().connect(
        [&out](const korr::String& text) { out.reports.push_back(text.toStdString()); });
    ar.beginRecord();
    ar.setLegacyRecordSize(legacySize);
    object.serializeRecord(ar);
    out.bytes.assign(ar.data(), ar.data() + ar.size());
    return out;
}

// The version comes from the caller, so a wrong id would read the bytes under another layout. The
// final check requires the reader to consume exactly what the writer produced, which catches a
// field handled in one direction only.
template <class T>
void readRecord(T& object, const Bytes& bytes, int id, std::uint32_t legacySize = 128)
{
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    ar.setVersion(id);
    ar.beginRecord();
    ar.setLegacyRecordSize(legacySize);
    object.serializeRecord(ar);
    EXPECT_EQ(ar.remaining(), 0u);
}

// Matches a whole text at any position, so further warnings in the list do not matter; tests that
// care about these compare the full list.
bool contains(const std::vector<std::string>& reports, const std::string& text)
{
    return std::find(reports.begin(), reports.end(), text) != reports.end();
}

TEST(ComTypeRecord, LongNamesAreCutBeforeV323)
{
    Parameter p("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", nullptr);
    p.setUnits(vellora::UnitsRecord("kilopascal"));
    // The 30-character name is cut to 20 characters and the 10-character unit to 6. Both warnings
    // come although the downgrade flag is off.
    const Written old = writeRecord(p, vellora::vdfversion::v3(22), false);
    // The name fills its 20-byte field to the last byte, with no terminating zero, unlike the
    // export record tested further down.
    EXPECT_EQ(std::string(old.bytes.begin(), old.bytes.begin() + 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_TRUE(contains(
        old.reports, "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\" truncated to \"ABCDEFGHIJKLMNOPQRST\""));
    EXPECT_TRUE(
        contains(old.reports, "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\" units truncated to \"kilopa\""));
    Parameter back;
    readRecord(back, old.bytes, vellora::vdfversion::v3(22));
    EXPECT_EQ(back.name(), "ABCDEFGHIJKLMNOPQRST");

    const Written utf8 = writeRecord(p, vellora::vdfversion::v3(23), false);
    EXPECT_TRUE(utf8.reports.empty());
    readRecord(back, utf8.bytes, vellora::vdfversion::v3(23));
    EXPECT_EQ(back.name(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

TEST(ComTypeRecord, DenominatorFoldsIntoTheScaleOnlyWhenReporting)
{
    Parameter p("P", nullptr);
    p.setScale(Var::ofDouble(2.0));
    p.setDenominator(Var::ofDouble(4.0));
    const int id = vellora::vdfversion::v3(29);
    // With the flag set, scale and denominator are written as one number, 2 / 4 = 0.5, and the
    // denominator reads back as undefined. Without it, the scale stays 2 and no warning is raised.
    const Written reported = writeRecord(p, id, true);
    EXPECT_TRUE(contains(reported.reports,
                         "P: Scalar denominator cannot be stored in Vdf file versions < 3.30.  "
                         "Scalar will be converted to a floating point number."));
    Parameter back;
    readRecord(back, reported.bytes, id);
    EXPECT_DOUBLE_EQ(back.scale().toDouble(), 0.5);
    EXPECT_TRUE(back.denominator().isUndefined());

    const Written quiet = writeRecord(p, id, false);
    EXPECT_TRUE(quiet.reports.empty());
    readRecord(back, quiet.bytes, id);
    EXPECT_DOUBLE_EQ(back.scale().toDouble(), 2.0);

    // From V3.30 the three typed values travel as they are.
    const Written current = writeRecord(p, 31, true);
    readRecord(back, current.bytes, 31);
    EXPECT_DOUBLE_EQ(back.denominator().toDouble(), 4.0);
}

TEST(ComTypeRecord, LostPropertiesAreReportedOnlyWithTheFlag)
{
    Parameter p("P", nullptr);
    p.setAttribute("convert_raw", "1");
    p.setProfiles({0});
    p.setBitShift(2);
    const int id = vellora::vdfversion::v3(20);
    // Version 3.20 is new enough for profiles, which need 3.16, but too old for attributes (3.21)
    // and bit shifts (3.32). So two of the three properties set above are reported.
    const Written reported = writeRecord(p, id, true);
    EXPECT_TRUE(
        contains(reported.reports, "P: Attributes cannot be stored in Vdf file versions < 3.21"));
    EXPECT_TRUE(
        contains(reported.reports, "P: Bit shift not supported by Vdf file versions < 3.32"));
    EXPECT_FALSE(
        contains(reported.reports, "P: Profiles cannot be stored in Vdf file versions < 3.16"));
    EXPECT_TRUE(writeRecord(p, id, false).reports.empty());
    // Here 16 is a raw id, not a minor version: it still counts as older than V3.16, which is why
    // the profiles warning appears.
    EXPECT_TRUE(contains(writeRecord(p, 16, true).reports,
                         "P: Profiles cannot be stored in Vdf file versions < 3.16"));
}

TEST(ComTypeRecord, NewerSpecifiersAreReportedWhateverTheFlag)
{
    Parameter p("P", nullptr);
    p.setFlag(vellora::EcuObject::kDiscrete, true);
    p.setFlag(vellora::EcuObject::kStaticLayout, true);
    // The third argument is the gap between elements. It causes the padding warning below and
    // reads back through elementGap().
    p.setAddress(0x100, 2, 4);
    p.setIdentifiers("id", "", "shown");
    const Written w = writeRecord(p, vellora::vdfversion::v3(31), false);
    // The whole list is compared, so the number, order and exact spelling of the warnings count.
    // The second identifier is empty and raises none.
    const std::vector<std::string> expected = {
        "P: DISCRETE specifier not supported in VDF verions < 3.32.",
        "P: Inter-element padding is not supported in VDF verions < 3.32.",
        "STATIC_LAYOUT is not supported in VDF verions < 3.32.",
        "P: IDENTIFIER not supported in VDF verions < 3.34.",
        "P: DISPLAY_IDENTIFIER not supported in VDF verions < 3.34.",
    };
    EXPECT_EQ(w.reports, expected);

    const Written kept = writeRecord(p, vellora::vdfversion::v3(34), false);
    EXPECT_TRUE(kept.reports.empty());
    Parameter back;
    readRecord(back, kept.bytes, vellora::vdfversion::v3(34));
    EXPECT_EQ(back.elementGap(), 4);
    EXPECT_TRUE(back.flags() & vellora::EcuObject::kDiscrete);
    EXPECT_EQ(back.displayIdentifier(), "shown");
}

TEST(ComTypeRecord, AttributeKeysOfV321ReadWithEmptyValues)
{
    // V3.21 and V3.22 store the attribute keys alone.
    Parameter p("P", nullptr);
    p.setAttribute("convert_lerp", "yes");
    const int id = vellora::vdfversion::v3(21);
    const Written w = writeRecord(p, id, true);
    Parameter back;
    readRecord(back, w.bytes, id);
    ASSERT_EQ(back.attributes().size(), 1u);
    EXPECT_TRUE(back.hasAttribute("convert_lerp"));
    EXPECT_EQ(back.attribute("convert_lerp"), "");
}

TEST(ComTypeRecord, WideMasksAndLegacyPads)
{
    Parameter p("P", nullptr);
    p.setAddress(0x10, 8);
    // Bits 0 and 32 are set. The older record keeps only the low 32 bits, so the mask reads back
    // as 1, while the newer one returns both bits. The warning about the loss depends on the flag;
    // the loss itself is checked on the reported write.
    p.setMask(0x1'0000'0001ull);
    const Written old = writeRecord(p, 20, true);
    EXPECT_TRUE(contains(old.reports, "bitmask value is to large to be stored in archive"));
    EXPECT_FALSE(contains(writeRecord(p, 20, false).reports,
                          "bitmask value is to large to be stored in archive"));
    Parameter back;
    readRecord(back, old.bytes, 20);
    EXPECT_EQ(back.mask(), 1u);
    readRecord(back, writeRecord(p, 31, false).bytes, 31);
    EXPECT_EQ(back.mask(), 0x1'0000'0001ull);

    // Before V3.16 the record is padded to its legacy size.
    EXPECT_EQ(writeRecord(p, 16, false).bytes.size(), 128u + 2u);
    // Two bytes lie outside the padded part, so the totals follow the legacy size: 128 + 2 = 130
    // and 200 + 2 = 202.
    EXPECT_EQ(writeRecord(p, 16, false, 200).bytes.size(), 200u + 2u);
}

TEST(ComTypeRecord, LoadedDisplayModesBeyondThreeBecomeZero)
{
    Parameter p("P", nullptr);
    // 7 is above the highest mode kept and reads back as 0; it is not clamped to 3.
    p.setAuxWord(7);
    Parameter back;
    readRecord(back, writeRecord(p, 35, false).bytes, 35);
    EXPECT_EQ(back.auxWord(), 0);
}

// A loaded record builds the formatter from its format text, in every form:
// the fixed text of old files, the text of newer ones and the current form.
TEST(ComTypeRecord, LoadingRebuildsTheFormatter)
{
    for (const int id : {vellora::vdfversion::v3(22), vellora::vdfversion::kLatest,
                         vellora::vdfversion::kCurrent}) {
        SCOPED_TRACE(id);
        Parameter p("P", nullptr);
        p.setFormatText("#.99");
        Parameter back;
        // The target starts with a different format text, so a formatter left over from before the
        // load cannot pass for the loaded one.
        back.setFormatText("x");
        readRecord(back, writeRecord(p, id, false).bytes, id);
        ASSERT_NE(back.formatter(), nullptr);
        // The format "#.99" has two digits after the point, so 1.0 prints as "1.00".
        EXPECT_EQ(back.formatter()->fractionDigits(), 2);
        EXPECT_EQ(back.formatReal(Var::ofDouble(1.0)), "1.00");

        // A record without a format text leaves the object without one.
        Parameter plain("P", nullptr);
        // At this point back still holds the formatter of "#.99", so this read must clear it.
        // Afterwards 1.0 prints as plain "1".
        readRecord(back, writeRecord(plain, id, false).bytes, id);
        EXPECT_EQ(back.formatter(), nullptr);
        EXPECT_EQ(back.formatReal(Var::ofDouble(1.0)), "1");
    }
    vellora::ComType::OldestLayoutFields fields;
    Parameter old;
    old.setFormatText("x");
    // No format text was set in the fields, so the fill must drop the formatter built from "x"
    // just as a record read does.
    old.fillFromOldestLayout(fields);
    EXPECT_EQ(old.formatter(), nullptr);
}

TEST(ComTypeRecord, OldestLayoutFillsAValueObject)
{
    vellora::ComType::OldestLayoutFields fields;
    fields.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    fields.units = "volts";
    // A slope of 0 would turn each raw value into the offset, so it is taken as 1. The offset 2
    // passes through unchanged.
    fields.m = 0.0f;
    fields.c = 2.0f;
    // A zero mask stands for no mask: the effective mask has all 64 bits set.
    fields.mask = 0;
    fields.base = 0x200;
    fields.elementSize = 2;
    fields.isSigned = true;
    Parameter p;
    p.fillFromOldestLayout(fields);
    EXPECT_EQ(p.name(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_DOUBLE_EQ(p.scale().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(p.offset().toDouble(), 2.0);
    EXPECT_EQ(p.effectiveMask(), ~std::uint64_t(0));
    // The fields name no scaling source and no enumeration, and -1 marks both links as empty.
    EXPECT_EQ(p.scalingSourceIndex(), -1);
    EXPECT_EQ(p.enumerationIndex(), -1);
    EXPECT_TRUE(p.isSigned());
    EXPECT_EQ(p.baseAddress(), 0x200u);
}

TEST(ComTypeRecord, ExportRecordHasTheOldestFixedLayout)
{
    Parameter p("A long parameter name here", nullptr);
    p.setUnits(vellora::UnitsRecord("degrees"));
    p.setScale(Var::ofDouble(3.0));
    p.setDenominator(Var::ofDouble(2.0));
    VdfArchive ar(35);
    p.writeExportRecord(ar);
    const Bytes b(ar.data(), ar.data() + ar.size());
    // The terms are the field widths in file order, 81 bytes in total. The name takes the first 20
    // and the units the next 6; the scale starts at 20 + 6 + 12 = 38.
    ASSERT_EQ(b.size(), 20u + 6 + 12 + 8 + 4 + 2 + 8 + 4 + 1 + 16);
    // Both texts are read as C strings, so each field must hold its own terminating zero. That
    // leaves 19 characters of the name and 5 of the units.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "A long parameter na");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 20)), "degre");
    float m = 0;
    // Offset 38 is not a multiple of 4, so the float is copied out instead of being read through a
    // cast pointer.
    std::memcpy(&m, b.data() + 38, 4);
    // The layout has one float for the scale, so the denominator is folded in even at an id that
    // can store it separately elsewhere: 3 / 2 = 1.5.
    EXPECT_FLOAT_EQ(m, 1.5f);
}

// ---- The VdfItem part ---------------------------------------------------------

TEST(VdfItemRecord, IdentifiersAndAttributesBeforeV332AreReported)
{
    vellora::Profile e("E", nullptr);
    e.setIdentifiers("I", "L", "D");
    e.setAttribute("k", "v");
    const Written w = writeRecord(e, 30, false);
    // These warnings come with the flag off. The full list is compared, so identifiers must be
    // reported before attributes, and the type name is part of the last text.
    const std::vector<std::string> expected = {
        "'Identifier' field not supported in VDF versions prior to 3.32",
        "'LongIdentifier' field not supported in VDF versions prior to 3.32",
        "'DisplayIdentifier' field not supported in VDF versions prior to 3.32",
        "Attributes not supported for objects of type 'vellora::Profile' in VDF versions "
        "prior to 3.32",
    };
    EXPECT_EQ(w.reports, expected);
    vellora::Profile back;
    readRecord(back, writeRecord(e, 33, false).bytes, 33);
    EXPECT_EQ(back.longIdentifier(), "L");
    EXPECT_EQ(back.attribute("k"), "v");
}

TEST(VdfItemRecord, CategoriesCarryTitleAndParent)
{
    vellora::Category c("Engine.Fuel", nullptr);
    c.setTitle("Fuel");
    c.addCategory(3);
    vellora::Category back;
    readRecord(back, writeRecord(c, 35, false).bytes, 35);
    EXPECT_EQ(back.name(), "Engine.Fuel");
    EXPECT_EQ(back.title(), "Fuel");
    EXPECT_EQ(back.categories(), (std::vector<std::int32_t>{3}));
}

// ---- Legacy strings -------------------------------------------------------------

TEST(ComStringRecord, LengthTravelsInTheThirdWordUpToV313)
{
    vellora::legacy::ComString s("S", nullptr);
    s.setAddress(0x40, 1);
    s.setLength(12);
    // Both ids return length 12 but leave a different address word: 0xFFFFFFFF at id 14, where the
    // third word carries the length, and 0 at id 16.
    for (int id : {14, 16}) {
        vellora::legacy::ComString back;
        readRecord(back, writeRecord(s, id, false).bytes, id);
        EXPECT_EQ(back.length(), 12) << id;
        EXPECT_EQ(back.addressWord(), id <= 14 ? 0xFFFFFFFFu : 0u) << id;
    }
}

TEST(ComStringRecord, ConvertsToAndFromEcuString)
{
    vellora::legacy::ComString s("Serial", nullptr);
    s.setAddress(0x40, 1);
    s.setLength(12);
    s.setFlag(vellora::EcuObject::kReadOnly, true);
    vellora::legacy::ComString old;
    // Reading at id 14 puts 0xFFFFFFFF in the address word, which gives copyTo a marker that must
    // not reach the EcuString.
    readRecord(old, writeRecord(s, 14, false).bytes, 14);
    ASSERT_EQ(old.addressWord(), 0xFFFFFFFFu);

    vellora::EcuString text;
    // The source comes first and the destination second, in both directions.
    vellora::legacy::ComString::copyTo(old, text);
    EXPECT_EQ(text.name(), "Serial");
    EXPECT_EQ(text.baseAddress(), 0x40u);
    EXPECT_EQ(text.elementSize(), 1u);
    EXPECT_EQ(text.length(), 12);
    EXPECT_EQ(text.addressWord(), 0u);
    EXPECT_TRUE(text.flags() & vellora::EcuObject::kReadOnly);
    EXPECT_FALSE(text.flags() & vellora::EcuObject::kSigned);

    text.setFlag(vellora::EcuObject::kSigned, true);
    // A nonzero address word on the EcuString must not reach the legacy string either. Flags and
    // length cross over; the address word ends as 0 both ways.
    text.setAddressWord(7);
    vellora::legacy::ComString back;
    vellora::legacy::ComString::copyTo(text, back);
    EXPECT_EQ(back.length(), 12);
    EXPECT_EQ(back.addressWord(), 0u);
    EXPECT_TRUE(back.flags() & vellora::EcuObject::kSigned);
    EXPECT_TRUE(back.flags() & vellora::EcuObject::kReadOnly);
}

// ---- Comms-code resolution ------------------------------------------------------

TEST(EcuComCodeResolver, MasksFollowTheByteOrder)
{
    using vellora::EndianMode;
    for (EndianMode endian : {EndianMode::LittleEndian, EndianMode::BigEndian}) {
        vellora::Vdf vdf;
        vdf.setEndianMode(endian);
        Parameter* p = vdf.createParameter();
        p->setName("Word");
        p->setAddress(0x100, 4);
        vellora::EcuComCode code(0x100, 2);
        vellora::EcuComCodeResolver::Result r = vellora::EcuComCodeResolver(code, vdf).resolve();
        ASSERT_EQ(r.entries.size(), 1u);
        // Each mask bit stands for one byte of the object, bit 0 being the least significant. The
        // code covers addresses 0x100 and 0x101. In little endian these are the two low bytes,
        // 0x03; in big endian they are the two high bytes, 0x0C.
        EXPECT_EQ(r.entries[0].mask, endian == EndianMode::LittleEndian ? 0x03 : 0x0C);
        // The size is that of the whole object, 4 bytes, not the 2 bytes of the code.
        EXPECT_EQ(r.entries[0].size, 4);
        r.remove(p);
        EXPECT_TRUE(r.entries.empty());
    }
    vellora::Vdf vdf;
    vdf.setEndianMode(EndianMode::MsbFirstMswLast);
    vdf.createParameter()->setAddress(0x100, 4);
    // Resolving a two-byte code against a four-byte object throws in this mixed word order,
    // instead of returning a mask.
    EXPECT_THROW(vellora::EcuComCodeResolver(vellora::EcuComCode(0x100, 2), vdf).resolve(),
                 korr::Exception);
    // A code of size 0 covers no byte and gives an empty result, even in the word order that
    // throws above.
    EXPECT_TRUE(
        vellora::EcuComCodeResolver(vellora::EcuComCode(0x100, 0), vdf).resolve().entries.empty());
}

TEST(EcuComCodeResolver, TheObjectOfTheCodeComesFirst)
{
    vellora::Vdf vdf;
    Parameter* wide = vdf.createParameter();
    wide->setName("Wide");
    wide->setAddress(0x100, 4);
    Parameter* exact = vdf.createParameter();
    exact->setName("Exact");
    exact->setAddress(0x102, 2);
    // Wide was created first and also contains the code, so creation order would put it in front.
    // Exact leads because its address and size equal those of the code.
    const auto r = vellora::EcuComCodeResolver(vellora::EcuComCode(0x102, 2), vdf).resolve();
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].object, exact);
    // The code covers both bytes of Exact, bits 0 and 1. In Wide the same bytes sit at offsets 2
    // and 3, which gives 0x0C.
    EXPECT_EQ(r.entries[0].mask, 0x03);
    EXPECT_EQ(r.entries[1].object, wide);
    EXPECT_EQ(r.entries[1].mask, 0x0C);
}

TEST(NameVersionSuffix, SplitAtTheLastSuffix)
{
    // A suffix is "_v" and what follows it. Only the last one is cut, so "Fuel_v1_v3" keeps
    // "Fuel_v1" as its stem. "_v" alone counts as a suffix with empty stem and version, while
    // "Fuel_" and "v" have none.
    const struct
    {
        const char* name;
        const char* stem; // null: no suffix
        const char* version;
    } cases[] = {
        {"Fuel_v2", "Fuel", "2"},    {"Fuel_v1_v3", "Fuel_v1", "3"}, {"_v", "", ""},
        {"Fuel_", nullptr, nullptr}, {"v", nullptr, nullptr},        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto split = vellora::splitVersionSuffix(c.name);
        ASSERT_EQ(split.has_value(), c.stem != nullptr) << c.name;
        if (split) {
            EXPECT_EQ(split->stem, c.stem) << c.name;
            EXPECT_EQ(split->version, c.version) << c.name;
        }
    }
}

} // namespace
