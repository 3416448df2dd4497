// Reads untrusted bytes as a conversion template (.cvt): the header through
// readEntry, then loadTemplate and execute into a small destination (two
// options, a table of 3 and a 2 x 2 map) from a fixed source calibration;
// then as the template builder opens it: the document's open, both
// identities, the description, every destination object's assignment (the
// list and the grid's per-site values), one setter and a save into memory.
// Definitions the template names come from a lookup of two small fixed
// definitions; embedded ones are read as they are. Each input is also tried
// with the store header made consistent, so mutations reach the readers.
// Bad input gives false or no result; never a crash, a hang or a huge
// allocation.
#include "fuzz/ScratchFolder.h"
#include "fuzz/Zephrin5Input.h"

#include "app/conversion/ConvTemplate.h"
#include "app/conversion/ConversionTemplate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<vellora::Vdf> smallDefinition(const char* name, int tableLength)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(name);
    vdf->setIdentity(vellora::EcuIdentity::legacy(name, "1.00"));
    vellora::Region* cal = vdf->createRegion();
    cal->setName("CAL");
    cal->setRange(0x4000, 0x40);
    cal->setKind(0);
    cal->setPresent(true);
    for (int i = 0; i < 2; ++i) {
        vellora::Option* o = vdf->createOption();
        o->setName(i == 0 ? "A" : "B");
        o->setAddress(0x4000 + 2 * i, 2);
        o->setDataType(7);
    }
    vellora::Table* t = vdf->createTable();
    t->setName("T");
    t->setAddress(0x4010, 1);
    t->setDataType(11);
    t->xAxis().setCount(tableLength);
    vellora::Map* m = vdf->createMap();
    m->setName("M");
    m->setAddress(0x4020, 1);
    m->setDataType(11);
    m->axisObject(0).setCount(2);
    m->axisObject(1).setCount(2);
    vdf->finishLoading();
    return vdf;
}

// The builder's reads of an opened template.
void build(const korr::String& path, const vellora::DefinitionLookup& lookup)
{
    txcore::ConvTemplate document(lookup);
    if (!document.open(path))
        return;
    document.definitionIdentity(0);
    document.definitionIdentity(1);
    if (document.description().length() > txcore::kTemplateTextLimit)
        std::abort();
    for (std::uint16_t tid :
         {txcore::cvt::kOptionRecord, txcore::cvt::kTableRecord, txcore::cvt::kMapRecord}) {
        Zephrin5::LegacySession& session = *document.session();
        session.gotoRoot();
        if (!session.enterItem(txcore::cvt::kDefinitionItem, 1))
            return;
        const std::uint32_t count = std::min<std::uint32_t>(session.childCount(tid), 4096);
        for (std::uint32_t i = 0; i < count; ++i) {
            const txcore::ConvAssignment a = document.assignment(tid, int(i));
            if (a.function && a.function->length() > txcore::kTemplateTextLimit)
                std::abort();
        }
    }
    document.assignRawValue(txcore::cvt::kTableRecord, 0, vellora::Var::ofDouble(-1.5));
    std::vector<std::uint8_t> image;
    document.session()->saveToMemory(image);
}

void run(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<vellora::Vdf> source = smallDefinition("SRC", 4);
    static const std::shared_ptr<vellora::Vdf> destination = smallDefinition("DST", 3);
    static vellora::Calibration calibration(*source);
    static const korr::String path(
        (fuzzscratch::folder("conversion_template") / "input.cvt").wstring());
    {
        std::ofstream out(std::filesystem::path(path.ToStdWstring()), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    txcore::ConversionTemplateList list;
    if (txcore::ConversionTemplate::readEntry(path, list) && list.size() != 1)
        std::abort();
    const vellora::DefinitionLookup lookup = [](const vellora::EcuIdentityList& ids) {
        return ids.front().name() == "SRC" ? source : destination;
    };
    build(path, lookup);
    txcore::ConversionTemplate conversion(lookup);
    if (!conversion.loadTemplate(path))
        return;
    // A result exactly when an installed definition matches the template's
    // destination (either fixed one, by the name the file gives), and of it.
    const std::shared_ptr<vellora::Calibration> out = conversion.execute(calibration);
    const std::shared_ptr<vellora::Vdf>& installed = conversion.installedDefinition();
    if (bool(out) != bool(installed) || (out && out->vdf()->name() != installed->name()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    run(data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        run(fixed.data(), fixed.size());
    return 0;
}
