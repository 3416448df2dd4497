#pragma once
// A2ML_VERSION VersionNo UpgradeNo: the version of the A2ML meta-language a
// file uses. Single-threaded.
#include "ecu/a2l/Number.h"
#include "ecu/a2l/Tagged.h"

namespace A2L {

class A2ML_VERSION : public Tagged
{
public:
    static constexpr std::uint16_t kKind = 0x4001;

    explicit A2ML_VERSION(Object* parent) : Tagged(parent, kKind), VersionNo(this), UpgradeNo(this)
    {
        parameters = {&VersionNo, &UpgradeNo};
    }

    Integer<unsigned short> VersionNo;
    Integer<unsigned short> UpgradeNo;
};

} // namespace A2L
