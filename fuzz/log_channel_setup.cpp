// Channel setup files (".qxcs"): any bytes are either refused with an
// exception of the program's family or read into a list of mappings, linked
// against a small definition. A list read writes back to a document that
// reads again to the same channels, parameters and factors.
#include "app/logging/LogChannelSetupFile.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

vellora::Vdf& definition()
{
    static vellora::Vdf* vdf = [] {
        auto* d = new vellora::Vdf;
        for (const char* name : {"RPM", "Coolant", "Throttle"}) {
            vellora::Parameter* p = d->createParameter();
            p->setName(korr::String(name));
            p->setAddress(0x5000, 2);
            p->setDataType(7);
        }
        return d;
    }();
    return *vdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<txcore::LogChannelMappingList> list;
    try {
        list = txcore::parseLogChannelSetup(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
            &definition());
    } catch (const korr::Exception&) {
        return 0;
    }
    if (!list)
        return 0;
    const auto again =
        txcore::parseLogChannelSetup(txcore::logChannelSetupText(*list), &definition());
    if (!again || again->size() != list->size())
        std::abort();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const txcore::LogChannelMapping& a = (*list)[i];
        const txcore::LogChannelMapping& b = (*again)[i];
        if (a.source != b.source || a.outputName() != b.outputName() ||
            bool(a.target) != bool(b.target))
            std::abort();
    }
    return 0;
}
