#pragma once
// The data types of definition entries and of stored values.
//
// A definition's data type number (0 to 35) names a raw Var type code and a
// byte order; the storage library's value type codes are the same numbers,
// so one table serves both directions. Numbers 12 to 18 and above 35 name no
// type (code 0). Pure functions; any thread.
#include <cstdint>

namespace vellora {

struct DataType
{
    std::uint32_t code = 0; // Var type code, 0 when unknown
    bool bigEndian = false; // most significant byte first
};

// The Var type code and byte order of a data type number.
DataType dataTypeFromNumber(std::uint32_t number);
// The data type number of a Var type code in one byte order; 255 for a code
// without one, the undefined code 0 included (single-byte types and bool
// have one number for both orders).
std::uint8_t storageTypeCode(std::uint32_t code, bool bigEndian);
// The Var type code of a stored data type number (0 when unknown).
inline std::uint32_t rawTypeToTypeCode(std::uint32_t number)
{
    return dataTypeFromNumber(number).code;
}

} // namespace vellora
