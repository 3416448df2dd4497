#pragma once
// txcore::writeRawLog: the simulated internal log of an ECU. From the first
// internal-logging setup of the calibration's definition it writes a raw log
// file (and, for the ZR80 format, a raw setup file) in the program's
// temporary folder, filled with counting samples, in the layout the log
// processing reads back:
//
// - format 0 "ECU LOGGING FILE V0.01": the last 8 channels are slow, the
//   others fast; each tick one fast block and the next slow channel in turn,
//   8 ticks a frame. 8 to 57 channels; when none of them has sample bytes
//   the log is its header alone.
// - format 1 "ECU LINEAR LOG FILE V0.01": after the start tag 0x0100 one
//   record a tick, a 2-byte slot per channel, then the tag 0x0100.
// - format 2 "ECU LOGGING FILE V0.06": 45 channels; after the start tag,
//   frames of 32 ticks (the 6 fast slots, slow slot 6 + tick mod 8, and in
//   ticks 0 to 30 slot 14 + tick), each frame ending in the tag 0x0100.
// - format 3 ZR80: the raw setup "ZR80 SETUP 00v01" and a log of 4096-byte
//   pages, each starting 00 00 FF FF; frames of the fast channels 16 times
//   and the slow channels once, every channel in a 2-byte slot.
//
// A sample is the channel's value plus one in its own type, in the size the
// decoders give its log code, most significant byte first whatever the
// unit's byte order: the decoders keep a slot's bytes as they come and the
// processed log reads every sample of these logs most significant byte
// first. The unit's order reaches the file only as format 1's byte-order
// word. The log runs from tick 0 in steps of the log rate (format 0: of
// rate x 41 / 10, at least 1) while the tick is at most the duration; further
// ticks then complete the last frame and go on to the next 4096-byte border,
// where the file ends (formats 0 to 2 may stop inside a frame, which the
// decoders leave out; format 3 ends a page, whose unfinished frame the
// decoder drops). A log memory of whole 4096-byte blocks is whole
// blocks of every transfer size, so a download adds no padding that the
// decoders would read as further frames.
//
// Rate bytes: format 0 gives fast channels the step and slow ones 8 x step,
// format 2 the rate, 8 x rate and 32 x rate, as the decoders time the groups;
// format 3 writes the rate itself. A rate byte or count that does not fit
// its field is refused, never cut.
//
// Failures are the result's error text: "ECU does not support internal
// logging", "ECU internal logging format not supported by simulator",
// "Invalid log rate" (0, or too large for its header field), "Internal
// logging channel count mismatch" (a channel count the format's header or
// frame cannot hold), "Invalid channel size" (a size other than 0, 1 or 2
// in formats 1 and 3), or a file that cannot be written. No temporary file
// name (korr::Exception "Failed to generate temporary file name") passes to
// the caller as an exception. Files already written stay where they are.
//
// Reads the definition and the calibration it is given (a snapshot, so any
// thread that owns it); touches nothing else.
#include "core/foundation/base/String.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vellora {
class ICalibration;
}

namespace txcore {

struct CreateRawLogResult
{
    bool success = false;
    korr::String rawLogPath;
    // The ZR80 format only; empty otherwise.
    korr::String rawSetupPath;
    korr::String error;
};

// One logged channel as the writer samples it.
struct SimLogChannel
{
    // The current sample, in the channel's own type.
    vellora::Var value;
    vellora::EcuComCode logAddress;
    // Bytes of a sample, from the log address.
    std::uint32_t size = 0;
    // The rate byte of the channel tables (formats 0 and 2).
    std::uint8_t rateCode = 0;
    // Samples of more than one byte most significant byte first; the raw
    // logs always hold them so (collectRawLogInput).
    bool bigEndian = true;

    // The 16-bit log code of the log address: 0x7F00 plus the low byte for
    // a literal, 0 for size 0, else the low 13 bits plus 0x2000 for more
    // than one byte.
    std::uint16_t logCode() const { return logAddress.encode16(); }
    // Adds one to the value in its own type and answers its low `size`
    // bytes in file order.
    std::vector<std::uint8_t> takeSample();
};

// What the writer takes of the internal-logging setup.
struct RawLogInput
{
    int formatCode = -1;
    // The setup's rate item through the calibration (truncated), 0 without one.
    std::int64_t rate = 0;
    // The definition's byte order (format 1's byte-order word).
    bool definitionBigEndian = false;
    // The channels with a log address, in setup order.
    std::vector<SimLogChannel> channels;
    // Channels of groups 1, 2 and 3.
    std::array<std::uint32_t, 3> groupCounts{};
};

// Makes a new temporary file path from a name ("rawlog", "rawsetup").
using TempPathFn = std::function<korr::String(const korr::String& name)>;

// The first internal-logging setup of the calibration's definition read
// through the calibration; none when the definition has no such setup.
std::optional<RawLogInput> collectRawLogInput(vellora::ICalibration& calibration);

// Writes the files of `input` at paths made by `makePath`.
CreateRawLogResult writeRawLogFiles(RawLogInput input, std::uint32_t duration,
                                    const TempPathFn& makePath);

// The whole log of the calibration's ECU, in the program's temporary folder.
CreateRawLogResult writeRawLog(vellora::ICalibration& calibration, std::uint32_t duration);

} // namespace txcore
