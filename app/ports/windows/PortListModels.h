#pragma once
// The item models of the port lists: korr::CanPortIDModel, one row per CAN
// channel (column "CAN Port", the entry's name), with `find` by channel
// (kind and identifier; the name does not count). Main thread only.
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/ports/CanPortID.h"

namespace korr {

struct CanPortIDTraits : FieldTraits<CanPortID>
{
    CanPortIDTraits();
};

class CanPortIDModel : public VectorModel<CanPortID, CanPortIDTraits>
{
public:
    // The row of the first entry of the same channel as `entry`, or -1.
    int find(const CanPortID& entry) const;
};

} // namespace korr
