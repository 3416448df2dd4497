#pragma once
// An enumeration property policy that knows its default (saved only when
// changed), for the object views' properties.
#include "core/models/properties/ChoicePolicies.h"

namespace korr {

template <class E>
struct DefaultedEnumPolicy : EnumPolicy<E>
{
    E defaultValue{};
    bool isDefault(E value) const { return value == defaultValue; }
};

template <class E>
DefaultedEnumPolicy<E> enumPolicy(E defaultValue)
{
    DefaultedEnumPolicy<E> policy;
    policy.defaultValue = defaultValue;
    policy.saveMode = SaveIfChanged;
    return policy;
}

} // namespace korr
