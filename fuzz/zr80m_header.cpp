// The setup area of a ZR80M log of arbitrary bytes opened by the ZR80M
// decoder, over an ECU definition with a few objects at low addresses (of
// both byte orders, a float and a masked one), so that comcodes of the input
// meet objects to widen, pack and set aside. When the first three bytes read
// "ZR8", the header's id, version and byte order are written over the input
// so that the fields behind them are reached. Every failure is a
// korr::Exception: anything else that escapes is a fault, and so are more
// channels than the setup area holds entries for.
#include "analysis/logger/Zr80mDecoder.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const vellora::Vdf& definition()
{
    static vellora::Vdf* vdf = [] {
        auto* v = new vellora::Vdf();
        struct Object
        {
            const char* name;
            std::uint32_t address, size, dataType;
            std::uint64_t mask;
        };
        // Data types: 7 u16 LE, 6 u16 BE, 1 float LE, 11 u8, 20 u64 LE.
        const Object objects[] = {{"Word", 0x10, 2, 7, 0},  {"BigWord", 0x10, 2, 6, 0},
                                  {"Float", 0x12, 4, 1, 0}, {"Flags", 0x16, 1, 11, 0x3C},
                                  {"Wide", 0x0C, 8, 20, 0}, {"Byte", 0x01, 1, 11, 0}};
        for (const Object& o : objects) {
            vellora::Parameter* p = v->createParameter();
            p->setName(korr::String(o.name));
            p->setAddress(o.address, o.size);
            p->setDataType(o.dataType);
            if (o.mask)
                p->setMask(o.mask);
        }
        return v;
    }();
    return *vdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> setup(data, data + size);
    if (size >= 15 && std::memcmp(data, "ZR8", 3) == 0)
        std::memcpy(setup.data(), (data[3] & 1) ? "ZR80M LOG 01 BE" : "ZR80M LOG 01 LE", 15);

    lumo::DecodeZR80M decoder(definition());
    try {
        decoder.openSetup(setup.data(), setup.size());
        decoder.checkLoggerType();
    } catch (const korr::Exception&) {
        return 0;
    }
    if (decoder.recordChannels().size() > size / lumo::zr80m::kChannelEntrySize)
        std::abort();
    return 0;
}
