#pragma once
// The numbers of the object kinds of ECU definitions, as files, records and
// lookups use them, and their display names. Pure functions; any thread.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace vellora {

enum class VdfObjectId : std::int32_t
{
    EcuRegister = 0,
    EcuLogBuffer = 1,
    Title = 2,
    CalibrationName = 3,
    Author = 4,
    SerialNumber = 5,
    Security = 6,
    Option = 7,
    Parameter = 8,
    Table = 9,
    Map = 10,
    EcuString = 11,
    DataStream = 12,
    UserScalar = 13,
    Enumeration = 14,
    ParameterTable = 15,
    Profile = 16,
    LogMap = 17,
    Category = 18,
    LogMapTarget = 19,
    FeatureStat = 20,
    FeatureCtrl = 21,
    VirtualObject = 22,
    // Items without a kind of their own: regions, data streams, security
    // characters and the legacy string.
    Undefined = 23,
};

// "ECU Register" (0) to "Virtual Object" (22), passed through the
// translation hook; "Undefined" for any other number.
korr::String objectKindName(std::int32_t kind);
// The inverse, with "Parameter" for 8 and "Parameter Table" for 15 as well;
// 23 for any other name.
std::int32_t objectKindFromName(const korr::String& name);

} // namespace vellora
