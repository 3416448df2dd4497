// Reads untrusted bytes as a profile-space store for a small definition (two
// profiles, two calibration regions of 16 bytes). Whatever the store holds,
// loading must end with true or false, never a crash, a hang, a write past a
// region or a name buffer, or an allocation beyond what the store holds.
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/ProfileSpace.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Two region blocks of 16 bytes; writes beyond a block are a fault.
class FuzzCalibration : public vellora::ICalibration
{
public:
    explicit FuzzCalibration(vellora::Vdf* vdf) : vdf_(vdf) {}
    vellora::Vdf* vdf() const override { return vdf_; }
    std::uint32_t changeCount() const override { return 1; }
    bool readBytes(const vellora::EcuDataRef&, std::uint8_t*, std::uint8_t*) const override
    {
        return false;
    }
    bool writeBytes(const vellora::EcuDataRef&, const std::uint8_t*, std::uint8_t,
                    std::uint8_t) override
    {
        return false;
    }
    std::size_t regionBlockSize(int index) const override
    {
        return index >= 0 && index < 2 ? 16 : 0;
    }
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override
    {
        if (size > regionBlockSize(index))
            std::abort();
        if (size)
            std::memcpy(blocks_[std::size_t(index)].data(), data, size);
        return true;
    }

private:
    vellora::Vdf* vdf_;
    std::array<std::array<std::uint8_t, 16>, 2> blocks_{};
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
