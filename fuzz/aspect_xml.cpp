// Reads untrusted bytes as a calibration aspect: as its XML form, and as
// the aspect record of a container file (the input with a store header made
// consistent, so that it reaches the record reader). Whatever reads as XML
// must write back and read again to the same text; every aspect read is
// applied to a calibration of a small definition. Bad input is reported,
// never a crash, a hang or a huge allocation.
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "fuzz/Zephrin5Input.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Quiet : korr::parsers::Reporter
{
    void report(const korr::parsers::ParseError&) override {}
};

// Objects by the names fuzzed aspects are likely to use, an option the map
// depends on and an enumeration.
std::shared_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZASP");
    vellora::Region* region = vdf->createRegion();
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vellora::Enumeration* modes = vdf->createEnumeration();
    modes->addEntry("Off", vellora::Var::ofInt32(0));
    modes->addEntry("On", vellora::Var::ofInt32(1));
    vellora::Option* option = vdf->createOption();
    option->setName("O1");
    option->setAddress(0x4000, 1);
    option->setEnumeration(0);
    vellora::Table* table = vdf->createTable();
    table->setName("T1");
    table->setOldNames({"T", "table"});
    table->setAddress(0x4010, 2);
    table->setDataType(2);
    table->xAxis().setCount(4);
    vellora::Map* map = vdf->createMap();
    map->setName("M1");
    map->setAddress(0x4020, 1);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(4);
    vellora::Parameter* channel = vdf->createParameter();
    channel->setName("RPM");
    channel->setAddress(0x4080, 2);
    vdf->finishLoading();
    return vdf;
}

void apply(vellora::CalibrationAspect& aspect)
{
    static const std::shared_ptr<vellora::Vdf> vdf = fuzzDefinition();
    Quiet quiet;
    vellora::Calibration target(*vdf);
    aspect.applyTo(target, &quiet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Quiet quiet;
    {
        vellora::CalibrationAspect aspect;
        try {
            aspect.readXmlText(
                korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
                &quiet);
            const korr::String first = aspect.xmlText();
            vellora::CalibrationAspect again;
            again.readXmlText(first, &quiet);
            if (again.xmlText() != first)
                std::abort();
            apply(aspect);
        } catch (const korr::Exception&) {
        }
    }
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (fixed.empty())
        return 0;
    try {
        vellora::CalibrationFile file;
        file.openBuffer(fixed.data(), fixed.size());
        ZP5_Item* record = vellora::CalibrationFile::itemAt(file.root(), 113, 0);
        if (!vellora::CalibrationFile::isValid(record))
            return 0;
        vellora::CalibrationAspect aspect;
        aspect.readRecord(record);
        apply(aspect);
    } catch (const korr::Exception&) {
    }
    return 0;
}
