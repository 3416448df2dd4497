#pragma once
// lumo::logger::LoggerInfo: what a data logger says of itself in its logger
// info text: identity, firmware versions and the geometry of its flash pages,
// which decides how the raw pages of its log runs are read.
#include <cstdint>
#include <string>

namespace lumo::logger {

struct LoggerInfo
{
    std::string name;
    std::string serialNumber;
    std::string version;
    std::string bootVersion;
    std::string identity;
    std::uint32_t lifeTimer = 0;
    // Data bytes of a flash page and the ECC bytes after them (0: unchecked).
    std::uint32_t pageSize = 2048;
    std::uint32_t eccSize = 0;
    std::uint32_t recordTableMax = 0;
    std::uint32_t recordMax = 0;
    double odometerKm = 0;
    bool runsFile = false;
};

} // namespace lumo::logger
