#pragma once
// lumo::DecodeZR80M: the logger processor of ZR80M-family ECU logs. Their
// combined file ("ECU LOG AND SETUP 00v01", LoggerProcessor.h) holds in its
// setup area not a store but a small header naming the logged ECU memory
// locations (comcodes) and their rates:
//   0  13  "ZR80M LOG 01 "
//   13  2  "LE" or "BE": the byte order of the fields below
//   15  1  unused
//   16  2  page size (data bytes per flash page)
//   18  2  ECC size (bytes per page)
//   20  4  tick period in microseconds
//   24  2  unused
//   26  2  channel count n
//   28 8n  channel entries: comcode (4), rate code (1), byte-mask override
//          (1, 0 = none), unused (2)
// A comcode's low 24 bits are the ECU address, bits 24-26 its size code.
//
// The processor builds the store itself: a new store with the ECU logger
// item (type 32), one source item (100) per channel named after the ECU
// objects the comcode covers (from the ECU definition it was built for), a
// sensor item (101) and a channel item (107) per object, and the compact
// channel-sequence decoder over a 1000-tick cycle.
//
// Record ids: ((size + 15) << 8) | (channel index & 0xFF). A second channel
// of the same size and low index byte takes the next bank of that size,
// 0x18 + size - 1, then 0x20 + ..., 0x28 + ...; a fifth is refused.
//
// Errors of the header and the channels raise korr::Exception, which
// processCombinedFile reports as "Error processing data: %0":
//   "Invalid setup header ID."                 (no "ZR80M LOG ")
//   "ZR80M LOG version not supported."         (not "ZR80M LOG 01 ")
//   "Invalid setup header ID (must end with LE/BE)."
//   "ZR80M setup header is truncated (%0 bytes, at least 28 needed)."
//   "ZR80M channel table exceeds the setup area (%0 channels need %1 bytes,
//    the setup holds %2)."
//   "Invalid sample size (%0 bytes) in comcode (0x%1)."  (0 or more than 8)
//   "Too many channels of %0 bytes for one record id (0x%1)."
//   "Sample period too long (%0 microseconds) for channel %1." (beyond the
//    32-bit microseconds of the channel items)
//   "Raw data type could not be handled"       (a float of neither 4 nor 8)
// and the shared checks of the page geometry and the tick period.
//
// One thread, the processing thread, like every processor.
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logs/LogRate.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vellora {
class EcuObject;
class Vdf;
} // namespace vellora

namespace lumo {

namespace zr80m {

inline constexpr char kHeaderId[] = "ZR80M LOG ";
inline constexpr char kHeaderVersion[] = "ZR80M LOG 01 ";
inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kChannelEntrySize = 8;

struct ChannelEntry
{
    std::uint32_t comcode = 0;
    std::uint8_t rateCode = 0;
    std::uint8_t maskOverride = 0;
};

struct SetupHeader
{
    bool bigEndian = false;
    std::uint16_t pageSize = 0;
    std::uint16_t eccSize = 0;
    std::uint32_t tickMicroseconds = 0;
    std::vector<ChannelEntry> channels;
};

// Reads the header and its channel table from the setup bytes; nothing is
// read beyond `size`. The header errors above.
SetupHeader readSetupHeader(const std::uint8_t* data, std::size_t size);

// Bytes of a comcode's sample: size codes 0-4 that many, 5 8, 6 16, 7 32.
std::uint32_t comcodeSize(std::uint32_t comcode);

// The record id of channel `index` of `sampleSize` bytes (1 to 8) that is
// not among `taken`: the first free bank of the size. Throws
// korr::Exception "Too many channels of %0 bytes for one record id (0x%1)."
// (%1 the id of the first bank) when every bank holds the id already.
std::uint16_t recordIdFor(std::size_t index, std::uint32_t sampleSize,
                          const std::set<std::uint16_t>& taken);

// The texts the channels are named with: "Param_0x" and the comcode as
// eight upper-case hex digits; "-src." and two upper-case hex digits.
korr::String parameterName(std::uint32_t comcode);
korr::String sourceSuffix(std::uint16_t recordId);

// How the ECU objects a comcode covers are packed into its channel.
struct ChannelLayout
{
    // The objects kept (in definition order); the name's first object may
    // be among those set aside.
    std::vector<vellora::EcuObject*> objects;
    // The union of the comcode's range and the kept objects' ranges.
    vellora::EcuDataRef range;
    bool split = false;
    bool floatingPoint = false;
    bool byteSwapped = false;
    // One bit per sample byte at its place in the range (0: not split).
    std::uint32_t byteMask = 0;
    std::uint32_t byteOffset = 0;
};

// The layout of a comcode's channel from the objects covering it.
ChannelLayout layoutFor(const vellora::EcuDataRef& reference,
                        const std::vector<vellora::EcuObject*>& covering,
                        std::uint8_t maskOverride);

// Where an object's value lies in the (widened) sample, as the STF channel
// item gives it: the bit that holds its lowest value bit, counted by byte
// in memory order (8 x byte index + bit), its width in bits and its kind
// (0 signed, 1 unsigned, 2 single float, 3 double float).
struct ObjectPlacement
{
    std::uint8_t bitStart = 0;
    std::uint8_t bitLength = 0;
    std::uint8_t kind = 1;
};
ObjectPlacement placementOf(const vellora::EcuObject& object, const vellora::EcuDataRef& range);

} // namespace zr80m

class DecodeZR80M : public logger::LoggerProcessor
{
public:
    // The logger info takes the definition's name, version and identity
    // text. The definition must outlive the processor.
    explicit DecodeZR80M(const vellora::Vdf& vdf);
    ~DecodeZR80M() override;

    // A new store with the logger item, the header read, the tick period and
    // page geometry set, every channel defined and the decoder built.
    void openSetup(const void* data, std::uint64_t size) override;
    // Without the logger item "Invalid logger type in setup file." and
    // false; otherwise the ECU info item from the logger info.
    bool checkLoggerType() override;
    // Source items of type 100 of the own logger item, 16-bit ids.
    void classify(logger::RecordChannel& channel) override;

    const vellora::Vdf& vdf() const { return vdf_; }
    // The header of the last setup opened.
    const zr80m::SetupHeader& header() const { return header_; }

private:
    void defineChannel(const Zephrin5::Item& logger, std::uint16_t recordId,
                       const zr80m::ChannelEntry& entry, const LogRate& rate,
                       std::int64_t periodMicroseconds);
    void writeSensor(const Zephrin5::Item& logger, const Zephrin5::Item& source,
                     const korr::String& name, std::uint16_t recordId,
                     std::int64_t periodMicroseconds, vellora::EcuObject* object,
                     const vellora::EcuDataRef& range);
    korr::String uniqueChannelItemName(const korr::String& name);

    const vellora::Vdf& vdf_;
    zr80m::SetupHeader header_;
    std::set<std::u16string> channelItemNames_;
    std::map<std::u16string, unsigned> nextSuffix_;
};

} // namespace lumo
