#pragma once
// The log codes of an ECU definition: the memory slots an ECU logs
// internally, as the definition declares them, read in one pass and
// returned as found; what a caller makes of them (channel names, speed
// groups) is its own rule.
//
// Log codes: every item of the definition (in the order of
// Vdf::forEachItem) whose name is "log code N" in any letter case, with
// nothing after the decimal number N. Its value, read through the
// calibration, is an ECU communication code in the form the item's width
// selects (2 bytes the 16-bit form, 3 the 24-bit form, any other the 32-bit
// form; a floating value truncated first). A value of 0, or one the
// calibration cannot give, declares no log code; so does N = 0 (there is no
// slot before the first) and an N beyond 2^31 - 1. Each log code lists the
// ECU objects whose memory shares a byte with the code's data reference,
// in definition order; an object can belong to several log codes.
//
// The log type: "linear_log" present (a named text constant of the
// definition, or an item of that exact name), and the first value of the
// named text constant "LOG_TYPE" when it has one. `logTypeMode` maps that
// value: "linear" 1, "normal" 0, "v0.06" 2, "ZR80_00v01" 3 (any letter
// case), any other text -1.
//
// Its users (ECU logger setups, the internal logging setup and with it the
// ECU simulator's raw logs) let a "LOG_TYPE" value decide: "linear_log"
// gives the linear type only when "LOG_TYPE" has no value ("linear_log"
// with "LOG_TYPE" = "normal" is the normal type). The ranking is theirs,
// not this scan's.
//
// Reads only; main thread, like the definition and its calibration.
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora {

class EcuObject;
class ICalibration;
class Vdf;
class VdfItem;

// One log code: the item that declares it and what its value refers to.
struct LogCodeEntry
{
    VdfItem* item = nullptr;
    // N of "log code N" (from 1) and the slot index N - 1.
    std::uint32_t number = 0;
    int index = 0;
    EcuComCode commCode;
    EcuDataRef dataRef;
    std::vector<EcuObject*> objects;
};

struct EcuLogCodeScan
{
    std::vector<LogCodeEntry> entries;
    bool hasLinearLog = false;
    // The first value of "LOG_TYPE", when it has one.
    std::optional<korr::String> logType;
};

// Scans the definition; the values of log-code items are read through the
// calibration (the definition's own when none is given).
EcuLogCodeScan scanEcuLogCodes(const Vdf& vdf, ICalibration* calibration = nullptr);

// The number of "log code N" (any letter case, only decimal digits after
// "log code ", at least one), or 0 for any other name, N = 0 and N beyond
// 2^31 - 1.
std::uint32_t logCodeNumber(const korr::String& name);

// The log type of a "LOG_TYPE" value: 1 linear, 0 normal, 2 "v0.06",
// 3 "ZR80_00v01", -1 any other text.
int logTypeMode(const korr::String& value);

} // namespace vellora
