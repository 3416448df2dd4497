// Reads untrusted bytes as the XML form of a calibration aspect and lists it
// as the open dialog does: one row per item, found by name or by an
// alternative name in a small definition, else missing. Every cell of every
// row is read; every row is unchecked and checked again (a missing row never
// takes the check); then half the rows are unchecked and removeUnchecked
// leaves exactly the checked rows' items in the aspect. Bad input is
// reported, never a crash or a hang.
#include "app/calibration_tools/CalAspectOpenDialog.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

struct Quiet : korr::parsers::Reporter
{
    void report(const korr::parsers::ParseError&) override {}
};

std::shared_ptr<vellora::Vdf> rowsDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZROWS");
    vellora::Region* region = vdf->createRegion();
    region->setRange(0x4000, 0x100);
    region->setPresent(true);
    vellora::Option* option = vdf->createOption();
    option->setName("O1");
    option->setAddress(0x4000, 1);
    vellora::Table* table = vdf->createTable();
    table->setName("T1");
    table->setOldNames({"T"});
    table->setAddress(0x4010, 1);
    table->xAxis().setCount(4);
    vellora::Map* map = vdf->createMap();
    map->setName("M1");
    map->setAddress(0x4020, 1);
    map->axisObject(0).setCount(3);
    map->axisObject(1).setCount(4);
    vdf->finishLoading();
    return vdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<vellora::Vdf> vdf = rowsDefinition();
    Quiet quiet;
    vellora::CalibrationAspect aspect;
    try {
        aspect.readXmlText(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)), &quiet);
    } catch (const korr::Exception&) {
        return 0;
    }
    std::size_t items = 0;
    for (const auto& [kind, entry] : aspect.objects())
        items += entry.names.size();
    txcore::CalAspectOpenModel model(aspect, vdf.get());
    if (std::size_t(model.rowCount()) != items)
        std::abort();
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool present = model.rows()[std::size_t(row)].destination != nullptr;
        for (int column = 0; column < model.columnCount(); ++column) {
            const korr::ModelIndex cell = model.index(row, column);
            for (int role : {korr::DisplayRole, korr::SecondTextRole})
                (void)model.text(cell, role);
            (void)model.flags(cell);
            korr::RgbaColour colour;
            if (model.colour(cell, korr::BackgroundColourRole, colour) == present)
                std::abort();
        }
        const korr::ModelIndex check = model.index(row, 0);
        if (model.data(check, korr::CheckStateRole).toBool() != present)
            std::abort();
        model.setData(check, korr::Variant(false), korr::CheckStateRole);
        model.setData(check, korr::Variant(true), korr::CheckStateRole);
        if (model.rows()[std::size_t(row)].checked != present)
            std::abort();
        if (row % 2)
            model.setData(check, korr::Variant(false), korr::CheckStateRole);
    }
    std::set<const vellora::CalibrationAspect::Item*> kept;
    for (const auto& row : model.rows())
        if (row.checked)
            kept.insert(row.item.get());
    model.removeUnchecked();
    std::set<const vellora::CalibrationAspect::Item*> left;
    for (const auto& [kind, entry] : aspect.objects())
        for (const auto& [name, item] : entry.names)
            left.insert(item.get());
    if (left != kept)
        std::abort();
    return 0;
}
