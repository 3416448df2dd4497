#pragma once
// Firmware image identification: a plain firmware image is recognised by
// the marker "KORR FIRMWARE" or "KORR FW" inside it, followed by the marker
// text (at most 64 bytes, up to a NUL) whose last five characters are the
// version ("02.15"). An image may embed a JSON identity (an object with a
// "Name" member); the definition it names may be installed, as the
// definition lookup the caller gives answers (without one it is not).
//
// Images come from outside: the identity search keeps a constant window per
// hit (kMaxIdentityBytes from the opening brace) and an overall budget of
// scanned bytes proportional to the file, so a file full of "Name": is still
// read in linear time. A file that cannot be mapped is no image.
//
// Any thread; the definition lookup is called on the caller's thread, and
// lookups belong to the main thread.
#include "core/foundation/base/String.h"
#include "core/foundation/values/FirmwareVersion.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"

#include <cstddef>
#include <cstdint>

namespace vellora {

struct FirmwareImageInfo
{
    // A marker was found: the file is a firmware image.
    bool isFirmware = false;
    korr::String description;
    korr::String versionText;
    korr::FirmwareVersion version;
    EcuIdentity identity;
    bool definitionInstalled = false;
    bool coProcessor = false;
};

constexpr std::size_t kMaxMarkerText = 64;
constexpr std::size_t kMaxIdentityBytes = 64 * 1024;

FirmwareImageInfo identifyFirmwareImage(const korr::String& path,
                                        const DefinitionLookup& findDefinition = {});
// The same over bytes in memory (the file's contents).
FirmwareImageInfo identifyFirmwareBytes(const std::uint8_t* data, std::size_t size,
                                        const DefinitionLookup& findDefinition = {});
// The first JSON object with a "Name" member embedded in the bytes (the
// identity search of the identification above, marker or not); empty when
// there is none.
EcuIdentity findEmbeddedIdentity(const std::uint8_t* data, std::size_t size);

} // namespace vellora
