#pragma once
// korr::CanPortID: one CAN channel as the CAN lists and the port settings
// hold it: the display name, the adapter kind (a korr::PortType: PCAN,
// PellmarCAN, KvaserCAN, zCAN_UDP or VectorCAN) and the channel identifier of
// that kind. An empty entry has no name, kind -1 and identifier -1. Two
// entries are the same channel when kind and identifier are equal. Plain
// value type.
#include "core/foundation/base/String.h"
#include "core/ports/PortType.h"

#include <cstdint>

namespace korr {

struct CanPortID
{
    String name;
    int type = PortNone;
    std::int64_t id = -1;

    friend bool operator==(const CanPortID& a, const CanPortID& b)
    {
        return a.type == b.type && a.id == b.id;
    }
};

} // namespace korr
