#pragma once
// The pieces of the store that a processed ECU internal log is written into
// (vellora::LogProcessor::write), as functions of their own:
//
// - Names. A channel is named after its ECU object, or "Param_0x" and the
//   channel code in four upper-case hexadecimal digits when it has none; its
//   source, data and rate items add "_SRC" and the channel index; its
//   user-visible channel adds ".02", ".03" ... for the second, third ...
//   channel of the same name; scaling items add "_SC", "_OL" or "_FT" and
//   the object's index in the definition's data objects (the duplicate
//   number for a channel without object), so that every scaling item of a
//   store has a name of its own and the channel's reference (keyed by name)
//   finds its own.
// - The store type codes of value kinds (logValueKindTypeCode): the codes
//   these logs give the raw range values, a table of its own that is not
//   the calibration files' data type numbers.
// - The scaling context of a channel: lane 1 for one-byte samples, 0 for
//   two-byte ones, and lane 9 with a factor of 256 when the channel logs the
//   high byte of a two-byte object.
// - Time marks (item 137) of segment starts.
// - The description text: "Internal log of ECU type '...'", CR LF,
//   "Downloaded on 5 Mar 2024 at 9:07", CR LF, "3 Segments Logged" and CR LF
//   when more than one segment was counted, then CR LF CR LF and the
//   caller's text when there is one.
// - The calibration copy: the calibration's container image, deflated,
//   padded with zero bytes to whole 8-byte blocks and enciphered with
//   Blowfish (ECB, big-endian halves) under the key the STF reader uses for
//   the embedded data of root item 146 (stfDefinitionKey).
//
// Pure functions and writes into store items the caller owns; nothing
// throws except where said. One thread at a time, like the store session.
#include "core/foundation/base/String.h"
#include "core/runtime/time/DateTime.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora {

class ComType;
class ICalibration;
class Vdf;
struct EcuDataRef;

// ---- Names ----

// The object's name, or "Param_0x%0" with the code in four upper-case
// hexadecimal digits, zero-filled, when there is no object (empty name).
korr::String logChannelBaseName(std::uint16_t code, const korr::String& objectName);
// name + "_SRC" + the channel index in decimal.
korr::String logSourceName(const korr::String& name, std::size_t channelIndex);
// name, with "." and duplicate + 1 in two decimal digits when duplicate > 0.
korr::String logChannelName(const korr::String& name, std::uint32_t duplicate);

enum class LogScalingKind
{
    Scalar,        // "_SC": items 101 and 288
    OptionList,    // "_OL": item 120
    FunctionTable, // "_FT": item 102
};
korr::String logScalingName(const korr::String& name, LogScalingKind kind, std::uint32_t index);

// ---- Store type codes ----

// The store type code of a value kind (a Var type code): unsigned 1, 2, 3,
// 4 and 8 bytes 3, 24, 7, 11, 20; 0x11 35; 0x22 27; 0x23 28; 0x24 29; float
// 1; double 0; signed 1, 2, 3, 4 and 8 bytes 10, 9, 26, 5, 22; any other
// 255.
std::uint8_t logValueKindTypeCode(std::uint32_t kind);

// ---- Scaling context ----

struct LogScalingContext
{
    std::uint8_t flag = 1; // value 1010 of the scaling and rate items
    double factor = 1.0;   // raw sample x factor = the object's raw value
};
// For a channel of `sampleSize` bytes; `highByte`: the channel logs the high
// byte of a two-byte object.
LogScalingContext logScalingContext(std::uint32_t sampleSize, bool highByte);

// ---- Scaling items ----

// The data objects a channel of the address-and-size record carries: the
// definition's value objects (in their order; `index` is the position
// there) whose first element holds every byte of the channel. `highByte`:
// a one-byte channel on the more significant byte of a two-byte object, by
// the definition's byte order. A record without address or size carries
// none.
struct LogChannelObject
{
    ComType* object = nullptr;
    std::uint32_t index = 0;
    bool highByte = false;
};
std::vector<LogChannelObject> logChannelObjects(const Vdf& definition, const EcuDataRef& channel);

