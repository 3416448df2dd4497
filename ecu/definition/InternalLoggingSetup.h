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
// Format code: logTypeMode of the first "LOG_TYPE" value when it has one
// ("normal" 0, "linear" 1, "v0.06" 2, "ZR80_00v01" 3, any other text -1);
// otherwise 1 when the definition has "linear_log"; 0 ("normal") when the
// definition says neither. A "LOG_TYPE" value wins over "linear_log".
//
// The slots are the options named "log code N" (channels) and "lograteN"
// (per-slot rates), any letter case, nothing after N; N = 0 is no slot. Two
// options on one slot, or an N above kMaxSlots, make the definition's setup
// invalid: internalLoggingSetups throws InvalidInternalLoggingSetup.
//
// Conditions: the options "log always", "log running", "log load", "log
// pbw", "log rate", "log speed", "log switch", "log switch input", "log
// throttle", "log vss" and "log wrap" (any letter case), in that order. The
// erase objects (whose change makes the ECU discard its log) are "log rate",
// "log wrap", then every channel and rate option in definition order; the
// setup objects (what the setup editor copies to the ECU) the conditions,
// then the same channel and rate options. The reset object is the option
// "log reset", else the parameter of that name.
//
// Slot values live in the calibration: the slot accessors read and write
// through the calibration given, else the definition's attached one.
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
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/EndianMode.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace vellora {

class EcuObject;
class ICalibration;
class Option;
class Vdf;
class VdfItem;

// A definition whose logging options clash.
class InvalidInternalLoggingSetup : public korr::Exception
{
public:
    using korr::Exception::Exception;
};

// The roles of the condition options, in the order they are listed.
enum class LogCondition
{
    Always,
    Running,
    Load,
    AntiLag,
    Rate,
    Speed,
    Switch,
    SwitchInput,
    Throttle,
    RoadSpeed,
    Wrap,
};
inline constexpr int kLogConditionCount = 11;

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
    static constexpr int kFormatOther = -1;
    // The highest slot number a definition may use.
    static constexpr std::uint32_t kMaxSlots = 4096;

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

    // ---- Slots, read and written through the calibration ----
    const Vdf* definition() const { return vdf_; }
    // The channel and rate option of a slot; null past the end or for a hole.
    Option* channel(int slot) const;
    Option* rate(int slot) const;
    bool hasRateSlots() const { return !rateSlots_.empty(); }
    int fastCount() const { return group1Size(); }
    int mediumCount() const { return group2Size(); }
    // The slot's current code (empty without an option or a readable value).
    EcuComCode slotComcode(int slot, ICalibration* calibration = nullptr) const;
    // Writes the code in the option's own form (with the write flags); false,
    // writing nothing, when the form cannot hold the address (13 bits for a
    // 2-byte option, 16 for a 3-byte one, 24 otherwise).
    bool setSlotComcode(int slot, const EcuComCode& code, ICalibration* calibration = nullptr,
                        std::uint8_t writeFlags = 2) const;
    std::uint32_t slotSize(int slot, ICalibration* calibration = nullptr) const;
    // The parameter the slot records: the one last linked while it still
    // overlaps the slot's memory, else the first parameter whose memory is
    // exactly the slot's; null for an empty or literal slot.
    EcuObject* linkedObject(int slot, ICalibration* calibration = nullptr) const;
    // Points the slot at the object's memory (null: the empty code) and
    // remembers the object; false without an option or when the write is
    // refused. Throws std::domain_error for an object of a size a code
    // cannot hold.
    bool linkSlot(int slot, EcuObject* object, ICalibration* calibration = nullptr,
                  std::uint8_t writeFlags = 2) const;
    // Remembers the object as the slot's linked object without writing.
    void cacheLinkedObject(int slot, EcuObject* object) const;
    int linkedCount(ICalibration* calibration = nullptr) const;

    EcuObject* resetObject() const { return resetObject_; }
    Option* condition(LogCondition role) const { return conditionSlots_[int(role)]; }
    const std::vector<Option*>& conditions() const { return conditions_; }
    const std::vector<Option*>& eraseObjects() const { return eraseObjects_; }
    const std::vector<Option*>& setupObjects() const { return setupObjects_; }

    // Whether every slot records a parameter (a ZR80 log, or one without
    // slots, always is). With `fix`, each slot that has an option but no
    // parameter is linked to the next parameter of the definition in turn
    // (the first fix to the first parameter); the answer stays false when
    // anything needed fixing.
    bool validate(bool fix, ICalibration* calibration = nullptr) const;

private:
    friend std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf&, ICalibration*);

    ICalibration* calibrationOf(ICalibration* calibration) const;

    const Vdf* vdf_ = nullptr;
    std::vector<Option*> channelSlots_;
    std::vector<Option*> rateSlots_;
    mutable std::vector<EcuObject*> linked_;
    EcuObject* resetObject_ = nullptr;
    Option* conditionSlots_[kLogConditionCount] = {};
    std::vector<Option*> conditions_;
    std::vector<Option*> eraseObjects_;
    std::vector<Option*> setupObjects_;
    std::vector<InternalLoggingChannel> channels_;
    int formatCode_ = kFormatNormal;
    VdfItem* rateItem_ = nullptr;
};

// The definition's internal-logging setups (none or one), values read through
// the calibration (the definition's own when none is given). Throws
// InvalidInternalLoggingSetup for clashing slots (see above).
std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf& vdf,
                                                        ICalibration* calibration = nullptr);

// Whether the definition has an internal log (a valid setup with at least one
// channel slot); false without a definition or for an invalid setup.
bool hasInternalLogging(const Vdf* vdf);

} // namespace vellora
