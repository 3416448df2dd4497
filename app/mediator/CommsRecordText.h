#pragma once
// The texts the comms monitor shows for one capture record: time, direction,
// protocol, command label, details, data, CAN identifier and the multi-line
// tool tip. The ECU's own wire protocol ("ZCP", data kind 10) and XCP (data
// kinds 11 and 13-18) are decoded; every other data kind shows raw bytes.
//
// Records come from capture files, which may hold anything: every field a
// short or malformed frame lacks reads as 0 or as absent, and no function
// reads past the record's payload. A sent XCP packet without data is shown
// with empty command, class and details (its command code does not exist).
//
// The ZCP frame classes by first byte are CommsMonitorFrameClass's; the XCP
// command names are vellora::xcpCommandName's, the error texts
// vellora::ecuErrorText's, the CAN identifier text korr::formatCanId's.
// Pure functions; main thread only where translations are switched.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace korr::qcap {
class Record;
}

namespace txcore {

// The data kinds of capture records that the monitor interprets.
namespace commskind {
inline constexpr std::uint16_t kExpired = 1;
inline constexpr std::uint16_t kHidden = 2;
inline constexpr std::uint16_t kText = 3;
inline constexpr std::uint16_t kEcuError = 4;
inline constexpr std::uint16_t kPortStatus = 5;
inline constexpr std::uint16_t kZEthernet = 6;
inline constexpr std::uint16_t kCan = 7;
inline constexpr std::uint16_t kZcp = 10;
inline constexpr std::uint16_t kEthernet = 12;
inline constexpr std::uint16_t kZcpBlock = 19;
// XCP packets: 11, 13, 14, 15 (Intel order), 16, 17, 18 (Motorola order).
bool isXcp(std::uint16_t kind);
bool isMotorolaXcp(std::uint16_t kind);
} // namespace commskind

// One ZCP message: the bytes from its first byte to the record's end.
class ZcpMessage
{
public:
    explicit ZcpMessage(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t first() const { return bytes_.empty() ? 0 : bytes_[0]; }
    bool isShortForm() const;
    bool isShortRead() const;
    bool isShortWrite() const;
    bool isExtendedRead() const { return (first() & 0xF0) == 0x30; }
    bool isExtendedWrite() const { return (first() & 0xF0) == 0x20; }
    bool isRead() const { return isShortRead() || isExtendedRead(); }
    bool isWrite() const { return isShortWrite() || isExtendedWrite(); }
    bool isIsp() const { return !bytes_.empty() && first() == 0x58; }
    bool isLogTable() const { return !bytes_.empty() && (first() & 0xE0) == 0x60; }
    bool isBlockTransfer() const { return !bytes_.empty() && (first() & 0xE0) == 0x40 && !isIsp(); }
    // 16 bits for the extended forms, 13 for the short ones; 0 when absent.
    std::uint32_t address() const;
    // The data bytes the message carries (empty when they are missing).
    std::span<const std::uint8_t> data() const;
    // The first four bytes big-endian; 0 when fewer.
    std::uint32_t errorWord() const;
    // The bytes the message takes: in a record the PC sent when `sent`,
    // else in a received one. 0 when unknown.
    std::size_t messageLength(bool sent) const;

private:
    std::span<const std::uint8_t> bytes_;
};

// One XCP packet of a record of data kind `kind`.
class XcpPacket
{
public:
    XcpPacket(std::span<const std::uint8_t> bytes, std::uint16_t kind) : bytes_(bytes), kind_(kind)
    {}

    bool empty() const { return bytes_.empty(); }
    std::uint8_t byte(std::size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    std::size_t size() const { return bytes_.size(); }
    // The first byte, or 0xC000 + byte 1 after a 0xC0. Throws
    // korr::Exception "XcpPacket::cmd: empty packet" for an empty packet.
    std::uint16_t cmd() const;
    // Bytes 4 and 5 in the packet's byte order; 0 when fewer than 6 bytes.
    std::uint16_t addressWord() const;

private:
    std::span<const std::uint8_t> bytes_;
    std::uint16_t kind_;
};

struct ZcpMessageText
{
    korr::String text;
    std::size_t used = 0;
};

korr::String commsDirectionText(const korr::qcap::Record& record);
korr::String commsIoLabel(const korr::qcap::Record& record);
korr::String commsProtocolLabel(const korr::qcap::Record& record);
// "HH:MM:SS:mmmuuu", the hours wrapped at 24.
korr::String commsTimeText(std::uint64_t micros);
// "0x" and the CAN identifier that follows the data; empty without one.
korr::String commsIdText(const korr::qcap::Record& record);
korr::String commsDataText(const korr::qcap::Record& record);
korr::String commsCommandText(const korr::qcap::Record& record);
korr::String commsDetailsText(const korr::qcap::Record& record);
korr::String commsToolTipText(const korr::qcap::Record& record);

// "Error: " and the text of the ECU error built from a port status word
// seen in a record of `kind`; empty for status 0.
korr::String portStatusErrorText(std::uint32_t status, std::uint8_t kind);
ZcpMessageText zcpMessageText(const ZcpMessage& message, std::uint8_t kind);
korr::String zcpCommandText(const korr::qcap::Record& record);
korr::String xcpPacketClass(const korr::qcap::Record& record);
korr::String xcpCommandLabel(const korr::qcap::Record& record);

} // namespace txcore
