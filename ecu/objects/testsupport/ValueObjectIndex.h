#pragma once
// The index of an object among all value objects of its definition, in
// creation order: the index space of the option references (a user
// scalar's scale, offset and dynamic-units options, an axis's options, a
// dynamic name source). -1 when the object is none of them.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"

#include <cstdint>

namespace vellora::testing {

inline std::int32_t valueObjectIndexOf(const Vdf& vdf, const MetaObject* object)
{
    for (int i = 0; i < vdf.valueObjectCount(); ++i)
        if (vdf.valueObjectAt(i) == object)
            return i;
    return -1;
}

} // namespace vellora::testing
