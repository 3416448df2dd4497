#pragma once
// Ethernet ECU discovery records: the beacon an ECU broadcasts to announce
// itself, and the firewall status the discovery listener reports.
//
// Beacon datagram (UDP payload, at least 30 bytes, to port 37372):
//   0  7  "VELLORA" (no terminator)
//   7  8  ECU name, padded with spaces
//  15  5  version, padded with spaces
//  20  1  flag byte (carried unchanged)
//  21  4  serial number, little-endian
//  25  4  the ECU's IPv4 address, little-endian word whose most significant
//         byte is the first octet (01 00 A8 C0 is 192.168.0.1)
//  29  1  not read; bytes beyond are ignored
// The name and version keep their padding. Datagrams that are shorter or
// lack the magic are no beacons; parsing never reads past the datagram.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vellora {

class ZEthernetBroadcast
{
public:
    static constexpr std::uint16_t kDefaultPort = 37372;
    static constexpr std::size_t kMinimumSize = 30;

    korr::String name;    // all 8 bytes, trailing spaces kept
    korr::String version; // all 5 bytes
    std::uint8_t flag = 0;
    std::uint32_t serial = 0;
    std::uint32_t deviceAddress = 0; // first octet most significant
    korr::String senderAddress;      // the datagram's source, dotted
    std::uint16_t senderPort = 0;    // the datagram's source port
    std::uint32_t receivedAt = 0;    // millisecond tick count at reception

    // The beacon in a datagram from that sender, stamped with the tick
    // count; nullopt when the datagram is no beacon.
    static std::optional<ZEthernetBroadcast> parse(std::span<const std::uint8_t> datagram,
                                                   const korr::String& senderAddress,
                                                   std::uint16_t senderPort,
                                                   std::uint32_t receivedAt);

    // deviceAddress as "a.b.c.d", first octet from the most significant byte.
    korr::String deviceAddressText() const;

    // "name version, #serial on sender", name and version trimmed: how notes
    // and notices name the ECU.
    korr::String description() const;

    // Same announcement: every field but flag and receivedAt equal.
    bool isSame(const ZEthernetBroadcast& other) const;
};

// What the firewall does to the beacons. `error` holds the text of the error
// that the last query raised, else it is empty.
struct ZEthernetFirewallStatus
{
    bool firewallEnabled = false; // the current profile's firewall is on
    bool portAllowed = false;     // inbound UDP to the beacon port is allowed
    bool portRestricted = false;  // that allowance is restricted
    korr::String error;

    bool operator==(const ZEthernetFirewallStatus& other) const
    {
        return firewallEnabled == other.firewallEnabled && portAllowed == other.portAllowed &&
               portRestricted == other.portRestricted && error == other.error;
    }
    bool operator!=(const ZEthernetFirewallStatus& other) const { return !(*this == other); }
};

} // namespace vellora
