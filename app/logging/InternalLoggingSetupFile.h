#pragma once
// Logging setup files (".lsf"): the internal logging setup of one ECU
// definition carried to a calibration of the same or another definition
// version. The file is a zephrin5 store:
//
//   root
//   └ setup (kind 170; the first one is read)
//     ├ identity (176): 1002 definition name (UTF-8), 1003 the version in
//     │   exactly 5 bytes (cut or padded with blanks), 1135 the identity as
//     │   JSON (UTF-8, only when not empty)
//     ├ condition (179), one per condition option in list order: 1002 the
//     │   option's display name, 1056 its engineering value as an 8-byte
//     │   double
//     └ slot (181), one per channel slot from slot 0: 10031 the slot's code
//         in the 32-bit form (4 bytes), 1050 the low byte of its rate
//         option's raw value (only with a rate option), 1002 the slot's
//         value text (only when its raw value is not 0) and then one
//         object item (100) per definition object overlapping the slot's
//         memory: 1002 its stored name, 10031 the code of its whole memory.
//   condition (179), one empty item per condition option (none without any)
//   slot (181), one empty item per channel slot (none without any)
//
// A slot the definition declares no channel option for keeps its item, so
// that later slots keep their places: its 10031 is the empty code, with
// 1050 when the slot has a rate option, and nothing else.
//
// All numbers little-endian. The 32-bit form has no literal flag: a literal
// goes out as its value in the address field, size 1, and comes back as a
// one-byte address. It keeps 24 address bits: a setup with a channel above
// 0xFFFFFF is refused before anything is written, with a korr::Exception
// naming the slot, its channel and its address (an existing file stays as
// it was). An object in a slot's range of a size no code holds is recorded
// with code 0.
//
// Import writes into the calibration attached to the definition, in one
// batch: conditions by name (any letter case; the walk ends at the first
// missing or detached condition item; a value not of 8 bytes imports as 0),
// channels by the name of the recorded parameter (the slot text before "[",
// trimmed; a byte selector may follow in brackets). From a file of the same
// definition (identities match) every slot comes back as written. From
// another one a parameter that moved gets its new address; a reference
// that no longer fits the parameter empties the slot with "Address + Size
// Mismatch", a named parameter the definition lacks with "Missing"; these
// are collected, never thrown. A detached slot item leaves its slot alone;
// slots beyond the file's are untouched.
//
// Errors: korr::Exception "Failed to open file" and "Failed to locate data
// in the file" before anything is written; Zephrin5::Exception "Failed to
// create session"; the definition's byte-selector errors (the slots before
// keep their new values); export throws korr::Exception "Failed to save
// file" when the store cannot be written (the library writes a temporary
// file, flushed, and renames it over the target). Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/memory/EcuComCode.h"

#include <cstdint>
#include <vector>

namespace vellora {
class InternalLoggingSetup;
class Vdf;
} // namespace vellora

namespace txcore {

// A slot the import rejected.
struct LogSetupChannelError
{
    // Zero-based slot index.
    int row = 0;
    // The parameter name from the slot text, and the whole text.
    korr::String name;
    korr::String entry;
    // The code the file held, and its 32-bit form.
    vellora::EcuComCode code;
    std::uint32_t rawCode = 0;
    // "Address + Size Mismatch" or "Missing".
    korr::String error;
};

// "Row" (unsigned decimal), "Entry", "Error".
struct LogSetupChannelErrorTraits : korr::FieldTraits<LogSetupChannelError>
{
    LogSetupChannelErrorTraits();
};
using LogSetupChannelErrorModel =
    korr::DequeModel<LogSetupChannelError, LogSetupChannelErrorTraits>;

inline constexpr std::uint16_t kLsfSetupItem = 170;
inline constexpr std::uint16_t kLsfIdentityItem = 176;
inline constexpr std::uint16_t kLsfConditionItem = 179;
inline constexpr std::uint16_t kLsfSlotItem = 181;
inline constexpr std::uint16_t kLsfObjectItem = 100;
inline constexpr std::uint16_t kLsfName = 1002;
inline constexpr std::uint16_t kLsfIdentity = 1135;
inline constexpr std::uint16_t kLsfConditionValue = 1056;
inline constexpr std::uint16_t kLsfCode = 10031;
inline constexpr std::uint16_t kLsfRate = 1050;

// The store image of the setup, values read through the definition's
// attached calibration.
std::vector<std::uint8_t> internalLoggingSetupImage(const vellora::InternalLoggingSetup& log);
void exportInternalLoggingSetup(const vellora::InternalLoggingSetup& log, const korr::String& path);

// `log` is the setup built from `definition`.
void importInternalLoggingSetup(const vellora::InternalLoggingSetup& log, const korr::String& path,
                                LogSetupChannelErrorModel& errors, vellora::Vdf& definition);
void importInternalLoggingSetupImage(const vellora::InternalLoggingSetup& log,
                                     const std::vector<std::uint8_t>& image,
                                     LogSetupChannelErrorModel& errors, vellora::Vdf& definition);

} // namespace txcore
