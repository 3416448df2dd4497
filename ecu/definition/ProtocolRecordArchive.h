#pragma once
// The archive form of a ProtocolSpec in ECU definitions: three 32-bit
// integers, kind, read length and write length. Reading takes the short
// frames flag from the built-in record of the kind; a kind that is not -1,
// 0, 1 or 2 throws InvalidProtocolException ("Invalid KorrComms Protocol").
// One thread at a time.
#include "ecu/definition/ProtocolRecord.h"

namespace korr {
class Archive;
}

namespace vellora {

void transferProtocolSpec(korr::Archive& archive, ProtocolSpec& protocolRecord);

} // namespace vellora
