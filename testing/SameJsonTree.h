#pragma once
// Deep comparison of two JSON values for the JSON tests and fuzz target:
// equal values with equal source offsets throughout, where JsonValue's own
// equality ignores offsets.
#include "core/foundation/json/JsonValue.h"

#include <cstddef>

namespace korr::testing {

inline bool sameJsonTree(const JsonValue& a, const JsonValue& b)
{
    if (!(a == b) || a.offset() != b.offset())
        return false;
    if (a.isArray()) {
        for (std::size_t i = 0; i < a.elements().size(); ++i)
            if (!sameJsonTree(a.elements()[i], b.elements()[i]))
                return false;
    } else if (a.isObject()) {
        for (std::size_t i = 0; i < a.members().size(); ++i)
            if (!sameJsonTree(a.members()[i].value, b.members()[i].value))
                return false;
    }
    return true;
}

} // namespace korr::testing
