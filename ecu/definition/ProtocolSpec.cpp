#include "ecu/definition/ProtocolSpec.h"

#include "core/foundation/archive/Archive.h"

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

void transferProtocolSpec(korr::Archive& archive, ProtocolSpec& protocolRecord)
{
    std::int32_t kind = protocolKind(protocolRecord);
    std::uint32_t readLength = protocolRecord.readLength;
    std::uint32_t writeLength = protocolRecord.writeLength;
    korr::transfer(archive, kind);
    korr::transfer(archive, readLength);
    korr::transfer(archive, writeLength);
    if (!archive.loading())
        return;
    ProtocolSpec read = protocolSpecForKind(kind);
    read.readLength = readLength;
    read.writeLength = writeLength;
    protocolRecord = read;
}

} // namespace vellora
