#pragma once
// The colour choices of the colour pickers as item models: the groups
// (an action such as "Custom...", the recent colours, or one colour group of
// the registry adapted to one interface), the two-level model of groups and
// their entries, a flat model over one group and a flat model of every entry
// for text completion; the process-wide recent colours and the swatch order.
// The models are the choice models of ChoiceModels.h for smart colours.
//
// Every group answers an empty text and the unset colour for a row outside
// 0 to count - 1; apply refuses such a row. The registry is read once, when
// a model is built: groups added later do not appear in it.
//
// Main thread only (the recent list has no lock).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/ChoiceModels.h"

#include <functional>
#include <vector>

class wxWindow;

namespace korr::gui::wx {

class ColourModelGroup : public ChoiceModelGroup<SmartColour>
{
public:
    // The unset colour outside the rows.
    SmartColour colour(int row) const { return value(row); }
    SmartColour itemColour(int row) const { return value(row); }
};

// The process-wide recent colours, newest first, at most kMax.
class RecentColours : public RecentChoices<SmartColour>
{
};

struct ColourChoiceTraits
{
    using Value = SmartColour;
    using Group = ColourModelGroup;
    using Recent = RecentColours;
    using Registry = ColourGroupRegistry;
    using RegistryGroup = ColourGroup;
    // A group the program adds may go while a model still shows it.
    using GroupHandle = GuardedPtr<ColourGroup>;
    using Editable = ColourRgba;
    static ColourRgba editable(const SmartColour& colour) { return colour.colour(); }
    static void setEditable(SmartColour& target, const ColourRgba& colour)
    {
        target.setColour(colour);
    }
    // The system colour dialog, full mode.
    static std::function<int(wxWindow*, ColourRgba&)> defaultDialogRunner();
};

using ColourModelGroupRecent = ChoiceModelGroupRecent<ColourChoiceTraits>;
using ColourModelGroupGeneric = ChoiceModelGroupGeneric<ColourChoiceTraits>;
using ColourModelGroupSingleBase = ChoiceModelGroupSingleBase<ColourChoiceTraits>;
// "Custom...": the system colour dialog, full mode, on the target's colour.
using ColourModelGroupPicker = ChoiceModelGroupPicker<ColourChoiceTraits>;
// "Default": resets the target to its default.
using ColourModelGroupDefault = ChoiceModelGroupDefault<ColourChoiceTraits>;
// Groups "Custom...", "Default", "Recent", then one per registry group.
using ColourModel = ChoiceModel<ColourChoiceTraits>;

// A flat model over one group (kept alive by it).
class ColourModelGroupModel : public ChoiceGroupModel<ColourChoiceTraits>
{
public:
    using ChoiceGroupModel::ChoiceGroupModel;
    SmartColour colourAt(const ModelIndex& index) const { return valueAt(index); }
    // (row, 0) of the first entry equal to the colour, else the invalid index.
    ModelIndex indexOfColour(const SmartColour& colour) const { return indexOfValue(colour); }
};

// A flat model of the Recent entries, then those of every registry group.
class ColourModelAutoComplete : public ChoiceModelAutoComplete<ColourChoiceTraits>
{
public:
    SmartColour colourAt(const ModelIndex& index) const { return valueAt(index); }
    ModelIndex indexOfColour(const SmartColour& colour) const { return indexOfValue(colour); }
};

// The swatch order of the picker dialog: by saturation, then value, then hue
// (black has hue -1; greys sort by value alone).
struct SwatchKey
{
    float saturation = 0.0f;
    int value = 0;
    float hue = -1.0f;
};
SwatchKey swatchKey(const ColourRgba& colour);
bool swatchLess(const ColourRgba& a, const ColourRgba& b);
void sortSwatches(std::vector<ColourRgba>& colours);

} // namespace korr::gui::wx
