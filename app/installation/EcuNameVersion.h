#pragma once
// txcore::EcuNameVersion: names an ECU definition by its name and its version
// text, so that settings kept per definition (the unit preferences) find it
// again when the same definition is loaded later. Plain copies of both
// texts; a definition without a version gives an empty version. Plain value
// type; any thread.
#include "core/foundation/base/String.h"

namespace vellora {
class Vdf;
}

namespace txcore {

class EcuNameVersion
{
public:
    EcuNameVersion() = default;
    EcuNameVersion(korr::String name, korr::String version)
        : name(std::move(name)), version(std::move(version))
    {}
    explicit EcuNameVersion(const vellora::Vdf& vdf);

    bool operator==(const EcuNameVersion&) const = default;
    // By name, then by version, so that the key can order a map.
    bool operator<(const EcuNameVersion& other) const;

    korr::String name;
    korr::String version;
};

} // namespace txcore
