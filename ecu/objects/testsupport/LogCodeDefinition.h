#pragma once
// A definition for the tests of the log-code readers: options that hold
// their values in a calibration of their own, and parameters placed at will.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstdint>
#include <vector>

namespace vellora::test {

struct LogCodeDefinition
{
    Vdf vdf;
    MemoryCalibration calibration{0, 0x10000, &vdf};
    std::uint32_t nextAddress = 0x8000;

    LogCodeDefinition() { vdf.attachCalibration(&calibration); }

    // An option of the data type holding the little-endian value.
    Option* option(const char* name, std::uint32_t dataType, std::uint32_t size,
                   std::uint64_t value)
    {
        Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(dataType);
        o->setAddress(nextAddress, size);
        poke(nextAddress, size, value);
        nextAddress += 0x10;
        return o;
    }

    // `size` little-endian bytes of `value` at `address` of the calibration.
    void poke(std::uint32_t address, std::uint32_t size, std::uint64_t value)
    {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < size; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        calibration.poke(address, bytes);
    }

    Parameter* parameter(const char* name, std::uint32_t address, std::uint32_t size)
    {
        Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(size == 1 ? 11 : size == 2 ? 7 : 3);
        p->setAddress(address, size);
        return p;
    }
};

} // namespace vellora::test
