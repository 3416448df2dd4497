#include "ecu/a2l/import/NameTable.h"

#include <chrono>
#include <random>

namespace vellora::name_table_detail {

std::uint64_t hashSeed()
{
    try {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
    } catch (const std::exception&) {
        // No random source: the clock still differs from run to run.
        return std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace vellora::name_table_detail
