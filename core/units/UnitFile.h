#pragma once
// The units model's part of the unit configuration file ("units.qxu"): an XML
// document whose root element "units" carries the attribute "version" (2) and
// holds the user's quantities and units in the element "user"
// (UnitSystem::serializeUserUnits). The file's other elements, the user's
// choices of units, belong to the unit preferences: reading leaves them
// alone, and saveUnitFile writes a file of the user's units only.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>

namespace korr {
class Archive;
}

namespace korr::units {

class UnitSystem;

inline constexpr std::int32_t kUnitFileVersion = 2;

// Merges the user's units of the document that a loading archive holds into
// the system. False, with nothing changed, when the document's root is not
// "units". What the reading reports goes to the archive's report signal.
// Throws the archive's exceptions for values that do not read.
bool readUnitFile(Archive& archive, UnitSystem& system);
// Writes the root "units" with the version and the user's units.
void writeUnitFile(Archive& archive, UnitSystem& system);

// readUnitFile on the file at `path`, handing each reported text to
// `report`. Throws korr::ArchiveException when the file does not open or is
// not XML.
bool loadUnitFile(const String& path, UnitSystem& system,
                  const std::function<void(const String&)>& report = {});
// writeUnitFile into a temporary file beside `path`, flushed and renamed
// over it; a failure leaves the old file as it was.
void saveUnitFile(const String& path, UnitSystem& system);

} // namespace korr::units
