#pragma once
// vellora::XcpPacket: one bare XCP packet (no transport framing), a command
// the master sends or a packet the slave sent: RES 0xFF, ERR 0xFE (byte 1 the
// error code), EV 0xFD (byte 1 the event code), SERV 0xFC. Up to 8 bytes are
// held inline, longer packets on the heap.
//
// Command codes are one byte 0xC1..0xFF, or 0xC0 followed by a sub-command,
// which the master treats as one 16-bit code 0xC0xx.
//
// cmd on an empty packet, eventCode on a packet that is not an event and
// errorCode on a packet that is not an error (or an error without its code
// byte) raise korr::InternalException: the master checks a received packet
// with isEvent / hasErrorCode before asking. Plain value type; one thread at
// a time.
#include "ecu/commsapi/SmallBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellora {

namespace xcp {
inline constexpr std::uint8_t kPidRes = 0xFF;
inline constexpr std::uint8_t kPidErr = 0xFE;
inline constexpr std::uint8_t kPidEv = 0xFD;
inline constexpr std::uint8_t kPidServ = 0xFC;
} // namespace xcp

class XcpPacket
{
public:
    XcpPacket() = default;
    // A command packet: one byte for codes below 256, else 0xC0 and the
    // sub-command.
    explicit XcpPacket(std::uint16_t command);
    // The given bytes.
    XcpPacket(const std::vector<std::uint8_t>& bytes) { bytes_.assign(bytes); }
    XcpPacket(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes, count) {}

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* begin() const { return bytes_.begin(); }
    const std::uint8_t* end() const { return bytes_.end(); }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }

    // The command code; see the header comment.
    std::uint16_t cmd() const;
    std::uint8_t eventCode() const;
    std::uint8_t errorCode() const;
    bool isError() const { return !empty() && bytes_[0] == xcp::kPidErr; }
    bool isEvent() const { return !empty() && bytes_[0] == xcp::kPidEv; }
    bool isResponse() const { return !empty() && bytes_[0] == xcp::kPidRes; }
    // An ERR packet that carries its code byte.
    bool hasErrorCode() const { return size() >= 2 && bytes_[0] == xcp::kPidErr; }

    // New bytes are zero.
    void resize(std::size_t count) { bytes_.resize(count); }
    void assign(const std::uint8_t* bytes, std::size_t count) { bytes_.assign(bytes, count); }
    void assign(const std::vector<std::uint8_t>& bytes) { bytes_.assign(bytes); }
    void push_back(std::uint8_t byte) { bytes_.push_back(byte); }
    void append(std::uint8_t byte) { bytes_.push_back(byte); }
    void clear() { bytes_.clear(); }
    void swap(XcpPacket& other) noexcept { std::swap(bytes_, other.bytes_); }
    std::vector<std::uint8_t> toVector() const { return bytes_.toVector(); }

    friend bool operator==(const XcpPacket& a, const XcpPacket& b) { return a.bytes_ == b.bytes_; }
    friend bool operator==(const XcpPacket& a, const std::vector<std::uint8_t>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    comms::SmallBuffer bytes_;
};

} // namespace vellora
