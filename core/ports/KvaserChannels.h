#pragma once
// Queries of the Kvaser CAN channels through the CANlib driver library, which
// is loaded at run time: without it there are no channels.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

// The number of channels: 0 without the library or when it reports a count
// outside 1..300.
int kvaserChannelCount();

// The channel's device description, or "Kvaser CAN Port <channel + 1>" when
// it has none.
String kvaserChannelName(int channel);

// Whether the channel's card is a virtual one (no hardware); false without
// the library.
bool kvaserChannelIsVirtual(int channel);

// The CANlib bit-rate constant that serves a requested bit rate (bit/s).
int kvaserBitrateConstant(std::uint64_t bitrate);

// A channel's handles as the CAN port starts them: both CANlib handles
// closed. (The Linux CANlib notifies through callbacks, so the Windows
// event that sat beside them has no counterpart.)
struct KvaserChannelHandles
{
    std::int32_t readHandle = -1;
    std::int32_t writeHandle = -1;
    std::uint8_t flag = 1;
    std::uint32_t word = 0;
};

} // namespace korr
