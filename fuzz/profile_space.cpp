// Reads untrusted bytes as a profile-space store for a small definition (two
// profiles, two calibration regions of 16 bytes). Whatever the store holds,
// loading must end with true or false, never a crash, a hang, a write past a
// region or a name buffer, or an allocation beyond what the store holds.
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/ProfileSpace.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Two region blocks of 16 bytes and no image; writes beyond a block are a
// fault.
class FuzzCalibration : public vellora::test::MemoryCalibration
{
public:
    explicit FuzzCalibration(vellora::Vdf* vdf) : MemoryCalibration(0, 0, vdf)
    {
        setRegionBlocks({16, 16});
    }
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override
    {
        if (size > regionBlockSize(index))
            std::abort();
        return MemoryCalibration::writeRegionBlock(index, data, size);
    }
};

std::shared_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("KX9");
    vdf->setIdentity(vellora::EcuIdentity::legacy("KX9", "1.02"));
    vdf->createProfile()->setName("Race");
    vdf->createProfile()->setName("Rain");
    vdf->createRegion()->setRange(0x4000, 16);
    vdf->createRegion()->setRange(0x4010, 16);
    return vdf;
}

} // namespace

// Every identity is served, so that the whole store is read.
std::unique_ptr<vellora::ProfileSpace> makeSpace()
{
    static const std::shared_ptr<vellora::Vdf> vdf = fuzzDefinition();
    return std::make_unique<vellora::ProfileSpace>(
        [](const vellora::EcuIdentityList&) { return vdf; },
        [](const std::shared_ptr<vellora::Vdf>& v) {
            return std::make_shared<FuzzCalibration>(v.get());
        });
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<vellora::ProfileSpace> owned = makeSpace();
    vellora::ProfileSpace& space = *owned;
    if (space.loadImage(data, size, "fuzz.cal")) {
        for (std::int32_t index : space.profiles())
            if (index < -1 || index > 1)
                std::abort(); // only the global profile and the definition's
        (void)space.name().length();
    }
    return 0;
}
