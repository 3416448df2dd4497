#pragma once
// korr::CanPortIDModel: the item model of a CAN channel list, one row per
// korr::CanPortID in the order given, one column "CAN Port" showing the
// entry's name; `find` looks a channel up by kind and identifier (the name
// does not count). Main thread only.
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
    // The rows become `entries`, reported as a reset.
    void assign(const std::vector<CanPortID>& entries);
};

} // namespace korr
