#include "app/installation/EcuNameVersion.h"

#include "ecu/definition/Vdf.h"

namespace txcore {

EcuNameVersion::EcuNameVersion(const vellora::Vdf& vdf) : name(vdf.name()), version(vdf.version())
{}

bool EcuNameVersion::operator<(const EcuNameVersion& other) const
{
    if (name != other.name)
        return name < other.name;
    return version < other.version;
}

} // namespace txcore
