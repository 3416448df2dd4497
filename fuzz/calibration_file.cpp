// Loads untrusted bytes as a calibration file from memory against a small
// fixed definition (two data regions, one log map of 4 x 3 cells). Each input
// is also tried with the store header's sizes and checksums made consistent,
// so mutations reach the calibration loader instead of stopping at a
// checksum. Bad input gives BadCalibration, IncorrectCalibration or warnings;
// never a crash, a hang or a huge allocation. A loaded calibration must save
// again. The data reader (one calibration for every input) must answer as
// the full load: the same error, or the same region data.
#include "fuzz/Zephrin5Input.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Store.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<vellora::Vdf> fuzzDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZCAL");
    vdf->setIdentity(vellora::EcuIdentity::legacy("FUZZCAL", "1.00"));
    vellora::Region* cal = vdf->createRegion();
    cal->setName("CAL");
    cal->setRange(0x4000, 0x100);
    cal->setKind(0);
    cal->setPresent(true);
    vellora::Region* high = vdf->createRegion();
    high->setName("HIGH");
    high->setRange(0x20000, 0x10);
    high->setKind(0);
    high->setPresent(true);
    vellora::Map* base = vdf->createMap();
    base->setName("Base");
    base->axisObject(0).setCount(4);
    base->axisObject(1).setCount(3);
    vellora::Parameter* logged = vdf->createParameter();
    logged->setName("Logged");
    vellora::LogMap* own = vdf->createLogMap();
    own->setName("LM");
    own->setBaseMap(base);
    own->setLoggedParameter(logged);
    vdf->finishLoading();
    return vdf;
}

// The error's kind and text; empty when the input read.
korr::String failure(const vellora::CalibrationException& error)
{
    const bool incorrect = dynamic_cast<const vellora::IncorrectCalibration*>(&error) != nullptr;
    return korr::String(incorrect ? "incorrect: " : "bad: ") + error.message();
}

void load(const vellora::Vdf& vdf, vellora::CalibrationDataReader& reader,
          const std::uint8_t* data, std::size_t size)
{
    std::vector<korr::String> warnings;
    korr::String fastFailure;
    const vellora::Calibration* fast = nullptr;
    try {
        fast = &reader.readBuffer(data, size, warnings);
    } catch (const vellora::CalibrationException& error) {
        fastFailure = failure(error);
    }
    std::unique_ptr<vellora::Calibration> cal;
    try {
        cal = vellora::loadCalibrationBuffer(data, size, vdf, warnings);
    } catch (const vellora::CalibrationException& error) {
        if (fast || failure(error) != fastFailure)
            std::abort();
        return;
    }
    if (!cal || cal->filePath() != korr::String("buffer"))
        std::abort();
    if (!fast || !fast->sameData(*cal))
        std::abort();
    std::vector<std::uint8_t> image;
    if (cal->saveToBuffer(image, warnings) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<vellora::Vdf> vdf = fuzzDefinition();
    static vellora::CalibrationDataReader reader(*vdf);
    load(*vdf, reader, data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        load(*vdf, reader, fixed.data(), fixed.size());
    return 0;
}
