#pragma once
// The records that the serial (".sts") and CAN (".cts") telemetry setup files
// share, written into the current item of an open session:
// - the range record: 1005 minimum and 1006 maximum as doubles; for an
//   extreme that is not floating, its storage type code (6059 / 6061) and
//   its raw 64-bit payload (13503 / 13505);
// - function-table entries: one child 108 per entry, the input as a 16-bit
//   integer (1025), the input shifted by the caller's bit offset as a type
//   code (6056) and payload (13502), and the output through the conversion
//   (1031, double);
// - a comms code in the form of its kind (10030 and the kind, 6062): 4 the
//   32-bit form, 3 the 24-bit form, any other the 16-bit form (a fixed byte
//   0x7F00 + the byte);
// - a parameter reference: a child 107 with the object's name, units, code
//   and two references (kinds 1 and 65, keyed by the name) to bookmarked
//   items, each only when its bookmark resolves;
// - a scaling record: a child 102 (function table), 101 (linear) or 288
//   (rational) with the range, mask and scaling, bookmarked for the caller.
// Each single value write is the store's business: failures are not
// reported. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <cstdint>

namespace Zephrin5 {
class LegacySession;
}

namespace vellora {
class EcuObject;
}

namespace korr {

void writeRange(Zephrin5::LegacySession& session, const vellora::Var& minimum,
                const vellora::Var& maximum);
// bitOffset > 0 shifts inputs left by that many bits, < 0 right.
void writeFunctionTable(Zephrin5::LegacySession& session, const vellora::FunctionTable& table,
                        int bitOffset, const vellora::RationalFunction& conversion);
// The code as stored for its kind; `fixed` marks a fixed byte (the code's
// address is the byte).
std::uint32_t encodeComCode(int kind, bool fixed, const vellora::EcuComCode& code);
void writeComCode(int kind, bool fixed, Zephrin5::LegacySession& session,
                  const vellora::EcuComCode& code);
void writeParameterReference(Zephrin5::LegacySession& session, vellora::EcuObject& object,
                             std::int32_t firstBookmark, std::int32_t secondBookmark,
                             const vellora::EcuComCode& code, int kind);
// The new item's bookmark, -1 when the store refused the item.
std::int32_t writeScalingRecord(Zephrin5::LegacySession& session, vellora::EcuObject& object,
                                bool firstFlag, int bitShift, bool secondFlag);

// Appends a child of the key under the current item and makes it current;
// false, staying, when the store refuses.
bool appendAndEnter(Zephrin5::LegacySession& session, std::uint16_t key);

// The leading run of digits and "." as a number; the rest, trimmed and
// lower-cased, its unit: "mhz" x 1,000,000, "khz" x 1,000.
double parseFrequency(const String& text, bool& ok);

} // namespace korr
