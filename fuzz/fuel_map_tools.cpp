// Untrusted calibration values through the fuel map tools and the injector
// resize. The first three bytes choose the raw types of the map, of its
// scale factor "mspb" and of its load compression "LD0MPC" (or none, for
// the compression); the fourth the map's size (low nibble columns less one,
// high nibble load lines less one); the fifth the operations, in turn.
// Then the scale factor's and the compression's eight bytes each, four
// doubles of injector ratings (with the sixth byte's units), and the rest the
// map's bytes. Nothing may crash or hang, and every operation lets go of the
// calibration it held.
#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/InjectorResize.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class CountingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    void retain() override { ++depth; }
    void release() override { --depth; }
    int depth = 0;
};

// Data type numbers: u8, u16, u32, i8, i16, i32, float, double.
constexpr std::uint32_t kTypes[] = {11, 7, 3, 10, 9, 5, 1, 0};
constexpr std::uint32_t kSizes[] = {1, 2, 4, 1, 2, 4, 4, 8};

constexpr std::uint32_t kMspb = 0x10;
constexpr std::uint32_t kCompression = 0x20;
constexpr std::uint32_t kMap = 0x100;

vellora::Option* option(vellora::Vdf& vdf, const char* name, std::uint8_t choice,
                        std::uint32_t address)
{
    vellora::Option* o = vdf.createOption();
    o->setName(name);
    o->setDataType(kTypes[choice & 7]);
    o->setAddress(address, kSizes[choice & 7]);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHead = 6 + 16 + 32;
    if (size < kHead)
        return 0;
    vellora::Vdf vdf;
    CountingCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    vdf.attachCalibration(&cal);
    ecu.setDefinition(&vdf);
    ecu.setCalibration(&cal);
    session.holder = &ecu;

    vellora::Map* map = vdf.createMap();
    map->setName("fuel");
    map->setDataType(kTypes[data[0] & 7]);
    map->setAddress(kMap, kSizes[data[0] & 7]);
    map->axisObject(0).setCount((data[3] & 15) + 1);
    map->axisObject(1).setCount((data[3] >> 4) + 1);
    option(vdf, "mspb", data[1], kMspb);
    if (!(data[2] & 8))
        option(vdf, "LD0MPC", data[2], kCompression);

    cal.poke(kMspb, {data + 6, data + 14});
    cal.poke(kCompression, {data + 14, data + 22});
    double ratings[4];
    std::memcpy(ratings, data + 22, sizeof ratings);
    const std::size_t mapBytes = std::min<std::size_t>(size - kHead, 16 * 16 * 8);
    if (mapBytes)
        cal.poke(kMap, {data + kHead, data + kHead + mapBytes});

    korr::MetaObjectModel model(map, &session);
    const korr::FuelMapTools::Notify quiet = [](korr::FuelMapTools::MessageKind,
                                                const korr::String&) {};
    const std::uint8_t ops = data[4];
    for (int step = 0; step < 4; ++step) {
        switch ((ops >> (2 * step)) & 3) {
        case 0:
            korr::FuelMapTools::rescaleFuelMap(&model, step & 1, quiet);
            break;
        case 1:
            korr::FuelMapTools::optimiseFuelMap(&model, quiet);
            break;
        case 2:
            korr::FuelMapTools::unoptimiseFuelMap(&model, quiet);
            break;
        default:
            korr::InjectorResize::apply(&model,
                                        {ratings[0], data[5] & 3, ratings[1], (data[5] >> 2) & 3},
                                        {ratings[2], (data[5] >> 4) & 3, ratings[3], data[5] >> 6});
            break;
        }
        if (cal.depth != 0)
            std::abort();
    }
    return 0;
}
