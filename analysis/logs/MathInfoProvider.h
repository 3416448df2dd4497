#pragma once
// What a code panel or a log offers the math editors: its math information
// (none while it has none), a list query, and a signal that fires when the
// information changed.
#include "analysis/logs/MathInfo.h"
#include "core/foundation/signals/Signal.h"

#include <vector>

namespace lumo {

class MathInfoProvider
{
public:
    virtual ~MathInfoProvider() = default;

    // The current information, or none.
    virtual MathInfoPtr mathInfo() const = 0;
    // The providers this one gathers besides its own information; none by
    // default.
    virtual std::vector<const MathInfoProvider*> mathInfoProviders() const { return {}; }

    // Fires when what mathInfo answers changed.
    korr::Signal<> mathInfoChanged;
};

} // namespace lumo
