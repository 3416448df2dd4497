#pragma once
// The gradient choices of the gradient pickers as item models: the groups
// (an action such as "Custom...", the recent gradients, or one gradient group of
// the registry adapted to one interface), the two-level model of groups and
// their entries, a flat model over one group and a flat model of every entry
// for text completion; the process-wide recent gradients. The models are the
// choice models of ChoiceModels.h for smart gradients.
//
// Every group answers an empty text and the unset gradient for a row outside
// 0 to count - 1; apply refuses such a row. The registry is read once, when
// a model is built: groups added later do not appear in it.
//
// Main thread only (the recent list has no lock).
#include "core/foundation/base/String.h"
#include "gui/controls/ChoiceModels.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/SmartGradient.h"

#include <functional>

class wxWindow;

namespace korr::gui::wx {

class GradientModelGroup : public ChoiceModelGroup<SmartGradient>
{
public:
    // The unset gradient outside the rows.
    SmartGradient gradient(int row) const { return value(row); }
    SmartGradient itemGradient(int row) const { return value(row); }
};

// The process-wide recent gradients, newest first, at most kMax.
class RecentGradients : public RecentChoices<SmartGradient>
{
};

struct GradientChoiceTraits
{
    using Value = SmartGradient;
    using Group = GradientModelGroup;
    using Recent = RecentGradients;
    using Registry = GradientGroupRegistry;
    using RegistryGroup = GradientGroup;
    // The registry's groups live as long as the process.
    using GroupHandle = GradientGroup*;
    using Editable = Gradient;
    static Gradient editable(const SmartGradient& gradient) { return gradient.gradient(); }
    static void setEditable(SmartGradient& target, const Gradient& gradient)
    {
        target.setGradient(gradient);
    }
    // None: the gradient editor's dialog installs its runner.
    static std::function<int(wxWindow*, Gradient&)> defaultDialogRunner() { return {}; }
};

using GradientModelGroupRecent = ChoiceModelGroupRecent<GradientChoiceTraits>;
using GradientModelGroupGeneric = ChoiceModelGroupGeneric<GradientChoiceTraits>;
using GradientModelGroupSingleBase = ChoiceModelGroupSingleBase<GradientChoiceTraits>;
// "Custom...": the gradient editor dialog ("Gradient Editor") on the parent,
// loaded with the target's gradient. The dialog installs its runner; without
// one nothing opens and apply answers false.
using GradientModelGroupPicker = ChoiceModelGroupPicker<GradientChoiceTraits>;
// "Default": resets the target to its default.
using GradientModelGroupDefault = ChoiceModelGroupDefault<GradientChoiceTraits>;
// Groups "Custom...", "Default", "Recent", then one per registry group.
using GradientModel = ChoiceModel<GradientChoiceTraits>;

// A flat model over one group (kept alive by it).
class GradientModelGroupModel : public ChoiceGroupModel<GradientChoiceTraits>
{
public:
    using ChoiceGroupModel::ChoiceGroupModel;
    SmartGradient gradientAt(const ModelIndex& index) const { return valueAt(index); }
    // (row, 0) of the first entry equal to the gradient, else the invalid index.
    ModelIndex indexOfGradient(const SmartGradient& gradient) const
    {
        return indexOfValue(gradient);
    }
};

// A flat model of the Recent entries, then those of every registry group.
class GradientModelAutoComplete : public ChoiceModelAutoComplete<GradientChoiceTraits>
{
public:
    SmartGradient gradientAt(const ModelIndex& index) const { return valueAt(index); }
    ModelIndex indexOfGradient(const SmartGradient& gradient) const
    {
        return indexOfValue(gradient);
    }
};

} // namespace korr::gui::wx
