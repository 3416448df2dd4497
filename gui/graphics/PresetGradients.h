#pragma once
// The preset gradients offered by the gradient pickers (the group
// "Predefined") and the functions that publish gradients as group entries.
//
// Stop colours of the presets follow Named or System entries where they name
// one, so a preset follows a change of the system colours without being made
// again. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Gradient.h"
#include "gui/graphics/GradientGroups.h"

#include <vector>

namespace korr::gui::wx {

// A gradient by its name, its invalid colour and its nodes, spaced evenly
// over 0..1 in list order.
struct GradientDescription
{
    String name;
    std::vector<GradientNode> nodes;
    SmartColour invalidColour;
};

// The presets in the order they are offered.
std::vector<GradientDescription> presetGradientDescriptions();

// Creates the group "Predefined" with the presets; nothing when that group
// exists already.
void addPresetGradients();

// Appends a literal entry made from the description to the group, which
// owns it. Returns the entry.
GradientSourceCustom* addCustomGradient(const GradientDescription& description,
                                        GradientGroupCustomBase& group);

// Publishes the gradient (owned by the caller, who keeps it while the entry
// is used; null: the unset gradient) as "Preferences/<name>". Returns the
// entry.
GradientSourcePreference* addPreferenceGradient(SmartGradient* gradient,
                                                const String& name = String());

} // namespace korr::gui::wx
