#pragma once
// Editing operations on an ECU's internal logging list, without windows:
// the rate class of a slot with its label, the clipboard text of slots,
// clearing duplicates, ordering by rate, and the rates and run time the
// list gives. All writes go through the setup's definition's attached
// calibration (the setup window's working copy), each operation in one
// batch of changes, with write state 2 (recorded for undo).
//
// Clipboard text: {"logged": [...]}, one element per slot, null for an
// empty slot (size code 0), else an object with "literal" (the literal's
// value, a number) or "addr" (number) and "name" (the linked parameter's
// display name, when there is one), then "size" (bytes), "float", "swap",
// "signed" (booleans) and "rate" (the rate option's value text, when not
// empty). Paste reads "literal" as a number or a boolean (0 or 1), "addr"
// as its low 32 bits, absent flags as false; a size other than 1 to 4, 8,
// 16 or 32 gives no size. A number that does not fit (a size beyond 32
// bits) throws korr::narrow_cast_error, a member of the wrong kind
// std::logic_error "JsonNumber: Unhandled type"; the elements before stay.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellora {
class InternalLoggingSetup;
}

namespace txcore {

enum class LogSlotClass
{
    Fast,
    Medium,
    Slow,
    // The single class of a linear log.
    Linear,
};

LogSlotClass logSlotClass(const vellora::InternalLoggingSetup& log, int slot);
// "Channel %0" (linear), "Fast %0", "Medium %0" or "Slow %0", %0 the slot's
// place in its class from 1.
korr::String logSlotClassLabel(const vellora::InternalLoggingSetup& log, int slot);

// The first slot whose code has no size; -1 when every slot has one.
int firstEmptyLogSlot(const vellora::InternalLoggingSetup& log);

// The clipboard text of the rows (pretty-printed), and the display names of
// their linked parameters.
std::string copyLogSlots(const vellora::InternalLoggingSetup& log, const std::vector<int>& rows,
                         std::vector<korr::String>* names = nullptr);
// Applies the text's elements to the slots from `row` on, one slot each,
// the rest dropped at the last slot: the number applied. None when the text
// is not JSON or has no "logged" array (nothing is written).
std::optional<int> pasteLogSlots(const vellora::InternalLoggingSetup& log, std::string_view text,
                                 int row);

// Empties every slot that records the same memory as an earlier one (all
// literals count as one memory, all empty slots as another).
void clearDuplicateLogSlots(const vellora::InternalLoggingSetup& log);

// With rate slots: the slots with a channel and a rate option, sorted
// stably by rate (raw value), empty slots last (their rate set to its
// default, or 255 without one).
void orderLogSlotsByRate(const vellora::InternalLoggingSetup& log);

// The run time and sample rates the list gives at the "log rate" value.
struct LoggingRates
{
    bool valid = false;
    // Milliseconds.
    std::uint64_t runTime = 0;
    double fast = 0;
    double medium = 0;
    double slow = 0;
};
// `memory`: the definition's logging size in bytes (0: 512 KiB).
LoggingRates computeLoggingRates(const vellora::InternalLoggingSetup& log, std::uint64_t memory,
                                 double rateValue);
// "%1 min %2 sec" and "%1 samples/sec" ("-" when not above 0).
korr::String loggingRunTimeText(std::uint64_t milliseconds);
korr::String loggingRateText(double samplesPerSecond);

} // namespace txcore
