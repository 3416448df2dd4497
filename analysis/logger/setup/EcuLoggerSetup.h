#pragma once
// ECU logger setups (type 32): the internal log of an ECU, built from the
// log codes of the definition of the calibration attached to the setup
// (LoggerSetupStu::setEcuCalibration, before newSetup).
//
// EcuLogConfig ranks the definition's log type facts (ecu/definition/
// EcuLogCodes.h) as these setups do: mode 0 (normal) by default, 1 with
// "linear_log", and a "LOG_TYPE" value decides over both:
//   "linear" 1 (group sizes unchanged), "normal" 0 with 7 fast codes,
//   "v0.06" 2 with 6 fast and 8 medium codes, "ZR80_00v01" 3 with 24 fast
//   codes, any other text -1 with 7 fast codes.
// Channel names: mode 1 "ECU Log n" from 1; otherwise the first fastCount
// codes "ECU Fast n", the next mediumCount "ECU Medium n", the rest
// "ECU Slow n", each group numbered from 1 (by the code's index).
//
// buildEcuLoggerSetup sets the store's type to 32 first, then throws
// korr::InternalException "ECU calibration object required" without a
// calibration and "ECU definition object required" when it has no
// definition. Per log code it adds an input of kind 252 and below it one
// logged channel with its sensor per ECU object the code covers: the
// object's value is placed in the log code's 2-byte word (offset and width
// in bits), a value wider than the word shows its upper bytes with the
// object's conversion scaled to match. An object whose name a logged
// channel already has is skipped (so an object that two codes cover is
// logged once, under the first), and so is an object with no byte in the
// code's 2-byte word: the word cannot carry it. The setup's lists are
// rebuilt by newSetup afterwards. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuLogCodes.h"

#include <cstdint>
#include <vector>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace lumo {

class LoggerSetupContentBuilder;
class LoggerSetupStu;

struct EcuLogConfig
{
    // 1 linear, 0 normal, 2 "v0.06", 3 "ZR80_00v01", -1 another log type.
    int mode = 0;
    std::vector<vellora::LogCodeEntry> entries;
    unsigned fastCount = 0;
    unsigned mediumCount = 0;

    // The scan of the definition with the ranking above.
    static EcuLogConfig fromScan(vellora::EcuLogCodeScan scan);
    static EcuLogConfig fromDefinition(const vellora::Vdf& vdf, vellora::ICalibration* calibration);

    // The channel name of the log code with that index (from 0).
    korr::String channelName(int index) const;
};

// Where an object's value lies in a log code's 2-byte word (the code's
// first two bytes, most significant first). With s the object's size and
// N = 2 + code address - s - object address: s = 1 at bit 8N, 8 bits wide;
// s = 2 the whole word; s > 2 and N >= 0 (the object ends in the word) at
// bit 8N, 8 (2 - N) bits wide; s > 2 and N < 0 (it runs past the word) the
// word from bit 0, 8 min(s + N, 2) bits wide, holding the object's value
// shifted down by -8N bits (`shift`, held to 1024: no value is wider). Not
// `inWord` for an object with no byte in the word.
struct LogWordPlacement
{
    bool inWord = false;
    std::int32_t bitOffset = 0;
    std::uint32_t bitWidth = 0;
    std::int32_t shift = 0;
};
LogWordPlacement placeInLogWord(std::uint32_t logCodeAddress, std::uint32_t objectAddress,
                                std::uint32_t objectSize);

// The content of a new type-32 setup (see above).
void buildEcuLoggerSetup(LoggerSetupStu& setup);
// Makes buildEcuLoggerSetup the builder's content of type 32.
void installEcuLoggerSetup(LoggerSetupContentBuilder& builder);

} // namespace lumo
