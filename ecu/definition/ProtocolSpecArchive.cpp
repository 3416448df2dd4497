/*
 * Stores a protocol record as kind, read length and write length, and rebuilds it from those when
 * loading.
 */
#include "ecu/definition/ProtocolSpecArchive.h"

#include "core/foundation/archive/Archive.h"

namespace vellora {

void transferProtocolSpec(korr::Archive& archive, ProtocolSpec& spec)
{
    std::int32_t kind = protocolKind(spec);
    std::uint32_t readLength = spec.readLength;
    std::uint32_t writeLength = spec.writeLength;
    korr::transfer(archive, kind);
    korr::transfer(archive, readLength);
    korr::transfer(archive, writeLength);
    if (!archive.loading())
        return;
    ProtocolSpec read = protocolSpecForKind(kind);
    read.readLength = readLength;
    read.writeLength = writeLength;
    // Assigned last, so a kind that throws above leaves spec unchanged.
    spec = read;
}

} // namespace vellora
