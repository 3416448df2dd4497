#pragma once
// Channel setup files (".qxcs"): a list of log channel mappings as XML,
//
//   <log_channel_setup>
//       <channels>
//           <mapping channel="RPM" parameter="Engine Speed" m="2" c="0.5"/>
//       </channels>
//   </log_channel_setup>
//
// written indented by the XML archive. "parameter" is the target's current
// name when the mapping has one, else its stored output name; "m" and "c"
// are the multiplier and offset as reals in fixed notation with 14 decimals,
// trailing zeros and a trailing point removed (2 is "2", 0.5 is "0.5"); an
// integer multiplier or offset is converted by its signedness first.
//
// Reading makes one mapping per "mapping" element: output from "parameter"
// (empty when absent), multiplier from "m" (1) and offset from "c" (0), both
// as doubles, the target resolved in the definition when given. A document
// without the "log_channel_setup" or "channels" element gives nothing (the
// caller keeps its list); an empty "channels" element gives an empty list.
// Text that is not XML, or a file that cannot be read, gives a
// korr::Exception with the archive's message from the text and file
// operations, and nothing from the archive operations (they are given the
// archive the caller opened). A file that does not exist gives nothing.
//
// The element and its content also stand inside a view's layout state, so
// the archive forms take an open archive.
#include "app/logging/LogChannelMapping.h"
#include "core/foundation/base/String.h"

#include <optional>

namespace korr {
class Archive;
}

namespace txcore {

// The real format of the file.
korr::String channelSetupReal(double value);

// The "log_channel_setup" element into an archive that is writing.
void writeLogChannelSetup(korr::Archive& archive, const LogChannelMappingList& list);
// From an archive that is reading, at the level where the
// "log_channel_setup" element is looked for.
std::optional<LogChannelMappingList> readLogChannelSetup(korr::Archive& archive,
                                                         const vellora::Vdf* definition);

korr::String logChannelSetupText(const LogChannelMappingList& list);
std::optional<LogChannelMappingList> parseLogChannelSetup(const korr::String& text,
                                                          const vellora::Vdf* definition);

// Through a temporary file renamed over the target; a korr::Exception when
// the file cannot be written.
void saveLogChannelSetup(const korr::String& path, const LogChannelMappingList& list);
std::optional<LogChannelMappingList> loadLogChannelSetup(const korr::String& path,
                                                         const vellora::Vdf* definition);

} // namespace txcore
