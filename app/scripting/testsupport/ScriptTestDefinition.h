#pragma once
// A small ECU definition and an in-memory calibration for the tests, the
// fuzz target and the benchmark of the ECU's script objects: every item kind
// the script collections list, channels on the axes of a table and a map,
// masks on both sides of 2^48 - 1, and one option whose writes the
// calibration refuses. Main thread only.
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <memory>

namespace txcore::test {

// Addresses of the test definition.
struct ScriptTestAddresses
{
    static constexpr std::uint32_t kRpm = 0x10;    // u16, parameter 0
    static constexpr std::uint32_t kTps = 0x12;    // u8 x 0.5, parameter 1
    static constexpr std::uint32_t kMode = 0x20;   // u8 option 0
    static constexpr std::uint32_t kLocked = 0x21; // u8 option 1, writes refused
    static constexpr std::uint32_t kTable = 0x100; // 4 x u8
    static constexpr std::uint32_t kMap = 0x200;   // 3 x 4 x u8
};

// A memory calibration whose holder refuses every write to the locked option.
class ScriptTestCalibration : public vellora::test::MemoryCalibration
{
public:
    explicit ScriptTestCalibration(vellora::Vdf* vdf) : MemoryCalibration(0, 0x1000, vdf) {}
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        if (ref.address <= ScriptTestAddresses::kLocked &&
            ScriptTestAddresses::kLocked < ref.address + ref.size)
            return false;
        return MemoryCalibration::writeBytes(ref, data, state, option);
    }
};

inline vellora::Parameter* addParameter(vellora::Vdf& vdf, const char* name, std::uint32_t address,
                                        std::uint32_t dataType, std::uint32_t size)
{
    vellora::Parameter* p = vdf.createParameter();
    p->setName(name);
    p->setDataType(dataType);
    p->setAddress(address, size);
    return p;
}

