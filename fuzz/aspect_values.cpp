// Reads untrusted bytes as the values text of a calibration aspect item: the
// first three bytes give the sizes of up to three dimensions, the rest is
// the text. Reading stays within the dims; what reads writes back to a text
// that reads to the same values; the item then applies to a table and a map
// of a small calibration without writing outside them.
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"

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

std::shared_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZVAL");
    vellora::Region* region = vdf->createRegion();
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vellora::Table* table = vdf->createTable();
    table->setName("T");
    table->setAddress(0x4010, 2);
    table->setDataType(2);
    table->xAxis().setCount(5);
    vellora::Map* map = vdf->createMap();
    map->setName("M");
    map->setAddress(0x4040, 1);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(4);
    vdf->finishLoading();
    return vdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::vector<std::uint32_t> sizes;
    for (std::size_t k = 0; k < 3; ++k)
        if (data[k] & 0x80)
            sizes.push_back(data[k] & 0x0F);
    vellora::CalibrationAspect::Item item;
    item.dims = vellora::Dimensions(sizes);
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
    item.parseValuesText(text);
    if (item.values.size() != item.dims.elementCount() || item.texts.size() != item.values.size())
        std::abort();
    vellora::CalibrationAspect::Item again;
    again.dims = item.dims;
    if (!again.parseValuesText(item.valuesText()) || again.texts != item.texts)
        std::abort();

    static const std::shared_ptr<vellora::Vdf> vdf = fuzzDefinition();
    Quiet quiet;
    vellora::Calibration target(*vdf);
    vellora::CalibrationAspect aspect;
    for (std::int32_t kind : {9, 10}) {
        vellora::CalibrationAspect::ItemPtr entry = aspect.createItem(kind, kind == 9 ? "T" : "M");
        const korr::String name = entry->name;
        *entry = item;
        entry->name = name;
    }
    try {
        aspect.applyTo(target, &quiet);
    } catch (const korr::Exception&) {
    }
    // Nothing lands outside the two objects.
    std::uint8_t byte = 0;
    for (std::uint32_t address = 0x4000; address < 0x4100; ++address) {
        const bool inside =
            (address >= 0x4010 && address < 0x401A) || (address >= 0x4040 && address < 0x404C);
        if (!inside && target.readBytes({address, 1}, &byte) && byte != 0)
            std::abort();
    }
    return 0;
}
