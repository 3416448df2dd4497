#pragma once
// vellora::XcpSettings: what the XCP master takes from the loaded ECU
// definition: address offset and segment mappings (address translation),
// the protocol-layer time-outs T1..T7 (T1 is the time-out of ordinary
// commands), the CAN, TCP and UDP blocks and the seed-and-key provider
// (which loads the libraries the definition names, XcpSeedAndKeyDLL).
// Built on the GUI thread, owned by the worker once posted.
//
// vellora::XcpAddressRange: an ECU memory range as the master reads and
// writes it; vellora::XcpPolledRange: one range of live data with its rate.
// Plain value types.
#include "ecu/definition/XcpTransportSettings.h"
#include "ecu/xcp/XcpSeedAndKey.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {

struct XcpAddressRange
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint8_t extension = 0;

    friend bool operator==(const XcpAddressRange&, const XcpAddressRange&) = default;
};

// One range the data listener polls: read every base period x 2^rateExponent
// milliseconds.
struct XcpPolledRange
{
    XcpAddressRange range;
    std::uint32_t rateExponent = 0;

    friend bool operator==(const XcpPolledRange&, const XcpPolledRange&) = default;
};

// One region's address mapping: addresses in [source, source + length) are
// sent as mapped + (address - source) with the given extension.
struct XcpSegmentMapping
{
    std::uint8_t extension = 0;
    std::uint32_t source = 0;
    std::uint32_t mapped = 0;
    std::uint32_t length = 0;
};

using XcpSeedAndKeyProvider = std::function<std::vector<std::unique_ptr<XcpSeedAndKey>>()>;

struct XcpSettings
{
    static constexpr std::uint32_t kDefaultTimeoutMs = 500;
    // Offset of the CAN block's flag that pads every CAN frame to the
    // maximum DLC (the block is the image of the A2L XCP_ON_CAN record).
    static constexpr std::size_t kCanPadFlag = A2L::XcpCanSettings::kImageMaxDlcRequired;

    std::uint32_t addressOffset = 0;
    // T1..T7 at [0]..[6].
    std::array<std::uint32_t, 7> timeouts{kDefaultTimeoutMs, kDefaultTimeoutMs, kDefaultTimeoutMs,
                                          kDefaultTimeoutMs, kDefaultTimeoutMs, kDefaultTimeoutMs,
                                          kDefaultTimeoutMs};
    A2L::XcpCanSettings::Image canBlock{};
    A2L::XcpEthernetSettings::Image tcpBlock{};
    A2L::XcpEthernetSettings::Image udpBlock{};
    std::vector<XcpSegmentMapping> segmentMappings;
    XcpSeedAndKeyProvider seedAndKeyProvider;

    // The time-out of ordinary commands (T1).
    std::uint32_t commandTimeoutMs() const { return timeouts[0]; }

    // address + the offset; inside a segment mapping the mapping's extension
    // replaces the range's and the address moves by (mapped - source). The
    // size stays.
    XcpAddressRange translate(XcpAddressRange range) const;
};

} // namespace vellora
