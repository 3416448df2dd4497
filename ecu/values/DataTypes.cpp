#include "ecu/values/DataTypes.h"

#include "ecu/values/Var.h"

#include <array>

namespace vellora {
namespace {

constexpr std::array<DataType, 36> kDataTypes = {{
    {VarType::Double, false}, // 0
    {VarType::Float, false},  // 1
    {VarType::UInt32, true},  // 2
    {VarType::UInt32, false}, // 3
    {VarType::Int32, true},   // 4
    {VarType::Int32, false},  // 5
    {VarType::UInt16, true},  // 6
    {VarType::UInt16, false}, // 7
    {VarType::Int16, true},   // 8
    {VarType::Int16, false},  // 9
    {VarType::Int8, false},   // 10
    {VarType::UInt8, false},  // 11
    {0, false},               // 12
    {0, false},               // 13
    {0, false},               // 14
    {0, false},               // 15
    {0, false},               // 16
    {0, false},               // 17
    {0, false},               // 18
    {VarType::UInt64, true},  // 19
    {VarType::UInt64, false}, // 20
    {VarType::Int64, true},   // 21
    {VarType::Int64, false},  // 22
    {VarType::UInt24, true},  // 23
    {VarType::UInt24, false}, // 24
    {VarType::Int24, true},   // 25
    {VarType::Int24, false},  // 26
    {VarType::CC16, false},   // 27
    {VarType::CC24, false},   // 28
    {VarType::CC32, false},   // 29
    {VarType::CC16, true},    // 30
    {VarType::CC24, true},    // 31
    {VarType::CC32, true},    // 32
    {VarType::Double, true},  // 33
    {VarType::Float, true},   // 34
    {VarType::Bool, false},   // 35
}};

} // namespace

DataType dataTypeFromNumber(std::uint32_t number)
{
    return number < kDataTypes.size() ? kDataTypes[number] : DataType{};
}

std::uint8_t storageTypeCode(std::uint32_t code, bool bigEndian)
{
    // Types of one byte have a single number; take it whichever order is asked.
    // The numbers that name no type (code 0) stand for nothing, so an
    // undefined or unknown code finds no number among them.
    const bool singleByte = (code & VarType::SizeMask) == 1;
    for (std::uint32_t i = 0; i < kDataTypes.size(); ++i)
        if (kDataTypes[i].code != 0 && kDataTypes[i].code == code &&
            (singleByte || kDataTypes[i].bigEndian == bigEndian))
            return static_cast<std::uint8_t>(i);
    return 255;
}

} // namespace vellora
