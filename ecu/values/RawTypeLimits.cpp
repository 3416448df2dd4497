#include "ecu/values/RawTypeLimits.h"

#include "core/foundation/base/NarrowCast.h"

#include <limits>
#include <string>

namespace vellora {

RawTypeLimits rawTypeLimits(std::uint32_t code)
{
    if (code >= 0x8000 && code <= 0x8008) {
        const unsigned bytes = code == 0x8000 ? 8 : code - 0x8000;
        const std::uint64_t top =
            bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (bytes * 8)) - 1;
        return {Var::ofUInt64(0), Var::ofUInt64(top)};
    }
    switch (code) {
    case VarType::Half:
        return {Var::ofFloat(-65504.0f), Var::ofFloat(65504.0f)};
    case VarType::UInt8:
    case VarType::UInt16:
    case VarType::UInt24:
    case VarType::UInt32:
    case VarType::UInt64:
    case VarType::Int8:
    case VarType::Int16:
    case VarType::Int24:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Float:
    case VarType::Double:
        return {Var::typeMinimum(code), Var::typeMaximum(code)};
    default:
        return {};
    }
}

korr::String integerValueText(const Var& value)
{
    if (value.isUndefined())
        return {};
    if (value.isFloating())
        return korr::String(std::to_string(korr::saturatingCast<std::int64_t>(value.toDouble())));
    if (value.isSigned())
        return korr::String(std::to_string(static_cast<std::int64_t>(value.payload())));
    return korr::String(std::to_string(value.payload()));
}

} // namespace vellora
