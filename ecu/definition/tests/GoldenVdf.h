#pragma once
// The sample definition of the file tests, and a byte builder that writes
// the file of the sample for any version straight from the field tables of
// FORMAT.md, without the archive or the records: the writer's output must
// equal it byte for byte, and the reader must give the sample back from it.
#include "core/runtime/crypto/Digest.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <cstring>
#include <string>
#include <vector>

namespace golden_vdf {

using Bytes = std::vector<std::uint8_t>;

// Every version id a file can have.
inline std::vector<int> allVersionIds()
{
    std::vector<int> ids;
    for (int id = 0; id <= 35; ++id)
        if (id != 15)
            ids.push_back(id);
    return ids;
}

inline std::string versionNumber(int id)
{
    char text[8];
    std::snprintf(text, sizeof text, id == 0 ? "2.00" : "3.%02d", id - 1);
    return text;
}

// ---------------------------------------------------------------------------
// The sample
// ---------------------------------------------------------------------------

inline const char* const kIdentityJson =
    R"({"Name":"KX9ECU","Version":"1.02","DefinitionType":"vdf","ModelBuildID":"77"})";

inline std::unique_ptr<vellora::Vdf> makeSample()
{
    using namespace vellora;
    auto vdf = std::make_unique<Vdf>();
    vdf->setName("KX9ECU");
    vdf->setIdentity(EcuIdentity::fromJson(kIdentityJson));
    vdf->newModifiers = true;
    vdf->writeMode = 2;
    vdf->logBufferSize = 512;
    vdf->calibrationNameSize = 16;
    ProtocolSpec extended = protocolSpecForKind(ProtocolKind::KorrExtended);
    extended.readLength = 64;
    extended.writeLength = 32;
    vdf->setDefaultProtocol(extended);
    vdf->setProtocolForPort("COM", protocolSpecForKind(ProtocolKind::Korr13Bit));
    vdf->addTextRecord("BLOB_RW_SIZE");
    vdf->loggingSize = 65536;
    vdf->addSystemConstant({"HAS_EHL", "1"});
    vdf->stringList("_srcfiles").push_back("a.a2l");
    vdf->description = "Sample definition";
    vdf->xcp.addressOffset = 0x100;
    for (int i = 0; i < 7; ++i)
        vdf->xcp.timeouts[std::size_t(i)] = std::uint32_t(i + 1);
    vdf->xcp.can[40] = 1;

    vdf->registerAt(0)->setAddress(0x10, 1);
    vdf->security().setWord(1);
    vdf->security().charAt(0)->setAddress(0x20, 1);
    vdf->security().setProbe({0x30, 2, 0});
    vdf->security().setStoresPasswordInCalibration(true);
    vdf->logBuffer()->setAddress(0x1000, 4);
    vdf->logBuffer()->setDataType(3);
    vdf->logBuffer()->setWord(7);

    Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setChecksum({Region::ChecksumKind::Sum, 2, EndianMode::Unset, 0x40FE});

    vdf->createProfile()->setName("Race");
    Category* category = vdf->createCategory();
    category->setName("Engine");
    category->setTitle("Engine management");
    Enumeration* onOff = vdf->createEnumeration();
    onOff->setName("OnOff");
    onOff->addEntry("Off", Var::ofInt32(0));
    onOff->addEntry("On", Var::ofInt32(1));
    UserScalar* temp = vdf->createUserScalar();
    temp->setName("Temp");
    temp->setUnits(UnitsRecord("degC"));
    temp->setM(Var::ofDouble(0.5));
    temp->setC(Var::ofDouble(-40.0));
    temp->setScaled(true);
    temp->setFloatingPoint(true);
    temp->setFormatString("#.#");

    Parameter* rpm = vdf->createParameter();
    rpm->setName("RPM");
    rpm->setAddress(0x4000, 2);
    rpm->setDataType(7);
    rpm->setScale(Var::ofDouble(0.5));
    rpm->setUnits(UnitsRecord("rpm"));
    rpm->setFormatText("%.1f");

    Option* mode = vdf->createOption();
    mode->setName("Mode");
    mode->setAddress(0x4002, 1);
    auto table = std::make_shared<FunctionTable>();
    table->append(Var(0, VarType::UInt8), Var::ofDouble(0.0));
    table->append(Var(255, VarType::UInt8), Var::ofDouble(100.0));
    mode->setFunctionTable(table);

    Table* t1 = vdf->createTable();
    t1->setName("T1");
    t1->setAddress(0x4010, 1);
    t1->xAxis().setCount(4);
    t1->xAxis().setStartAndStep(10.0, 2.5);
    t1->xAxis().setChannelIndex(0);
    t1->xAxis().setFormatString("#.#");
    t1->xAxis().setMaximumCount(8);
    Map* m1 = vdf->createMap();
    m1->setName("M1");
    m1->setAddress(0x4020, 1);
    m1->axisObject(0).setCount(2);
    m1->axisObject(0).setChannelIndex(0);
    m1->axisObject(1).setCount(3);
    m1->axisObject(1).setStartAndStep(100.0, 50.0);
    m1->setMapCode(5);
    m1->setCarriedWords({1, 2, 3});

    EcuString* serial = vdf->createEcuString();
    serial->setName("Serial");
    serial->setAddress(0x4080, 1);
    serial->setLength(8);

    ParameterTable* pt = vdf->createParameterTable();
    pt->setName("PT");
    pt->setParameters({0});

    DataStream* stream = vdf->createDataStream();
    stream->setAddress(0x4090, 2);
    stream->setDataType(27);
    stream->setElementCount(4);

    LogMap* lm = vdf->createLogMap();
    lm->setName("LM1");
    lm->setLoggedParameterIndex(0);
    vdf->finishLoading();
    return vdf;
}

// ---------------------------------------------------------------------------
// The builder
// ---------------------------------------------------------------------------

class Builder
{
public:
    explicit Builder(int id) : id_(id) {}

