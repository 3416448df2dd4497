#pragma once
// The firmware identity reader: the ECU identity a firmware file names,
// chosen by the file's extension (any case):
// - ".bin" (co-processor image): the identity embedded in a marked firmware
//   image (identifyFirmwareImage);
// - ".finx" (PGM package): the package's "identity.json";
// - anything else is read as a ".fin" main-processor image: the first JSON
//   object with a "Name" member embedded in the file.
// Each answers false, leaving `identity` empty, when the file carries none.
// Only the fin reader reports a file that cannot be opened or read, with a
// korr::Exception; the other two take such a file for one without identity.
//
// Files come from outside: the embedded search has the bounds of
// findEmbeddedIdentity, packages those of PgmPackage. Any thread, except that
// a ".bin" image may ask the definition model whether its definition is
// installed (main thread).
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

namespace vellora {

bool readFirmwareIdentity(const korr::String& path, EcuIdentity& identity);
// The ".fin" reader alone, whatever the extension.
bool readFinIdentity(const korr::String& path, EcuIdentity& identity);

} // namespace vellora
