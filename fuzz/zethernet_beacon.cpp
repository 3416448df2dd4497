// Ethernet ECU beacons come off the network from anybody. Any datagram is
// parsed as the receiving thread parses it: a beacon is recognised only with
// 30 bytes and the magic, its texts never hold more characters than their
// fields have bytes, and every recognised beacon survives the listener's
// comparison and address formatting.
#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto beacon = vellora::ZEthernetBroadcast::parse(
        std::span<const std::uint8_t>(data, size), "127.0.0.1", 37372, 1000);
    const bool expected =
        size >= vellora::ZEthernetBroadcast::kMinimumSize && std::memcmp(data, "VELLORA", 7) == 0;
    if (beacon.has_value() != expected)
        __builtin_trap();
    if (!beacon)
        return 0;
    if (beacon->name.size() > 8 || beacon->version.size() > 5)
        __builtin_trap();
    if (!beacon->isSame(*beacon) || beacon->deviceAddressText().size() > 15)
        __builtin_trap();
    return 0;
}