// The item 101 of a channel without object, under `parent`: the name, gain
// 1 and offset 0, the range 0 to 2^(8 x size) - 1 (0 for size 0), 1009 = 0
// and 1010 the context flag of the size. No item when the store refuses.
Zephrin5::Item writePlainScalingItem(const Zephrin5::Item& parent, const korr::String& name,
                                     std::uint32_t sampleSize);

// The kind of scaling item a data object gets: a function table, else a
// bit string (the option list), else its conversion.
LogScalingKind logScalingKind(const ComType& object, ICalibration& calibration);

// The scaling item of a data object, under `parent`, named `itemName`: a
// function table as item 102 (its points as items 108; gain `factor` and
// offset 0 when the factor is not 1), else a bit string as item 120 (the
// option list), else the object's conversion, times the context's factor,
// as item 101 when it is linear or 288 otherwise. Every kind gets the
// object values (1009 the signed flag in the calibration, 1005 and 1006 the
// raw range, 6059/13503 and 6061/13505 the type code and bytes of each
// integer limit, the mask in 1048, 10016 and 13500 for option lists and
// masked scalars) and, except the option list, 1010 = the context flag.
// Throws vellora::ProcessLogException "Writing log file: Data size of "%1"
// exceeds supported size (2 bytes)" with the item's name for an object of
// more than two bytes that is not an option list; no item when the store
// refuses.
Zephrin5::Item writeObjectScalingItem(const Zephrin5::Item& parent, ComType& object,
                                      ICalibration& calibration, const korr::String& itemName,
                                      const LogScalingContext& context);

// The value of an ECU object within a logged sample, as channel items state
// it (6073 the position of its lowest bit, 6074 its width in bits, 6075 its
// arithmetic: 0 signed, 1 unsigned, 2 a 32-bit or 16-bit float, 3 a 64-bit
// float). With a bit mask the value is the mask's bits: the mask's lowest
// set bit and its bit count; without one the whole element from bit 0. A
// floating raw type is a float of its size, else the object's sign decides.
// Items whose scaling carries a lane code (1010) and mask, as the ones above
// do, need none of it.
struct LogValueLayout
{
    std::uint8_t bitStart = 0;
    std::uint8_t bitLength = 8;
    std::uint8_t arithmetic = 1;
};
LogValueLayout logValueLayout(const ComType& object, ICalibration* calibration);

// ---- Time marks ----

// The values of the item 137 of a segment that starts `startMs` after the
// start of the log: no date (1071 to 1073 zero), the time of day from the
// start time, 1074 = 4 with the wrap flag (else 0), 1018 the start time and
// 1163 the frame tag. False when the store refuses a value.
bool writeSegmentMark(const Zephrin5::Item& item, std::uint32_t startMs, std::uint32_t frameTag,
                      bool wrapped);

// ---- Description ----

korr::String logDescription(const korr::String& ecuTypeName, const korr::DateTime& downloaded,
                            std::uint32_t segmentCount, const korr::String& callerText);

// ---- Calibration copy ----

// Deflates, pads and enciphers a serialised calibration; none when
// deflating fails.
std::optional<std::vector<std::uint8_t>>
encipherCalibrationImage(const std::vector<std::uint8_t>& image);
// The inverse, for readers and tests: none when the length is not a whole
// number of blocks or the bytes do not inflate (within `maxImage` bytes).
std::optional<std::vector<std::uint8_t>> decipherCalibrationImage(std::vector<std::uint8_t> packed,
                                                                  std::size_t maxImage);
// The calibration's container image (a vellora::Calibration is saved as it
// is; any other holder through a new calibration on its definition with its
// values copied); none when it cannot be serialised. Thread of the
// calibration.
std::optional<std::vector<std::uint8_t>> serialiseCalibration(ICalibration& calibration);

} // namespace vellora
