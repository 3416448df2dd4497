#pragma once
// A definition with options and parameters over a calibration in memory, for
// the telemetry model's tests: options are little-endian, 2 bytes unless
// given otherwise.
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <cstdint>

namespace korr::test {

constexpr std::uint32_t kU8 = 11;
constexpr std::uint32_t kU16 = 7;
constexpr std::uint32_t kU32 = 3;

struct TelemetryDefinition : vellora::test::LogCodeDefinition
{
    vellora::Option* add(const char* name, std::uint64_t value = 0, std::uint32_t size = 2)
    {
        return option(name, size == 1 ? kU8 : size == 2 ? kU16 : kU32, size, value);
    }
    // The option's raw value as an unsigned number.
    static std::uint64_t raw(vellora::Option* o) { return o->readRaw({}).payload(); }
    static void set(vellora::Option* o, std::uint64_t value)
    {
        o->writeRaw(vellora::Var::ofUInt64(value).convertedTo(o->rawType()), {}, 2);
    }
};

} // namespace korr::test
