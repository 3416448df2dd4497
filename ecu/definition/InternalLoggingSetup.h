#pragma once
// The internal-logging setups of an ECU definition: which memory slots the
// ECU records into its own log, in which layout and at which rate, read from
// the definition's log codes (EcuLogCodes.h).
//
// A definition with at least one "log code N" item has one setup; one without
// has none. Its channels are its "log code N" items ordered by N (an N claimed
// by a second item keeps the first in definition order); a slot no item
// claims is not listed, but `index` keeps every channel at its slot (N - 1),
// so slot positions (and with them the speed groups) are those of the ECU.
// A listed channel whose value is 0 or cannot be read has an empty log
// address: it records nothing but holds its slot.
//
// Format code: 1 when the definition has "linear_log" (it wins here),
// otherwise logTypeMode of the first "LOG_TYPE" value ("normal" 0, "linear"
// 1, "v0.06" 2, "ZR80_00v01" 3, any other text -1); 0 ("normal") when the
// definition says neither.
//
// Speed groups by slot index: group 1 is the first group1Size slots, group 2
// the next group2Size, the rest group 3. Sizes by format code: 1 all
// channels (the highest index + 1) and 0; 2: 6 and 8; 3: 24 and 0; any
// other: 7 and 0.
//
// Rate item: the definition's item "log rate" (any letter case), when it has
// one.
//
// Values (log addresses, data objects) are read through the calibration the
// setups are built with, the definition's own when none is given, at build
// time; objects and items belong to the definition and live as long as it.
// Reads only; main thread, like the definition and its calibration, or a
// worker thread that owns a private copy of both.
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/EndianMode.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace vellora {

class EcuObject;
class ICalibration;
class Vdf;
class VdfItem;

struct InternalLoggingChannel
{
    // The "log code N" item, and its slot N - 1.
    VdfItem* item = nullptr;
    int index = 0;
    // The item's value as an ECU communication code (empty when it is 0 or
    // unreadable): address, size code and flags of the logged memory.
    EcuComCode logAddress;
    // The first ECU object (definition order) whose memory shares a byte with
    // the log address; none when no object does.
    EcuObject* dataObject = nullptr;

    // Bytes the log address covers (0 for an empty one).
    std::uint32_t size() const { return logAddress.isEmpty() ? 0 : logAddress.size(); }
    // The 16-bit log code of the log address (0 for an empty one).
    std::uint16_t logCode() const { return logAddress.encode16(); }
    // The data object's current raw value through the calibration, in the
    // object's own type; undefined without a data object.
    Var value(ICalibration* calibration) const;
    // Whether the data object stores its value most significant byte first;
    // true without a data object.
    bool bigEndian() const;
};

class InternalLoggingSetup
{
public:
    static constexpr int kFormatNormal = 0;
    static constexpr int kFormatLinear = 1;
    static constexpr int kFormatV006 = 2;
    static constexpr int kFormatZr80 = 3;

    const std::vector<InternalLoggingChannel>& channels() const { return channels_; }
    // One past the highest slot index (0 without channels).
    int slotCount() const;
    int formatCode() const { return formatCode_; }
    // The "log rate" item; null when the definition has none.
    VdfItem* rateItem() const { return rateItem_; }
    int group1Size() const;
    int group2Size() const;
    // 1, 2 or 3: the speed group of a slot index.
    int groupOf(int index) const;

    // The rate item's value through the calibration as an integer (a
    // floating value truncated toward zero); 0 without a rate item or when
    // it cannot be read.
    std::int64_t logRate(ICalibration* calibration) const;

private:
    friend std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf&, ICalibration*);

    std::vector<InternalLoggingChannel> channels_;
    int formatCode_ = kFormatNormal;
    VdfItem* rateItem_ = nullptr;
};

// The definition's internal-logging setups (none or one), values read through
// the calibration (the definition's own when none is given).
std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf& vdf,
                                                        ICalibration* calibration = nullptr);

} // namespace vellora
