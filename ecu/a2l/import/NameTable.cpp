#include "ecu/a2l/import/NameTable.h"

#include <random>

namespace vellora::name_table_detail {

std::uint64_t hashSeed()
{
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

} // namespace vellora::name_table_detail
