#include "ecu/definition/ProtocolRecord.h"

namespace vellora {

ProtocolSpec protocolSpecForKind(std::int32_t kind)
{
    switch (kind) {
    case -1:
        return ProtocolSpec{-1, 0, 0, 1};
    case 0:
    case 1:
    case 2:
        return ProtocolSpec{kind, 2, 1, 1};
    default:
        throw InvalidProtocolException();
    }
}

std::int32_t protocolKind(const ProtocolSpec& protocolRecord)
{
    return protocolRecord.kind >= -1 && protocolRecord.kind <= 2 ? protocolRecord.kind : -1;
}

} // namespace vellora
