#pragma once
// CAN frames, CAN identifier words and the CAN device ports. Every CAN port
// answers a status word whose bits follow the PEAK driver's error codes; the
// other adapters map their own codes onto them.
#include "core/ports/MonitoredPort.h"
#include "core/ports/PortCanRunChecker.h"

#include <atomic>
#include <cstdint>

namespace korr {

enum CanMsgType : std::uint8_t
{
    CanMsgStandard = 0,
    CanMsgRemote = 1, // a remote transmission request
    CanMsgExtended = 2,
};

struct CanFrame
{
    std::uint32_t id = 0; // 11 bits (standard) or 29 bits (extended)
    CanMsgType type = CanMsgStandard;
    std::uint8_t flags = 0;  // the adapter's CAN FD flags (Kvaser); 0 otherwise
    std::uint8_t length = 0; // data length code, 0-8
    std::uint8_t data[8] = {};
};

// A CAN identifier as a 32-bit word, as settings and frames store it: bits
// 0-28 the identifier, bit 29 an extended identifier, bit 30 the frame type
// of remote requests.
class CanId
{
public:
    static constexpr std::uint32_t kStandardMask = 0x7FF;
    static constexpr std::uint32_t kExtendedMask = 0x1FFFFFFF;
    static constexpr std::uint32_t kExtendedFlag = 0x20000000;
    static constexpr std::uint32_t kRemoteFlag = 0x40000000;
    // What clearing the extended flag keeps: the standard identifier and the
    // top three flag bits.
    static constexpr std::uint32_t kStandardKeep = 0xE00007FF;

    constexpr CanId() = default;
    // A word of all ones (-1, "no identifier" in settings) reads as 0.
    constexpr explicit CanId(std::uint32_t word) : value_(word == 0xFFFFFFFFu ? 0 : word) {}
    // An extended identifier keeps its low 29 bits and gets bit 29; a standard
    // one keeps its low 11 bits.
    static constexpr CanId make(std::uint32_t id, bool extended)
    {
        return CanId(extended ? (id & kExtendedMask) | kExtendedFlag : id & kStandardMask);
    }
    // The word of a frame's identifier and type.
    static CanId fromFrame(const CanFrame& frame);

    constexpr std::uint32_t value() const { return value_; }
    constexpr bool isExtended() const { return (value_ & kExtendedFlag) != 0; }
    constexpr bool isRemote() const { return (value_ & kRemoteFlag) != 0; }
    // The identifier bits: 29 for an extended word, 11 otherwise.
    constexpr std::uint32_t id() const
    {
        return value_ & (isExtended() ? kExtendedMask : kStandardMask);
    }
    // Bit 30 gives a remote frame whatever bit 29 holds; else bit 29 an
    // extended one.
    constexpr CanMsgType frameType() const
    {
        return isRemote() ? CanMsgRemote : isExtended() ? CanMsgExtended : CanMsgStandard;
    }

    // Setting it sets bit 29; clearing it also cuts the identifier to 11 bits.
    void setExtended(bool extended);

    // Whether a frame carries this identifier with this frame type (its id
    // compared in 11 or 29 bits).
    bool matches(const CanFrame& frame) const;

    // "0x" and the identifier in upper-case hexadecimal: 8 digits for an
    // extended identifier, 3 for a standard one.
    String text() const;

