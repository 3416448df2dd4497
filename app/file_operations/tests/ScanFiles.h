#pragma once
// What the scanner's tests scan: a small definition with a calibration region
// and a live one, calibrations of it and their files.
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "testing/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace scanfiles {

// Regions CAL (calibration data, 64 bytes) and LIVE (live memory, 16 bytes).
inline std::shared_ptr<vellora::Vdf> definition(const char* name, const char* version)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(name);
    vdf->setIdentity(vellora::EcuIdentity::legacy(name, version));
    struct Row
    {
        const char* name;
        std::uint32_t start, size;
        std::int32_t kind;
    };
    for (const Row& row : {Row{"CAL", 0x4000, 64, 0}, Row{"LIVE", 0x8000, 16, 5}}) {
        vellora::Region* region = vdf->createRegion();
        region->setName(row.name);
        region->setRange(row.start, row.size);
        region->setKind(row.kind);
        region->setPresent(true);
    }
    vdf->finishLoading();
    return vdf;
}

// A calibration of the definition, its two regions filled with the bytes.
inline std::unique_ptr<vellora::Calibration> calibrationOf(const vellora::Vdf& vdf,
                                                           std::uint8_t cal,
                                                           std::uint8_t live = 0)
{
    auto calibration = std::make_unique<vellora::Calibration>(vdf);
    const std::vector<std::uint8_t> calBytes(64, cal);
    const std::vector<std::uint8_t> liveBytes(16, live);
    calibration->writeRegionBlock(0, calBytes.data(), calBytes.size());
    calibration->writeRegionBlock(1, liveBytes.data(), liveBytes.size());
    return calibration;
}

inline void save(vellora::Calibration& calibration, const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::vector<korr::String> warnings;
    ASSERT_EQ(calibration.saveToPath(korr::testing::pathText(path), warnings), 0);
}

} // namespace scanfiles