    Bytes& bytes() { return out_; }
    int id() const { return id_; }
    bool utf8() const { return id_ >= 24; }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { raw(&v, 2); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void i32(std::int32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    void raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    // The text primitive (ASCII texts only in the sample).
    void text(const std::string& s)
    {
        u32(std::uint32_t(s.size()));
        if (!utf8())
            u8(0);
        raw(s.data(), s.size());
    }
    void fixed(const std::string& s, std::size_t n)
    {
        if (utf8()) {
            text(s);
            return;
        }
        std::string padded = s.substr(0, n);
        padded.resize(n, '\0');
        raw(padded.data(), n);
    }
    void texts(const std::vector<std::string>& list)
    {
        u32(std::uint32_t(list.size()));
        for (const auto& s : list)
            text(s);
    }
    void typed(std::uint16_t code, std::uint64_t payload)
    {
        u16(code);
        raw(&payload, code & 0x0F);
    }
    void typedDouble(double d)
    {
        std::uint64_t p;
        std::memcpy(&p, &d, 8);
        typed(0x48, p);
    }
    // A Var: typed from V3.30, a double before.
    void var(std::uint16_t code, double value)
    {
        if (id_ > 30) {
            if (code == 0x48)
                typedDouble(value);
            else
                typed(code, std::uint64_t(std::int64_t(value)));
        } else {
            f64(value);
        }
    }
    void mark() { recordStart_ = out_.size(); }
    void padTo(std::size_t size)
    {
        if (out_.size() < recordStart_ + size)
            zeros(recordStart_ + size - out_.size());
    }

private:
    int id_;
    Bytes out_;
    std::size_t recordStart_ = 0;
};

// The VdfItem part of an item without categories, description, dynamic
// name, identifiers or attributes.
inline void itemPart(Builder& b)
{
    if (b.id() >= 23)
        b.u32(0);
    if (b.id() > 23)
        b.text("");
    if (b.id() > 28)
        b.i32(-1);
    if (b.id() >= 33) {
        b.text("");
        b.text("");
        b.text("");
        b.u32(0);
    }
}

struct ValueFields
{
    std::string name;
    std::string units;
    std::uint32_t base = 0;
    std::uint32_t size = 1;
    double m = 1.0;
    bool hasTable = false;
    std::uint16_t minMaxCode = 0x48;
    double minimum = 0.0;
    double maximum = 255.0;
    std::string format;
    bool commCode = false;
    std::uint32_t thirdWord = 0;
};

// The versioned ComType record of a value object whose other fields are
// defaults.
inline void comType(Builder& b, const ValueFields& f)
{
    const int id = b.id();
    b.mark();
    b.fixed(f.name, 20);
    if (id > 24) {
        b.text(f.units);
        b.text("");
    } else {
        b.fixed(f.units, 6);
    }
    b.u32(f.base);
    b.u32(f.size);
    b.u32(f.thirdWord);
    if (id > 30) {
        b.typedDouble(f.m);
        b.typedDouble(0.0);
        b.u16(0);
    } else {
        b.f32(float(f.m));
        b.f32(0.0f);
    }
    b.u8(0); // read-only
    b.u8(0); // masked
    b.u8(0); // signed
    b.u8(0); // floating point
    b.u16(0);
    if (id > 30)
        b.u64(0);
    else
        b.u32(0);
    b.u32(0);
    b.u8(f.hasTable ? 1 : 0);
    b.var(f.minMaxCode, f.minimum);
    b.var(f.minMaxCode, f.maximum);
    b.u16(0xFFFF); // scaling source
    b.u8(0);
    b.u16(0xFFFF); // enumeration
    b.fixed(f.format, 12);
    b.u8(f.commCode ? 1 : 0);
    if (id <= 16) {
        b.padTo(128);
    } else {
        b.u32(0); // profiles
        if (id > 17) {
            b.u8(0);
            b.u32(0); // old names
        }
        if (id >= 22) {
            b.u32(0); // attributes
            b.u32(0); // defaults
            for (std::int32_t unset : {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}) {
                if (id > 30)
                    b.u16(0);
                else
                    b.i32(unset);
            }
        }
        if (id > 22)
            b.u32(0); // categories
        if (id > 23)
            b.text("");
        if (id > 27)
            b.u8(0); // hidden
    }
    if (id > 28)
        b.i32(-1);
    if (id > 30)
        b.u8(0);
    if (id > 32) {
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u16(0);
        b.u8(0);
    }
    if (id > 34) {
        b.text("");
        b.text("");
        b.text("");
    }
}

inline void smallObject(Builder& b, const std::string& name, std::uint32_t base, std::uint32_t size,
                        std::uint32_t dataType)
{
    b.fixed(name, 20);
    b.u32(base);
    b.u32(size);
    b.u32(0);
    b.u32(dataType);
    b.u16(0);
    if (b.id() > 30)
        b.u64(0);
    else
        b.u32(0);
    if (b.id() > 32) {
        b.u16(0);
        b.u16(0);
        b.u8(0);
    }
    itemPart(b);
}

// The versioned axis record: count and kind as u16 (table form) or i32,
// start and step as singles, the channel as u16, then the fields of later
// versions.
struct AxisFields
{
    std::uint32_t count = 0;
    double start = 0.0;
    double step = 1.0;
    std::uint16_t channel = 0xFFFF;
    std::string format;
    std::int32_t maximumCount = 0;
};

inline void axisRecord(Builder& b, const AxisFields& f, bool tableForm)
{
    if (tableForm) {
        b.u16(std::uint16_t(f.count));
        b.u16(0);
    } else {
        b.i32(std::int32_t(f.count));
        b.i32(0);
    }
    b.f32(float(f.start));
    b.f32(float(f.step));
    b.u16(f.channel);
    if (b.id() >= 28) {
        b.u16(0xFFFF);
        b.u16(0xFFFF);
    }
    if (b.id() >= 30)
        b.text(f.format);
    if (b.id() >= 33)
        b.i32(f.maximumCount);
}

inline void protocol(Builder& b, std::int32_t kind, std::uint32_t read, std::uint32_t write)
{
    b.i32(kind);
    b.u32(read);
    b.u32(write);
}

// The export record of a value object in the fixed V3.06 layout: name and
// units terminated in fields of 20 and 6 bytes, the address record, m and c
// as singles, the four flag bytes, the display mode, the 64-bit mask, a
// zero word, the function-table byte and the payloads of the extremes.
inline void exportRecord(Builder& b, const ValueFields& f, std::uint64_t minimum,
                         std::uint64_t maximum)
{
    std::string name = f.name.substr(0, 19);
    name.resize(20, '\0');
    std::string units = f.units.substr(0, 5);
    units.resize(6, '\0');
    b.raw(name.data(), 20);
    b.raw(units.data(), 6);
    b.u32(f.base);
    b.u32(f.size);
    b.u32(f.thirdWord);
    b.f32(float(f.m));
    b.f32(0.0f);
    b.zeros(4); // read-only, masked, signed, floating point
    b.u16(0);   // display mode
    b.u64(0);   // mask
    b.u32(0);
    b.u8(f.hasTable ? 1 : 0);
    b.u64(minimum);
    b.u64(maximum);
}

inline std::uint64_t doubleBits(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
}

// The whole file of the sample in version `id`; with `fixedLayout` (V3.06
// only) the enumerations, user scalars, parameters, options, tables and maps
// have the records of the oldest fixed layout.
inline Bytes build(int id, bool fixedLayout = false)
{
    Builder b(id);
    std::string header = "KORR INI File V" + versionNumber(id);
    header.resize(64, ' ');
    b.raw(header.data(), 64);
    if (id >= 32)
        b.zeros(32);

    // The definition block.
    std::string name = "KX9ECU";
    name.resize(8, '\0');
    b.raw(name.data(), 8);
    b.raw("1.02\0", 5);
    b.u8(1);                          // byte order
    b.u32(fixedLayout ? 0x50 : 0x10); // flags: new modifiers, fixed layout
    b.u8(1);                          // write mode 2
    b.u16(512);
    b.u16(16);
    protocol(b, 1, 64, 32);
    if (id >= 18) {
        b.u32(1);
        b.text("COM");
        protocol(b, 0, 2, 1);
    }
    b.texts({"BLOB_RW_SIZE"});
    if (id >= 20) {
        b.u64(65536);
        b.u32(1);
        b.texts({"HAS_EHL", "1"});
        b.u32(1);
        b.texts({"_srcfiles", "a.a2l"});
    }
    if (id >= 24)
        b.text("Sample definition");
    if (id >= 26)
        b.text(kIdentityJson);
    if (id > 30) {
        b.i32(0x100);
        for (std::uint32_t t = 1; t <= 7; ++t)
            b.u32(t);
        Bytes can(56, 0);
        can[40] = 1;
        b.raw(can.data(), can.size());
        b.zeros(224);
    }

    // The fixed objects.
    b.u32(6);
    const char* registers[6] = {"PCTL", "PACK", "STAT1", "SCMD1", "SCMD2", ""};
    for (int i = 0; i < 6; ++i)
        smallObject(b, registers[i], i == 0 ? 0x10 : 0xFFFFFFFF, 1, 11);
    b.u32(1); // security word
    for (int i = 0; i < 6; ++i)
        smallObject(b, "Security" + std::to_string(i), i == 0 ? 0x20 : 0xFFFFFFFF, 1, 11);
    b.u32(0x30);
    b.u32(2);
    b.u16(0);
    b.u8(1);
    smallObject(b, "", 0x1000, 4, 3);
    b.u16(7);

    // Regions.
    b.u32(1);
    b.fixed("CAL", 32);
    b.i32(0);
    b.u8(1);
    b.u32(0x4000);
    b.u32(0x100);
    b.u16(0);
    b.i32(0);
    b.u32(0);
    b.i32(0);
    b.u32(2);
    b.i32(0);
    b.u32(0x40FE);
    if (id > 30)
        b.zeros(36);
    itemPart(b);
    // Profiles, categories.
    if (id >= 17) {
        b.u32(1);
        b.text("Race");
        itemPart(b);
    }
    if (id >= 23) {
        b.u32(1);
        itemPart(b);
        b.text("Engine");
        b.text("Engine management");
        b.i32(-1);
    }
    if (fixedLayout) {
        // Enumerations: the name in 20 bytes, u16 count, per entry the value
        // and the name's length as 16 bits and the name's bytes.
        b.u32(1);
        b.fixed("OnOff", 20);
        b.u16(2);
        b.u16(0);
        b.u16(3);
        b.raw("Off", 3);
        b.u16(1);
        b.u16(2);
        b.raw("On", 2);
        // User scalars: name (20) and units (6) terminated, m and c as
        // singles, scaled, floating point, function table.
        b.u32(1);
        b.raw("Temp\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
        b.raw("degC\0\0", 6);
        b.f32(0.5f);
        b.f32(-40.0f);
        b.u8(1);
        b.u8(1);
        b.u8(0);
        // Parameters: the export record alone.
        b.u32(1);
        exportRecord(b, {"RPM", "rpm", 0x4000, 2, 0.5}, doubleBits(0.0), doubleBits(32768.0));
        // Options: 3 zero bytes and the scaling source after it, then the
        // function table.
        b.u32(1);
        exportRecord(b, {"Mode", "", 0x4002, 1, 1.0, true}, doubleBits(0.0), doubleBits(100.0));
        b.zeros(3);
        b.i32(-1);
        b.u32(2);
        b.u8(1);
        b.typed(0x01, 0);
        b.typedDouble(0.0);
        b.typed(0x01, 255);
        b.typedDouble(100.0);
        // Tables: an unscaled value's extremes are uint8 payloads.
        b.u32(1);
        exportRecord(b, {"T1", "", 0x4010, 1, 1.0}, 0, 255);
        b.zeros(3);
        b.u16(4);
        b.u16(0);
        b.f32(10.0f);
        b.f32(2.5f);
        b.u16(0);
        b.i32(-1); // the axis's user scalar, low 16 bits
        b.i32(-1); // and whole
        // Maps.
        b.u32(1);
        exportRecord(b, {"M1", "", 0x4020, 1, 1.0}, 0, 255);
        b.zeros(3);
        b.i32(2);
        b.i32(0);
        b.f32(0.0f);
        b.f32(1.0f);
        b.u16(0);
        b.i32(3);
        b.i32(0);
        b.f32(100.0f);
        b.f32(50.0f);
        b.u16(0xFFFF);
        b.i32(1);
        b.i32(2);
        b.i32(3);
        b.u8(5);   // map code
        b.i32(-1); // scaling source
        b.i32(-1); // the axes' user scalars
        b.i32(-1);
    } else {
        // Enumerations: name, entries (typed value and upper bound from V3.32,
        // an int32 before), the invalid text from V3.32, identifiers and
        // attributes from V3.33.
        b.u32(1);
        b.text("OnOff");
        b.u32(2);
        for (const char* entry : {"Off", "On"}) {
            b.text(entry);
            const std::int32_t value = entry[1] == 'f' ? 0 : 1;
            if (id >= 33) {
                b.typed(0x84, std::uint32_t(value));
                b.u16(0);
            } else {
                b.i32(value);
            }
        }
        if (id >= 33)
            b.text("-");
        if (id >= 34) {
            b.text("");
            b.text("");
            b.text("");
            b.u32(0);
        }
        // User scalars: layout A up to V3.29 (singles and doubles, 207 bytes up
        // to V3.15), layout B from V3.30 (typed numbers).
        b.u32(1);
        b.mark();
        if (id <= 30) {
            b.fixed("Temp", 20);
            if (id > 24) {
                b.text("degC");
                b.text("");
            } else {
                b.fixed("degC", 6);
            }
            b.f32(0.5f);
            b.f32(-40.0f);
            b.u8(1); // scaled
            b.u8(1); // floating point
            b.u8(0); // function table
            for (int i = 0; i < 2; ++i) {
                b.f64(1.0);
                b.f64(0.0);
                b.u8(1);
                b.i32(-1);
            }
            b.i32(-1); // parent
            if (id <= 16)
                b.padTo(207);
            if (id >= 28)
                b.i32(-1); // dynamic units option
            if (id >= 30)
                b.text("#.#");
        } else {
            b.text("Temp");
            b.text("degC");
            b.text("");
            b.typedDouble(0.5);
            b.typedDouble(-40.0);
            b.u8(1);
            b.u8(1);
            for (int i = 0; i < 2; ++i) {
                b.typed(0x84, 1);
                b.typed(0x84, 0);
                b.u8(1);
                b.i32(-1);
            }
            b.i32(-1); // parent
            b.u8(0);   // function table
            b.i32(-1); // dynamic units option
            b.text("#.#");
            if (id >= 34) {
                b.u8(0); // hidden
                b.text("");
                b.text("");
                b.text("");
                b.u32(0);
            }
        }
        // Parameters.
        b.u32(1);
        // Reals are rounded half away from zero: the largest is 65535 x 0.5 rounded.
        comType(b, {"RPM", "rpm", 0x4000, 2, 0.5, false, 0x48, 0.0, 32768.0, "%.1f"});
        b.u16(0); // modifier map
        // Options, with their function table.
        b.u32(1);
        comType(b, {"Mode", "", 0x4002, 1, 1.0, true, 0x48, 0.0, 100.0, ""});
        b.u32(2);
        b.u8(1);
        b.typed(0x01, 0);
        b.typedDouble(0.0);
        b.typed(0x01, 255);
        b.typedDouble(100.0);
        // Tables, maps.
        b.u32(1);
        // An unscaled value's extremes keep the raw type (uint8).
        comType(b, {"T1", "", 0x4010, 1, 1.0, false, 0x01, 0.0, 255.0, ""});
        axisRecord(b, {4, 10.0, 2.5, 0, "#.#", 8}, true);
        b.u16(0xFFFF); // the axis's user scalar
        b.u32(1);
        comType(b, {"M1", "", 0x4020, 1, 1.0, false, 0x01, 0.0, 255.0, ""});
        axisRecord(b, {2, 0.0, 1.0, 0, "", 0}, false);
        axisRecord(b, {3, 100.0, 50.0, 0xFFFF, "", 0}, false);
        b.i32(1);
        b.i32(2);
        b.i32(3);
        b.u8(5);       // map code
        b.u16(0xFFFF); // the axes' user scalars
        b.u16(0xFFFF);
    }
    // ECU strings as legacy string records; before V3.14 the length travels
    // in the third word of the address record.
    b.u32(1);
    ValueFields serial{"Serial", "", 0x4080, 1, 1.0, false, 0x01, 0.0, 255.0, ""};
    serial.thirdWord = id <= 14 ? 8 : 0;
    comType(b, serial);
    if (id > 14)
        b.u16(8);
    // Parameter tables.
    b.u32(1);
    b.fixed("PT", 64);
    if (id >= 24) {
        axisRecord(b, {1, 0.0, 1.0, 0xFFFF, "", 0}, true);
        b.u16(1);
    } else {
        b.f64(0.0);
        b.f64(1.0);
        b.u16(1);
        if (id < 16)
            b.u16(0xFFFF);
        else
            b.i32(-1);
    }
    b.u16(0);
    itemPart(b);
    // The data stream.
    b.u8(1);
    // A comms-code value keeps its code type.
    comType(b, {"Data Stream", "", 0x4090, 2, 1.0, false, 0x22, 0.0, 65535.0, "", true});
    b.u16(4);
    // Log maps.
    b.u32(1);
    b.mark();
    itemPart(b);
    b.fixed("LM1", 20);
    b.i32(0);
    b.i32(0);
    b.i32(200);
    b.i32(400);
    b.i32(-1);
    b.f64(0.0);
    b.f64(0.0);
    b.u16(75);
    b.u16(25);
    b.i32(0);
    b.u16(10);
    b.u8(0);
    for (double d : {10.0, 50.0, 10.0, 50.0})
        b.f64(d);
    if (id <= 16)
        b.padTo(128);

    Bytes out = std::move(b.bytes());
    if (id >= 32) {
        // The digest under the definition key (FORMAT.md).
        static const std::uint8_t seed[16] = {0x4B, 0x6F, 0x72, 0x72, 0x56, 0x64, 0x66, 0x53,
                                              0x69, 0x67, 0x6E, 0x21, 0x33, 0x31, 0x2E, 0x30};
        std::uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] =
                std::uint8_t((std::uint8_t(seed[i] ^ std::uint8_t(0xA5 + 7 * i)) * 0x3B + 0x11));
        korr::sha256::Context ctx;
        korr::sha256::HmacKeyState state;
        korr::sha256::hmacKey(ctx, key, 16, state);
        korr::sha256::update(ctx, out.data(), 64);
        korr::sha256::update(ctx, out.data() + 96, out.size() - 96);
        korr::sha256::hmacFinal(ctx, state, out.data() + 64);
    }
    return out;
}

} // namespace golden_vdf
