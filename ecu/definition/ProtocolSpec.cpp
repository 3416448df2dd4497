/*
 * Maps protocol codes to their built-in records and moves a record through an archive. The kind
 * alone decides the short frames flag on loading, since the archive holds just the kind and two
 * lengths.
 */
#include "ecu/definition/ProtocolSpec.h"

#include "core/foundation/archive/Archive.h"

namespace vellora {

ProtocolSpec protocolSpecForKind(ProtocolKind kind)
{
    switch (kind) {
    case ProtocolKind::Invalid:
        return ProtocolSpec{ProtocolKind::Invalid, 0, 0, 1};
    case ProtocolKind::Korr13Bit:
    case ProtocolKind::KorrExtended:
    case ProtocolKind::Xcp:
        return ProtocolSpec{kind, 2, 1, 1};
    default:
        throw InvalidProtocolException();
    }
}

ProtocolKind protocolKind(const ProtocolSpec& protocolRecord)
{
    // A code such as 7 gives Invalid, so writing never stores a kind that loading would refuse.
    return protocolRecord.kind >= ProtocolKind::Invalid && protocolRecord.kind <= ProtocolKind::Xcp
               ? protocolRecord.kind
               : ProtocolKind::Invalid;
}

void transferProtocolSpec(korr::Archive& archive, ProtocolSpec& protocolRecord)
{
    auto kind = std::int32_t(protocolKind(protocolRecord));
    std::uint32_t readLength = protocolRecord.readLength;
    std::uint32_t writeLength = protocolRecord.writeLength;
    korr::transfer(archive, kind);
    korr::transfer(archive, readLength);
    korr::transfer(archive, writeLength);
    if (!archive.loading())
        return;
    // This may throw, so the caller's record is assigned last and stays unchanged on a bad kind.
    ProtocolSpec read = protocolSpecForKind(ProtocolKind(kind));
    read.readLength = readLength;
    read.writeLength = writeLength;
    protocolRecord = read;
}

} // namespace vellora
