#pragma once
// The small enumerations of the preferences and their text tables: the texts
// by which editors show a value and the settings files store it
// (korr::EnumText, case ignored when read; a text not in a table reads as the
// table's default). Each table lists its entries in registration order:
//
//   ColourMode           0 "Default", 1 "Solid", 2 "State", 3 "StateText",
//                        4 "Gradient", 5 "State and Gradient"     default 0
//   korr::YesNoDefault   2 "Default", 1 "Yes", 0 "No"             default 2
//   RangeMode            0 "Default", 2 "None", 3 "Auto", 1 "Preferred",
//                        4 "Fixed", 5 "User"                      default 0
//   TabsSaveMode         0 "Always Ask", 1 "Always Save",
//                        2 "Always Discard"                       default 0
//   EthernetToasterMode  0 "Link Local Only", 1 "All IP Addresses" default 0
//   korr::ModelSortMode  0 "None", 1 "Ascending", 2 "Descending"  default 0
//   CanIdStyle           0 "16/32 Bit", 1 "11/29 Bit"             default 1
//   PercentChangeMode    0 "Additive", 1 "Absolute"               default 0
//
// The tables are made on first use and then only read (any thread).
#include "app/settings/ColourMode.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/ChoicePolicies.h"

namespace korr {

// A per-view choice that defers to the general preference ("Default").
enum class YesNoDefault : int
{
    No = 0,
    Yes = 1,
    Default = 2,
};

void registerEnum(EnumRegistry<YesNoDefault>& registry);
void registerEnum(EnumRegistry<TabsSaveMode>& registry);
void registerEnum(EnumRegistry<EthernetToasterMode>& registry);

// "Yes" for true, "No" for false, each translated once and kept.
const String& yesNoText(bool value);

} // namespace korr

namespace txcore {

// How a graph's value range is chosen.
enum class RangeMode : int
{
    Default = 0,
    Preferred = 1,
    None = 2,
    Auto = 3,
    Fixed = 4,
    User = 5,
};

// How CAN identifiers are written: as 16/32-bit words or as 11/29-bit ids.
enum class CanIdStyle : int
{
    Bits16And32 = 0,
    Bits11And29 = 1,
};

// How a percentage change is applied to a value.
enum class PercentChangeMode : int
{
    Additive = 0,
    Absolute = 1,
};

void registerEnum(korr::EnumRegistry<ColourMode>& registry);
void registerEnum(korr::EnumRegistry<RangeMode>& registry);
void registerEnum(korr::EnumRegistry<CanIdStyle>& registry);
void registerEnum(korr::EnumRegistry<PercentChangeMode>& registry);

} // namespace txcore
