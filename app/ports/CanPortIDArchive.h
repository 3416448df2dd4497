#pragma once
// The archive form of a CAN channel entry, one routine for both directions:
// the elements "name" (text), "type" (the port type's stored name in text
// archives, its number in binary ones) and "dev" (the channel identifier).
// A type text that names no port type loads as -1.
#include "core/foundation/archive/Archive.h"
#include "core/ports/CanPortID.h"

namespace txcore {

void serializeCanPortID(korr::Archive& archive, korr::CanPortID& entry);

} // namespace txcore
