#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <cstring>

namespace vellora {
namespace {

constexpr char kBeaconMagic[] = "VELLORA";
constexpr std::size_t kMagicSize = sizeof(kBeaconMagic) - 1;

std::uint32_t beaconWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

korr::String beaconText(const std::uint8_t* p, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(p);
    return korr::String::fromUtf8(text, text + size);
}

} // namespace

std::optional<ZEthernetBroadcast> ZEthernetBroadcast::parse(std::span<const std::uint8_t> datagram,
                                                            const korr::String& senderAddress,
                                                            std::uint16_t senderPort,
                                                            std::uint32_t receivedAt)
{
    if (datagram.size() < kMinimumSize ||
        std::memcmp(datagram.data(), kBeaconMagic, kMagicSize) != 0)
        return std::nullopt;
    const std::uint8_t* p = datagram.data();
    ZEthernetBroadcast beacon;
    beacon.name = beaconText(p + 7, 8);
    beacon.version = beaconText(p + 15, 5);
    beacon.flag = p[20];
    beacon.serial = beaconWord(p + 21);
    beacon.deviceAddress = beaconWord(p + 25);
    beacon.senderAddress = senderAddress;
    beacon.senderPort = senderPort;
    beacon.receivedAt = receivedAt;
    return beacon;
}

korr::String ZEthernetBroadcast::deviceAddressText() const
{
    return korr::String("%0.%1.%2.%3")
        .arg((deviceAddress >> 24) & 0xFFu)
        .arg((deviceAddress >> 16) & 0xFFu)
        .arg((deviceAddress >> 8) & 0xFFu)
        .arg(deviceAddress & 0xFFu);
}

korr::String ZEthernetBroadcast::description() const
{
    return korr::String("%0 %1, #%2 on %3")
        .arg(name.trimmed())
        .arg(version.trimmed())
        .arg(serial)
        .arg(senderAddress);
}

bool ZEthernetBroadcast::isSame(const ZEthernetBroadcast& other) const
{
    return name == other.name && version == other.version && serial == other.serial &&
           deviceAddress == other.deviceAddress && senderAddress == other.senderAddress &&
           senderPort == other.senderPort;
}

} // namespace vellora
