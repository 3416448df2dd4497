#pragma once
// vellora::CommsCommand: one command of the ECU protocol (what one request
// asks of the ECU), and the numbers of the command codes. The protocols of
// IProtocol.h turn it into request bytes and know its reply. Plain value
// type; one thread at a time.
#include "ecu/commsapi/SmallBuffer.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <optional>

namespace vellora {

// Command codes (stored in files and used by the requests).
namespace commscode {
constexpr std::uint16_t kNone = 0;
constexpr std::uint16_t kErrorMarker = 1; // set by the decoder for FF FF FF FF
constexpr std::uint16_t kRead = 2;
constexpr std::uint16_t kWrite = 3;
constexpr std::uint16_t kShortCommand = 4; // 0x60 | 5-bit value
constexpr std::uint16_t kCommandL = 5;
constexpr std::uint16_t kCountBackslash = 6; // '\' and a 24-bit count
constexpr std::uint16_t kCountX = 7;         // 'X' and a 24-bit count
constexpr std::uint16_t kCommandH = 8;
constexpr std::uint16_t kCommandN = 9;
constexpr std::uint16_t kCommandJ = 10;
constexpr std::uint16_t kCommandG = 11;
constexpr std::uint16_t kChecksummedPayload = 12;
constexpr std::uint16_t kChecksummedG = 13;
constexpr std::uint16_t kChecksummedF = 14;
constexpr std::uint16_t kCommandZ = 15;
constexpr std::uint16_t kCommandX = 16;
constexpr std::uint16_t kCommandS = 17;
constexpr std::uint16_t kListen = 18;
constexpr std::uint16_t kCommandY = 19;
constexpr std::uint16_t kCommandY2 = 20;
constexpr std::uint16_t kBlockRead = 21;
constexpr std::uint16_t kBlockWrite = 22;
constexpr std::uint16_t kBlockCommand = 23;
constexpr std::uint16_t kLocal = 24; // carried out by the owning request on the PC
constexpr std::uint16_t kPortCommand = 26;
constexpr std::uint16_t kNothing = 30;
constexpr std::uint16_t kFileReplyData = 33;
constexpr std::uint16_t kFileReply = 34;
constexpr std::uint16_t kPortCommand2 = 38;
constexpr std::uint16_t kRaw = 40;
} // namespace commscode

struct CommsCommand
{
    // flags bits.
    static constexpr std::uint8_t kForceExtended = 0x1;
    static constexpr std::uint8_t kBatchable = 0x2;
    static constexpr std::uint8_t kForceShort = 0x4;
    // option values.
    static constexpr std::uint8_t kChecksumSum = 2;
    static constexpr std::uint8_t kChecksumCrcLow = 3;
    static constexpr std::uint8_t kChecksumCrc = 4;
    static constexpr std::uint8_t kNoReply = 255; // command 3 only

    // ECU address; for command 4 the low 5 bits are the value sent.
    std::uint32_t address = 0;
    // Bytes read or written; the 24-bit count of commands 6 and 7; the
    // transfer size of block frames.
    std::uint32_t size = 1;
    std::uint16_t page = 0;
    std::uint16_t code = commscode::kNone;
    // Checksum kind of commands 12, 13, 14 and 18; 255 on command 3: no reply.
    std::uint8_t option = 1;
    std::uint8_t flags = kBatchable;
    // Block frames carry its low 4 bits (the memory selector); none is 0.
    std::optional<std::uint32_t> extra;
    comms::SmallBuffer data;

    // address 0, size 1, page 0, code 0, option 1, batchable, no extra, no data.
    void reset();
    // The reference, code and option; both form flags clear; no extra or data.
    void set(const EcuDataRef& ref, std::uint16_t code, std::uint8_t option, bool batchable);
    EcuDataRef dataRef() const { return EcuDataRef{address, size, page}; }
    // Same address, size and page.
    bool samePlace(const CommsCommand& other) const
    {
        return address == other.address && size == other.size && page == other.page;
    }
    bool isBatchable() const { return (flags & kBatchable) != 0; }
    std::uint32_t extraValue() const { return extra.value_or(0); }
};

} // namespace vellora
