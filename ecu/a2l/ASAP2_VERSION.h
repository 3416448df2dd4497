#pragma once
// ASAP2_VERSION VersionNo UpgradeNo: the version of the standard a file
// follows. Single-threaded.
#include "ecu/a2l/Number.h"
#include "ecu/a2l/Tagged.h"

namespace A2L {

class ASAP2_VERSION : public Tagged
{
public:
    static constexpr std::uint16_t kKind = 0x400F;

    explicit ASAP2_VERSION(Object* parent) : Tagged(parent, kKind), VersionNo(this), UpgradeNo(this)
    {
        parameters = {&VersionNo, &UpgradeNo};
    }

    Integer<unsigned short> VersionNo;
    Integer<unsigned short> UpgradeNo;
};

} // namespace A2L
