/*
 * Moves a protocol record through an archive with one sequence of transfers for both directions.
 */
#include "ecu/definition/ProtocolRecordArchive.h"

#include "core/foundation/archive/Archive.h"

namespace vellora {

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
    // An unknown kind throws here, before protocolRecord is touched; the lengths just read then
    // replace the built-in ones.
    ProtocolSpec read = protocolSpecForKind(kind);
    read.readLength = readLength;
    read.writeLength = writeLength;
    protocolRecord = read;
}

} // namespace vellora
