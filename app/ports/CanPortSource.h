#pragma once
// What the XCP on CAN settings need to know of the CAN interfaces present: the
// ports to choose from (korr::CanPortID: display name, adapter kind, channel;
// the list already honours the user's hide settings) and the bit rates an adapter kind offers.
// The port selection side implements it; tests use a fixed list. Called on
// the main thread.
#include "core/foundation/base/String.h"
#include "core/ports/CanPortID.h"

#include <cstdint>
#include <vector>

namespace txcore {

// name, type (6 PCAN, 8 PellmarCAN, 11 KvaserCAN, 12 zCAN_UDP, 15 VectorCAN)
// and channel identifier.
using CanPortEntry = korr::CanPortID;

class ICanPortSource
{
public:
    virtual ~ICanPortSource() = default;
    virtual std::vector<CanPortEntry> canPorts() = 0;
    // The common CAN bit rates, 1 Mbit/s down to 10 kbit/s, unless a kind
    // offers others.
    virtual std::vector<std::uint32_t> bitRates(int kind);
};

} // namespace txcore
