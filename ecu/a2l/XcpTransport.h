#pragma once
// The XCP transport layer parameters an A2L file gives: from the first MODULE
// of the PROJECT, its IF_DATA named XCP, read generically, the child block
// XCP_ON_CAN, XCP_ON_TCP_IP or XCP_ON_UDP_IP. Every item is optional.
//
// The readers answer false when the PROJECT, the MODULE, the XCP IF_DATA or
// the block is missing. A value that does not fit its field raises
// A2L::bad_numeric_cast. Pure functions over a loaded file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace A2L {

class File;

struct XcpOnCan
{
    struct DaqListCanId
    {
        std::uint16_t daqList = 0;
        bool fixed = false; // FIXED: canId holds the identifier; VARIABLE otherwise
        std::uint32_t canId = 0;
    };

    std::optional<std::uint16_t> version;
    std::optional<std::uint32_t> canIdBroadcast;
    std::optional<std::uint32_t> canIdMaster;
    std::optional<std::uint32_t> canIdSlave;
    std::optional<std::uint32_t> baudrate;
    std::optional<std::uint8_t> samplePoint;
    std::optional<int> sampleRate; // 0 SINGLE, 1 TRIPLE
    std::optional<std::uint8_t> btlCycles;
    std::optional<std::uint8_t> sjw;
    std::optional<int> syncEdge; // 0 SINGLE, 1 DUAL
    bool maxDlcRequired = false;
    std::vector<DaqListCanId> daqListCanIds;
};

struct XcpOnIp
{
    std::uint16_t version = 0;
    std::uint16_t port = 0;
    std::optional<std::string> hostName;
    std::optional<std::string> address;
    std::optional<std::string> ipv6;
    std::optional<std::uint16_t> maxBusLoad;
    std::optional<std::uint32_t> maxBitRate;
    std::optional<int> packetAlignment; // 8, 16, 32 bits as 0, 1, 2
};

bool readXcpOnCan(const File& file, XcpOnCan& out);
bool readXcpOnTcpIp(const File& file, XcpOnIp& out);
bool readXcpOnUdpIp(const File& file, XcpOnIp& out);

} // namespace A2L
