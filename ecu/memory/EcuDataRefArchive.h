#pragma once
// The archive form of an EcuDataRef in ECU definitions, by definition
// version id (17 = V3.16, 33 = V3.32): from id 17 on the address and size as
// 32-bit values, and from id 33 on the address extension (page) as a 16-bit
// value; up to id 16 the old form of five 16-bit values (address bits 8-15,
// address bits 0-7, a size flag, then two words 1). Saving a page before id
// 33 reports "Address extension can't be stored in VDF versions prior to
// 3.32" to the archive's reporter and goes on without it; saving more than 2
// bytes in the old form throws korr::ArchiveException. One thread at a time.
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>

namespace korr {
class Archive;
}

namespace vellora {

void transferDataRef(korr::Archive& archive, EcuDataRef& ref, std::int32_t versionId);

} // namespace vellora