    friend constexpr bool operator==(CanId a, CanId b) { return a.value_ == b.value_; }

private:
    std::uint32_t value_ = 0;
};

// A CAN identifier word taken apart as the CAN adapters read it: the low 29
// bits are the identifier whatever the kind; bit 30 gives a remote frame
// whatever bit 29 holds, else bit 29 an extended one. The other fields are
// cleared.
struct DecodedCanId
{
    std::uint32_t id = 0;
    CanMsgType kind = CanMsgStandard;
    std::uint16_t spare16 = 0;
    std::uint32_t spare32a = 0;
    std::uint32_t spare32b = 0;
};
constexpr DecodedCanId decodeCanIdWord(std::uint32_t word)
{
    DecodedCanId decoded;
    decoded.id = word & CanId::kExtendedMask;
    decoded.kind = (word & CanId::kRemoteFlag)     ? CanMsgRemote
                   : (word & CanId::kExtendedFlag) ? CanMsgExtended
                                                   : CanMsgStandard;
    return decoded;
}

// The text forms of a CAN identifier word (bits 0-28 the identifier, bit 29
// an extended one), as the identifier edits and the CAN views show them.
namespace CanIdFormat {
// Standard identifiers shifted left by 5 and extended ones by 3, as CAN
// controllers hold them in their registers.
constexpr std::uint8_t Register = 0x1;
// Decimal digits instead of "0x" and hexadecimal ones.
constexpr std::uint8_t Decimal = 0x2;
} // namespace CanIdFormat

// The identifier bits (0-28) of the word: in decimal with the Decimal flag,
// else "0x" and upper-case hexadecimal digits, 8 for an extended identifier,
// 4 for a standard one in register form and 3 otherwise. Without flags the
// text of a valid identifier is CanId::text().
String formatCanId(std::uint32_t id, std::uint8_t flags);

// Typed text of an identifier as an unsigned 32-bit number. The base follows
// the prefixes of korr::detectNumberBase ("0x", "$" or a trailing "h"
// hexadecimal, "0b" or "b" binary), except that text without a prefix is
// hexadecimal unless the Decimal flag is set: "123" is 0x123, or 123 with the
// flag. The binary prefixes count only with the Decimal flag: without it
// "B0" and "0b1" are the hexadecimal identifiers 0xB0 and 0xB1. Surrounding white space is ignored.
// Text that is not wholly a number in its base (empty, a sign, a stray character, more than 32
// bits) gives 0 and a cleared `ok`.
std::uint32_t parseCanIdText(const String& text, std::uint8_t flags, bool* ok = nullptr);
// The extended identifier word of the text: the number shifted right by 3
// in register form, else cut to 29 bits; bit 29 always set.
std::uint32_t parseExtendedCanId(const String& text, std::uint8_t flags, bool* ok = nullptr);
// The standard identifier of the text: the number shifted right by 5 in
// register form, then cut to 11 bits (0x1FFF gives 0x7FF).
std::uint32_t parseStandardCanId(const String& text, std::uint8_t flags, bool* ok = nullptr);

// Status bits of the CAN ports.
namespace CanStatus {
constexpr unsigned Ok = 0;
constexpr unsigned TxFull = 0x1; // the adapter's transmit buffer is full
constexpr unsigned Overrun = 0x2;
constexpr unsigned BusLight = 0x4;
constexpr unsigned BusHeavy = 0x8;
constexpr unsigned BusOff = 0x10;
constexpr unsigned NothingRead = 0x20; // no frame came (in the time allowed)
constexpr unsigned QueueOverrun = 0x40;
constexpr unsigned TxQueueFull = 0x80;
constexpr unsigned RegTest = 0x100;
constexpr unsigned NoDriver = 0x200; // the driver is missing or failed
constexpr unsigned HardwareInUse = 0x400;
constexpr unsigned NetInUse = 0x800;
constexpr unsigned IllegalHardware = 0x1400; // the channel is missing or not initialised
constexpr unsigned IllegalNet = 0x1800;
constexpr unsigned IllegalClient = 0x1C00;
constexpr unsigned Resource = 0x2000; // a handle that is not valid
constexpr unsigned IllegalParamType = 0x4000;
constexpr unsigned IllegalParamValue = 0x8000; // a bit rate or setting the adapter refuses
constexpr unsigned Unknown = 0x10000;
constexpr unsigned IllegalData = 0x20000;
constexpr unsigned Caution = 0x2000000;
constexpr unsigned Initialize = 0x4000000; // the port is not open
constexpr unsigned IllegalOperation = 0x8000000;

// A write that may succeed when tried again.
constexpr bool isTransmitFull(unsigned status)
{
    return (status & (TxFull | TxQueueFull)) != 0;
}
} // namespace CanStatus

// The bit timing that an adapter would use for a rate.
struct CanBitTiming
{
    std::uint64_t bitRate = 0;
    // The open-parameter block: the nominal and the data bit rate, each as a
    // 64-bit value in two words, low word first; a classic port uses the one
    // rate for both.
    std::uint32_t words[4] = {};
};

class CanPort : public MonitoredPort
{
public:
    ~CanPort() override = default;

    virtual bool isOpen() const = 0;
    // The open-parameter block for a rate (the same for every adapter here).
    virtual CanBitTiming bitTiming(std::uint64_t bitRate) const;
    // Opens the channel at the nominal (and, for CAN FD, the data) bit rate.
    virtual unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) = 0;
    virtual void close() = 0;
    // Empties the transmit and receive queues.
    virtual unsigned flush() = 0;
    virtual unsigned busStatus() = 0;
    // One frame, waiting up to waitMs for it; NothingRead when none came. The
    // time stamp is in nanoseconds.
    virtual unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) = 0;
    virtual unsigned write(const CanFrame& frame) = 0;
    virtual unsigned setListenOnly(bool listenOnly) = 0;
    // Ends a read that is waiting; nothing by default.
    virtual void cancelRead() {}
    // Whether the channel is still usable.
    virtual bool isHealthy() = 0;

    // write, tried again every millisecond while the transmit queue is full,
    // for at most timeoutMs and only while the checker allows: then the last
    // status (TxFull or TxQueueFull) is returned for the caller to report.
    unsigned writeWithin(const CanFrame& frame, unsigned timeoutMs, PortCanRunChecker& checker);

protected:
    CanPort() = default;

    // A frame to the monitor: its data bytes, and its identifier in the
    // record's identifier field (bits 0-28 the identifier, bit 31 set for an
    // extended one, bit 29 for a remote frame), so that the comms monitor
    // decodes the data and shows the identifier in its own column.
    void traceFrame(CommsDirection direction, const CanFrame& frame) const;
    static std::uint32_t monitorIdentifier(const CanFrame& frame);
};

} // namespace korr
