#pragma once
// The link files of the external controllers: one XML file per ECU
// definition and version, "<base>/<definition name>/<version>.xml" (the
// version "controllers" when the definition has none), holding
//
//   <ctrl><cm>
//     <device type="Midi" dev="unique id" name="display name">
//       <link type="CC" index="7" channel="0">
//         <object name="Idle Target" type="Parameter"/>
//         <scale multiplier="1" zero_center="0"/>
//       </link>
//     </device>
//   </cm></ctrl>
//
// "name" is written only when it differs from "dev". The definition's name
// and version come from the definition file: separators in them become "_"
// and "." or ".." alone is dropped, so that no name leaves the base folder.
//
// When the exact file is missing, the file of the lowest version not below
// the definition's is taken (else the highest): see findBestControllerFile.
//
// Reading is bounded: a file above kMaxLinkFileBytes is refused, devices past
// kMaxLinkFileDevices and links past kMaxLinkFileLinks of a device are
// dropped with a message to the archive's report. Any thread.
#include "app/controllers/ControllerModel.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

inline constexpr std::size_t kMaxLinkFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxLinkFileDevices = 256;
// A MIDI device has 16 channels of 128 notes and 128 controllers.
inline constexpr std::size_t kMaxLinkFileLinks = 4096;

// A version read from a text: up to the first digit skipped, digits (the
// major), one separator, digits (the minor); anything after makes it
// invalid, as does a missing separator or minor.
struct ControllerFileVersion
{
    bool valid = false;
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    wchar_t separator = 0;
};
ControllerFileVersion parseControllerFileVersion(const korr::String& text);

// A definition's name or version as one safe path component (trimmed,
// separators replaced, "." and ".." dropped).
korr::String controllerPathComponent(const korr::String& text);
// "<version>.xml", "controllers.xml" for an empty version.
korr::String controllerFileName(const korr::String& version);
// Of the "*.xml" files of the folder (file names only), the one to read
// for the version; none in an empty folder.
std::optional<korr::String> findBestControllerFile(const std::vector<korr::String>& files,
                                                   const korr::String& version);

// A link as the file holds it.
struct ControllerLinkRecord
{
    ControllerSignalID id;
    bool hasTarget = false;
    ControllerTarget target;
    bool hasScale = false;
    ControllerScale scale;
};

struct ControllerDeviceRecord
{
    ControllerDeviceName name;
    std::vector<ControllerLinkRecord> links;
};

// The content of "cm": devices of kind "Unknown" are skipped with their
// links, an empty display name becomes the id.
std::vector<ControllerDeviceRecord> readControllerDevices(korr::Archive& archive);
void writeControllerDevices(korr::Archive& archive,
                            const std::vector<ControllerDeviceRecord>& devices);

// The text of a link file, or none when it does not open or is too large.
std::optional<korr::String> readLinkFileText(const korr::String& path);

} // namespace txcore
