// Reads untrusted bytes as the XML definition of a user log map, as a
// calibration file carries it, into a calibration of a small definition
// (one map of 4 x 3 sites, one logged parameter). Bad text is refused with
// korr::Exception; whatever is kept must have a store of its base map's
// size. Never a crash, a hang or a huge allocation.
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::shared_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZLM");
    vellora::Map* base = vdf->createMap();
    base->setName("Base");
    base->axisObject(0).setCount(4);
    base->axisObject(1).setCount(3);
    vellora::Parameter* logged = vdf->createParameter();
    logged->setName("Logged");
    vellora::LogMap* own = vdf->createLogMap();
    own->setName("Own");
    own->setBaseMap(base);
    vdf->finishLoading();
    return vdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<vellora::Vdf> vdf = fuzzDefinition();
    vellora::Calibration cal(vdf);
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    vellora::LogMap* logMap = nullptr;
    try {
        logMap = cal.addUserLogMap(text);
    } catch (const korr::Exception&) {
        if (!cal.userLogMaps().empty())
            std::abort(); // a refused text adds nothing
        return 0;
    }
    if (!logMap)
        return 0;
    if (!logMap->baseMap() || cal.userLogMaps().size() != 1)
        std::abort();
    float value = 0;
    float count = 0.0f;
    if (!cal.setLogMapCell(*logMap, 3, 2, 1.0f, 1, 0) || !cal.logMapCell(*logMap, 3, 2, value, count))
        std::abort();
    if (cal.setLogMapCell(*logMap, 4, 0, 1.0f, 1, 0))
        std::abort();
    return 0;
}
