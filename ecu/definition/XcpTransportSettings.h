#pragma once
// A2L::XcpCanSettings and A2L::XcpEthernetSettings: the XCP transport
// settings an A2L file gives in the IF_DATA named XCP of a MODULE, one record
// for XCP_ON_CAN and one for XCP_ON_TCP_IP and XCP_ON_UDP_IP alike. The A2L
// import reads them (ecu/a2l/import/XcpTransportReaders.h); the records belong
// to their callers: the XCP port panels' working copies and the ECU
// definitions the import builds. They keep the namespace of the A2L reader
// they come from (the XCP master has transport settings of its own by these
// names).
//
// A definition keeps each record as a fixed little-endian image (toImage,
// fromImage), which its files store and the XCP master reads: see the
// records for the layouts. What has no place in an image (the DAQ list CAN
// ids, the end of a text too long for its field) is not kept. Plain value
// types; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace A2L {

struct XcpDaqListCanId
{
    std::uint16_t daqListNumber = 0;
    bool variable = false;
    std::optional<std::uint32_t> fixedId;

    bool operator==(const XcpDaqListCanId&) const = default;
};

struct XcpCanSettings
{
    std::optional<std::uint32_t> masterId;
    std::optional<std::uint32_t> slaveId;
    std::optional<std::uint32_t> broadcastId;
    std::optional<std::uint32_t> baudRate;
    std::optional<std::uint8_t> samplePoint;
    std::optional<std::uint8_t> btlCycles;
    std::optional<std::uint8_t> sjw;
    // SAMPLE_RATE and SYNC_EDGE; NotGiven when the file gives none.
    enum class SampleRate : std::uint8_t
    {
        NotGiven = 0,
        Single = 1,
        Triple = 3,
    };
    enum class SyncEdge : std::uint8_t
    {
        NotGiven = 0,
        Single = 1,
        Dual = 2,
    };
    SampleRate sampleRate = SampleRate::NotGiven;
    SyncEdge syncEdge = SyncEdge::NotGiven;
    bool maxDlcRequired = false;
    std::vector<XcpDaqListCanId> daqListCanIds;

    bool operator==(const XcpCanSettings&) const = default;

    // The 56-byte image. An optional field is a flag byte (1 present, 0
    // absent) with its value at the next multiple of the value's width:
    // master id 0/4, slave id 8/12, broadcast id 16/20, baud rate 24/28,
    // sample point 32/33, BTL cycles 34/35, SJW 36/37; then sample rate 38,
    // synchronisation edge 39 (their numbers) and the maximum-DLC flag 40, the byte by which
    // the XCP master pads every CAN frame to 8 bytes. Bytes 41-55 are zero.
    using Image = std::array<std::uint8_t, 56>;
    static constexpr std::size_t kImageMaxDlcRequired = 40;
    Image toImage() const;
    // Any non-zero flag byte reads as set; no DAQ list CAN ids.
    static XcpCanSettings fromImage(const Image& image);
};

// XCP_ON_TCP_IP and XCP_ON_UDP_IP alike.
struct XcpEthernetSettings
{
    std::uint16_t version = 0;
    std::uint16_t port = 0;
    // UTF-8 as in the file.
    std::optional<std::string> hostName;
    std::optional<std::string> address;
    std::optional<std::string> ipv6;
    std::optional<std::uint32_t> maxBusLoad;
    std::optional<std::uint32_t> maxBitRate;
    // PACKET_ALIGNMENT_8, _16 and _32.
    enum class PacketAlignment : std::int32_t
    {
        Align8 = 0,
        Align16 = 1,
        Align32 = 2,
    };
    PacketAlignment packetAlignment = PacketAlignment::Align8;

    bool operator==(const XcpEthernetSettings&) const = default;

    // The 112-byte image: version 0-1, port 2-3; maximum bus load flag 4 and
    // value 8-11, maximum bit rate flag 12 and value 16-19; packet alignment
    // 20-23 (its number); host name flag 24 and text 25-54 (30 bytes), address flag 55 and
    // text 56-70 (15 bytes, a dotted IPv4 address), IPv6 address flag 71 and
    // text 72-111 (40 bytes). A text is zero-filled after its end; a longer
    // one keeps the whole UTF-8 characters that fit.
    using Image = std::array<std::uint8_t, 112>;
    static constexpr std::size_t kImageHostNameBytes = 30;
    static constexpr std::size_t kImageAddressBytes = 15;
    static constexpr std::size_t kImageIpv6Bytes = 40;
    Image toImage() const;
    // Any non-zero flag byte reads as present; a text ends at its first zero
    // byte or at the end of its field.
    static XcpEthernetSettings fromImage(const Image& image);
};

// The names the XCP port panels first gave these records.
using XcpOnCan = XcpCanSettings;
using XcpOnIp = XcpEthernetSettings;

} // namespace A2L