// The definition "TestEcu" version "1.02":
// - parameters rpm (old name "engine speed"), tps (x 0.5), ect, iat, batt,
//   lambda, gear (indices 0 to 6);
// - options mode (mask 255), locked, wide (mask 2^48 - 1), narrow
//   (mask 2^48 - 2), huge (mask 2^60);
// - table "fuel trim" over rpm (breakpoints 0, 1000, 2000, 3000; values
//   100, 110, 120, 130);
// - map "ignition" over rpm (0, 1000, 2000) and tps (0, 25, 50, 75), site
//   (x, y) holding (4 x + y) x 10;
// - one each of parameter table, ECU string, region, log map (targeting the
//   table) and user scalar (y = 2 x + 1), and categories "Fuel" and "Trim"
//   (parent 0).
inline std::unique_ptr<vellora::Vdf> makeScriptTestDefinition()
{
    using vellora::Var;
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("TestEcu");
    vdf->setVersion("1.02");
    vdf->setFilePath("/defs/TestEcu.vdf");
    vdf->setEndianMode(vellora::EndianMode::LittleEndian);
    vdf->writeMode = 2;
    vdf->newModifiers = true;
    vdf->logBufferSize = 64;
    vdf->calibrationNameSize = 32;
    vdf->security().setWord(vellora::Security::kSecurable);

    vellora::Parameter* rpm = addParameter(*vdf, "rpm", ScriptTestAddresses::kRpm, 7, 2);
    rpm->addOldName("engine speed");
    rpm->setIdentifiers("RPM", "Engine speed", "N");
    vellora::Parameter* tps = addParameter(*vdf, "tps", ScriptTestAddresses::kTps, 11, 1);
    tps->setScale(Var::ofDouble(0.5));
    tps->setFloatingPoint(true);
    addParameter(*vdf, "ect", 0x13, 11, 1);
    addParameter(*vdf, "iat", 0x14, 11, 1);
    addParameter(*vdf, "batt", 0x15, 11, 1);
    addParameter(*vdf, "lambda", 0x16, 11, 1);
    addParameter(*vdf, "gear", 0x17, 11, 1);

    struct OptionSpec
    {
        const char* name;
        std::uint32_t address;
        std::uint32_t dataType;
        std::uint32_t size;
        std::uint64_t mask;
    };
    const OptionSpec options[] = {
        {"mode", ScriptTestAddresses::kMode, 11, 1, 0xFF},
        {"locked", ScriptTestAddresses::kLocked, 11, 1, 0},
        {"wide", 0x28, 19, 8, (std::uint64_t(1) << 48) - 1},
        {"narrow", 0x30, 19, 8, (std::uint64_t(1) << 48) - 2},
        {"huge", 0x38, 19, 8, std::uint64_t(1) << 60},
    };
    for (const OptionSpec& spec : options) {
        vellora::Option* o = vdf->createOption();
        o->setName(spec.name);
        o->setDataType(spec.dataType);
        o->setAddress(spec.address, spec.size);
        if (spec.mask)
            o->setMask(spec.mask);
    }

    vellora::Table* table = vdf->createTable();
    table->setName("fuel trim");
    table->setDataType(11);
    table->setAddress(ScriptTestAddresses::kTable, 1);
    table->xAxis().setExplicitValues(
        {Var::ofDouble(0), Var::ofDouble(1000), Var::ofDouble(2000), Var::ofDouble(3000)});
    table->xAxis().setChannelIndex(rpm->vdfIndex());

    vellora::Map* map = vdf->createMap();
    map->setName("ignition");
    map->setDataType(11);
    map->setAddress(ScriptTestAddresses::kMap, 1);
    map->axisObject(0).setExplicitValues(
        {Var::ofDouble(0), Var::ofDouble(1000), Var::ofDouble(2000)});
    map->axisObject(0).setChannelIndex(rpm->vdfIndex());
    map->axisObject(1).setExplicitValues(
        {Var::ofDouble(0), Var::ofDouble(25), Var::ofDouble(50), Var::ofDouble(75)});
    map->axisObject(1).setChannelIndex(tps->vdfIndex());

    vdf->createParameterTable()->setName("channel list");
    vellora::EcuString* serial = vdf->createEcuString();
    serial->setName("serial");
    serial->setAddress(0x400, 8);
    vellora::Region* region = vdf->createRegion();
    region->setName("calibration");
    region->setRange(0, 0x1000);
    vellora::LogMap* logMap = vdf->createLogMap();
    logMap->setName("trim log");
    logMap->setAttribute("target_map", "fuel trim");
    vellora::Category* fuel = vdf->createCategory();
    fuel->setName("Fuel");
    vellora::Category* trim = vdf->createCategory();
    trim->setName("Trim");
    trim->setParent(fuel->vdfIndex());
    vellora::UserScalar* scalar = vdf->createUserScalar();
    scalar->setName("double plus one");
    scalar->setM(Var::ofDouble(2.0));
    scalar->setC(Var::ofDouble(1.0));
    scalar->setScaled(true);
    return vdf;
}

// The definition with its calibration attached, holding the table and map
// values above.
struct ScriptTestEcu
{
    std::unique_ptr<vellora::Vdf> vdf = makeScriptTestDefinition();
    ScriptTestCalibration cal{vdf.get()};

    ScriptTestEcu()
    {
        vdf->attachCalibration(&cal);
        for (std::uint8_t i = 0; i < 4; ++i)
            cal.poke(ScriptTestAddresses::kTable + i, {std::uint8_t(100 + 10 * i)});
        for (std::uint8_t i = 0; i < 12; ++i)
            cal.poke(ScriptTestAddresses::kMap + i, {std::uint8_t(10 * i)});
    }
    ~ScriptTestEcu()
    {
        if (vdf)
            vdf->attachCalibration(nullptr);
    }
    void setRpm(std::uint16_t rpm)
    {
        cal.poke(ScriptTestAddresses::kRpm, {std::uint8_t(rpm), std::uint8_t(rpm >> 8)});
    }
};

} // namespace txcore::test
