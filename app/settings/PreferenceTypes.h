#pragma once
// The small enumerations of the preferences and their text tables: the texts
// by which editors show a value and the settings files store it
// (korr::EnumText, case ignored when read; a text not in a table reads as the
// table's default). Each table lists its entries in registration order:
//
//   txcore::ColourMode   0 "Default", 1 "Solid", 2 "State", 3 "StateText",
//                        4 "Gradient", 5 "State and Gradient"     default 0
//   YesNoDefault         2 "Default", 1 "Yes", 0 "No"             default 2
//   RangeMode            0 "Default", 2 "None", 3 "Auto", 1 "Preferred",
//                        4 "Fixed", 5 "User"                      default 0
//   TabsSaveMode         0 "Always Ask", 1 "Always Save",
//                        2 "Always Discard"                       default 0
//   EthernetToasterMode  0 "Link Local Only", 1 "All IP Addresses" default 0
//   ModelSortMode        0 "None", 1 "Ascending", 2 "Descending"  default 0
//   CanIdStyle           0 "16/32 Bit", 1 "11/29 Bit"             default 1
//   PercentChangeMode    0 "Additive", 1 "Absolute"               default 0
//
// The enumerations are declared with the store (UserSettings.h) and the
// colour mode in ColourMode.h, which the views share; all but the colour mode
// are in namespace korr. The tables are made on first use and then only read
// (any thread).
#include "app/settings/ColourMode.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/ChoicePolicies.h"

namespace korr {

void registerEnum(EnumRegistry<YesNoDefault>& registry);
void registerEnum(EnumRegistry<TabsSaveMode>& registry);
void registerEnum(EnumRegistry<EthernetToasterMode>& registry);
void registerEnum(EnumRegistry<RangeMode>& registry);
void registerEnum(EnumRegistry<CanIdStyle>& registry);
void registerEnum(EnumRegistry<PercentChangeMode>& registry);

// "Yes" for true, "No" for false, each translated once and kept.
const String& yesNoText(bool value);

} // namespace korr

namespace txcore {

void registerEnum(korr::EnumRegistry<ColourMode>& registry);

} // namespace txcore
